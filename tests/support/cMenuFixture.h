#pragma once
// The main menu's fixture, for every menu test: a scratch "Data" with the menu's textures at
// their used sizes and a language table of its text ids; an interpreter, a file system, the
// headless renderer (640 x 480, W 1600, largest texture 4096 unless the test asks for another
// device) with an initialised GUI root whose mouse maximum is the virtual screen; the GUI's
// and the game's sounds recorded (cSoundRecorder); a fake application (cFakeMenuHost) and a
// fake battle (cFakeBattleView) that write each call as a line ("LoadLevel mainmenu_01",
// "music music/title 1 2 2 4096", "SetScreen 0"); real profiles in the scratch user folder; a
// character table with a name escape and a glyph on a refused byte.
// MakeMenu builds the menu on them as a top-level widget of the GUI root (deleted with it).
// Frames are the GUI root's, 1/64 s, so times add up exactly; Mouse, Click, Key and Type
// drive the input as the window would.
//
//   class cMyMenuTest : public cMenuTest {};
//   TEST_F(cMyMenuTest, ...) { LoadTexture("brandlogo1"); MakeMenu(); Run(0.1f); }
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/DeviceTypes.h"
#include "engine/platform/cKeyboardState.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/cGameContext.h"
#include "game/world/cGameInterface.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeadlessGui.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cSoundRecorder.h"
#include "tests/support/cWorkFolderTest.h"

// The application as the menu sees it: state, flags and lists set by the test, every call
// written as a line. Profiles in the slots belong to the test (the fixture's own profiles).
class cFakeMenuHost : public cMenuHost
{
public:
    void LoadLevel(const cString& name) override { Record("LoadLevel " + Text(name)); }
    void LoadWorld(const cString& name, bool savedGame) override
    {
        Record("LoadWorld " + Text(name) + (savedGame ? " 1" : " 0"));
    }
    void SaveMission() override { Record("SaveMission"); }
    void ContinueMission() override { Record("ContinueMission"); }
    int32_t GetState() const override { return state; }
    void SetState(int32_t newState) override { Record("SetState " + std::to_string(newState)); }
    bool IsLoadPending() const override { return loadPending; }
    bool IsTwoPlayer() const override { return twoPlayer; }
    void SetTwoPlayer(bool on) override
    {
        twoPlayer = on;
        Record(std::string("SetTwoPlayer ") + (on ? "1" : "0"));
    }
    cProfile* GetProfile(int slot) const override { return slot == 0 || slot == 1 ? slots[slot] : nullptr; }
    void SetProfile(int slot, const cString& name) override
    {
        Record("SetProfile " + std::to_string(slot) + " " + Text(name));
    }
    bool WriteConfig() override
    {
        Record("WriteConfig");
        return true;
    }
    int AddHighScoreForProfile(float score) override
    {
        Record("AddHighScoreForProfile " + FormatNumber(score));
        return highScorePlace;
    }
    const cSearchableList& GetProfiles() const override { return profiles; }
    const cSearchableList& GetLevels() const override { return levels; }
    const cSearchableList& GetBugInfos() const override { return bugInfos; }
    const cSearchableList& GetHighScores() const override { return highScores; }
    void PlayMusic(const cString& name, float volume, int mode, float fadeTime, int32_t startOffset) override
    {
        Record("music " + Text(name) + " " + FormatNumber(volume) + " " + std::to_string(mode) + " " +
               FormatNumber(fadeTime) + " " + std::to_string(startOffset));
    }
    bool IsNoSound() const override { return noSound; }

    // For the events.
    // The list takes the profile; the host deletes it when it leaves (or in DeleteAddedProfiles).
    void AddProfile(cProfile* profile) override
    {
        Record("AddProfile " + Text(profile->GetFileName()) + " " + Text(profile->GetStringProperty("PlayerName")));
        profiles.Add(profile);
        addedProfiles.push_back(profile);
    }
    // Out of the list; deleted when the host added it (the test's own profiles are the test's).
    void RemoveProfile(const cString& fileName) override
    {
        Record("RemoveProfile " + Text(fileName));
        cSearchable* entry = profiles.Find(fileName);
        if (entry == nullptr)
        {
            return;
        }
        profiles.Remove(entry);
        auto added = std::find(addedProfiles.begin(), addedProfiles.end(), entry);
        if (added != addedProfiles.end())
        {
            addedProfiles.erase(added);
            delete entry;
        }
    }
    // The test's profile leaves the slot (it stays the test's).
    void ClearProfile(int slot) override
    {
        Record("ClearProfile " + std::to_string(slot));
        if (slot == 0 || slot == 1)
        {
            slots[slot] = nullptr;
        }
    }
    void SetSoundVolume(float volume) override { Record("SoundVolume " + FormatNumber(volume)); }
    void SetMusicVolume(float volume) override { Record("MusicVolume " + FormatNumber(volume)); }
    // Before the interpreter goes: the profiles AddProfile took.
    void DeleteAddedProfiles()
    {
        for (cProfile* profile : addedProfiles)
        {
            profiles.Remove(profile);
            delete profile;
        }
        addedProfiles.clear();
    }
    std::vector<cProfile*> addedProfiles;

    // For the pages and the menu's frame.
    // Without a music channel (hasMusicChannel false) no position; the volumes as set here.
    bool GetMusicPosition(int32_t& position) const override
    {
        position = musicPosition;
        return hasMusicChannel;
    }
    void GetVolumes(float& effects, float& music) const override
    {
        effects = effectsVolume;
        music = musicVolume;
    }
    bool hasMusicChannel = true;
    int32_t musicPosition = 0;
    float effectsVolume = 1.0f;
    float musicVolume = 0.6f;

    // For the story map.

    // For the results and status pages.
    bool GetHighScoreRow(const cString& level, int rank, cString& player, float& score) const override
    {
        auto table = highScoreRows.find(level.GetText());
        if (table == highScoreRows.end() || rank < 0 || rank >= int(table->second.size()))
        {
            player = "-";
            score = 0.0f;
            return false;
        }
        player = table->second[rank].first.c_str();
        score = table->second[rank].second;
        return true;
    }
    // What AddHighScoreForProfile answers, and the rows (player, seconds) by level name.
    int highScorePlace = 5;
    std::map<std::string, std::vector<std::pair<std::string, float>>> highScoreRows;

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    int32_t state = cGameContext::kStateStart;
    bool loadPending = false;
    bool twoPlayer = false;
    bool noSound = false;
    cProfile* slots[2] = {nullptr, nullptr};
    // Not owned: the test's lists hold entries it deletes.
    cSearchableList profiles;
    cSearchableList levels;
    cSearchableList bugInfos;
    cSearchableList highScores;

private:
    static std::string Text(const cString& text) { return text.GetText(); }
    void Record(std::string line) { lines.push_back(std::move(line)); }
};

// The running battle as the menu sees it: values set by the test, SetScreen written as a line.
class cFakeBattleView : public cBattleView
{
public:
    int32_t GetHudState() const override { return hudState; }
    void SetScreen(int32_t state) override
    {
        hudState = state;
        lines.push_back("SetScreen " + std::to_string(state));
    }
    bool IsMissionWon() const override { return won; }
    bool IsMedalWon(int32_t medal) const override { return medal >= 0 && medal < 10 && medals[medal]; }
    bool IsPaused() const override { return paused; }
    int32_t GetEssence(int32_t side) const override { return side == 0 || side == 1 ? essence[side] : 0; }
    int32_t GetNectar(int32_t side) const override { return side == 0 || side == 1 ? nectar[side] : 0; }
    float GetRunningTime() const override { return runningTime; }
    cVector GetMousePosition() const override { return mouse; }
    cString GetCurrentLevelName() const override { return levelName.c_str(); }

    // For the events.

    // For the pages and the menu's frame.
    // A level is loaded while levelName is not empty; SetPaused is written as a line.
    bool HasWorld() const override { return world; }
    bool HasLevel() const override { return !levelName.empty(); }
    cString GetLevelMusic() const override { return levelMusic.c_str(); }
    void SetPaused(bool on) override
    {
        paused = on;
        lines.push_back(std::string("SetPaused ") + (on ? "1" : "0"));
    }
    bool IsBattleStarted() const override { return battleStarted; }
    bool world = true;
    std::string levelMusic;
    bool battleStarted = true;

    // For the story map.

    // For the results and status pages.
    bool IsLevelLoaded() const override { return levelLoaded; }
    bool HasBattleWorld() const override { return worldExists; }
    bool HasBattlePlayer(int32_t side) const override { return (side == 0 || side == 1) && players[side].exists; }
    int32_t GetCollectedNectar(int32_t side) const override { return Player(side).collected; }
    int32_t GetBugsCreated(int32_t side) const override { return Player(side).created; }
    int32_t GetBugsLost(int32_t side) const override { return Player(side).lost; }
    int32_t GetBugsDefeated(int32_t side) const override { return Player(side).defeated; }
    float GetHiveHealth(int32_t side) const override { return Player(side).hive; }
    float GetLevelNumber(const cString& property) const override
    {
        auto found = levelNumbers.find(property.GetText());
        return levelLoaded && found != levelNumbers.end() ? found->second : 0.0f;
    }
    cString GetLevelString(const cString& property) const override
    {
        auto found = levelStrings.find(property.GetText());
        return levelLoaded && found != levelStrings.end() ? cString(found->second.c_str()) : cString();
    }
    eLevelType GetLevelType() const override { return LevelTypeFromText(GetLevelString("Type")); }
    int32_t GetBattleSerial() const override { return battleSerial; }
    // A player's statistics (essence and nectar are the fields above).
    struct cPlayerStats
    {
        bool exists = false;
        int32_t collected = 0;
        int32_t created = 0;
        int32_t lost = 0;
        int32_t defeated = 0;
        float hive = 25.0f;
    };
    const cPlayerStats& Player(int32_t side) const
    {
        static const cPlayerStats none{false, 0, 0, 0, 0, 0.0f};
        return (side == 0 || side == 1) && players[side].exists ? players[side] : none;
    }
    bool levelLoaded = false;
    bool worldExists = false;
    cPlayerStats players[2];
    std::map<std::string, float> levelNumbers;
    std::map<std::string, std::string> levelStrings;
    int32_t battleSerial = 1;

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    int32_t hudState = cGameInterface::kScreenIdle;
    bool won = false;
    bool medals[10] = {};
    bool paused = false;
    int32_t essence[2] = {0, 0};
    int32_t nectar[2] = {0, 0};
    float runningTime = 0.0f;
    cVector mouse{};
    std::string levelName;
};

class cMenuTest : public cWorkFolderTest
{
protected:
    static constexpr float kFrame = 1.0f / 64.0f;
    static constexpr int kVirtualWidth = 1600;

    explicit cMenuTest(uint32_t maxTextureSize = 4096, int screenWidth = 640, int screenHeight = 480)
    {
        time.tick = 12345;
        application.SetTimeSource(&time);
        interpreter = QNEW cInterpreter();
        fileSystem = QNEW cFileSystem();
        fileSystem->Init();
        WriteTextures();
        WriteLanguage();
        interpreter->LoadLanguage();
        display.System().SetCaps(DeviceCaps{maxTextureSize, maxTextureSize, 8, 8, 8, true, true});
        display.Open(screenWidth, screenHeight);
        PlayedSounds().clear();
        cInterface::SetSoundFunction(&RecordSound);
        root = MakeGuiRoot(window, keyboard);
    }
    ~cMenuTest() override
    {
        delete root;
        for (cProfile* profile : ownedProfiles)
        {
            delete profile;
        }
        StopHeadlessGui(display, fileSystem, interpreter);
    }

    // The menu on the fakes, a top-level widget of the GUI root.
    cMenuInterface* MakeMenu()
    {
        menu = QNEW cMenuInterface(&host, &battle);
        menu->SetActive(true);
        root->AddWidget(menu);
        return menu;
    }

    // A real profile file "profile<number>" with that player name in the scratch user folder,
    // loaded into a profile the fixture deletes.
    cProfile* MakeProfile(int number, const std::string& playerName)
    {
        const std::string name = "profile" + std::to_string(number);
        WriteText("AppData/TovrelGames/Mandibo/" + name + ".qsc", "sp \"PlayerName\" \"" + playerName + "\"\r\n");
        auto* profile = QNEW cProfile();
        profile->Load(name.c_str());
        profile->SetName(name.c_str());
        ownedProfiles.push_back(profile);
        return profile;
    }
    std::string ProfileText(int number) const
    {
        std::ifstream in(folder / ("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc"),
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The texture loaded now, as the device creation loads the brand logos.
    void LoadTexture(const std::string& name, uint32_t usedWidth = 64, uint32_t usedHeight = 32)
    {
        WriteTexture(name, usedWidth, usedHeight);
        ASSERT_NE(cResourceManager::Get()->GetTexture(name.c_str(), true), nullptr) << name;
    }

    // Input, as the window hands it over.
    void Frame() { root->Update(kFrame); }
    void Run(float seconds)
    {
        const int frames = int(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i)
        {
            Frame();
        }
    }
    void Mouse(int x, int y)
    {
        root->SetWindowMouse(x, y);
        Frame();
    }
    void Click(int x, int y, int button = 0)
    {
        root->SetWindowMouse(x, y);
        root->OnMouseDown(button);
        root->OnMouseUp(button);
        Frame();
    }
    void Key(int code)
    {
        root->KeyDown(code);
        root->KeyUp(code);
        Frame();
    }
    void Type(const std::string& characters)
    {
        for (unsigned char character : characters)
        {
            root->OnChar(character);
        }
        Frame();
    }

    bool Logged(const std::string& text)
    {
        std::vector<std::string> texts = log.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    void WriteText(const std::string& relativePath, const std::string& text)
    {
        std::filesystem::path path(folder / relativePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    void WriteTexture(const std::string& name, uint32_t usedWidth, uint32_t usedHeight)
    {
        const std::vector<uint8_t> bytes = QtxBytes(4, 4, usedWidth, usedHeight);
        WriteText("Data/Textures/" + name + ".qtx", std::string(bytes.begin(), bytes.end()));
    }

    cLogCapture log;
    cSoundRecorder sounds;
    cFakeTimeSource time;
    cQorrin application;  // for its time source
    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
    cHeadlessDisplay display;
    cFakeWindowStatus window;
    cKeyboardState keyboard;
    cInterface* root = nullptr;
    cFakeMenuHost host;
    cFakeBattleView battle;
    cMenuInterface* menu = nullptr;
    std::vector<cProfile*> ownedProfiles;

private:
    // The menu's textures at the used sizes the content bake gives them.
    void WriteTextures()
    {
        const struct
        {
            const char* name;
            uint32_t width;
            uint32_t height;
        } textures[] = {
            {"GUI/menu/menu_popup_button", 220, 64},
            {"GUI/menu/menu_profile_button", 400, 64},
            {"GUI/menu/menu_delete_button", 48, 48},
            {"GUI/menu/menu_profile_panel", 512, 784},
            {"GUI/menu/menu_pause_panel", 512, 560},
            {"GUI/menu/menu_status_panel", 1024, 960},
            {"GUI/menu/menu_briefing_panel", 512, 736},
            {"GUI/Main/maingui_basebar_small", 238, 26},
            {"GUI/map/map_bg_lowres", 1024, 768},
            {"GUI/map/map_bg_hires", 1600, 1152},
            {"GUI/map/map_button_battle", 64, 64},
            {"GUI/map/map_button_gather", 64, 64},
            {"GUI/map/map_completed", 64, 64},
        };
        for (const auto& texture : textures)
        {
            WriteTexture(texture.name, texture.width, texture.height);
        }
    }
    // "Data/Scripts/lang0.qln": ids and texts, NUL-separated.
    void WriteLanguage()
    {
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"GUI_WELCOME", "Welcome"},       {"GUI_WELCOMEX", "Welcome back"}, {"GUI_NEWPLAYER", "New player"},
            {"GUI_WELCOMENEW", "Hello"},
            {"GUI_SFX", "Effects"},           {"GUI_MUSIC", "Music"},           {"GUI_OK", "OK"},
            {"GUI_MEDAL", "medal"},           {"MEDAL_NAME_01", "Swift"},       {"MEDAL_DESC_01", "Fast win"},
            {"MEDAL_NAME_10", "Last"},        {"MEDAL_DESC_10", "The tenth"},   {"GUI_PLAYSTORY", "Story"},
            {"GUI_EXISTS", "Taken"},          {"GUI_BLANKWARNING", "Blank"},
        };
        std::string bytes;
        for (const auto& [id, text] : texts)
        {
            bytes += id;
            bytes.push_back('\0');
            bytes += text;
            bytes.push_back('\0');
        }
        WriteText("Data/Scripts/lang0.qln", bytes);
        // The character table: printable ASCII as itself, U+00FF as glyph 255 (a name escape),
        // U+0100 as glyph 300, and U+00E9 on glyph 0x22, a byte no name may hold.
        std::string chars;
        for (int code = 0x20; code < 0x7F; ++code)
        {
            char line[32];
            std::snprintf(line, sizeof line, "char %04X %d\r\n", code, code);
            chars += line;
        }
        chars += "char 00FF 255\r\nchar 0100 300\r\nchar 00E9 34\r\n";
        WriteText("Data/Scripts/lang0_chars.qsc", chars);
    }
};
