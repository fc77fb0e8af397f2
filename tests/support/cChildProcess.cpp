#include "tests/support/cChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
int OpenOutput(const std::string& path)
{
    if (path.empty())
    {
        return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
}  // namespace

cChildProcess::~cChildProcess()
{
    Kill();
}

void cChildProcess::SetOutputFiles(const std::string& outputPath, const std::string& errorPath)
{
    outputFile = outputPath;
    errorFile = errorPath;
}

bool cChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (pid > 0)
    {
        return false;
    }
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (variables.count(name) == 0)
        {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : variables)
    {
        if (value)
        {
            environment.push_back(name + "=" + *value);
        }
    }
    std::vector<char*> environmentPointers;
    for (std::string& text : environment)
    {
        environmentPointers.push_back(text.data());
    }
    environmentPointers.push_back(nullptr);
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers;
    for (std::string& text : argumentTexts)
    {
        argumentPointers.push_back(text.data());
    }
    argumentPointers.push_back(nullptr);

    int output = OpenOutput(outputFile);
    int error = OpenOutput(errorFile);
    if (output < 0 || error < 0)
    {
        ::close(output);
        ::close(error);
        return false;
    }
    pid_t child = ::fork();
    if (child == 0)
    {
        if ((!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) || ::dup2(output, 1) < 0 ||
            ::dup2(error, 2) < 0)
        {
            ::_exit(126);
        }
        ::execve(program.c_str(), argumentPointers.data(), environmentPointers.data());
        ::_exit(127);
    }
    ::close(output);
    ::close(error);
    if (child < 0)
    {
        return false;
    }
    pid = child;
    ended = false;
    return true;
}

void cChildProcess::Reap(int status)
{
    ended = true;
    exitedNormally = WIFEXITED(status);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    pid = -1;
}

bool cChildProcess::IsRunning()
{
    if (pid <= 0)
    {
        return false;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
    {
        Reap(status);
        return false;
    }
    return true;
}

bool cChildProcess::Wait(int timeoutMilliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (IsRunning())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ended;
}

bool cChildProcess::Signal(int signalNumber)
{
    return pid > 0 && ::kill(pid, signalNumber) == 0;
}

void cChildProcess::Kill()
{
    if (pid <= 0)
    {
        return;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid)
    {
        Reap(status);
    }
    pid = -1;
}
