#pragma once
// Helpers for the platform tests: a scratch folder that is removed afterwards,
// optionally made the working folder, and environment variables restored at
// the end of a test.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <ftw.h>

#include "engine/platform/cDiskPath.h"

class cScratchFolder
{
public:
    explicit cScratchFolder(bool enter = false)
    {
        std::string base = ::testing::TempDir();
        if (base.empty() || base.back() != '/')
        {
            base += '/';
        }
        std::string pattern = base + "qorrin-platform-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (::mkdtemp(buffer.data()))
        {
            mPath = buffer.data();
        }
        if (enter && !mPath.empty())
        {
            char* previous = ::getcwd(nullptr, 0);
            if (previous)
            {
                mPrevious = previous;
                std::free(previous);
            }
            mEntered = cDiskPath::SetWorkingFolder(mPath);
        }
    }

    ~cScratchFolder()
    {
        if (mEntered)
        {
            cDiskPath::SetWorkingFolder(mPrevious);
        }
        if (!mPath.empty())
        {
            ::nftw(mPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    static int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
    {
        // Read-only test folders must not stop the clean-up. A link is removed as it is: chmod
        // would follow it and change what it points at (a test's links into the shipped Data).
        if (type != FTW_SL)
        {
            ::chmod(path, 0700);
        }
        ::remove(path);
        return 0;
    }

    std::string mPath;
    std::string mPrevious;
    bool mEntered = false;
};

// Sets or clears variables for one test and restores them afterwards.
class cEnvironmentGuard
{
public:
    ~cEnvironmentGuard()
    {
        for (const auto& [name, value] : mSaved)
        {
            if (value)
            {
                ::setenv(name.c_str(), value->c_str(), 1);
            }
            else
            {
                ::unsetenv(name.c_str());
            }
        }
    }

    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void Clear(const std::string& name)
    {
        Save(name);
        ::unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name)
    {
        if (mSaved.count(name))
        {
            return;
        }
        const char* value = std::getenv(name.c_str());
        mSaved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> mSaved;
};

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void MakeFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0777);
}
