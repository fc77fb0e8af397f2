#pragma once
// A material whose stage-0 texture is a slowly following, softened copy of what a grabbing
// layer captured. Setup makes three local textures of 128 x 128 "argb32": "rt", the render
// target a layer grabs the back buffer into; "input", where the blur reads it back; "output",
// on stage 0. Once a frame (the renderer's material update, before any layer draws) the blur
// reads "rt" back, moves its history 1/32 of the way towards it, smooths it with a 1-2-1 pass
// across and one down, and writes the result to "output"; alpha is always 255. The material
// draws additively (source alpha, one) without depth. Once a step has left the history as it
// was, the same input can only give the same picture again: until the input changes the blur
// writes the history to "output" as it stands and skips the passes. The loading screen registers one as
// "GAME/Blur" to show the battle world's last picture behind its animation. Main thread only.
#include "engine/graphics/cMaterial.h"

#include <cstdint>

class cTexture;

class cmatBlur : public cMaterial
{
public:
    static constexpr int kSize = 128;

    // A material without textures or history: until Setup its update is the material's own.
    cmatBlur();
    // Destroys the local textures and frees the history.
    ~cmatBlur() override;

    // After the material has its final name (registration names it): the three local textures
    // (made anew when there were some), "output" on stage 0, a black history, and the states.
    void Setup();
    // Read-back, history step and blur when set up, then the material's own update.
    void Update(float dt) override;

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // width x height x 4 bytes (blue, green, red, alpha), rows width x 4 apart; null before Setup.
    const uint8_t* GetHistory() const { return history; }

    // One frame of the image step on images of 4 bytes per pixel (blue, green, red, alpha):
    // output = history blended 31:1 with input, then blurred across (columns 1 to width - 2)
    // and down (rows 1 to height - 2), alpha 255; the history becomes the output. Rows of
    // input and output are their pitch apart, rows of the history width x 4.
    static void Step(const uint8_t* input, int inputPitch, uint8_t* output, int outputPitch, uint8_t* history,
                     int width, int height);

private:
    // Destroys the local textures through the resource manager, this material's holds first.
    void DestroyLocalTextures();
    cTexture* FindLocal(const char* localName) const;
    // Reads "rt" into "input" through the device.
    void ReadBack(cTexture* renderTarget, cTexture* input);
    // One frame from the locked input into the locked output: the image step, or, while the
    // history is settled and the input is the last one, the history copied out as it stands.
    void StepOrRepeat(const uint8_t* input, int inputPitch, uint8_t* output, int outputPitch);

    int32_t width = 0;
    int32_t height = 0;
    uint8_t* history = nullptr;  // owned, from the tracked heap
    // The input of the last step and the history before it (owned, from the tracked heap), and
    // whether that step left the history unchanged.
    uint8_t* lastInput = nullptr;
    uint8_t* historyBefore = nullptr;
    bool settled = false;
};
