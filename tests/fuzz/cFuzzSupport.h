#pragma once
// What every fuzz harness shares: a scratch working folder laid out as the
// engine expects it (Data, Data/Scripts, User and the application-data folder
// behind $XDG_DATA_HOME), message boxes counted instead of shown, a check that
// an input left nothing in the tracked heap, and a small reader that turns
// fuzz bytes into numbers and texts. The harnesses are headers so that the
// fuzz targets and the regression tests of the normal suite run the same code.
// A broken promise prints what was expected and aborts, which libFuzzer
// reports as a finding and a test run as a crashed test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/platform/cMessageBox.h"
#include "source/base/cMemHeap.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

#define QORRIN_FUZZ_CHECK(condition, what)                                                                    \
    do                                                                                                        \
    {                                                                                                         \
        if (!(condition))                                                                                     \
        {                                                                                                     \
            std::fprintf(stderr, "Fuzz check failed at %s:%d: %s\n  (%s)\n", __FILE__, __LINE__, #condition, \
                         std::string(what).c_str());                                                         \
            std::abort();                                                                                     \
        }                                                                                                     \
    } while (false)

class cFuzzSilentSink : public cMessageSink
{
public:
    void Show(const char* caption, const char* text) override
    {
        shown++;
        lastCaption = caption != nullptr ? caption : "";
        lastText = text != nullptr ? text : "";
    }
    int shown = 0;
    std::string lastCaption;
    std::string lastText;
};

// A scratch working folder for the life of the object; the previous working
// folder, $XDG_DATA_HOME and message sink come back afterwards.
class cFuzzFolder
{
public:
    cFuzzFolder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp != nullptr && temp[0] == '/' ? temp : "/tmp") + "/qorrin-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        QORRIN_FUZZ_CHECK(::mkdtemp(buffer.data()) != nullptr, "cannot make a scratch folder");
        path = buffer.data();
        if (char* previous = ::getcwd(nullptr, 0))
        {
            previousFolder = previous;
            std::free(previous);
        }
        QORRIN_FUZZ_CHECK(::chdir(path.c_str()) == 0, path);
        for (const char* folder : {"Data", "Data/Scripts", "User", "AppData"})
        {
            ::mkdir(folder, 0700);
        }
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        hadDataHome = dataHome != nullptr;
        previousDataHome = hadDataHome ? dataHome : "";
        ::setenv("XDG_DATA_HOME", (path + "/AppData").c_str(), 1);
        previousSink = cMessageBox::SetSink(&sink);
    }
    ~cFuzzFolder()
    {
        cMessageBox::SetSink(previousSink);
        if (hadDataHome)
        {
            ::setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
        }
        else
        {
            ::unsetenv("XDG_DATA_HOME");
        }
        if (!previousFolder.empty())
        {
            [[maybe_unused]] int ignored = ::chdir(previousFolder.c_str());
        }
        ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    cFuzzFolder(const cFuzzFolder&) = delete;
    cFuzzFolder& operator=(const cFuzzFolder&) = delete;

    // Relative to the scratch folder (the working folder).
    // Written or removed behind the file system's back: its shared images of the data go, so
    // that the next input reads what it wrote.
    static void Write(const std::string& name, const std::string& bytes)
    {
        FILE* file = std::fopen(name.c_str(), "wb");
        QORRIN_FUZZ_CHECK(file != nullptr, name);
        QORRIN_FUZZ_CHECK(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), name);
        QORRIN_FUZZ_CHECK(std::fclose(file) == 0, name);
        ForgetDataImages();
    }
    // The bytes of a file, or false when it cannot be read.
    static bool Read(const std::string& name, std::string& bytes)
    {
        FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr)
        {
            return false;
        }
        bytes.clear();
        // Sized once from the file's length: a large image is read in one call instead of
        // grown chunk by chunk; the chunks take whatever lies past that length.
        struct stat info;
        if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0)
        {
            bytes.resize(size_t(info.st_size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        {
            bytes.append(chunk, got);
        }
        std::fclose(file);
        return true;
    }
    static void Remove(const std::string& name)
    {
        ::unlink(name.c_str());
        ForgetDataImages();
    }
    static void ForgetDataImages()
    {
        if (cFileSystem* files = cFileSystem::Get())
        {
            files->ForgetSharedImages();
        }
    }
    static bool Exists(const std::string& name)
    {
        struct stat info;
        return ::stat(name.c_str(), &info) == 0;
    }

    const std::string& Path() const { return path; }
    cFuzzSilentSink sink;

private:
    static int RemoveEntry(const char* entry, const struct stat*, int, struct FTW*)
    {
        ::remove(entry);
        return 0;
    }

    std::string path;
    std::string previousFolder;
    std::string previousDataHome;
    bool hadDataHome = false;
    cMessageSink* previousSink = nullptr;
};

// Blocks of the tracked heap made during one input and still live at its end
// are a leak: the sanitizer cannot see them, since the heap keeps its pools.
class cFuzzHeapCheck
{
public:
    cFuzzHeapCheck() : mark(MemGlobalHeap().Mark()) {}
    void Check() const
    {
        cMemHeap& heap = MemGlobalHeap();
        int left = heap.CountLiveSince(mark);
        if (left == 0)
        {
            return;
        }
        cMemBlockInfo blocks[16];
        int total = heap.GetLiveBlocksSince(mark, blocks, 16);
        std::fprintf(stderr, "Tracked heap: %d block(s) left by one input:\n", total);
        for (int index = 0; index < total && index < 16; ++index)
        {
            std::fprintf(stderr, "  %s:%d  %lld bytes\n", blocks[index].file, blocks[index].line,
                         static_cast<long long>(blocks[index].size));
        }
        std::abort();
    }

private:
    uint32_t mark;
};

// One input that may leave no block of the tracked heap behind. Engine objects
// that outlive inputs keep the capacity their registries grew to, so an input
// that leaves blocks runs once more: growth happens only the first time, a
// leak every time, and the second run must leave nothing.
template <class Input>
void RunLeavingNothing(Input&& input)
{
    uint32_t mark = MemGlobalHeap().Mark();
    input();
    if (MemGlobalHeap().CountLiveSince(mark) == 0)
    {
        return;
    }
    cFuzzHeapCheck again;
    input();
    again.Check();
}

// For engines that make some of their tables anew on every reset (the battle world's Clear):
// blocks made since a mark are no measure there, the number of live blocks is. An input may
// grow the engine once (a list's capacity); run again, it must leave the count where it
// found it.
template <class Input>
void RunKeepingTheHeapLevel(Input&& input)
{
    cMemHeap& heap = MemGlobalHeap();
    const int64_t before = heap.GetLiveCount();
    input();
    if (heap.GetLiveCount() <= before)
    {
        return;
    }
    const int64_t grown = heap.GetLiveCount();
    const uint32_t mark = heap.Mark();
    input();
    if (heap.GetLiveCount() <= grown)
    {
        return;
    }
    cMemBlockInfo blocks[16];
    const int total = heap.GetLiveBlocksSince(mark, blocks, 16);
    std::fprintf(stderr, "Tracked heap: %lld block(s) more after the input ran again; made since:\n",
                 static_cast<long long>(heap.GetLiveCount() - grown));
    for (int index = 0; index < total && index < 16; ++index)
    {
        std::fprintf(stderr, "  %s:%d  %lld bytes\n", blocks[index].file, blocks[index].line,
                     static_cast<long long>(blocks[index].size));
    }
    std::abort();
}

// The objects a registry held when it was taken: a harness that lives across inputs takes one
// of its engine's lists at the start and removes, after each input, what the input added.
class cFuzzListSnapshot
{
public:
    cFuzzListSnapshot() = default;
    explicit cFuzzListSnapshot(const cSearchableList& list) : kept(list.begin(), list.end()) {}

    // The first object the list holds now that it did not hold then, or null.
    cSearchable* Added(const cSearchableList& list) const
    {
        for (cSearchable* object : list)
        {
            if (std::find(kept.begin(), kept.end(), object) == kept.end())
            {
                return object;
            }
        }
        return nullptr;
    }
    bool Holds(const cSearchable* object) const { return std::find(kept.begin(), kept.end(), object) != kept.end(); }
    int Count() const { return int(kept.size()); }

private:
    std::vector<const cSearchable*> kept;
};

// Reads numbers and texts from fuzz bytes; past the end everything reads 0 or empty.
class cFuzzReader
{
public:
    cFuzzReader(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}

    bool AtEnd() const { return position >= size; }
    size_t Left() const { return size - position; }
    uint8_t Byte() { return position < size ? data[position++] : 0; }
    uint32_t U32()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            value |= uint32_t(Byte()) << shift;
        }
        return value;
    }
    int32_t I32() { return int32_t(U32()); }
    uint16_t U16() { return uint16_t(Byte() | Byte() << 8); }
    float Float()
    {
        uint32_t bits = U32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // A length byte, then that many bytes (fewer at the end).
    std::string Text()
    {
        return Bytes(Byte());
    }
    std::string Bytes(size_t count)
    {
        count = count < Left() ? count : Left();
        std::string text(reinterpret_cast<const char*>(data + position), count);
        position += count;
        return text;
    }
    std::string Rest() { return Bytes(Left()); }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// The stored bytes of a cString, NULs included, and the way back: a C text would stop at the first.
inline std::string FuzzBytes(const cString& text)
{
    return std::string(text.GetText(), size_t(text.GetStoredLength()));
}
inline cString FuzzString(const std::string& bytes)
{
    cString text;
    text.SetLength(int(bytes.size()));
    if (!bytes.empty())
    {
        std::memcpy(text.GetBuffer(), bytes.data(), bytes.size());
    }
    return text;
}

// The files of a folder of kept inputs (name, bytes), in name order.
inline std::vector<std::pair<std::string, std::string>> ReadFuzzInputs(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> inputs;
    if (DIR* listing = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(listing))
        {
            std::string bytes;
            if (entry->d_name[0] != '.' && cFuzzFolder::Read(folder + "/" + entry->d_name, bytes))
            {
                inputs.emplace_back(entry->d_name, bytes);
            }
        }
        ::closedir(listing);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The parts of an input cut at each marker, at most maxParts (the last keeps the rest).
inline std::vector<std::string> SplitFuzzInput(const uint8_t* data, size_t size, const std::string& marker,
                                               size_t maxParts)
{
    std::vector<std::string> parts;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (parts.size() + 1 < maxParts)
    {
        size_t found = text.find(marker, start);
        if (found == std::string::npos)
        {
            break;
        }
        parts.push_back(text.substr(start, found - start));
        start = found + marker.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}
