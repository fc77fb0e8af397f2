#pragma once
// Stand-ins for the GUI tests: a listener that writes every event it hears as
// a line ("A down 0", "B drop A", "A wheel -120"), a sound player that records
// instead of playing, and a fixture with a GUI root on the headless renderer
// (640 x 480, so the virtual screen is 1600 x 1200) whose mouse maximum is the
// virtual screen: window pixels are virtual units. The root is initialised
// (faders, pointer, fonts), sees a window that is in front until a test says
// otherwise, polls its own keyboard and deletes its top-level widgets when the
// test ends; an interpreter holds its script commands, and a file system reads
// the scratch folder's "Data" (WriteDataFile, QtxBytes for textures of a given
// used size).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cInterfaceObject.h"
#include "engine/platform/cKeyboardState.h"
#include "tests/support/cApplicationFakes.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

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

// A ".qtx" texture file: four little-endian header words (size and used size), then one
// opaque colour for every texel.
inline std::vector<uint8_t> QtxBytes(uint32_t width, uint32_t height, uint32_t usedWidth, uint32_t usedHeight,
                                     uint32_t argb = 0xFFFFFFFF)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {width, height, usedWidth, usedHeight})
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            bytes.push_back(uint8_t(word >> shift));
        }
    }
    for (uint32_t i = 0; i < width * height; ++i)
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            bytes.push_back(uint8_t(argb >> shift));
        }
    }
    return bytes;
}

class cGuiTest : public cWorkFolderTest
{
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;
    static constexpr int kVirtualWidth = 1600;

    cGuiTest()
    {
        interpreter = QNEW cInterpreter();
        fileSystem = QNEW cFileSystem();
        fileSystem->Init();
        display.Open(kScreenWidth, kScreenHeight);
        PlayedSounds().clear();
        cInterface::SetSoundFunction(&RecordSound);
        root = QNEW cInterface();
        root->SetWindowStatus(&window);
        root->SetKeyboard(&keyboard);
        root->Init();
        root->SetMouseMax(kVirtualWidth, 1200);
        listener.IgnoreHover();
    }
    ~cGuiTest() override
    {
        delete root;
        display.Renderer().ReleaseDevice();
        display.Renderer().Shutdown();
        delete fileSystem;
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

    // relativePath below the scratch folder ("Data/Textures/GUI/a.qtx"), folders made as needed.
    void WriteDataFile(const std::string& relativePath, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path(folder / relativePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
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
    cFakeWindowStatus window;
    cKeyboardState keyboard;
    cRecordingListener listener;
    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
    cInterface* root = nullptr;
};
