#include "engine/core/cFileSystem.h"

#include "engine/core/cFS_File.h"
#include "engine/platform/cDiskPath.h"

std::atomic<cFileSystem*> cFileSystem::instance{nullptr};

cFileSystem::cFileSystem()
{
    SetTag("FILESYSTEM");
    SetName("FileSystem");
    instance.store(this);
}

cFileSystem::~cFileSystem()
{
    cFileSystem* self = this;
    instance.compare_exchange_strong(self, nullptr);
    for (cFS_File* file : openFiles)
    {
        delete file;
    }
    openFiles.Free();
}

void cFileSystem::Init()
{
    if (initialized)
    {
        return;
    }
    Log("Initialized.", 0);
    initialized = true;
}

void cFileSystem::Shutdown()
{
    initialized = false;
    shutDown = true;
}

void cFileSystem::SplitName(const cString& fileName, cString& folder, cString& name)
{
    const char* text = fileName.GetText();
    if (text[0] == '@')
    {
        folder = GetAppDataFolder();
        name = fileName.Mid(1);
    }
    else if (text[0] == '#')
    {
        folder = "User";
        name = fileName.Mid(1);
    }
    else
    {
        folder = "Data";
        name = fileName;
    }
}

cString cFileSystem::GetAppDataFolder()
{
    return cString(cDiskPath::GetAppDataFolder().c_str());
}

cFS_File* cFileSystem::Open(const cString& fileName)
{
    cString folder;
    cString name;
    SplitName(fileName, folder, name);
    cFS_File* file = QNEW cFS_File;
    file->Load(folder, name);  // disk I/O outside the lock
    std::lock_guard<std::mutex> guard(openFilesLock);
    openFiles.Add(file);
    return file;
}

bool cFileSystem::Close(cFS_File* file)
{
    if (file == nullptr)
    {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(openFilesLock);
        if (openFiles.RemoveValue(file) == 0)
        {
            return false;
        }
    }
    bool flushed = file->Flush();
    delete file;
    return flushed;
}

int cFileSystem::GetOpenFileCount() const
{
    std::lock_guard<std::mutex> guard(openFilesLock);
    return openFiles.GetCount();
}
