#pragma once
// A window for tests and fuzz harnesses: in front and shown unless a test says otherwise, so a
// game started without a display runs every frame and reset whatever the desktop does.
#include "engine/platform/cWindowStatus.h"

class cFakeWindowStatus : public cWindowStatus
{
public:
    bool HasFocus() override { return focus; }
    bool IsMinimised() override { return minimised; }
    void GetSizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) override
    {
        windowWidth = windowHeight = drawableWidth = drawableHeight = 0;
    }

    bool focus = true;
    bool minimised = false;
};
