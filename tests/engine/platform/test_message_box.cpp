// Message boxes reach the installed sink; headless, the default sink writes to
// stderr and returns at once.
#include "engine/platform/cMessageBox.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{

class cRecordingSink : public cMessageSink
{
public:
    void Show(const char* caption, const char* text) override
    {
        shown.push_back(std::string(caption) + "|" + text);
    }

    std::vector<std::string> shown;
};

TEST(MessageBoxTest, InstalledSinkReceivesEveryBox)
{
    cRecordingSink sink;
    EXPECT_EQ(cMessageBox::SetSink(&sink), nullptr);
    cMessageBox::ShowFatalError("Write failed!");
    cMessageBox::Show("Note", nullptr);
    std::thread job([] { cMessageBox::ShowFatalError("ReadFile failed!"); });
    job.join();
    EXPECT_EQ(cMessageBox::SetSink(nullptr), &sink);
    EXPECT_EQ(sink.shown, (std::vector<std::string>{"Fatal Error!|Write failed!", "Note|", "Fatal Error!|ReadFile failed!"}));
}

TEST(MessageBoxTest, HeadlessDefaultGoesToStderr)
{
    cEnvironmentGuard environment;
    environment.Set("SDL_VIDEODRIVER", "offscreen");
    EXPECT_FALSE(cMessageBox::HasDisplay());
    environment.Set("SDL_VIDEODRIVER", "Dummy");
    EXPECT_FALSE(cMessageBox::HasDisplay());
    environment.Clear("SDL_VIDEODRIVER");
    environment.Clear("DISPLAY");
    environment.Clear("WAYLAND_DISPLAY");
    EXPECT_FALSE(cMessageBox::HasDisplay());

    ::testing::internal::CaptureStderr();
    cMessageBox::ShowFatalError("Read failed!");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Fatal Error! Read failed!\n");
}

} // namespace
