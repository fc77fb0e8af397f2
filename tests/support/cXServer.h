#pragma once
// An X server of a test's own (Xvfb), so the real program runs on SDL's X11
// driver as on a desktop. The server picks a free display itself and says its
// number once it takes connections; the wait for that is bounded only to
// catch a hang. The destructor ends a server still running.
//
//   cXServer server;
//   std::string display = server.Start(folder.Path());  // ":1", or empty
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cChildProcess.h"

class cXServer
{
public:
    static constexpr int kWait = 60000;  // ms

    ~cXServer() { Stop(); }

    // The Xvfb program on the PATH, or empty when it is not installed.
    static std::string Find()
    {
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/bin";
        for (size_t start = 0; start <= folders.size();)
        {
            size_t end = folders.find(':', start);
            end = end == std::string::npos ? folders.size() : end;
            std::string candidate = folders.substr(start, end - start) + "/Xvfb";
            if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            {
                return candidate;
            }
            start = end + 1;
        }
        return "";
    }

    // Starts the server with its output in folder/xvfb.out and xvfb.err; the
    // display's name, or empty.
    std::string Start(const std::string& program, const std::string& folder, const std::string& screen = "1024x768x24")
    {
        server.SetOutputFiles(folder + "/xvfb.out", folder + "/xvfb.err");
        if (!server.Start(program, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen}))
        {
            return "";
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        while (std::chrono::steady_clock::now() < deadline && server.IsRunning())
        {
            std::string number = ReadTextFile(folder + "/xvfb.out");
            if (!number.empty() && number.back() == '\n')
            {
                return ":" + number.substr(0, number.size() - 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "";
    }

    void Stop()
    {
        if (server.IsRunning() && server.Signal(SIGTERM) && !server.Wait(kWait))
        {
            server.Kill();
        }
    }

private:
    cChildProcess server;
};
