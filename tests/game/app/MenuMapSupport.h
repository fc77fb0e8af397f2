#pragma once
// For the story map's tests: the menu fixture with the map's textures and texts, levels in the
// application's list (type, name text), mission buttons on the map, a profile in slot 0 whose
// progress the test sets, and the map opened to rest.
//
//   class cMyMapTest : public cMenuMapTest {};
//   TEST_F(cMyMapTest, ...) { AddMission("level_01", "gather"); first->UnlockLevel("level_01"); OpenMap(); }
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/cLevel.h"
#include "tests/support/cMenuFixture.h"

class cMenuMapTest : public cMenuTest
{
protected:
    static constexpr float kHalf = 800.0f;

    cMenuMapTest()
    {
        for (const char* texture :
             {"GUI/Map/map_button_empty", "GUI/map/map_button_random", "GUI/map/map_button_challenge",
              "GUI/map/map_button_defense", "GUI/map/map_button_rescue", "GUI/gizmos/warning_01"})
        {
            WriteTexture(texture, 64, 64);
        }
        WriteTexts({{"GUI_LOCKED", "Locked"},
                    {"GUI_NEWCHALLENGE", "New challenge"},
                    {"GUI_NEWMISSION", "New mission"},
                    {"GUI_STARTHEREMAP", "Start here"},
                    {"HINT_MAP_BEGIN", "Begin"},
                    {"HINT_MAP_CHOOSE", "Choose"},
                    {"GUI_CHOOSEMISSION", "Choose a mission"},
                    {"GUI_VERSUS", "vs"},
                    {"GUI_STARTMISSION", "Start mission"},
                    {"GUI_STARTSURE", "Sure?"},
                    {"GUI_PLAYSTORYB", "Story"},
                    {"GUI_CONTINUEMISSION", "Continue?"},
                    {"GUI_CHOOSEHERO", "Choose a hero"},
                    {"GUI_LASTHERO", "The last hero"},
                    {"NAME_MEADOW", "The Meadow"},
                    {"NAME_POND", "The Pond"}});
        NewCase();
    }
    ~cMenuMapTest() override
    {
        host.levels.Clear();
        host.bugInfos.Clear();
        for (cLevel* level : levels)
        {
            delete level;
        }
        for (ceBugInfo* card : cards)
        {
            delete card;
        }
    }

    // A fresh start for the next case of a table: no menu, no levels or cards, one-player mode, a
    // new slot-0 profile without progress, nothing recorded.
    void NewCase()
    {
        if (menu != nullptr)
        {
            root->RemoveWidget(menu);
            delete menu;
            menu = nullptr;
        }
        host.levels.Clear();
        host.bugInfos.Clear();
        missions.clear();
        host.twoPlayer = false;
        host.state = cGameContext::kStateStart;
        host.loadPending = false;
        host.noSound = false;
        host.slots[1] = nullptr;
        battle.hudState = cGameInterface::kScreenIdle;
        first = MakeProfile(++profileNumber, "Ann");
        host.slots[0] = first;
        host.Take();
        battle.Take();
    }

    // "Data/Scripts/lang0.qln" from the pairs, loaded (before the menu is made).
    void WriteTexts(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        std::string bytes;
        for (const auto& [id, text] : texts)
        {
            bytes += id + '\0' + text + '\0';
        }
        WriteText("Data/Scripts/lang0.qln", bytes);
        interpreter->LoadLanguage();
    }

    // A level in the application's list; its mission button comes with the menu.
    void AddMission(const char* name, const char* type, const char* nameText = "")
    {
        auto* level = QNEW cLevel();
        level->SetName(name);
        level->SetStringProperty("Type", type);
        level->SetStringProperty("NameText", nameText);
        host.levels.Add(level);
        levels.push_back(level);
        missions.emplace_back(name, type);
    }
    // A bug type card in the application's list.
    void AddCard(const char* type)
    {
        auto* card = QNEW ceBugInfo();
        card->SetName(type);
        host.bugInfos.Add(card);
        cards.push_back(card);
    }

    // The menu with its mission buttons (each at x = 200 i + 100, y = 300 on the map).
    void MakeMapMenu()
    {
        MakeMenu();
        float x = 100.0f;
        for (const auto& [name, type] : missions)
        {
            menu->AddMapButton(name.c_str(), x * 1024.0f / 1200.0f, 300.0f * 1024.0f / 1200.0f,
                               LevelTypeFromText(type.c_str()));
            x += 200.0f;
        }
    }
    // Page 8 entered and run until the map is at rest (1 s of fade-in, 1 s of zoom).
    void OpenMap()
    {
        if (menu == nullptr)
        {
            MakeMapMenu();
        }
        menu->SetPage(cMenuInterface::kMapPage);
        Run(2.1f);
        ASSERT_EQ(menu->GetMapFadeRate(), 0.0f);
        ASSERT_EQ(menu->GetMapZoomLevel(), 1.0f);
        ASSERT_EQ(menu->GetMapZoomRate(), 0.0f);
    }

    cButton* Mission(const char* name) const { return static_cast<cButton*>(Map()->FindChild(name)); }
    ciImagePanel* Mark(const char* name) const
    {
        return static_cast<ciImagePanel*>(Map()->FindChild(cString("xcomp_") + name));
    }
    cText* Label(const char* name) const { return static_cast<cText*>(Map()->FindChild(cString("ztext_") + name)); }
    cInterfaceObject* Map() const { return menu->GetWidget(cMenuInterface::kMapBackground); }
    ciImagePanel* MapImage() const { return menu->GetImagePanel(cMenuInterface::kMapBackground); }

    static std::string TextureOf(const ciImagePanel* panel)
    {
        const cTexture* texture = panel->GetImage()->GetSubsetTexture(0, 0);
        return texture != nullptr ? texture->GetName().GetText() : "";
    }
    static std::string TextureOf(const cButton* button)
    {
        const cTexture* texture = button->GetImage()->GetSubsetTexture(0, 0);
        return texture != nullptr ? texture->GetName().GetText() : "";
    }

    cProfile* first = nullptr;
    int profileNumber = 0;
    std::vector<cLevel*> levels;
    std::vector<ceBugInfo*> cards;
    std::vector<std::pair<std::string, std::string>> missions;
};
