/*
 * Drives a file object and an in-memory model of it through the same random operations and
 * compares them after each one. Run sets up the disk file and both sides, then alternates Step,
 * which applies one operation to both and compares its result, with Check, which compares the
 * whole state. Flush is where the disk is read back and where the model learns its new contents.
 * Operands are drawn from the input as the steps need them, so the order of the reader calls is
 * part of the input's meaning.
 */
#pragma once
// Fuzz harness of cFS_File: the input's first two bytes give the length of
// the file image on disk, the image follows, and the rest is a program of
// reads, seeks, writes, flushes (some with a failing disk) and reopenings.
// A plain model of the file (a byte string, a position, the load and dirty
// flags) predicts every result, and after each flush the disk must hold the
// model's image, or, when the disk failed, the old file unchanged.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/platform/cSafeWriter.h"
#include "tests/fuzz/cFuzzSupport.h"

class cFileImageFuzz
{
public:
    // The file system opens this name, while the harness reads and writes the same file directly
    // through kDiskPath; change both together.
    static constexpr const char* kName = "image.bin";
    static constexpr const char* kDiskPath = "Data/image.bin";

    void Run(const uint8_t* data, size_t size)
    {
        cFuzzReader reader(data, size);
        size_t length = reader.U16();
        std::string image = reader.Bytes(length);
        cFuzzFolder::Write(kDiskPath, image);

        // Started after the input's own strings exist; the file system and the model live in the
        // inner block, so their memory is gone when the level is compared.
        cFuzzHeapCheck heap;
        {
            cFileSystem fileSystem;
            cFS_File* file = fileSystem.Open(kName);
            cModel model;
            model.Open(image);
            Check(file, model);
            int steps = 0;
            while (!reader.AtEnd() && steps++ < 256)
            {
                Step(reader, fileSystem, file, model);
                Check(file, model);
            }
            cSafeWriter::SetFaultHook(nullptr);
            // Flushing before Close lets the last image be compared with the disk, which Close
            // alone would not do.
            Flush(file, model, false);
            fileSystem.Close(file);
        }
        heap.Check();
    }

private:
    // What the file should be.
    struct cModel
    {
        std::string image;
        // 64 bits wide, so sums past INT_MAX can be tested without overflow; a seek may leave it
        // negative.
        int64_t position = 0;
        bool loaded = false;
        bool dirty = false;
        bool foundOnDisk = false;
        // Differs from image while changes are unflushed, and also after a failed flush.
        std::string disk;  // what the disk holds

        void Open(const std::string& bytes)
        {
            image = bytes;
            disk = bytes;
            position = 0;
            loaded = true;
            dirty = false;
            foundOnDisk = true;
        }
        // A short read still fills out to count bytes with zeros and moves the position by the
        // full count. With 10 bytes and position 8, reading 4 gives two bytes and two zeros,
        // leaves position 12 and returns false. A refused read leaves out and the position alone.
        bool Read(std::string& out, int count)
        {
            if (!loaded || count < 0)
            {
                return false;
            }
            out.assign(size_t(count), '\0');
            int64_t available = 0;
            if (position >= 0 && position < int64_t(image.size()))
            {
                available = std::min<int64_t>(int64_t(image.size()) - position, count);
                out.replace(0, size_t(available), image, size_t(position), size_t(available));
            }
            position = std::min<int64_t>(position + count, INT_MAX);
            return available == count;
        }
        // Only "\r\n" ends a line; a lone "\n" stays in the text. "ab\r\ncd" gives "ab" with
        // position 4, then "cd" with position 6, the end.
        std::string ReadLine()
        {
            if (!loaded || position < 0 || position >= int64_t(image.size()))
            {
                return std::string();
            }
            size_t start = size_t(position);
            size_t end = image.find("\r\n", start);
            if (end == std::string::npos)
            {
                position = int64_t(image.size());
                return image.substr(start);
            }
            position = int64_t(end) + 2;
            return image.substr(start, end - start);
        }
        bool Write(const std::string& bytes)
        {
            int64_t end = position + int64_t(bytes.size());
            // Refused before anything changes, so a failed write leaves image, position and flags
            // as they were.
            if (position < 0 || end > INT_MAX)
            {
                return false;
            }
            if (!loaded)
            {
                image.clear();
            }
            if (end > int64_t(image.size()))
            {
                // The gap is zeros: 2 bytes at position 5 of a 3-byte image make 7 bytes, with
                // bytes 3 and 4 zero. An empty write past the end also grows the image up to the
                // position.
                image.resize(size_t(end), '\0');
            }
            image.replace(size_t(position), bytes.size(), bytes);
            position = end;
            loaded = true;
            dirty = true;
            return true;
        }
        void Empty()
        {
            image.clear();
            position = 0;
            // Emptying a file that exists on disk is a change to write back, even if its image was
            // empty already.
            dirty = dirty || foundOnDisk || loaded;
            loaded = false;
        }
    };

    static void Check(const cFS_File* file, const cModel& model)
    {
        QORRIN_FUZZ_CHECK(file->GetSize() == int(model.image.size()), "image size");
        QORRIN_FUZZ_CHECK(file->GetPosition() == int(model.position), "position");
        QORRIN_FUZZ_CHECK(file->IsLoaded() == model.loaded && file->IsDirty() == model.dirty, "load or dirty flag");
        // A negative position counts as the end of the file too.
        QORRIN_FUZZ_CHECK(file->IsEOF() == (model.position >= int64_t(model.image.size()) || model.position < 0),
                          "end of file");
        if (!model.image.empty())
        {
            QORRIN_FUZZ_CHECK(file->GetData() != nullptr &&
                                  std::memcmp(file->GetData(), model.image.data(), model.image.size()) == 0,
                              "image bytes");
        }
    }

    static void Flush(cFS_File* file, cModel& model, bool failing)
    {
        bool wasDirty = model.dirty;
        bool flushed = file->Flush();
        // Cleared whether or not the write succeeds: a failed flush is not retried until something
        // dirties the file again.
        model.dirty = false;
        std::string after;
        bool present = cFuzzFolder::Read(kDiskPath, after);
        if (!wasDirty)
        {
            QORRIN_FUZZ_CHECK(flushed, "a clean flush failed");
            return;
        }
        if (failing)
        {
            QORRIN_FUZZ_CHECK(!flushed, "a failing disk reported success");
            QORRIN_FUZZ_CHECK(present == model.foundOnDisk && (!present || after == model.disk),
                              "a failed write changed the old file");
            return;
        }
        QORRIN_FUZZ_CHECK(flushed, "flush failed");
        QORRIN_FUZZ_CHECK(present && after == model.image, "the disk does not hold the image");
        model.disk = model.image;
        model.foundOnDisk = true;
    }

    // The file pointer is a reference because a reopening replaces it, and Run goes on with the
    // new one.
    static void Step(cFuzzReader& reader, cFileSystem& fileSystem, cFS_File*& file, cModel& model)
    {
        uint8_t operation = reader.Byte() % 12;
        // A write far out grows the image (and the model) to that size: kept within 64 KiB.
        if (operation >= 5 && operation <= 9 && model.position > (int64_t(1) << 16))
        {
            // Both sides move together, for instance from 70000 to 368. Negative positions are
            // left alone, so refused writes still occur.
            model.position %= 4096;
            file->Seek(int(model.position));
        }
        switch (operation)
        {
        case 0:
        {
            QORRIN_FUZZ_CHECK(FuzzBytes(file->ReadLine()) == model.ReadLine(), "ReadLine");
            break;
        }
        case 1:
        {
            // Either 0 to 65535, or -8 to 247, so negative counts are tried as well.
            int count = reader.Byte() % 2 ? int(reader.U16()) : int(reader.Byte()) - 8;
            std::string expected;
            bool expectedOk = model.Read(expected, count);
            // The filler exposes bytes past the end that the read should have zeroed but left
            // untouched.
            std::string got(count > 0 ? size_t(count) : 0, '\x55');
            bool ok = file->Read(got.empty() ? nullptr : &got[0], count);
            QORRIN_FUZZ_CHECK(ok == expectedOk, "Read result");
            if (model.loaded && count > 0)
            {
                QORRIN_FUZZ_CHECK(got == expected, "Read bytes");
            }
            break;
        }
        case 2:
        {
            std::string expected;
            bool expectedOk = model.Read(expected, 4);
            int32_t value = 0;
            bool ok = file->ReadInt(&value);
            QORRIN_FUZZ_CHECK(ok == expectedOk, "ReadInt result");
            // An unloaded model leaves expected empty, so it must not be indexed. After a short
            // read the missing bytes are zero: 01 02 at the end gives 513, though the result is
            // false.
            if (model.loaded)
            {
                uint32_t bits = uint8_t(expected[0]) | uint32_t(uint8_t(expected[1])) << 8 |
                                uint32_t(uint8_t(expected[2])) << 16 | uint32_t(uint8_t(expected[3])) << 24;
                QORRIN_FUZZ_CHECK(value == int32_t(bits), "ReadInt value");
            }
            break;
        }
        case 3:
        {
            int32_t where = reader.Byte() % 4 == 0 ? reader.I32() : int32_t(reader.U16()) - 4;
            file->Seek(where);
            model.position = where;
            break;
        }
        case 4:
        {
            int32_t where = reader.Byte() % 4 == 0 ? reader.I32() : int32_t(reader.U16()) - 4;
            int count = reader.Byte();
            std::string got(size_t(count), '\x55');
            // ReadAt is modelled as a seek followed by a read, so it moves the position too.
            model.position = where;
            std::string expected;
            bool expectedOk = model.Read(expected, count);
            bool ok = file->ReadAt(got.empty() ? nullptr : &got[0], where, count);
            QORRIN_FUZZ_CHECK(ok == expectedOk, "ReadAt result");
            break;
        }
        case 5:
        {
            std::string bytes = reader.Text();
            QORRIN_FUZZ_CHECK(file->Write(bytes.data(), int(bytes.size())) == model.Write(bytes), "Write");
            break;
        }
        case 6:
        {
            std::string text = reader.Text();
            cString line = FuzzString(text);
            // If the text is refused, the line end is not tried.
            bool expected = model.Write(text) && model.Write("\r\n");
            QORRIN_FUZZ_CHECK(file->WriteLine(line) == expected, "WriteLine");
            break;
        }
        case 7:
        {
            int32_t value = reader.I32();
            std::string bytes(4, '\0');
            for (int index = 0; index < 4; ++index)
            {
                // Lowest byte first: 258 becomes 2, 1, 0, 0.
                bytes[size_t(index)] = char(uint32_t(value) >> (8 * index));
            }
            QORRIN_FUZZ_CHECK(file->WriteInt(value) == model.Write(bytes), "WriteInt");
            break;
        }
        case 8:
        {
            QORRIN_FUZZ_CHECK(file->Empty(), "Empty");
            model.Empty();
            break;
        }
        case 9:
        {
            // Another open of the same file: its image is what the disk holds now.
            cFS_File* other = fileSystem.Open(kName);
            bool expected = false;
            if (model.foundOnDisk)
            {
                // Goes in at the current position: "abc" at position 2 of a 4-byte image makes 5
                // bytes.
                expected = model.Write(model.disk);
            }
            QORRIN_FUZZ_CHECK(file->WriteFrom(other) == expected, "WriteFrom");
            fileSystem.Close(other);
            break;
        }
        case 10:
        {
            uint8_t fault = reader.Byte() % 4;
            if (fault < 3)
            {
                cSafeWriter::eStage failing = cSafeWriter::eStage(fault);
                cSafeWriter::SetFaultHook([failing](cSafeWriter::eStage stage, const std::string&) {
                    return stage == failing;
                });
            }
            // Value 3 sets no fault. Stage 0 is expected to fail only when there are bytes to
            // write; an empty image must flush despite the hook.
            bool failingWrite = fault < 3 && (fault != 0 || !model.image.empty());
            Flush(file, model, failingWrite);
            // The hook is shared by all writes, so it must go before the next flush expected to
            // succeed.
            cSafeWriter::SetFaultHook(nullptr);
            break;
        }
        default:
        {
            // Closing writes a dirty image back; the next open reads the disk again.
            Flush(file, model, false);
            QORRIN_FUZZ_CHECK(fileSystem.Close(file), "Close");
            file = fileSystem.Open(kName);
            // Taken from disk, not image: after an earlier failed flush the file is clean, so the
            // unsaved changes are lost here.
            model.Open(model.disk);
            break;
        }
        }
    }

    cFuzzFolder folder;
};
