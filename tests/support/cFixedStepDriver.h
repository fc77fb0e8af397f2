#pragma once
// Drives bodies through the battle world's time rule (game/entities/cFixedStep.h) as the
// world's frame does, for tests and benchmarks alike (no GoogleTest inside).
//
//   cFixedStepDriver driver;
//   driver.Run(gate, 1.0f);          // one second in frames of 0.01 s
//   driver.Frame(gate, 0.03f);       // one frame of three steps
//   driver.FrameEach(0.03f, false, [&](float step, float realTime) { ... });
#include "engine/graphics/cBody.h"
#include "game/entities/cFixedStep.h"

class cFixedStepDriver
{
public:
    // One frame of that real time; paused hands out (0, 0).
    void Frame(cBody& body, float frameTime, bool paused = false)
    {
        rule.Run(frameTime, paused, [&body](float step, float realTime) { body.Update(step, realTime); });
    }

    // One frame of that real time through the caller's own per-pair work, each(step, real
    // time): a host that steps physics and many entities per pair, as the world does.
    template <class tEach>
    void FrameEach(float frameTime, bool paused, tEach&& each)
    {
        rule.Run(frameTime, paused, each);
    }

    // seconds / frameTime frames (rounded to whole frames) of frameTime each.
    void Run(cBody& body, float seconds, float frameTime = 0.01f, bool paused = false)
    {
        // Counted in whole frames so that float sums do not add or lose one.
        int frames = int(seconds / frameTime + 0.5f);
        for (int i = 0; i < frames; i++)
        {
            Frame(body, frameTime, paused);
        }
    }

private:
    cFixedStep rule;
};
