#pragma once
// The results and status pages' fixture: the menu harness with a language table whose texts
// are their own ids (so expected texts read as the ids), the thirty medal textures, the bug
// type cards of the roster (some left out on request), levels of chosen types, real profile
// files written from lines, and a battle that ended (level, world and player 0 present).
//
//   class cMyResultsTest : public cMenuResultsTest {};
//   TEST_F(cMyResultsTest, ...) { host.slots[0] = Profile(1, "Ann", {"UnlockBug \"ant\""}); Enter(9); }
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "game/app/cProfile.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/cLevel.h"
#include "game/world/ciBugButton.h"
#include "tests/support/cMenuFixture.h"

class cMenuResultsTest : public cMenuTest
{
protected:
    static constexpr const char* kRosterTypes[20] = {
        "ant",         "militant",     "bee",        "wildbee",     "littlebeetle",
        "rhinobeetle", "stagbeetle",   "stinkbug",   "toxicbug",    "spider",
        "caterpillar", "poisonpillar", "bigbangbug", "wasp",        "bomberbee",
        "waterbeetle", "giantwaterbeetle", "beetlehero", "toxichero", "wasphero"};

    cMenuResultsTest()
    {
        WriteIdLanguage();
        for (const char* metal : {"brass", "silver", "gold"})
        {
            for (int i = 1; i <= 10; ++i)
            {
                WriteTexture(std::string("GUI/main/medal_") + metal + "_" + (i < 10 ? "0" : "") + std::to_string(i),
                             64, 64);
            }
        }
        battle.levelLoaded = true;
        battle.worldExists = true;
        battle.players[0].exists = true;
        battle.levelName = "level_01";
        battle.levelStrings["Type"] = "battle";
        battle.levelStrings["WinText"] = "WIN_01";
        battle.levelStrings["LoseText"] = "LOSE_01";
    }
    ~cMenuResultsTest() override
    {
        // The menu's buttons point at the cards: the menu goes first.
        delete root;
        root = nullptr;
        menu = nullptr;
        host.bugInfos.DeleteAll();
        host.levels.DeleteAll();
    }

    // Cards for every roster type except those named.
    void AddCards(std::initializer_list<const char*> missing = {})
    {
        for (const char* type : kRosterTypes)
        {
            bool skip = false;
            for (const char* left : missing)
            {
                skip = skip || std::string(left) == type;
            }
            if (!skip)
            {
                auto* card = QNEW ceBugInfo();
                card->SetName(type);
                host.bugInfos.Add(card);
            }
        }
    }
    void AddLevel(const char* name, const char* type)
    {
        auto* level = QNEW cLevel();
        level->SetName(name);
        level->SetStringProperty("Type", type);
        host.levels.Add(level);
    }
    // A profile file "profile<number>" of those lines after the player's name, loaded.
    cProfile* Profile(int number, const std::string& playerName, std::initializer_list<std::string> lines = {})
    {
        std::string text = "sp \"PlayerName\" \"" + playerName + "\"\r\n";
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        const std::string name = "profile" + std::to_string(number);
        WriteText("AppData/TovrelGames/Mandibo/" + name + ".qsc", text);
        auto* profile = QNEW cProfile();
        profile->Load(name.c_str());
        profile->SetName(name.c_str());
        ownedProfiles.push_back(profile);
        return profile;
    }

    // The menu made (once) and the page entered.
    void Enter(int page)
    {
        if (menu == nullptr)
        {
            MakeMenu();
        }
        menu->SetPage(page);
    }
    // Frames until the condition holds; false after the limit (a hang, not a timing).
    bool RunUntil(const std::function<bool()>& done, float limit = 60.0f)
    {
        for (int frame = 0; frame < int(limit / kFrame); ++frame)
        {
            if (done())
            {
                return true;
            }
            Frame();
        }
        return done();
    }
    // Through the recording, the reveal and the roster.
    void RunToEnd()
    {
        ASSERT_TRUE(RunUntil([this] {
            const bool onPage = menu->GetPage() == 9 || menu->GetPage() == 10;
            return menu->GetMedalRevealTick() >= 20 || !onPage;
        }));
    }

    std::string Left() const { return menu->GetText(cMenuInterface::kLeftColumn)->GetText().GetText(); }
    std::string Right() const { return menu->GetText(cMenuInterface::kRightColumn)->GetText().GetText(); }
    std::string Score() const { return menu->GetText(cMenuInterface::kScoreText)->GetText().GetText(); }
    std::string MedalImage(int medal) const
    {
        cTexture* texture = menu->GetMedalImage(medal)->GetImage()->GetSubsetTexture(0, 0);
        return texture != nullptr ? texture->GetName().GetText() : "";
    }
    int HostCount(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& line : host.lines)
        {
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    static float Number(cProfile* profile, const char* name) { return profile->GetProperty(name); }
    // A finished fade lands within a step of its target on each channel.
    static ::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int a = int((actual >> shift) & 0xFF);
            const int e = int((expected >> shift) & 0xFF);
            if (a - e > 1 || e - a > 1)
            {
                char text[64];
                std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
                return ::testing::AssertionFailure() << text;
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    // Every id the pages read, with itself as its text.
    void WriteIdLanguage()
    {
        const char* ids[] = {
            "GUI_OK",           "GUI_MEDAL",           "GUI_MISSIONSUNLOCKED", "GUI_COMPLETEDPERIOD",
            "GUI_CHALLENGESUNLOCKED", "GUI_2PLUNLOCKED", "GUI_BUGSUNLOCKED",  "GUI_TIMEPLAYED",
            "GUI_HOURS",        "GUI_MINUTES",         "GUI_MISSIONSPLAYED",  "GUI_WINS",
            "GUI_LOSSES",       "GUI_2PLPLAYED",       "GUI_SURVIVEDFOR",     "GUI_1STPLACE",
            "GUI_2NDPLACE",     "GUI_3RDPLACE",        "GUI_4THPLACE",        "GUI_5THPLACE",
            "GUI_WON",          "GUI_LOST",            "GUI_HIGHSCORES",      "GUI_NECTARGATHERED",
            "GUI_NECTARSPENT",  "GUI_BUGSCREATED",     "GUI_BUGSLOST",        "GUI_BUGSDEFEATED",
            "GUI_MISSIONRESULTS", "GUI_CURRENTSTATUS", "GUI_GOTOMAP",         "GUI_TRYAGAIN",
            "GUI_PLAYAGAIN",    "GUI_YOUNEED",         "GUI_MOREESSENCE1",    "GUI_MOREESSENCE2",
            "GUI_MOREESSENCE3", "GUI_ESSENCE",         "WIN_01",              "LOSE_01",
        };
        std::string bytes;
        for (const char* id : ids)
        {
            bytes += id;
            bytes.push_back('\0');
            bytes += id;
            bytes.push_back('\0');
        }
        WriteText("Data/Scripts/lang0.qln", bytes);
        interpreter->LoadLanguage();
    }
};
