// One game per user: the lock is held for the process's life, a second start
// is refused and asks the first to come to the front.
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cDiskPath.h"
#include "engine/platform/cSingleInstance.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace
{

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mRuntime.Path().empty());
        mEnvironment.Set("XDG_RUNTIME_DIR", mRuntime.Path());
    }

    std::vector<std::string> RuntimeFiles() const
    {
        std::vector<std::string> names;
        for (const cDiskEntry& entry : cDiskFolder::List((mRuntime.Path() + "/*").c_str()))
        {
            names.push_back(entry.name);
        }
        return names;
    }

    cScratchFolder mRuntime;
    cEnvironmentGuard mEnvironment;
};

TEST_F(SingleInstanceTest, SecondStartIsRefusedAndRaisesTheFirst)
{
    cSingleInstance first;
    ASSERT_EQ(first.Acquire(), cSingleInstance::eResult::First);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(first.GetLockPath(), mRuntime / "mandibo.lock");
    EXPECT_FALSE(first.TakeRaiseRequest());
    const std::vector<std::string> files = RuntimeFiles();
    EXPECT_EQ(files, (std::vector<std::string>{"mandibo.lock", "mandibo.sock"}));

    {
        cSingleInstance second;
        EXPECT_EQ(second.Acquire(), cSingleInstance::eResult::AlreadyRunning);
        EXPECT_FALSE(second.IsHeld());
    }
    // The second start wrote nothing and left nothing behind.
    EXPECT_EQ(RuntimeFiles(), files);

    std::vector<cWindowMessage> messages;
    first.CollectMessages(messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, eWindowMessage::QueryOpen);
    EXPECT_FALSE(first.TakeRaiseRequest()); // once per request
}

TEST_F(SingleInstanceTest, ReleasedWhenTheHolderEnds)
{
    {
        cSingleInstance first;
        ASSERT_EQ(first.Acquire(), cSingleInstance::eResult::First);
    }
    cSingleInstance next;
    EXPECT_EQ(next.Acquire(), cSingleInstance::eResult::First);
    cSingleInstance other("mandibo-editor"); // another name is another lock
    EXPECT_EQ(other.Acquire(), cSingleInstance::eResult::First);
}

TEST_F(SingleInstanceTest, ReleasedWhenTheHolderProcessIsKilled)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        cSingleInstance holder;
        char result = holder.Acquire() == cSingleInstance::eResult::First ? 'L' : 'F';
        [[maybe_unused]] ssize_t written = ::write(ready[1], &result, 1);
        for (;;)
        {
            ::pause(); // killed without any clean-up
        }
    }
    ::close(ready[1]);
    char result = 0;
    ASSERT_EQ(::read(ready[0], &result, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(result, 'L');

    cSingleInstance second;
    EXPECT_EQ(second.Acquire(), cSingleInstance::eResult::AlreadyRunning);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // The kernel dropped the lock; the dead run's socket is replaced.
    cSingleInstance third;
    EXPECT_EQ(third.Acquire(), cSingleInstance::eResult::First);
    cSingleInstance fourth;
    EXPECT_EQ(fourth.Acquire(), cSingleInstance::eResult::AlreadyRunning);
    EXPECT_TRUE(third.TakeRaiseRequest());
}

TEST(RuntimeFolderTest, PrivateFolderWithoutXdgRuntimeDir)
{
    cEnvironmentGuard environment;
    environment.Clear("XDG_RUNTIME_DIR");
    std::string folder = cDiskPath::GetRuntimeFolder();
    ASSERT_EQ(folder, "/tmp/qorrin-" + std::to_string(::geteuid()));
    struct stat info;
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    // A relative value is no runtime folder either.
    environment.Set("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_EQ(cDiskPath::GetRuntimeFolder(), folder);
}

} // namespace
