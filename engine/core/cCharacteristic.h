#pragma once
// A scriptable float curve: values y at ascending parameters x, read back by
// piecewise-linear interpolation and held at the first and last key outside
// them. Particle flows size their particles over their life with one, the
// terrain generator its light response. Scripts fill it with "clear" and
// "addvalue x y".
#include "engine/core/cCurveKeys.h"
#include "engine/core/cModule.h"

class cCharacteristic : public cModule
{
public:
    struct cKey
    {
        float x;
        float y;
    };
    static_assert(sizeof(cKey) == 8, "curve keys are 8-byte records");

    // Tag "CHARACTERISTIC", name "Characteristic"; registers the commands once.
    cCharacteristic();

    // -1 without keys; the key at exactly x; else the first key above it (maybe the count).
    int FindKey(float x) const { return keys.Find(x); }
    // 0 without keys.
    float GetValue(float x) const;
    // Replaces the value of a key at exactly x, else inserts a key in order.
    void AddValue(float x, float y) { keys.Put(cKey{x, y}); }
    // No keys; the storage stays.
    void Clear() { keys.Clear(); }

    int GetKeyCount() const { return keys.GetCount(); }
    const cKey& GetKey(int index) const { return keys[index]; }

    void ExecuteCommand(const cCommand& command) override;

private:
    cCurveKeys<cKey, &cKey::x> keys;
};
