#pragma once
// The root of the engine's class tree: the priority fields that the array sorts
// read. No virtual operations here (cSearchable adds them). Made through the
// tracked heap, as is everything derived from it.
#include "source/base/cTracked.h"

class cSortable
{
public:
    QORRIN_TRACKED_NEW

    // Sets the integer key and makes the sorts use it.
    void SetPriority(int value)
    {
        priority = value;
        useFloatPriority = false;
    }
    // Sets the float key and makes the sorts use it (when this object comes first).
    void SetFloatPriority(float value)
    {
        floatPriority = value;
        useFloatPriority = true;
    }
    int GetPriority() const { return priority; }
    float GetFloatPriority() const { return floatPriority; }
    bool UsesFloatPriority() const { return useFloatPriority; }

protected:
    int priority = 0;
    float floatPriority = 0.0f;
    bool useFloatPriority = false;
};
