#pragma once
// Folder listing with a Windows wildcard, in place of FindFirstFile and
// FindNextFile: "Data\Scripts\BugInfos\*.qsc" lists the entries of that folder
// (its path resolved case-insensitively, see cDiskPath) whose names match the
// last component, ignoring ASCII case.
#include <cstdint>
#include <string>
#include <vector>

// One listed entry: its name as spelled on disk, without the folder.
struct cDiskEntry
{
    std::string name;
    bool folder = false;
    uint64_t size = 0;
};

class cDiskFolder
{
public:
    // The entries matching pattern, sorted by name ignoring case (the order an
    // NTFS listing gives). Folders are listed too (flagged), "." and ".." never.
    // Empty when the folder does not exist.
    static std::vector<cDiskEntry> List(const char* pattern);

    // Windows wildcard match ignoring ASCII case: "*" any run, "?" one
    // character; "*.*" matches every name, also those without a dot.
    static bool MatchesWildcard(const char* name, const char* pattern);
};
