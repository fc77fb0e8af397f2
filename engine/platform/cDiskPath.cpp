#include "engine/platform/cDiskPath.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

enum class eWant
{
    Any,
    Folder
};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Splits a request into its components; "" and "." are dropped.
std::vector<std::string> SplitRequest(const char* request, bool& absolute)
{
    std::vector<std::string> components;
    absolute = request && IsSeparator(request[0]);
    std::string component;
    for (const char* p = request ? request : "";; ++p)
    {
        if (*p == 0 || IsSeparator(*p))
        {
            if (!component.empty() && component != ".")
            {
                components.push_back(component);
            }
            component.clear();
            if (*p == 0)
            {
                break;
            }
        }
        else
        {
            component += *p;
        }
    }
    return components;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
    {
        return name;
    }
    if (folder.back() == '/')
    {
        return folder + name;
    }
    return folder + "/" + name;
}

bool StatPath(const std::string& path, struct stat& info)
{
    return ::stat(path.empty() ? "." : path.c_str(), &info) == 0;
}

bool IsFolderEntry(const std::string& folder, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
    {
        return true;
    }
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
    {
        return false;
    }
    struct stat info;
    return StatPath(Join(folder, entry->d_name), info) && S_ISDIR(info.st_mode);
}

// The entry of folder whose name equals name ignoring ASCII case. With
// several (possible on Linux) a folder wins when one is wanted, then the
// byte-wise smallest name, so every call picks the same. isFolder tells what
// was found.
bool FindCaseless(const std::string& folder, const std::string& name, eWant want, std::string& found, bool& isFolder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
    {
        return false;
    }
    bool any = false;
    while (const dirent* entry = ::readdir(dir))
    {
        if (!cDiskPath::SameName(entry->d_name, name.c_str()))
        {
            continue;
        }
        bool entryIsFolder = want == eWant::Folder && IsFolderEntry(folder, entry);
        bool better = !any || (entryIsFolder && !isFolder) ||
                      (entryIsFolder == isFolder && std::strcmp(entry->d_name, found.c_str()) < 0);
        if (better)
        {
            found = entry->d_name;
            isFolder = entryIsFolder;
        }
        any = true;
    }
    ::closedir(dir);
    return any;
}

// One step of resolution: current becomes current + component, spelled as on
// disk when some spelling exists. False when no spelling exists, or when a
// folder is wanted and what exists is something else (current then names it,
// so that nothing is created beside it under another case).
bool Step(std::string& current, const std::string& component, eWant want)
{
    std::string exact = Join(current, component);
    struct stat info;
    bool exactExists = StatPath(exact, info);
    if (exactExists && (want == eWant::Any || S_ISDIR(info.st_mode)))
    {
        current = exact;
        return true;
    }
    std::string found;
    bool foundFolder = false;
    if (component != ".." && FindCaseless(current, component, want, found, foundFolder))
    {
        if (want == eWant::Any || foundFolder)
        {
            current = Join(current, found);
            return true;
        }
        if (!exactExists)
        {
            exact = Join(current, found);
        }
    }
    current = exact;
    return false;
}

// The first count components joined as asked, when that path exists (the last of them a
// folder unless it is the whole request). A path that exists as spelled is what the steps
// would find, each folder on the way existing as spelled: one look instead of one a step.
bool ExistsAsSpelled(const std::vector<std::string>& components, bool absolute, size_t count, std::string& path,
                     struct stat& info)
{
    if (count == 0)
    {
        return false;
    }
    std::string spelled = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i)
    {
        spelled = Join(spelled, components[i]);
    }
    if (!StatPath(spelled, info) || (count < components.size() && !S_ISDIR(info.st_mode)))
    {
        return false;
    }
    path = spelled;
    return true;
}

// The request's components joined with "/", when that is the request with each "\\" read as
// "/": no empty or "." component and no trailing separator. Such a spelling that exists is
// the request's resolution, and is looked at without splitting the request.
bool PlainSpelling(const char* request, std::string& spelled)
{
    if (request == nullptr || request[0] == 0)
    {
        return false;
    }
    spelled.assign(request);
    size_t component = IsSeparator(spelled[0]) ? 1 : 0;
    for (size_t i = component; i <= spelled.size(); ++i)
    {
        if (i < spelled.size() && !IsSeparator(spelled[i]))
        {
            continue;
        }
        const size_t length = i - component;
        if (length == 0 || (length == 1 && spelled[component] == '.'))
        {
            return false;
        }
        if (i < spelled.size())
        {
            spelled[i] = '/';
        }
        component = i + 1;
    }
    if (IsSeparator(spelled[0]))
    {
        spelled[0] = '/';
    }
    return true;
}

std::string StripTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}

std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
    {
        return StripTrailingSeparators(home);
    }
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
    {
        return StripTrailingSeparators(result->pw_dir);
    }
    return "";
}

}  // namespace

bool cDiskPath::SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        if (FoldAscii(*a) != FoldAscii(*b))
        {
            return false;
        }
    }
    return *a == *b;
}

std::string cDiskPath::FromEngineName(const char* name)
{
    if (!name)
    {
        name = "";
    }
    if (name[0] == '@')
    {
        return GetAppDataFolder() + "/" + (name + 1);
    }
    if (name[0] == '#')
    {
        return std::string("User/") + (name + 1);
    }
    return std::string("Data/") + name;
}

std::string cDiskPath::GetAppDataFolder()
{
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
    {
        return StripTrailingSeparators(dataHome);
    }
    std::string home = GetHomeFolder();
    if (home.empty())
    {
        return ".local/share";
    }
    return Join(home, ".local/share");
}

std::string cDiskPath::GetRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
    {
        return StripTrailingSeparators(runtime);
    }

    // Without a session runtime folder, a private one under /tmp; a folder of
    // that name made by someone else is never used.
    std::string folder = "/tmp/qorrin-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        return "";
    }
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    {
        return "";
    }
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    {
        return "";
    }
    return folder;
}

bool cDiskPath::ResolveForReading(const char* request, std::string& path)
{
    struct stat info;
    return ResolveForReading(request, path, info);
}

bool cDiskPath::ResolveForReading(const char* request, std::string& path, struct stat& info)
{
    // A plain request that is not there as spelled is looked for step by step at once.
    const bool plain = PlainSpelling(request, path);
    if (plain && StatPath(path, info))
    {
        return true;
    }
    bool absolute = false;
    std::vector<std::string> components = SplitRequest(request, absolute);
    if (!plain && ExistsAsSpelled(components, absolute, components.size(), path, info))
    {
        return true;
    }
    path = absolute ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i)
    {
        bool last = i + 1 == components.size();
        if (!Step(path, components[i], last ? eWant::Any : eWant::Folder))
        {
            for (size_t rest = i + 1; rest < components.size(); ++rest)
            {
                path = Join(path, components[rest]);
            }
            return false;
        }
    }
    if (path.empty())
    {
        path = ".";
    }
    // Found by its name; an entry that stat cannot read (a dangling link) reads as nothing.
    if (!StatPath(path, info))
    {
        info = {};
    }
    return true;
}

bool cDiskPath::ResolveForWriting(const char* request, std::string& path, bool createFolders)
{
    struct stat info;
    const bool plain = PlainSpelling(request, path);
    if (plain && StatPath(path, info))
    {
        return true;
    }
    bool absolute = false;
    std::vector<std::string> components = SplitRequest(request, absolute);
    if (components.empty())
    {
        path = absolute ? "/" : "";
        return false;
    }
    if (!plain && ExistsAsSpelled(components, absolute, components.size(), path, info))
    {
        return true;
    }
    const bool folderAsSpelled = ExistsAsSpelled(components, absolute, components.size() - 1, path, info);
    if (!folderAsSpelled)
    {
        path = absolute ? "/" : "";
    }
    for (size_t i = 0; !folderAsSpelled && i + 1 < components.size(); ++i)
    {
        if (Step(path, components[i], eWant::Folder))
        {
            continue;
        }
        bool made = createFolders && (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST);
        struct stat info;
        if (!made || !StatPath(path, info) || !S_ISDIR(info.st_mode))
        {
            for (size_t rest = i + 1; rest < components.size(); ++rest)
            {
                path = Join(path, components[rest]);
            }
            return false;
        }
    }
    // The file itself: an existing one of any case, else the name as asked.
    Step(path, components.back(), eWant::Any);
    return true;
}

bool cDiskPath::CreateFolders(const char* request)
{
    bool absolute = false;
    std::vector<std::string> components = SplitRequest(request, absolute);
    std::string path = absolute ? "/" : "";
    for (const std::string& component : components)
    {
        if (Step(path, component, eWant::Folder))
        {
            continue;
        }
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        {
            return false;
        }
        struct stat info;
        if (!StatPath(path, info) || !S_ISDIR(info.st_mode))
        {
            return false;
        }
    }
    return true;
}

namespace
{
std::atomic<uint64_t> workingFolderChanges{0};
}  // namespace

bool cDiskPath::SetWorkingFolder(const std::string& folder)
{
    const bool entered = ::chdir(folder.c_str()) == 0;
    // Counted after the change: a reader that sees the new count asks for the new folder.
    workingFolderChanges.fetch_add(1, std::memory_order_acq_rel);
    return entered;
}

uint64_t cDiskPath::GetWorkingFolderChanges()
{
    return workingFolderChanges.load(std::memory_order_acquire);
}
