#pragma once
// Whole-file operations on engine paths, each request resolved through
// cDiskPath (any case, "\" or "/"). The engine's cFile is built on these; the
// image and audio decoders open their files with OpenStdio. Nothing here shows
// a message: callers decide what a failure means.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class cDiskFile
{
public:
    // True for an existing regular file only (a folder is not a file).
    static bool Exists(const char* request);
    static bool IsFolder(const char* request);
    // An existing file that cannot be opened for writing (the Windows
    // read-only attribute). False for a missing file.
    static bool IsReadOnly(const char* request);
    // Exists and IsReadOnly from one resolution of the request.
    static bool Exists(const char* request, bool& readOnly);
    static bool GetSize(const char* request, uint64_t& size);

    // A read-only descriptor (close-on-exec) of the existing regular file, or -1.
    static int OpenForReading(const char* request);
    // fopen through the resolver. Modes starting "r" without "+" read an
    // existing file; others write, creating missing folders.
    static FILE* OpenStdio(const char* request, const char* mode);
    // The whole content of a regular file; false (data emptied) on any failure.
    static bool ReadWhole(const char* request, std::vector<unsigned char>& data);

    // Replaces the file's content safely (cSafeWriter): on failure the old
    // file is untouched.
    static bool Rewrite(const char* request, const void* data, size_t size);
    // Deletes a regular file; folders are refused.
    static bool Delete(const char* request);
    // Moves from onto to, replacing an existing to (of any case). The target's
    // folder must exist.
    static bool Rename(const char* from, const char* to);
};
