#pragma once
// Rewrites a file so that the old content survives any failure: the new bytes
// go to a temporary file in the same folder, every write is checked, the file
// is flushed to the disk (fsync) and only then renamed over the old one. A
// failed write, flush or rename removes the temporary file and leaves the old
// file as it was. The engine's file system writes every file back this way
// (configuration, profiles, saved games, worlds).
#include <cstddef>
#include <functional>
#include <string>

class cSafeWriter
{
public:
    enum class eStage
    {
        Write,
        Sync,
        Rename
    };

    // Test hook: called before each write, the flush and the rename with the
    // target's real path; returning true makes that step fail as a full disk
    // would (errno ENOSPC, or EIO for the rename). One process-wide hook;
    // an empty function removes it.
    using FaultHook = std::function<bool(eStage stage, const std::string& path)>;
    static void SetFaultHook(FaultHook hook);

    cSafeWriter() = default;
    cSafeWriter(const cSafeWriter&) = delete;
    cSafeWriter& operator=(const cSafeWriter&) = delete;
    ~cSafeWriter();  // an uncommitted rewrite is abandoned

    // Starts a rewrite of request (resolved as cDiskPath::ResolveForWriting,
    // creating missing folders). Refused when the existing file cannot be
    // opened for writing or is not a regular file.
    bool Begin(const char* request);
    // Appends count bytes; after one failure every later call fails too.
    bool Write(const void* data, size_t count);
    // Flushes and renames over the old file. False leaves the old file intact.
    bool Commit();
    // Drops the temporary file; the old file stays.
    void Abort();

    // The real path of the file being rewritten.
    const std::string& GetPath() const { return path; }
    // errno of the first failure, 0 while none.
    int GetError() const { return errorNumber; }

private:
    bool Fail(int error);

    std::string path;
    std::string tempPath;
    int file = -1;
    int errorNumber = 0;
    bool failed = false;
};
