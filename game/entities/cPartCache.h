#pragma once
// The model parts a bug asks for every step (the tick's mount, the spray's nozzle, the fuse,
// the spike holders), each found by name once per model instead of by a walk over the parts
// on every call. A found part (or its absence) is kept with the model's parts stamp; when the
// model is reloaded or cleared the stamp changes and every part is found again, so nothing
// kept outlives the tree it points into. Names are keyed by their address: callers pass
// literals or the entries of a constant table, never a temporary buffer.
#include <cstdint>

class cAnimatedObject;
class cBone;

class cPartCache
{
public:
    static constexpr int kEntries = 8;

    // The model's first part of that name, or null (no model, no such part).
    cBone* Find(const cAnimatedObject* model, const char* name);

private:
    struct sEntry
    {
        const char* name;
        cBone* part;
    };

    const cAnimatedObject* model = nullptr;
    uint64_t stamp = 0;
    int count = 0;
    sEntry entries[kEntries] = {};
};
