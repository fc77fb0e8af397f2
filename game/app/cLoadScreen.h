#pragma once
// The loading screen, shown while the top-level state is 3 (a world loads on
// the job thread) and hidden otherwise; the application makes it at start-up
// and at every display reset, shows and hides it from its state step and
// deletes it at shutdown. A plain class, no module.
//
// A black, untextured ant walks on a dark brown ground in a layer of its own
// (priority 192, between the battle world and the GUI root) that draws into the
// render target "rt" of the blur material "GAME/Blur"; a full-screen rectangle
// in the GUI root layer shows the blurred picture. The layer is active and the
// rectangle shown only while the loading screen is, so the ant moves only then.
// A missing ant model is logged by its loader and leaves the layer without a
// figure. Main thread only.
#include <cstdint>

#include "source/base/cTracked.h"

class cAnimatedObject;
class cBody;
class cLayer;
class cRectangle;
class cmatBlur;

class cLoadScreen : public cTracked
{
public:
    static constexpr int kPriority = 192;
    static constexpr uint32_t kGroundColor = 0xFF302000;
    static constexpr float kFogStart = 100.0f;
    static constexpr float kFogEnd = 400.0f;
    static constexpr const char* kBlurName = "GAME/Blur";
    static constexpr const char* kAntModel = "Bugs/ant";
    static constexpr const char* kAntWalk = "Bugs/ant_walk";
    static constexpr const char* kAntMaterial = "SYSTEM/blended";
    static constexpr float kAntScale = 1.5f;
    static constexpr float kAntSpeed = 1.5f;

    // Builds the layer, the blur, the rectangle and the ant; hidden.
    cLoadScreen();
    // Unlists and deletes the layer and the ant, takes the rectangle out of the
    // GUI root and destroys the blur material.
    ~cLoadScreen();
    cLoadScreen(const cLoadScreen&) = delete;
    cLoadScreen& operator=(const cLoadScreen&) = delete;

    // The shown flag, the layer's visibility and the rectangle's together.
    void SetShown(bool on);
    bool IsShown() const { return shown; }

    cLayer* GetLayer() const { return layer; }
    cAnimatedObject* GetAnt() const { return ant; }
    cRectangle* GetRectangle() const { return rectangle; }
    cmatBlur* GetBlur() const { return blur; }

private:
    void CreateLayer();
    void CreateBlur();
    void CreateRectangle();
    void CreateAnt();
    void ShowRectangle(bool on);

    cLayer* layer = nullptr;
    cAnimatedObject* ant = nullptr;
    // Owned by the resource manager once registered.
    cmatBlur* blur = nullptr;
    // Owned by the GUI root layer's body that wraps it.
    cRectangle* rectangle = nullptr;
    cBody* rectangleBody = nullptr;
    bool shown = false;
};
