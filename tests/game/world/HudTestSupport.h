#pragma once
// The HUD's fixture: a scratch "Data" with the HUD's textures at their used sizes, a language
// table of the HUD's text ids and hand-written bug type cards; an interpreter, a file system,
// the headless renderer at 640 x 480 (W 1600) or 1280 x 720 (W 2133) with an initialised GUI
// root whose mouse maximum is the virtual screen; the fake game context (state 1, a real
// level), a fixed tick count, the GUI's sounds recorded; a set-up battle world whose HUD is a
// top-level widget of the GUI root, begun (Player0, and Player1 in two-player, holding the
// fixture cards) by MakePlayers. Frames are the GUI root's, 1/64 s, so times add up exactly.
//
//   class cMyTest : public cHudTest {};
//   TEST_F(cMyTest, ...) { Offer({{"ant", 5, 10, 1}, {"bee", 8, 6, 2}}); Start(); Run(2.0f); }
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/gui/cInterface.h"
#include "engine/platform/cKeyboardState.h"
#include "game/entities/GameSound.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "game/world/ciBugButton.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeadlessGui.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

// Texts read as texts in failure messages (found by argument lookup).
inline void PrintTo(const cString& text, std::ostream* out)
{
    *out << '"' << text.GetText() << '"';
}

// One bug type card: its type name, price, reload time and priority.
struct cCardSpec
{
    const char* type;
    float price;
    float reloadTime;
    float priority;
};

// Game sounds into the same record as the GUI's ("name volume pan pitch loop").
class cHudSoundSink : public cGameSoundSink
{
public:
    void PlaySound(const cString& name, float volume, float pan, float pitch) override
    {
        RecordSound(name, volume, pan, pitch, false);
    }
};

class cHudTest : public cWorkFolderTest
{
protected:
    static constexpr float kFrame = 1.0f / 64.0f;
    static constexpr uint32_t kSeed = 12345;

    explicit cHudTest(int screenWidth = 640, int screenHeight = 480)
    {
        time.tick = kSeed;
        application.SetTimeSource(&time);
        interpreter = QNEW cInterpreter();
        fileSystem = QNEW cFileSystem();
        fileSystem->Init();
        WriteTextures();
        WriteLanguage();
        interpreter->LoadLanguage();
        display.Open(screenWidth, screenHeight);
        PlayedSounds().clear();
        cInterface::SetSoundFunction(&RecordSound);
        root = MakeGuiRoot(window, keyboard);

        context.level = &level;
        level.SetStringProperty("Type", "battle");
        context.levelType = "battle";
        // Both hives standing, so that the mission rules do not end every battle at once.
        level.SetProperty("PlayerBaseSize", 10.0f);
        level.SetProperty("Save_PlayerHP", 10.0f);
        level.SetProperty("DefenseTime", 100.0f);
        level.SetProperty("Save_CurrentEnemyHP", 10.0f);
        world = QNEW cGameWorld();
        world->Setup();
        hud = world->GetHUD();
        root->AddWidget(hud);
        hud->SetHidden(false);
    }
    ~cHudTest() override
    {
        root->RemoveWidget(hud);
        delete world;
        delete root;
        StopHeadlessGui(display, fileSystem, interpreter);
    }

    // The application offers these types (a card file each) and profile slot 0 unlocked them.
    void Offer(std::initializer_list<cCardSpec> cards)
    {
        for (const cCardSpec& spec : cards)
        {
            const std::string type = spec.type;
            WriteScript("Data/Scripts/BugInfos/" + type + ".qsc",
                        {"sp \"Price\" " + Number(spec.price), "sp \"ReloadTime\" " + Number(spec.reloadTime),
                         "sp \"Priority\" " + Number(spec.priority), "sp \"ButtonImage\" \"GUI/bugs/" + type + "\"",
                         "sp \"NameText\" \"NAME_" + type + "\"", "sp \"StatText\" \"STAT_" + type + "\"",
                         "sp \"DescText\" \"DESC_" + type + "\""});
            auto* card = QNEW ceBugInfo();
            card->SetName(spec.type);
            context.bugInfos.Add(card);
            auto* entry = QNEW cSearchable();
            entry->SetName(spec.type);
            context.unlocked[0].Add(entry);
        }
    }
    // Nine types, one more than the slots, so the choice comes: ant lowest, then ascending, the
    // offer order shuffled.
    void OfferNine()
    {
        Offer({{"wasp", 1, 1, 5},
               {"ant", 1, 1, 1},
               {"bee", 1, 1, 3},
               {"moth", 1, 1, 9},
               {"fly", 1, 1, 2},
               {"gnat", 1, 1, 8},
               {"flea", 1, 1, 7},
               {"hornet", 1, 1, 4},
               {"beetle", 1, 1, 6}});
    }

    // The world cleared and begun: Player0 (and Player1) with the offered cards; the HUD shown
    // and in its intro.
    void MakePlayers(bool twoPlayer = false)
    {
        context.twoPlayer = twoPlayer;
        world->Clear();
        world->Begin();
        players[0] = world->GetPlayer(0);
        players[1] = world->GetPlayer(1);
        hud->SetHidden(false);
        bugs.clear();
    }

    // The intro again, as the world's clear and begin enter it (the players stay).
    void Start()
    {
        if (hud->GetScreenState() != cGameInterface::kScreenIntro)
        {
            hud->Reset();
            world->SetPaused(false);
            hud->SetScreen(cGameInterface::kScreenIntro);
        }
    }

    // The side has that many live bugs, as the world counted them at the end of its frame.
    void SetLiveBugs(int side, int count)
    {
        std::vector<ceBug*>& own = bugs[side];
        while (int(own.size()) < count)
        {
            auto* bug = static_cast<ceBug*>(world->SpawnEntity(
                cString("TestBug") + cString::FromInt(side, 1) + "_" + cString::FromInt(int(own.size()), 1), "BUG"));
            bug->SetSide(side);
            own.push_back(bug);
        }
        while (int(own.size()) > count)
        {
            world->RemoveEntity(own.back());
            own.pop_back();
        }
        // A frozen frame counts without moving anything.
        const bool paused = world->IsPaused();
        world->SetPaused(true);
        world->Update(0.0f, 0.0f);
        world->SetPaused(paused);
        ASSERT_EQ(world->GetBugCount(side), count);
    }

    void Frame() { root->Update(kFrame); }
    void Run(float seconds)
    {
        const int frames = int(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i)
        {
            Frame();
        }
    }
    // Frames until the HUD is in the state (at most the given time); the time it took.
    float RunUntilState(int32_t state, float limit)
    {
        float elapsed = 0.0f;
        while (hud->GetScreenState() != state && elapsed < limit)
        {
            Frame();
            elapsed += kFrame;
        }
        return elapsed;
    }

    // The type names the side's slots (or pick list) show, "-" for none.
    std::vector<std::string> SlotTypes(int side) const
    {
        std::vector<std::string> types;
        for (int j = 0; j < cGameInterface::kSlotCount; ++j)
        {
            types.push_back(TypeOf(hud->GetSlot(side, j)));
        }
        return types;
    }
    std::vector<std::string> PickTypes(int side, int count) const
    {
        std::vector<std::string> types;
        for (int k = 0; k < count; ++k)
        {
            types.push_back(TypeOf(hud->GetPickEntry(side, k)));
        }
        return types;
    }
    static std::string TypeOf(const ciBugButton* button)
    {
        const ceBugInfo* card = button->GetBugInfo();
        return card != nullptr ? card->GetTypeName().GetText() : "-";
    }

    bool Logged(const std::string& text)
    {
        std::vector<std::string> texts = log.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    void WriteScript(const std::string& path, std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    cLogCapture log;
    cHudSoundSink sounds;
    cFakeTimeSource time;
    cQorrin application;  // for its time source
    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
    cHeadlessDisplay display;
    cFakeWindowStatus window;
    cKeyboardState keyboard;
    cInterface* root = nullptr;
    cFakeGameContext context;
    cLevel level;
    cGameWorld* world = nullptr;
    cGameInterface* hud = nullptr;
    cePlayer* players[2] = {nullptr, nullptr};  // the world's
    std::map<int, std::vector<ceBug*>> bugs;    // spawned by SetLiveBugs, by side

    // A file of those bytes in the scratch folder, its folders made.
    void WriteBytes(const std::string& relativePath, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path(folder / relativePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    static std::string Number(float value) { return FormatNumber(value); }

    void WriteTexture(const std::string& name, uint32_t usedWidth, uint32_t usedHeight)
    {
        WriteBytes("Data/Textures/" + name + ".qtx", QtxBytes(4, 4, usedWidth, usedHeight));
    }
    // The HUD's textures at the used sizes the content bake gives them.
    void WriteTextures()
    {
        WriteTexture("GUI/main/maingui_black", 16, 16);
        WriteTexture("GUI/Main/maingui_top", 512, 80);
        WriteTexture("GUI/Main/maingui_top_right", 512, 80);
        WriteTexture("GUI/Main/maingui_base_small", 348, 128);
        WriteTexture("GUI/Main/maingui_base_small_right", 348, 128);
        WriteTexture("GUI/Main/maingui_basebar_small", 238, 26);
        WriteTexture("GUI/main/bug_01", 64, 64);
        WriteTexture("GUI/main/maingui_circle", 120, 120);
        WriteTexture("GUI/main/maingui_bar", 90, 28);
        WriteTexture("GUI/Gizmos/glow_star_01", 128, 128);
        WriteTexture("Particles/nectar_01", 64, 64);
        WriteTexture("Particles/essence_01", 64, 64);
        WriteTexture("GUI/main/medal_gold_01", 256, 256);
        WriteTexture("GUI/menu/menu_button_small", 120, 64);
        WriteTexture("GUI/Menu/menu_briefing_panel", 512, 736);
    }
    // "Data/Scripts/lang0.qln": ids and texts, NUL-separated.
    void WriteLanguage()
    {
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"GUI_START", "Start"},
            {"GUI_READY", "Ready"},
            {"GUI_KEYBOARD", "Keyboard"},
            {"GUI_MOUSE", "Mouse"},
            {"GUI_CHOOSEBUGS", "Choose"},
            {"GUI_VICTORY", "Victory"},
            {"GUI_DEFEAT", "Defeat"},
            {"TOOLTIP_TOOMANYBUGS", "Too many"},
            {"TOOLTIP_WAITRELOAD", "Reloading"},
            {"TOOLTIP_NEEDMORENECTAR", "Need nectar"},
            {"TOOLTIP_NECTARPOINTS", "Nectar"},
            {"TOOLTIP_HIVESTATUS", "Hive"},
            {"NAME_ant", "Ant"},
            {"STAT_ant", "Ant stats"},
            {"DESC_ant", "Ant story"},
            {"NAME_bee", "Bee"},
            {"STAT_bee", "Bee stats"},
            {"OBJECTIVE_DUEL", "Destroy the other hive before the time runs out."},
        };
        std::vector<uint8_t> bytes;
        for (const auto& [id, text] : texts)
        {
            bytes.insert(bytes.end(), id.begin(), id.end());
            bytes.push_back(0);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        WriteBytes("Data/Scripts/lang0.qln", bytes);
    }
};
