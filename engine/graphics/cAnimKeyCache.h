#pragma once
// The keys of compiled animation files, shared: every object that loads the same file for a
// model of the same part count, with the same time divisor and scale, gets the same read-only
// block of keys, and its tracks keep only their own playback (time, key, speed). A crowd of
// one class then reads one copy of its keys instead of one per creature.
//
// A block is built once, complete, and never changed afterwards, so any thread may read it.
// Tracks hold it by shared ownership; the cache holds it weakly, so a block goes with the last
// track that uses it and the cache never keeps memory of its own. The cache's map is locked,
// and used only while an animation loads (on the main or the job thread).
//
// A block remembers the file's bytes it was made from, and is handed out only for the same
// bytes: a file compiled again from its text form makes a new block.
#include "engine/graphics/cAnimTrack.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

class cAnimKeyBlock
{
public:
    QORRIN_TRACKED_NEW

    // records: the track records of the file after its part count, already checked, trackCount
    // of them; each track's times are divided by the divisor and its positions scaled, as a
    // track's own Rescale does.
    cAnimKeyBlock(const uint8_t* fileBytes, int fileSize, const uint8_t* const* records, const int32_t* counts,
                  int trackCount, float timeDivisor, float positionScale);
    cAnimKeyBlock(const cAnimKeyBlock&) = delete;
    cAnimKeyBlock& operator=(const cAnimKeyBlock&) = delete;
    ~cAnimKeyBlock();

    int GetTrackCount() const { return trackStarts.GetCount() - 1; }
    const cAnimKey* GetKeys(int track) const { return keys.GetData() + trackStarts[track]; }
    int GetKeyCount(int track) const { return trackStarts[track + 1] - trackStarts[track]; }
    bool IsMadeFrom(const uint8_t* fileBytes, int fileSize) const;

private:
    cArray<cAnimKey> keys;         // every track's keys, one after the other
    cArray<int32_t> trackStarts;   // where each track's keys begin, and the end
    cArray<uint8_t> bytes;         // the file they were read from
};

class cAnimKeyCache
{
public:
    static cAnimKeyCache& Get();

    // The block of that file for that model, made from the records when none is held for the
    // same bytes.
    std::shared_ptr<const cAnimKeyBlock> Find(const cString& name, int partCount, float timeDivisor,
                                              float positionScale, const uint8_t* fileBytes, int fileSize,
                                              const uint8_t* const* records, const int32_t* counts, int trackCount);
    // Blocks in use somewhere (for tests).
    int CountLive();

private:
    using cKey = std::tuple<std::string, int, uint32_t, uint32_t>;
    void ForgetUnused();

    std::mutex lock;
    std::map<cKey, std::weak_ptr<const cAnimKeyBlock>> blocks;
};
