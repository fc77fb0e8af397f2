#pragma once
// A scriptable colour curve: ARGB colours at ascending positions, read back by
// piecewise-linear interpolation per channel and held at the first and last key
// outside them. Particle flows colour their particles over their life with one,
// the terrain generator its heights. Scripts fill it with "clear" and
// "addcolor position colour".
#include <cstdint>

#include "engine/core/cCurveKeys.h"
#include "engine/core/cModule.h"

class cColorGradient : public cModule
{
public:
    struct cKey
    {
        float position;
        uint32_t color;  // ARGB
    };
    static_assert(sizeof(cKey) == 8, "curve keys are 8-byte records");

    // Tag "COLORGRADIENT", name "ColorGradient"; registers the commands once.
    cColorGradient();

    // -1 without keys; the key at exactly position; else the first key above it (maybe the count).
    int FindKey(float position) const { return keys.Find(position); }
    // 0 without keys.
    uint32_t GetColor(float position) const;
    // Replaces the colour of a key at exactly position, else inserts a key in order.
    void AddColor(uint32_t color, float position) { keys.Put(cKey{position, color}); }
    // No keys; the storage stays.
    void Clear() { keys.Clear(); }

    int GetKeyCount() const { return keys.GetCount(); }
    const cKey& GetKey(int index) const { return keys[index]; }

    void ExecuteCommand(const cCommand& command) override;

private:
    cCurveKeys<cKey, &cKey::position> keys;
};
