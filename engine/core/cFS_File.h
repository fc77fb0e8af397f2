#pragma once
// A whole file held in memory, opened and closed through cFileSystem. Opening
// reads the file at once; readers parse the image from a position, writers
// build it, and Flush (or Close) writes a changed image back in one piece
// through cFile's safe rewrite, so a failed write never destroys the old file.
// Nothing reaches the disk before that. Reads never leave the image: a read
// at or past the end (or before the start) acts as the end of the file.
// A cFS_File belongs to the thread that opened it.
#include <cstdint>

#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cFS_File : public cTracked
{
public:
    cFS_File();
    ~cFS_File();
    cFS_File(const cFS_File&) = delete;
    cFS_File& operator=(const cFS_File&) = delete;

    // Reads folder + "/" + name into the image when it exists.
    void Load(const cString& folder, const cString& name);
    // The same for a file about to be rewritten: it is looked at, not read (no image).
    void LoadForRewrite(const cString& folder, const cString& name);
    // Writes a dirty image to disk. True when nothing needed writing or the data
    // reached the disk; a failure shows "Write failed!" and keeps the old file.
    bool Flush();

    // The file existed when it was opened.
    bool Exists() const { return foundOnDisk; }
    bool IsEOF() const { return position >= size || position < 0; }
    void Seek(int newPosition) { position = newPosition; }
    int GetPosition() const { return position; }
    int GetSize() const { return size; }
    bool IsWritable() const { return writable; }
    bool IsLoaded() const { return loaded; }
    bool IsDirty() const { return dirty; }
    // The image (size bytes), null when nothing is loaded.
    const char* GetData() const { return data; }
    const cString& GetFolder() const { return folder; }
    const cString& GetName() const { return name; }
    // folder + "/" + name.
    cString GetPath() const;

    // Copies up to count bytes from the position and advances it by count. True
    // only when all count bytes came; what did not come is zero-filled.
    bool Read(void* destination, int count);
    bool ReadAt(void* destination, int offset, int count);
    // A little-endian 32-bit value.
    bool ReadInt(int32_t* destination);
    // The next line without its CR LF; only CR LF ends a line. Empty at the end:
    // test IsEOF.
    cString ReadLine();

    // Writes at the position and advances it; the image grows to cover the write,
    // a gap before it zero-filled. The source may lie in the image itself. False when
    // not writable, or when a source in the image runs past its end.
    bool Write(const void* source, int count);
    bool WriteInt(int32_t value);
    // text + CR LF.
    bool WriteLine(const cString& text);
    // The other file's whole image.
    bool WriteFrom(const cFS_File* other);
    // What a writer does before rewriting: no content, size and position 0; the
    // next Flush writes the empty file. False when not writable.
    bool Empty();

private:
    void FreeImage();
    // Empties the image and looks at the file on disk (found, writable) without reading it;
    // returns its path.
    cString LookAt(const cString& newFolder, const cString& newName);
    // Where a pointer lies in the image, -1 when it lies outside.
    int64_t ImageOffsetOf(const void* pointer) const;

    bool writable = false;
    bool foundOnDisk = false;
    bool loaded = false;
    bool dirty = false;
    int32_t size = 0;
    int32_t position = 0;
    char* data = nullptr;
    cString folder;
    cString name;
};
