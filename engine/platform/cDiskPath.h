#pragma once
// The disk layer under the engine's file system, in place of the Windows one.
// Engine file names are Windows-style: "\" and "/" both separate, and a name
// matches a file or folder whatever the case of either, as on Windows. This
// class turns such a request into the real path on disk: for reading it finds
// the existing entry spelled in any case; for writing it reuses an existing
// entry (file or folder) spelled in another case, so there is never a second
// spelling, and it can create missing folders on demand. Paths are UTF-8 bytes;
// only ASCII letters fold. Components are taken as given ("." is dropped, ".."
// stays a step up); a leading separator makes the request absolute, anything
// else is relative to the working folder. Used by cDiskFile, cDiskFolder and,
// through them, by the engine's file system (engine/core) and the decoders.
#include <sys/stat.h>

#include <cstdint>
#include <string>

class cDiskPath
{
public:
    // "@name" -> the application-data folder + "/" + name, "#name" -> "User/" +
    // name, anything else (also "") -> "Data/" + name. The name keeps its own
    // separators; resolve the result with Resolve*.
    static std::string FromEngineName(const char* name);

    // The user's application-data folder: $XDG_DATA_HOME when it is set and
    // absolute, else $HOME/.local/share. No trailing separator. Not created here.
    static std::string GetAppDataFolder();

    // The user's private runtime folder: $XDG_RUNTIME_DIR when set and absolute,
    // else /tmp/qorrin-<uid>, created 0700 and checked to belong to this user.
    // Empty when no safe folder can be had.
    static std::string GetRuntimeFolder();

    // The real path of request. True when that entry exists (any kind); when it
    // does not, path holds the existing part resolved and the rest as given.
    static bool ResolveForReading(const char* request, std::string& path);
    // The same, and what stat says of the entry when it exists (looked at once).
    static bool ResolveForReading(const char* request, std::string& path, struct stat& info);

    // The path to write request to: the existing file of any case, else the
    // request's own last component inside its resolved folder. With
    // createFolders the missing folders are made (reusing differently-cased
    // ones). False when a folder is missing (or could not be made) or a
    // component on the way is not a folder.
    static bool ResolveForWriting(const char* request, std::string& path, bool createFolders);

    // Makes the folder request and every missing folder above it. True when the
    // folder exists afterwards.
    static bool CreateFolders(const char* request);

    // ASCII-only case-insensitive equality of two names.
    static bool SameName(const char* a, const char* b);

    // Makes folder the working folder, under which relative requests (the engine's "Data" and
    // "User") lie. The engine and the test harnesses change it only here, so the file system
    // asks the system for it again only after a change (GetWorkingFolderChanges counts them,
    // the failed ones too). True when the folder was entered.
    static bool SetWorkingFolder(const std::string& folder);
    static uint64_t GetWorkingFolderChanges();
};
