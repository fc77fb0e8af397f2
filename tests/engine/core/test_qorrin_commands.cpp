// The engine's script commands on the application root: the settings they
// store (with the defaults of bare lines), what they ask of a display that
// exists, and that "reset" and "quit" only set their flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cSoundChannel.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cSoundDevice.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cTestApplication.h"

namespace
{
struct cSettings
{
    bool windowed = false;
    int32_t width = 0;
    int32_t height = 0;
    bool customCursors = true;
    float effectsVolume = 1.0f;
    float musicVolume = 0.6f;
    bool windowShown = true;

    bool operator==(const cSettings&) const = default;
};

void PrintTo(const cSettings& s, std::ostream* out)
{
    *out << (s.windowed ? "windowed " : "fullscreen ") << s.width << "x" << s.height
         << (s.customCursors ? " cursors" : " no-cursors") << " sfx " << s.effectsVolume << " music "
         << s.musicVolume << (s.windowShown ? " shown" : " hidden");
}

cSettings Read(const cQorrin& application)
{
    return {application.windowed,      application.width,       application.height,     application.customCursors,
            application.effectsVolume, application.musicVolume, application.windowShown};
}

// Nothing logged where said is null, otherwise one line that begins with it.
void ExpectSaidOnce(const std::vector<std::string>& texts, const char* said)
{
    if (said == nullptr)
    {
        EXPECT_EQ(texts, std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind(said, 0), 0u) << texts[0];
}

void Write(cQorrin& application, const cSettings& settings)
{
    application.windowed = settings.windowed;
    application.width = settings.width;
    application.height = settings.height;
    application.customCursors = settings.customCursors;
    application.effectsVolume = settings.effectsVolume;
    application.musicVolume = settings.musicVolume;
    application.windowShown = settings.windowShown;
}

class cQorrinCommandTest : public cApplicationTest
{
protected:
    std::vector<std::string> trace;
    cFakeDisplay display{trace};
};

TEST_F(cQorrinCommandTest, EachLineStoresItsSetting)
{
    cTestApplication application(trace);
    application.Start();  // no display: nothing to resize, hide or show
    const cSettings defaults;
    auto with = [&](auto change) {
        cSettings settings = defaults;
        change(settings);
        return settings;
    };
    auto same = [](cSettings&) {};
    // Each line starts from the opposite of what it should store.
    const struct
    {
        const char* line;
        cSettings start;
        cSettings expected;
    } cases[] = {
        {"screensize 800.9 600.9", defaults, with([](cSettings& s) { s.width = 800, s.height = 600; })},
        {"screensize", defaults, with([](cSettings& s) { s.width = 1024, s.height = 768; })},
        {"screensize 640", defaults, with([](cSettings& s) { s.width = 640, s.height = 768; })},
        {"screensize -5 1e30", with([](cSettings& s) { s.width = 9, s.height = 9; }), defaults},
        {"fullscreen 0", defaults, with([](cSettings& s) { s.windowed = true; })},
        {"fullscreen 0.5", with([](cSettings& s) { s.windowed = true; }), defaults},
        {"fullscreen", with([](cSettings& s) { s.windowed = true; }), defaults},
        {"customcursors 0", defaults, with([](cSettings& s) { s.customCursors = false; })},
        {"customcursors 2", with([](cSettings& s) { s.customCursors = false; }), defaults},
        {"customcursors", with([](cSettings& s) { s.customCursors = false; }), defaults},
        {"hide", defaults, with([](cSettings& s) { s.windowShown = false; })},
        {"show", with([](cSettings& s) { s.windowShown = false; }), defaults},
        // Before a sound manager exists the volumes are only stored.
        {"SFXVolume 0.25", defaults, with([](cSettings& s) { s.effectsVolume = 0.25f; })},
        {"SFXVolume", with([](cSettings& s) { s.effectsVolume = 0.0f; }), with(same)},
        {"MusicVolume 0.5", defaults, with([](cSettings& s) { s.musicVolume = 0.5f; })},
        {"MusicVolume", defaults, with([](cSettings& s) { s.musicVolume = 1.0f; })},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.line);
        Write(application, testCase.start);
        application.Execute(testCase.line);
        EXPECT_EQ(Read(application), testCase.expected);
    }
    EXPECT_FALSE(application.IsQuitRequested());
    EXPECT_FALSE(application.resetPending);
}

// A size no window can have was stored as read and written back so ("screensize 100000 -5" as
// "screensize 100000 0"): a side at or below 0 beside a set one makes the pair "not set", a
// side beyond the largest is cut to it, and either is said once.
TEST_F(cQorrinCommandTest, ScreenSizesNoWindowCanHaveReadAsOnesItCanAndAreSaid)
{
    cTestApplication application(trace);
    application.Start();
    const int32_t largest = cQorrin::kLargestScreenSide;
    const struct
    {
        const char* line;
        int32_t width;
        int32_t height;
        const char* said;  // null: nothing logged
    } cases[] = {
        {"screensize 1280 720", 1280, 720, nullptr},
        {"screensize 0 0", 0, 0, nullptr},
        {"screensize 16384 16384", largest, largest, nullptr},
        {"screensize 100000 -5", 0, 0, "Screen size 100000 x -5 is not one a window can have. It reads as 0 x 0."},
        {"screensize 800 0", 0, 0, "Screen size 800 x 0 is not one"},
        {"screensize -1 600", 0, 0, "Screen size -1 x 600 is not one"},
        {"screensize 0.5 600", 0, 0, "Screen size 0 x 600 is not one"},
        {"screensize 100000 600", largest, 600, "Screen size 100000 x 600 is not one a window can have. It reads as 16384 x 600."},
        {"screensize 640 1e30", 640, largest, "Screen size 640 x 2147483647 is not one"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.line);
        application.width = 9;
        application.height = 9;
        cLogCapture log;
        application.Execute(testCase.line);
        EXPECT_EQ(application.width, testCase.width);
        EXPECT_EQ(application.height, testCase.height);
        ExpectSaidOnce(log.Texts(), testCase.said);
    }
}

TEST_F(cQorrinCommandTest, LinesWithoutContextFindTheCommandsAtTheRoot)
{
    cTestApplication application(trace);
    application.Start();
    cInterpreter::Get()->Execute(nullptr, "screensize 320 240");
    EXPECT_EQ(application.width, 320);
    EXPECT_EQ(application.height, 240);
}

TEST_F(cQorrinCommandTest, DisplayIsAskedOnlyWhileItExists)
{
    cTestApplication application(trace);
    application.SetDisplay(&display);
    application.Start();
    trace.clear();

    application.Execute("screensize 800 600");  // full screen: stored only
    application.Execute("fullscreen 0");        // takes effect at the next display
    application.Execute("screensize 640 480");
    application.Execute("hide");
    application.Execute("show");
    EXPECT_EQ(trace, (std::vector<std::string>{"display resize 640x480", "display hide", "display show"}));

    application.DestroyDisplay();
    trace.clear();
    application.Execute("screensize 1280 720");
    application.Execute("hide");
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(application.width, 1280);
    EXPECT_FALSE(application.windowShown);
}

TEST_F(cQorrinCommandTest, QuitAndResetOnlySetTheirFlags)
{
    cTestApplication application(trace);
    application.Start();
    trace.clear();
    application.Execute("reset");
    EXPECT_TRUE(application.resetPending);
    EXPECT_TRUE(trace.empty());  // not run inside the line that asked for it
    EXPECT_FALSE(application.IsQuitRequested());
    application.Execute("quit");
    EXPECT_TRUE(application.IsQuitRequested());
}

TEST_F(cQorrinCommandTest, VolumesReachTheSoundManagerOnceItExists)
{
    MakeUserFolder();
    WriteConfig({"SFXVolume 0.5", "MusicVolume 0.2"});  // before the manager: stored, then handed over
    cSoundDevice device;
    device.OpenFake();
    cTestApplication application(trace);
    application.SetSoundDevice(&device);
    application.Start();
    cSoundManager* sound = application.GetSoundManager();
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->GetSoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.2f);

    application.Execute("SFXVolume 0.3");
    application.Execute("MusicVolume 0.8");
    EXPECT_FLOAT_EQ(application.effectsVolume, 0.3f);
    EXPECT_FLOAT_EQ(application.musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(sound->GetChannel(1)->GetMasterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound->GetChannel(31)->GetMasterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound->GetMusicChannel()->GetMasterVolume(), 0.8f * cSoundManager::kMusicVolumeScale);
}

// A volume that was no number ("nan") read as 0 and muted the game, and one beyond 0..1 was
// written back as "inf", which reads as 0: no number gives the engine's own volume, the rest is
// kept within 0..1, either said, and the sound manager takes what is kept.
TEST_F(cQorrinCommandTest, VolumesThatAreNoNumberOrOutOfRangeReadAsSaneOnesAndAreSaid)
{
    const struct
    {
        const char* line;
        float effects;
        float music;
        const char* said;  // null: nothing logged
    } cases[] = {
        {"SFXVolume nan", 1.0f, 0.3f, "Cannot set the effects volume to 'nan'. It is no number; it reads as 1.00."},
        {"MusicVolume NaN", 0.3f, 0.6f, "Cannot set the music volume to 'NaN'. It is no number; it reads as 0.60."},
        {"SFXVolume loud", 1.0f, 0.3f, "Cannot set the effects volume to 'loud'."},
        {"SFXVolume 1e39", 1.0f, 0.3f, "Cannot set the effects volume to inf. It is kept within 0 to 1; it reads as 1.00."},
        {"MusicVolume -1e39", 0.3f, 0.0f, "Cannot set the music volume to -inf. It is kept within 0 to 1; it reads as 0.00."},
        {"MusicVolume 1.5", 0.3f, 1.0f, "Cannot set the music volume to 1.50."},
        {"SFXVolume 0", 0.0f, 0.3f, nullptr},  // a written 0 is the player's own
        {"MusicVolume 0.75", 0.3f, 0.75f, nullptr},
        {"SFXVolume", 1.0f, 0.3f, nullptr},  // the prototype's 1
    };
    cSoundDevice device;
    device.OpenFake();
    cTestApplication application(trace);
    application.SetSoundDevice(&device);
    application.Start();
    cSoundManager* sound = application.GetSoundManager();
    ASSERT_NE(sound, nullptr);
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.line);
        application.Execute("SFXVolume 0.3");
        application.Execute("MusicVolume 0.3");
        cLogCapture log;
        application.Execute(testCase.line);
        EXPECT_FLOAT_EQ(application.effectsVolume, testCase.effects);
        EXPECT_FLOAT_EQ(application.musicVolume, testCase.music);
        EXPECT_FLOAT_EQ(sound->GetSoundVolume(), testCase.effects);
        EXPECT_FLOAT_EQ(sound->GetMusicVolume(), testCase.music);
        ExpectSaidOnce(log.Texts(), testCase.said);
    }
}

TEST_F(cQorrinCommandTest, OtherIdsAreIgnored)
{
    cTestApplication application(trace);
    application.Start();
    const cSettings before = Read(application);
    cCommand command;
    for (int id : {0, 100, 110, -1})
    {
        command.Parse("screensize 1 1", "TESTAPP", id, false);
        application.cQorrin::ExecuteCommand(command);
    }
    EXPECT_EQ(Read(application), before);
    EXPECT_FALSE(application.IsQuitRequested());
    EXPECT_FALSE(application.resetPending);
}
}  // namespace
