#pragma once
// Sorted key storage shared by the scriptable curves (cCharacteristic,
// cColorGradient): 8-byte records kept in ascending order of their float
// parameter, found by bisection, replaced in place when the parameter repeats.
// Both curves also answer the same two script commands, registered once per tag.
#include <cmath>

#include "engine/core/cModule.h"
#include "source/base/cArray.h"

// tAt names the key's parameter member.
template <typename tKey, float tKey::*tAt>
class cCurveKeys
{
public:
    ~cCurveKeys() { keys.Free(); }

    // -1 without keys; the key at exactly at; else the first key above it (maybe the count).
    int Find(float at) const
    {
        int count = keys.GetCount();
        if (count == 0)
        {
            return -1;
        }
        int low = 0;
        int high = count - 1;
        while (low <= high)
        {
            int middle = (low + high) / 2;
            if (at > keys[middle].*tAt)
            {
                low = middle + 1;
            }
            else if (at < keys[middle].*tAt)
            {
                high = middle - 1;
            }
            else
            {
                return middle;
            }
        }
        return low;
    }

    // The keys either side of at; before == after where at is held at an end.
    // False without keys.
    bool Span(float at, int& before, int& after) const
    {
        int count = keys.GetCount();
        if (count == 0)
        {
            return false;
        }
        // Mended: a NaN parameter reads as below the first key.
        int i = std::isnan(at) ? 0 : Find(at);
        if (i >= count)
        {
            before = after = count - 1;
        }
        else if (i <= 0)
        {
            before = after = 0;
        }
        else
        {
            before = i - 1;
            after = i;
        }
        return true;
    }

    // A key at exactly the same parameter takes the new value (its stored
    // parameter stays); else the key is inserted in order.
    void Put(const tKey& key)
    {
        float at = key.*tAt;
        // Mended: a NaN parameter would break the keys' order for good.
        if (std::isnan(at))
        {
            return;
        }
        int count = keys.GetCount();
        int i = Find(at);
        if (i >= 0 && i < count && keys[i].*tAt == at)
        {
            float stored = keys[i].*tAt;
            keys[i] = key;
            keys[i].*tAt = stored;
        }
        else if (i >= 0 && i < count)
        {
            keys.InsertAt(i, key);
        }
        else
        {
            keys.Add(key);
        }
    }

    // No keys; the storage stays.
    void Clear() { keys.SetCount(0); }
    int GetCount() const { return keys.GetCount(); }
    const tKey& operator[](int index) const { return keys[index]; }

private:
    cArray<tKey> keys;
};

// The curves' script command ids.
enum eCurveCommand
{
    kCurveClear = 1,
    kCurveAdd = 2,
};

// Registers "clear" and the given add prototype for the module's tag, unless
// that tag has its commands already.
void RegisterCurveCommands(cModule* module, const char* addPrototype);
