#pragma once
// The battle world's time rule: each frame is cut into the (step, real time) pairs handed to
// every entity. Simulation runs in fixed 0.01 s steps from a float accumulator, so physics and
// timers that count with the step do not depend on the frame rate; the frame's real time goes
// with the first step only, so effects that count with it advance once per frame. A frame with
// no step due still hands out (0, real time); a frame longer than 0.2 s (a stall, a load)
// steps nothing but keeps its real time; a paused frame hands out (0, 0).
#include <cmath>

class cFixedStep
{
public:
    static constexpr float kStep = 0.01f;
    static constexpr float kLongestFrame = 0.2f;

    // Calls each(step, realTime) once per pair of the frame, in order.
    template <class tEach>
    void Run(float frameTime, bool paused, tEach&& each)
    {
        if (paused)
        {
            each(0.0f, 0.0f);
            return;
        }
        if (!(frameTime <= kLongestFrame))
        {
            each(0.0f, frameTime);
            return;
        }
        accumulator += frameTime;
        int steps = 0;
        while (accumulator >= kStep)
        {
            accumulator -= kStep;
            steps++;
        }
        if (steps == 0)
        {
            each(0.0f, frameTime);
            return;
        }
        for (int i = 0; i < steps; i++)
        {
            each(kStep, i == 0 ? frameTime : 0.0f);
        }
    }

    float GetAccumulator() const { return accumulator; }

private:
    float accumulator = 0.0f;
};
