#include "engine/platform/cDiskFolder.h"

#include "engine/platform/cDiskPath.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace
{

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool Match(const char* name, const char* pattern)
{
    // Iterative star matching with one backtrack point: linear in practice and
    // never recursive, whatever the pattern.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern == '?' || (*pattern && FoldAscii(*pattern) == FoldAscii(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            pattern = starPattern;
            name = ++starName;
        }
        else
        {
            return false;
        }
    }
    while (*pattern == '*')
    {
        ++pattern;
    }
    return *pattern == 0;
}

bool LessIgnoringCase(const cDiskEntry& a, const cDiskEntry& b)
{
    const char* x = a.name.c_str();
    const char* y = b.name.c_str();
    for (; *x && *y; ++x, ++y)
    {
        unsigned char fx = (unsigned char)FoldAscii(*x);
        unsigned char fy = (unsigned char)FoldAscii(*y);
        if (fx != fy)
        {
            return fx < fy;
        }
    }
    if (*x || *y)
    {
        return *y != 0;
    }
    return a.name < b.name;
}

}  // namespace

bool cDiskFolder::MatchesWildcard(const char* name, const char* pattern)
{
    if (!name || !pattern)
    {
        return false;
    }
    if (std::strcmp(pattern, "*.*") == 0)
    {
        return true;
    }
    return Match(name, pattern);
}

std::vector<cDiskEntry> cDiskFolder::List(const char* pattern)
{
    std::vector<cDiskEntry> entries;
    if (!pattern)
    {
        return entries;
    }
    const char* mask = pattern;
    for (const char* p = pattern; *p; ++p)
    {
        if (*p == '/' || *p == '\\')
        {
            mask = p + 1;
        }
    }
    if (*mask == 0)
    {
        return entries;
    }

    std::string request(pattern, size_t(mask - pattern));
    std::string folder;
    if (request.empty())
    {
        folder = ".";
    }
    else if (!cDiskPath::ResolveForReading(request.c_str(), folder))
    {
        return entries;
    }

    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
    {
        return entries;
    }
    while (const dirent* found = ::readdir(dir))
    {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
        {
            continue;
        }
        if (!MatchesWildcard(found->d_name, mask))
        {
            continue;
        }
        cDiskEntry entry;
        entry.name = found->d_name;
        struct stat info;
        std::string path = folder + "/" + entry.name;
        if (::stat(path.c_str(), &info) == 0)
        {
            entry.folder = S_ISDIR(info.st_mode);
            entry.size = entry.folder ? 0 : uint64_t(info.st_size);
        }
        entries.push_back(entry);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), LessIgnoringCase);
    return entries;
}
