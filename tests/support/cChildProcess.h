#pragma once
// A program started by a test: its own working folder, environment variables
// set or removed on top of the test's own, standard output and error written
// to files. The destructor kills a child that is still running and reaps it,
// so a failed test never leaves a process behind.
//
//   cChildProcess game;
//   game.SetWorkingFolder(folder.Path());
//   game.SetVariable("XDG_RUNTIME_DIR", folder / "run");
//   ASSERT_TRUE(game.Start(MANDIBO_BINARY, {}));
//   ASSERT_TRUE(game.Wait(30000));
//   EXPECT_EQ(game.GetExitCode(), 0);
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class cChildProcess
{
public:
    cChildProcess() = default;
    ~cChildProcess();
    cChildProcess(const cChildProcess&) = delete;
    cChildProcess& operator=(const cChildProcess&) = delete;

    void SetWorkingFolder(const std::string& folder) { workingFolder = folder; }
    void SetVariable(const std::string& name, const std::string& value) { variables[name] = value; }
    void RemoveVariable(const std::string& name) { variables[name] = std::nullopt; }
    // Empty paths (the default) send the streams to /dev/null.
    void SetOutputFiles(const std::string& outputPath, const std::string& errorPath);

    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    bool IsRunning();
    // True once the child has ended (within the timeout).
    bool Wait(int timeoutMilliseconds);
    // SIGKILL and reap.
    void Kill();
    bool Signal(int signalNumber);

    // Valid after Wait returned true.
    bool ExitedNormally() const { return ended && exitedNormally; }
    int GetExitCode() const { return exitCode; }
    int GetTermSignal() const { return termSignal; }
    pid_t GetPid() const { return pid; }

private:
    void Reap(int status);

    std::string workingFolder;
    std::map<std::string, std::optional<std::string>> variables;
    std::string outputFile;
    std::string errorFile;
    pid_t pid = -1;
    bool ended = false;
    bool exitedNormally = false;
    int exitCode = -1;
    int termSignal = 0;
};
