#include "engine/core/NameLookups.h"

namespace
{
std::atomic<uint64_t> counts[int(eNameLookup::kKinds)];
std::atomic<cNameLookupRecorder*> recorder{nullptr};

constexpr const char* kKindNames[] = {"text", "texture", "property", "sound", "group", "class"};
}  // namespace

void NameLookups::Count(eNameLookup kind, const char* name)
{
    counts[int(kind)].fetch_add(1, std::memory_order_relaxed);
    if (cNameLookupRecorder* listening = recorder.load(std::memory_order_relaxed))
    {
        listening->Add(kind, name != nullptr ? name : "");
    }
}

void NameLookups::Count(eNameLookup kind, const cString& name)
{
    Count(kind, name.GetText());
}

uint64_t NameLookups::Get(eNameLookup kind)
{
    return counts[int(kind)].load(std::memory_order_relaxed);
}

uint64_t NameLookups::Total()
{
    uint64_t total = 0;
    for (const std::atomic<uint64_t>& count : counts)
    {
        total += count.load(std::memory_order_relaxed);
    }
    return total;
}

cNameLookupRecorder::cNameLookupRecorder()
{
    recorder.store(this);
}

cNameLookupRecorder::~cNameLookupRecorder()
{
    recorder.store(nullptr);
}

void cNameLookupRecorder::Add(eNameLookup kind, const char* name)
{
    std::string key = std::string(kKindNames[int(kind)]) + ":" + name;
    std::lock_guard<std::mutex> guard(lock);
    auto found = names.find(key);
    if (found != names.end())
    {
        found->second++;
    }
    else if (names.size() < kMaxNames)
    {
        names.emplace(std::move(key), 1);
    }
}

std::map<std::string, int64_t> cNameLookupRecorder::GetNames() const
{
    std::lock_guard<std::mutex> guard(lock);
    return names;
}

std::string cNameLookupRecorder::Describe() const
{
    std::string text;
    for (const auto& [name, count] : GetNames())
    {
        text += name + " x" + std::to_string(count) + "\n";
    }
    return text;
}
