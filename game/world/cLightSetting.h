#pragma once
// One state of the battle's light as the level drives it: the world's one
// directional light (colour, intensity, direction as three Euler angles in
// degrees), the world's fog colour and start, and the renderer's ambient
// modulation. The level keeps the light in force and the one it blends
// toward; Blend gives what is shown part-way through.
#include <cstdint>

struct cLightSetting
{
    uint32_t lightColor = 0xFFFFFFFF;
    uint32_t fogColor = 0xFF000000;
    uint32_t ambientColor = 0x80808080;
    float intensity = 1.0f;
    float fogStart = 0.0f;
    float angleX = 60.0f;
    float angleY = 0.0f;
    float angleZ = 30.0f;

    // Numbers from * (1 - t) + to * t; colours by LerpColor.
    static cLightSetting Blend(const cLightSetting& from, const cLightSetting& to, float t);
};
