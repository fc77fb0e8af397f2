#pragma once
// The window of the headless graphics system: keeps what it is told (size, title, visibility).
#include "engine/platform/cDeviceWindow.h"

#include <string>

class cHeadlessWindow : public cDeviceWindow
{
public:
    cHeadlessWindow(const char* title, uint32_t clientWidth, uint32_t clientHeight, bool fullscreen)
        : title(title ? title : ""), width(clientWidth), height(clientHeight), fullscreen(fullscreen)
    {}

    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void Focus() override { focused = true; }
    void SetClientSize(uint32_t clientWidth, uint32_t clientHeight) override
    {
        width = clientWidth;
        height = clientHeight;
    }
    void GetClientSize(uint32_t& clientWidth, uint32_t& clientHeight) const override
    {
        clientWidth = width;
        clientHeight = height;
    }
    void SetTitle(const char* text) override { title = text ? text : ""; }
    bool IsFullscreen() const override { return fullscreen; }
    void* GetNativeHandle() const override { return nullptr; }
    uint32_t GetWindowId() const override { return 0; }

    const std::string& GetTitle() const { return title; }
    bool IsFocused() const { return focused; }
    void SetFullscreen(bool on) { fullscreen = on; }

private:
    std::string title;
    uint32_t width, height;
    bool fullscreen;
    bool visible = false;
    bool focused = false;
};
