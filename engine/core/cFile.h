#pragma once
// One disk file, the only way the file system reaches the disk. A file is open
// either for reading an existing file or for rewriting one: a rewrite collects
// the new content in a temporary file beside the target and only Close puts it
// in place, so a failure at any step leaves the old file as it was (replaces
// the Windows create-always handle, which truncated the old file first).
// Names are engine paths ("\" or "/", any case). Failures of reads and writes
// show a "Fatal Error!" message box through the platform's one sink and the
// call returns normally; opening failures are silent.
#include <cstdint>

#include "source/base/cString.h"
#include "source/base/cTracked.h"

class cFile : public cTracked
{
public:
    enum eAccess
    {
        kAccessRead = 1,
        kAccessWrite = 2,
    };
    enum eDisposition
    {
        kOpenExisting,  // reading: the file must exist
        kCreateAlways,  // writing: replaces an existing file, creating missing folders
    };

    cFile();
    ~cFile();  // an uncommitted rewrite is dropped; the old file stays
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Reading (kAccessRead, kOpenExisting) or rewriting (kAccessWrite, kCreateAlways).
    bool Open(const char* fileName, int access, int disposition);
    // For a rewrite: true when the new content reached the disk in place of the old.
    // Nothing happens (true) when closed.
    bool Close();
    bool IsOpen() const;
    // "/*Noname*/" while closed.
    const cString& GetName() const { return name; }

    // The size of an open file read from disk, or of the content written so far.
    uint64_t GetSize() const;
    // Bytes written; a count of 0 touches nothing. A failure shows "WriteFile failed!".
    int Write(const void* data, int count);
    // Bytes read; a failure shows "ReadFile failed!".
    int ReadRaw(void* data, int count);
    // Exactly count bytes read (0 is true).
    bool ReadExact(void* data, int count);
    // As ReadRaw; a short read also shows "Read failed!". True when count bytes came.
    bool Read(void* data, int count);

    // The file at the stored name cannot be opened for writing.
    bool IsReadOnly() const;
    // An existing file that cannot be opened for writing.
    static bool IsReadOnly(const char* fileName);
    // An existing regular file.
    static bool Exists(const char* fileName);
    // Both of the above from one look at the disk.
    static bool Exists(const char* fileName, bool& readOnly);
    static void ShowWriteFailed();
    static void ShowFatalError(const char* text);

private:
    struct cDiskWriter;

    int readHandle = -1;
    cDiskWriter* writer = nullptr;
    uint64_t writtenBytes = 0;
    cString name;
};
