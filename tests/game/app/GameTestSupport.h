#pragma once
// A fixture for tests of the application object: the application root's scratch
// folders (cApplicationTest), a headless display with a real GUI root and its
// faders, a time source stepped by hand, a window that is always in front, and
// the start-up's pause recorded instead of slept. Tick(ms) moves the time on
// and runs one main-loop tick, so faders move by exactly that time.
//
//   cGame game;
//   Prepare(game);
//   game.Start();
//   Tick(game, 100);
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "game/app/cGame.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cHeadlessGameDisplay.h"

// The names of a list's items, in the list's order.
inline std::vector<std::string> Names(const cSearchableList& list)
{
    std::vector<std::string> names;
    for (cSearchable* item : list)
    {
        names.push_back(item->GetName().GetText());
    }
    return names;
}

inline std::vector<uint32_t>& RecordedSleeps()
{
    static std::vector<uint32_t> sleeps;
    return sleeps;
}

inline void RecordSleep(uint32_t milliseconds)
{
    RecordedSleeps().push_back(milliseconds);
}

class cGameTest : public cApplicationTest
{
protected:
    cGameTest() { RecordedSleeps().clear(); }

    void Prepare(cGame& game, bool withDisplay = true)
    {
        if (withDisplay)
        {
            game.SetDisplay(&display);
        }
        game.SetTimeSource(&time);
        game.SetWindowStatus(&status);
        game.SetSleepFunction(&RecordSleep);
    }

    // One main-loop tick after milliseconds of time; the quit flag.
    bool Tick(cGame& game, int milliseconds)
    {
        time.Advance(milliseconds);
        return game.Frame();
    }

    // Ticks of stepMs until the condition holds; false if it still did not after patience of
    // real time (that bound only catches a hang: the job thread decides when it holds).
    template <typename Condition>
    bool TickUntilHolds(cGame& game, int stepMs, std::chrono::seconds patience, Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            Tick(game, stepMs);
        }
        return true;
    }

    // One click of the left button at the widget's centre where it is now (its parents' places
    // added), as the window hands it over, then one tick.
    bool ClickOn(cGame& game, const cInterfaceObject* widget, int milliseconds = 10)
    {
        float x = widget->GetX() + widget->GetWidth() / 2.0f;
        float y = widget->GetY() + widget->GetHeight() / 2.0f;
        for (const cModule* up = widget->GetParent(); up != nullptr; up = up->GetParent())
        {
            if (const auto* parent = dynamic_cast<const cInterfaceObject*>(up))
            {
                x += parent->GetX();
                y += parent->GetY();
            }
        }
        cInterface* gui = cInterface::GetCurrent();
        gui->SetWindowMouse(int(x * float(gui->GetMouseMaxX()) / float(cInterfaceObject::GetVirtualWidth())),
                            int(y * float(gui->GetMouseMaxY()) / cInterfaceObject::kVirtualHeight));
        gui->OnMouseDown(0);
        gui->OnMouseUp(0);
        return Tick(game, milliseconds);
    }

    static cFader* Middle() { return cInterface::GetCurrent()->GetMiddleFader(); }
    static cFader* Top() { return cInterface::GetCurrent()->GetTopFader(); }

    static bool ConsoleHas(cGame& game, const std::string& line)
    {
        std::vector<std::string> shown = ShownLines(game.GetConsole());
        return std::find(shown.begin(), shown.end(), line) != shown.end();
    }

    cHeadlessGameDisplay display;
    cFakeTimeSource time;
    cFakeWindowStatus status;
};
