#pragma once
// A full-screen coloured rectangle whose strength fades in or out over a given
// time; the GUI root owns three (top, middle and bottom) for screen
// transitions, and the menu and the game's state machine drive them. While it
// is clear the fader is inactive: neither drawn nor picked.
#include "engine/gui/cInterfaceObject.h"

#include <cstdint>

class cRectangle;

class cFader : public cInterfaceObject
{
public:
    enum eState : int32_t
    {
        kFadingIn = 0,
        kFadingOut = 1,
        kClear = 2,
        kFull = 3,
    };

    // Tag "FADER", name "Fader", black, level 1, clear.
    cFader();

    // The rectangle, once; the fader starts inactive.
    void CreateGraphics() override;
    void ReleaseGraphics() override;
    // The widget's update, then the fade by state.
    void Update(float step, float frameTime) override;
    // The colour at the current strength over the whole virtual screen.
    void Layout() override;

    // Towards full (FadeIn) or clear (FadeOut) from the current level; a duration of 0 or
    // less goes to the end state at once.
    void FadeIn(float duration);
    void FadeOut(float duration);
    // Full strength now; the next update settles it as full.
    void Cover();

    // Applied by the next fading update or layout.
    void SetColor(uint32_t argb) { color = argb; }
    uint32_t GetColor() const { return color; }
    void SetLevel(float newLevel) { level = newLevel; }
    float GetLevel() const { return level; }
    void SetSpeed(float perSecond) { speed = perSecond; }
    float GetSpeed() const { return speed; }
    void SetState(int newState) { state = newState; }
    int GetState() const { return state; }
    // The colour drawn now: alpha scaled by the level.
    uint32_t GetDrawnColor() const;
    cRectangle* GetRectangle() const { return rectangle; }

private:
    uint32_t color = 0xFF000000;
    float level = 1.0f;
    float speed = 0.0f;
    int32_t state = kClear;
    cRectangle* rectangle = nullptr;
};
