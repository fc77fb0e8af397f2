#pragma once
// Counts the engine's lookups by name: texts, textures, properties, sounds, groups and
// classes. Per-frame code holds handles resolved once (at load, on a change) instead, and a
// test reads these counts over steady frames to see that no such lookup is left on a frame's
// path. Counting is one relaxed atomic increment, always compiled in. While a recorder lives,
// the names counted are also kept with their counts (the first kMaxNames distinct ones), so a
// failing test can say which they were. Any thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "source/base/cString.h"

enum class eNameLookup : int32_t
{
    kText = 0,
    kTexture,
    kProperty,
    kSound,
    kGroup,
    kClass,
    kKinds
};

namespace NameLookups
{
void Count(eNameLookup kind, const cString& name);
void Count(eNameLookup kind, const char* name);
// Every lookup since the program began, of one kind or of all.
uint64_t Get(eNameLookup kind);
uint64_t Total();
}

// Keeps "kind:name" and how often of the lookups counted while it lives; one at a time.
class cNameLookupRecorder
{
public:
    static constexpr size_t kMaxNames = 64;

    cNameLookupRecorder();
    ~cNameLookupRecorder();
    cNameLookupRecorder(const cNameLookupRecorder&) = delete;
    cNameLookupRecorder& operator=(const cNameLookupRecorder&) = delete;

    void Add(eNameLookup kind, const char* name);
    std::map<std::string, int64_t> GetNames() const;
    // "kind:name xcount", one a line.
    std::string Describe() const;

private:
    mutable std::mutex lock;
    std::map<std::string, int64_t> names;
};
