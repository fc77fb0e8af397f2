// tools/install-deps.sh against fake system commands (dpkg-query, id, sudo,
// apt-get) on a PATH of their own: it installs only what is missing, through
// sudo when not root, and without sudo and not root it says what to run as
// root and fails instead of calling a sudo that is not there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cChildProcess.h"

namespace
{
constexpr int kWait = 30000;  // ms
// The script's own order: "tcl xvfb clang libclang-rt-14-dev".
const std::string kMissing = "xvfb clang";

class cInstallDepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        MakeFolder(folder / "bin");
        // Reports every package installed except those in FAKE_MISSING.
        WriteCommand("dpkg-query", "package=\"${@: -1}\"\n"
                                   "[[ \" $FAKE_MISSING \" == *\" $package \"* ]] && exit 1\n"
                                   "printf 'install ok installed'\n");
        WriteCommand("id", "echo \"$FAKE_UID\"\n");
        WriteCommand("apt-get", "echo \"apt-get $*\" >> \"$FAKE_LOG\"\n");
        for (const char* grep : {"/usr/bin/grep", "/bin/grep"})
        {
            if (::access(grep, X_OK) == 0)
            {
                ASSERT_EQ(::symlink(grep, (folder / "bin/grep").c_str()), 0);
                break;
            }
        }
    }

    void WriteCommand(const std::string& name, const std::string& body)
    {
        std::string path = folder / ("bin/" + name);
        WriteTextFile(path, "#!/bin/bash\n" + body);
        ::chmod(path.c_str(), 0755);
    }

    void AddSudo()
    {
        WriteCommand("sudo", "echo \"sudo $*\" >> \"$FAKE_LOG\"\nexec \"$@\"\n");
    }

    // Runs the script as the user uid with the packages missing; false when it did not end.
    bool Run(const std::string& uid, const std::string& missing)
    {
        cChildProcess script;
        script.SetWorkingFolder(folder.Path());
        script.SetVariable("PATH", folder / "bin");
        script.SetVariable("FAKE_UID", uid);
        script.SetVariable("FAKE_MISSING", missing);
        script.SetVariable("FAKE_LOG", folder / "commands.log");
        script.SetOutputFiles(folder / "out.txt", folder / "err.txt");
        if (!script.Start("/bin/bash", {QORRIN_SOURCE_DIR "/tools/install-deps.sh"}) || !script.Wait(kWait))
        {
            return false;
        }
        exitCode = script.ExitedNormally() ? script.GetExitCode() : -1;
        return true;
    }

    std::vector<std::string> Commands()
    {
        std::vector<std::string> lines;
        std::istringstream input(ReadTextFile(folder / "commands.log"));
        for (std::string line; std::getline(input, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    cScratchFolder folder;
    int exitCode = -1;
};

TEST_F(cInstallDepsTest, InstallsOnlyWhatIsMissingAsRootOrThroughSudo)
{
    const std::string update = "apt-get update -qq";
    const std::string install = "apt-get install -y -qq --no-install-recommends " + kMissing;
    struct Case
    {
        const char* name;
        const char* uid;
        bool sudo;
        std::string missing;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"nothing missing, not root, no sudo", "1000", false, "", {}},
        {"root without sudo", "0", false, kMissing, {update, install}},
        {"root with sudo", "0", true, kMissing, {update, install}},
        {"a user with sudo", "1000", true, kMissing, {"sudo " + update, update, "sudo " + install, install}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::unlink((folder / "bin/sudo").c_str());
        ::unlink((folder / "commands.log").c_str());
        if (c.sudo)
        {
            AddSudo();
        }
        ASSERT_TRUE(Run(c.uid, c.missing));
        EXPECT_EQ(exitCode, 0) << ReadTextFile(folder / "err.txt");
        EXPECT_EQ(Commands(), c.commands);
    }
}

TEST_F(cInstallDepsTest, WithoutSudoAndNotRootItSaysWhatToRunAsRootAndFails)
{
    ASSERT_TRUE(Run("1000", kMissing));
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(Commands().empty());
    std::string errors = ReadTextFile(folder / "err.txt");
    EXPECT_NE(errors.find("missing Debian packages: " + kMissing + "\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\n  apt-get update && apt-get install -y --no-install-recommends " + kMissing + "\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("command not found"), std::string::npos) << errors;
}
}  // namespace
