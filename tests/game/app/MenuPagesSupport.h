#pragma once
// Helpers for the tests of the menu's pages and frame, on the menu harness (cMenuTest): the
// texts and textures those pages read, a player in slot 0 with a profile button, frames run
// until a page shows, and the place a widget's glide ends at.
//
//   class cMyPagesTest : public cMenuPagesTest {};
//   TEST_F(cMyPagesTest, ...) { MakeMenu(); GiveFirstPlayer(); menu->SetPage(M::kMainPage); Run(3.5f); }
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/support/cMenuFixture.h"

class cMenuPagesTest : public cMenuTest
{
protected:
    using M = cMenuInterface;

    cMenuPagesTest()
    {
        WritePagesTextures();
        WritePagesLanguage();
        interpreter->LoadLanguage();
    }

    // Slot 0 holds profile1 ("Ann") with its profile button.
    cProfile* GiveFirstPlayer()
    {
        host.slots[0] = MakeProfile(1, "Ann");
        menu->AddProfileButton(host.slots[0]);
        return host.slots[0];
    }

    // Frames until the page shows; the number of frames run, or -1 after maxFrames.
    int RunUntilPage(int page, int maxFrames = 2000)
    {
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            Frame();
            if (menu->GetPage() == page)
            {
                return frame;
            }
        }
        return -1;
    }

    // The widget rests at (x, y) and is shown.
    void ExpectShownAt(M::eWidget which, float x, float y)
    {
        SCOPED_TRACE(int(which));
        cInterfaceObject* widget = menu->GetWidget(which);
        EXPECT_EQ(widget->GetX(), x);
        EXPECT_EQ(widget->GetY(), y);
        EXPECT_FALSE(widget->IsHidden());
    }
    // The widget rests at its parking place and is suspended.
    void ExpectParked(M::eWidget which)
    {
        SCOPED_TRACE(int(which));
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(menu->GetParkingPlace(which, x, y));
        cInterfaceObject* widget = menu->GetWidget(which);
        EXPECT_EQ(widget->GetX(), x);
        EXPECT_EQ(widget->GetY(), y);
        EXPECT_TRUE(widget->IsHidden());
    }

    // Fades end a little short of their target (the engine's colour blend scales by 255/256).
    static void ExpectColorNear(uint32_t actual, uint32_t expected)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int a = int((actual >> shift) & 0xFF);
            const int e = int((expected >> shift) & 0xFF);
            EXPECT_LE(a > e ? a - e : e - a, 2) << std::hex << actual << " for " << expected;
        }
    }

    // The texture an image panel or a button shows, "" for none.
    static std::string ImageOf(ciImagePanel* panel) { return TextureName(panel->GetImage()->GetSubsetTexture(0, 0)); }
    static std::string ImageOf(cButton* button) { return TextureName(button->GetImage()->GetSubsetTexture(0, 0)); }

    std::vector<std::string> HostLines() { return host.Take(); }
    std::vector<std::string> BattleLines() { return battle.Take(); }

    static constexpr float kWidth = float(kVirtualWidth);

private:
    static std::string TextureName(cTexture* texture) { return texture != nullptr ? texture->GetName().GetText() : ""; }

    void WritePagesTextures()
    {
        for (const char* name : {"GUI/menu/check_in", "GUI/menu/check_out"})
        {
            WriteTexture(name, 64, 64);
        }
        for (int page = 1; page <= 6; ++page)
        {
            WriteTexture("GUI/menu/help_page_0" + std::to_string(page), 728, 364);
        }
    }
    // The harness's table with the texts these pages show.
    void WritePagesLanguage()
    {
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"GUI_WELCOME", "Welcome"},
            {"GUI_WELCOMEX", "Welcome back"},
            {"GUI_NEWPLAYER", "New player"},
            {"GUI_SFX", "Effects"},
            {"GUI_MUSIC", "Music"},
            {"GUI_OK", "OK"},
            {"GUI_EXISTS", "Taken"},
            {"GUI_CHOOSEPLAYER", "Who plays?"},
            {"GUI_2NDPLAYER", "Second player: who is playing?"},
            {"GUI_DELETEPROFILE", "Delete player"},
            {"GUI_DELETESURE", "Delete"},
            {"GUI_ABORT", "Abort"},
            {"GUI_ABORTSURE", "Leave?"},
            {"GUI_LOCKED", "Locked"},
            {"GUI_HIGHSCORES", "High scores"},
            {"GUI_HELP_PAGE", "Page"},
            {"GUI_HELP_PAGE_01", "Nectar"},
            {"GUI_HELP_PAGE_03", "Battle"},
            {"GUI_HELP_PAGE_06", "Medals"},
            {"GUI_HELP_DESC_01", "Gather"},
            {"GUI_HELP_DESC_03", "Fight"},
            {"GUI_HELP_DESC_06", "Shine"},
            {"LEVEL_NAME", "The pond"},
            {"LEVEL_DESC", "Hold the pond"},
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
    }
};
