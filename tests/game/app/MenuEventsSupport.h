#pragma once
// The menu's event tests: the menu on the fakes with the player "Ann" (profile1) listed, on
// her button and in slot 0, the new-player button below; a recording URL opener; the system
// pointer's display count put back afterwards. Clicks, enters and leaves go through the
// widget's own operation (a toggle flips first), so the tree's listener wiring is used;
// Sent hands the menu an event as the GUI root would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/cButton.h"
#include "engine/platform/cCursor.h"
#include "engine/platform/cUrlOpener.h"
#include "tests/support/cMenuFixture.h"

class cRecordingUrlOpener : public cUrlOpener
{
public:
    bool Open(const char* url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

class cMenuEventsTest : public cMenuTest
{
protected:
    using M = cMenuInterface;

    // made false: the test loads textures first and calls MakeEventsMenu itself.
    explicit cMenuEventsTest(bool made = true)
    {
        previousOpener = cUrlOpener::SetOpener(&opener);
        cursorCount = cCursor::GetDisplayCount();
        if (made)
        {
            MakeEventsMenu();
        }
    }
    ~cMenuEventsTest() override
    {
        host.DeleteAddedProfiles();
        host.profiles.Clear();
        cUrlOpener::SetOpener(previousOpener);
        while (cCursor::GetDisplayCount() < cursorCount)
        {
            cCursor::ShowCursor(true);
        }
        while (cCursor::GetDisplayCount() > cursorCount)
        {
            cCursor::ShowCursor(false);
        }
    }

    void MakeEventsMenu()
    {
        MakeMenu();
        ann = MakeProfile(1, "Ann");
        host.profiles.Add(ann);
        host.slots[0] = ann;
        menu->AddProfileButton(ann);
        menu->AddProfileButton(nullptr);
        battle.hudState = cGameInterface::kScreenBattle;
        battle.levelName = "level_01";
    }

    // A further listed profile with its button (the new-player button moves down).
    cProfile* ListProfile(int number, const std::string& playerName)
    {
        cProfile* profile = MakeProfile(number, playerName);
        host.profiles.Add(profile);
        menu->RemoveProfileButtons();
        for (cSearchable* entry : host.profiles)
        {
            menu->AddProfileButton(static_cast<cProfile*>(entry));
        }
        if (host.profiles.GetCount() < M::kMaxProfileButtons)
        {
            menu->AddProfileButton(nullptr);
        }
        return profile;
    }

    // The page entered, with the calls its entry made forgotten.
    void Show(int page)
    {
        menu->SetPage(page);
        host.Take();
        battle.Take();
    }
    void Click(M::eWidget which) { menu->GetWidget(which)->OnClick(0); }
    void Click(cInterfaceObject* widget) { widget->OnClick(0); }
    void Sent(cInterfaceObject* sender, int event, float a = 0.0f) { menu->OnEvent(sender, event, -1, a, 0.0f, 0); }

    // Every expected line, in this order, among the recorded ones (page steps may add more).
    static ::testing::AssertionResult HasInOrder(const std::vector<std::string>& lines,
                                                 const std::vector<std::string>& expected)
    {
        size_t next = 0;
        for (const std::string& line : lines)
        {
            if (next < expected.size() && line == expected[next])
            {
                next++;
            }
        }
        if (next == expected.size())
        {
            return ::testing::AssertionSuccess();
        }
        std::string text;
        for (const std::string& line : lines)
        {
            text += "\n  " + line;
        }
        return ::testing::AssertionFailure() << "missing '" << expected[next] << "' in:" << text;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    bool ProfileFileExists(int number) const
    {
        return std::filesystem::exists(folder /
                                       ("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc"));
    }

    cRecordingUrlOpener opener;
    cUrlOpener* previousOpener = nullptr;
    int cursorCount = 0;
    cProfile* ann = nullptr;
};
