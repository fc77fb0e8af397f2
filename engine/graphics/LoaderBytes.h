#pragma once
// Byte cursors of the compiled model and animation files, and the line cutter and exporter
// conventions of their text forms. The cursors read little-endian 32-bit fields and raw
// records, with every read checked against the bytes left, so a truncated or hostile file can
// only fail, never be read past its end. The writer collects a whole file in memory; it is put
// on disk in one safe write, or not at all.
#include "source/base/cMemHeap.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

#include <cstdint>
#include <cstring>

class cByteReader
{
public:
    cByteReader(const void* data, int size) : bytes(static_cast<const uint8_t*>(data)), size(data ? size : 0) {}

    int GetLeft() const { return size - position; }
    int GetPosition() const { return position; }
    // Whether count records of recordSize bytes are left (false for a negative count).
    bool HasRoomFor(int64_t count, int64_t recordSize) const
    {
        return count >= 0 && count * recordSize <= int64_t(GetLeft());
    }
    bool Read(void* destination, int count)
    {
        if (!HasRoomFor(count, 1))
        {
            return false;
        }
        if (count == 0)
        {
            return true;
        }
        std::memcpy(destination, bytes + position, size_t(count));
        position += count;
        return true;
    }
    bool ReadInt(int32_t& value) { return Read(&value, 4); }
    // The next count bytes in place (null when they are not all there); the cursor moves past them.
    const uint8_t* Take(int64_t count)
    {
        if (!HasRoomFor(count, 1))
        {
            return nullptr;
        }
        const uint8_t* at = bytes + position;
        position += int(count);
        return at;
    }

private:
    const uint8_t* bytes;
    int size;
    int position = 0;
};

class cByteWriter
{
public:
    cByteWriter() = default;
    ~cByteWriter() { MemFree(bytes); }
    cByteWriter(const cByteWriter&) = delete;
    cByteWriter& operator=(const cByteWriter&) = delete;

    void Write(const void* source, int count)
    {
        if (count <= 0)
        {
            return;
        }
        Reserve(int64_t(size) + count);
        std::memcpy(bytes + size, source, size_t(count));
        size += count;
    }
    void WriteInt(int32_t value) { Write(&value, 4); }
    void WriteZeros(int count)
    {
        if (count <= 0)
        {
            return;
        }
        Reserve(int64_t(size) + count);
        std::memset(bytes + size, 0, size_t(count));
        size += count;
    }

    const uint8_t* GetData() const { return bytes; }
    int GetSize() const { return size; }

private:
    // Doubling, so a file of many small records costs few copies.
    void Reserve(int64_t needed)
    {
        if (needed <= capacity)
        {
            return;
        }
        int64_t grown = capacity > 0 ? capacity : 4096;
        while (grown < needed)
        {
            grown *= 2;
        }
        bytes = static_cast<uint8_t*>(MemRealloc(bytes, size_t(grown), __FILE__, __LINE__));
        capacity = grown;
    }

    uint8_t* bytes = nullptr;
    int size = 0;
    int64_t capacity = 0;
};

// The lines of a text image, each without its line end. Lines end in CR LF; a line ended by LF
// alone is still returned, and says so, for the caller to report.
class cTextLines
{
public:
    cTextLines(const char* text, int size) : text(text), size(text ? size : 0) {}

    // False at the end of the text.
    bool Next(const char*& line, int& length)
    {
        if (position >= size)
        {
            return false;
        }
        line = text + position;
        const auto* newline = static_cast<const char*>(std::memchr(line, '\n', size_t(size - position)));
        length = newline != nullptr ? int(newline - line) : size - position;
        position += length + (newline != nullptr ? 1 : 0);
        number++;
        bool endsInCr = length > 0 && line[length - 1] == '\r';
        if (endsInCr)
        {
            length--;
        }
        lfAlone = newline != nullptr && !endsInCr;
        return true;
    }
    // The line last returned: its number from 1, and whether LF alone ended it.
    int GetNumber() const { return number; }
    bool EndedInLfAlone() const { return lfAlone; }

private:
    const char* text;
    int size;
    int position = 0;
    int number = 0;
    bool lfAlone = false;
};

// What the exporter's text forms (models and animations alike) mean by their words and numbers.
// Degrees are read in double with pi as a float, as the exporter's files always were; its x runs
// the other way, so positions negate x and rotations turn about y and z the other way.
inline float ExporterRadians(float degrees)
{
    return float(double(degrees) * 2.0 * double(3.1415927f) / 360.0);
}
inline cVector ExporterPosition(float x, float y, float z)
{
    return cVector{-x, y, z};
}
inline cVector ExporterRotation(float x, float y, float z)
{
    return cVector{ExporterRadians(x), ExporterRadians(-y), ExporterRadians(-z)};
}
// The keywords that open a part other than a mesh ("*MESH" opens a mesh part).
inline bool IsPartKeyword(const cString& keyword)
{
    return keyword.Equals("*BONE") || keyword.Equals("*MODEL") || keyword.Equals("*ROOT");
}

// The engine's compiled files are little-endian; so is every machine this builds for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
