#include "engine/graphics/cAnimKeyCache.h"

#include <cstring>
#include <iterator>

namespace
{
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
}  // namespace

cAnimKeyBlock::cAnimKeyBlock(const uint8_t* fileBytes, int fileSize, const uint8_t* const* records,
                             const int32_t* counts, int trackCount, float timeDivisor, float positionScale)
{
    int total = 0;
    for (int i = 0; i < trackCount; ++i)
    {
        total += counts[i];
    }
    keys.SetCount(total);
    trackStarts.SetCount(trackCount + 1);
    int at = 0;
    for (int i = 0; i < trackCount; ++i)
    {
        trackStarts[i] = at;
        if (counts[i] > 0)
        {
            std::memcpy(static_cast<void*>(keys.GetData() + at), records[i], size_t(counts[i]) * sizeof(cAnimKey));
        }
        // A track whose rescale drops keys ends sooner; the next one starts right after it.
        at += RescaleKeys(keys.GetData() + at, counts[i], timeDivisor, positionScale);
    }
    trackStarts[trackCount] = at;
    keys.SetCount(at);
    bytes.SetCount(fileSize);
    if (fileSize > 0)
    {
        std::memcpy(bytes.GetData(), fileBytes, size_t(fileSize));
    }
}

cAnimKeyBlock::~cAnimKeyBlock()
{
    keys.Free();
    trackStarts.Free();
    bytes.Free();
}

bool cAnimKeyBlock::IsMadeFrom(const uint8_t* fileBytes, int fileSize) const
{
    return fileSize == bytes.GetCount() &&
           (fileSize == 0 || std::memcmp(bytes.GetData(), fileBytes, size_t(fileSize)) == 0);
}

cAnimKeyCache& cAnimKeyCache::Get()
{
    // Holds weak references only: nothing of the tracked heap stays behind it.
    static cAnimKeyCache cache;
    return cache;
}

std::shared_ptr<const cAnimKeyBlock> cAnimKeyCache::Find(const cString& name, int partCount, float timeDivisor,
                                                         float positionScale, const uint8_t* fileBytes, int fileSize,
                                                         const uint8_t* const* records, const int32_t* counts,
                                                         int trackCount)
{
    const cKey key{std::string(name.GetText(), size_t(name.GetLength())), partCount, Bits(timeDivisor),
                   Bits(positionScale)};
    std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<const cAnimKeyBlock>& held = blocks[key];
    std::shared_ptr<const cAnimKeyBlock> block = held.lock();
    if (block == nullptr || !block->IsMadeFrom(fileBytes, fileSize))
    {
        block.reset(QNEW cAnimKeyBlock(fileBytes, fileSize, records, counts, trackCount, timeDivisor, positionScale));
        held = block;
        ForgetUnused();
    }
    return block;
}

int cAnimKeyCache::CountLive()
{
    std::lock_guard<std::mutex> guard(lock);
    int live = 0;
    for (const auto& [key, block] : blocks)
    {
        live += block.expired() ? 0 : 1;
    }
    return live;
}

// Entries whose blocks are gone, so the map does not grow with every file ever loaded.
void cAnimKeyCache::ForgetUnused()
{
    for (auto entry = blocks.begin(); entry != blocks.end();)
    {
        entry = entry->second.expired() ? blocks.erase(entry) : std::next(entry);
    }
}
