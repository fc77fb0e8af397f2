#pragma once
// Stand-ins for the GUI tests: a listener that writes every event it hears as
// a line ("A down 0", "B drop A", "A wheel -120"), a window status that is in
// front or not, a sound player that records instead of playing, and a fixture
// with a GUI root on the headless renderer (640 x 480, so the virtual screen is
// 1600 x 1200) whose mouse maximum is the virtual screen: window pixels are
// virtual units. The root is initialised (faders, pointer, fonts), polls its
// own keyboard and deletes its top-level widgets when the test ends; an
// interpreter holds its script commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cInterfaceObject.h"
#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cWindowStatus.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

inline std::string FormatNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Lines in the order heard. Codes in `ignored` are not written (moves, enters and leaves
// crowd most expectations).
class cRecordingListener : public cEventHandler
{
public:
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override
    {
        lastListenerId = listenerId;
        if (ignored.count(event) != 0)
        {
            return;
        }
        static const char* const kNames[] = {"move", "enter", "leave", "down",   "up",     "click", "double",
                                             "drag", "dragover", "drop", "wheel", "keydown", "keyup", "char"};
        std::string line = sender != nullptr ? sender->GetName().GetText() : "?";
        line += " ";
        line += event >= 0 && event < 14 ? kNames[event] : "event" + std::to_string(event);
        switch (event)
        {
        case kWidgetMouseMove:
        case kWidgetDrag:
            line += " " + FormatNumber(a) + " " + FormatNumber(b);
            break;
        case kWidgetDragOver:
        case kWidgetDrop:
        {
            cInterfaceObject* dragged = WidgetOf(c);
            line += " ";
            line += dragged != nullptr ? dragged->GetName().GetText() : "none";
            break;
        }
        case kWidgetMouseDown:
        case kWidgetMouseUp:
        case kWidgetClick:
        case kWidgetWheel:
        case kWidgetKeyDown:
        case kWidgetKeyUp:
        case kWidgetCharacter:
            line += " " + FormatNumber(a);
            break;
        default:
            break;
        }
        lines.push_back(line);
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
    void IgnoreHover() { ignored = {kWidgetMouseMove, kWidgetMouseEnter, kWidgetMouseLeave}; }

    std::vector<std::string> lines;
    std::set<int> ignored;
    int lastListenerId = -2;
};

class cFakeFocus : public cWindowStatus
{
public:
    bool HasFocus() override { return front; }
    bool IsMinimised() override { return false; }
    void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) override
    {
        windowWidth = windowHeight = drawableWidth = drawableHeight = 0;
    }
    bool front = true;
};

// What the GUI asked the sound manager to play: "name volume pan pitch loop".
inline std::vector<std::string>& PlayedSounds()
{
    static std::vector<std::string> played;
    return played;
}

inline void RecordSound(const cString& name, float volume, float pan, float pitch, bool loop)
{
    PlayedSounds().push_back(std::string(name.GetText()) + " " + FormatNumber(volume) + " " + FormatNumber(pan) +
                             " " + FormatNumber(pitch) + " " + (loop ? "1" : "0"));
}

class cGuiTest : public cHeapCheckedTest
{
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;
    static constexpr int kVirtualWidth = 1600;

    cGuiTest()
    {
        display.Open(kScreenWidth, kScreenHeight);
        interpreter = QNEW cInterpreter();
        PlayedSounds().clear();
        cInterface::SetSoundFunction(&RecordSound);
        root = QNEW cInterface();
        root->SetWindowStatus(&focus);
        root->SetKeyboard(&keyboard);
        root->Init();
        root->SetMouseMax(kVirtualWidth, 1200);
        listener.IgnoreHover();
    }
    ~cGuiTest() override
    {
        delete root;
        delete interpreter;
        cInterface::SetSoundFunction(nullptr);
    }

    // A pickable top-level widget (or a child of parent) that reports to the listener.
    cInterfaceObject* Widget(const char* name, float x, float y, float width, float height,
                             cInterfaceObject* parent = nullptr)
    {
        auto* widget = QNEW cInterfaceObject();
        widget->SetName(name);
        widget->SetRect(x, y, width, height);
        widget->SetMouseTransparent(false);
        widget->SetListener(&listener);
        if (parent != nullptr)
        {
            widget->AddToParent(parent);
        }
        else
        {
            root->AddWidget(widget);
        }
        return widget;
    }

    // The window mouse at (x, y), dispatched at the next update or press.
    void Mouse(int x, int y) { root->SetWindowMouse(x, y); }
    void Frame(float dt = 0.02f) { root->Update(dt); }
    void Click(int x, int y, int button = 0)
    {
        Mouse(x, y);
        root->OnMouseDown(button);
        root->OnMouseUp(button);
        Frame();
    }

    cLogCapture log;
    cHeadlessDisplay display;
    cFakeFocus focus;
    cKeyboardState keyboard;
    cRecordingListener listener;
    cInterpreter* interpreter = nullptr;
    cInterface* root = nullptr;
};
