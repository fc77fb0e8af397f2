#include "engine/core/cFileSystem.h"

#include <filesystem>
#include <system_error>

#include "engine/core/cFS_File.h"
#include "engine/core/cFile.h"
#include "engine/platform/cDiskPath.h"

namespace
{
std::string WorkingFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}
}  // namespace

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
    return OpenFile(fileName, false);
}

cFS_File* cFileSystem::OpenForRewrite(const cString& fileName)
{
    return OpenFile(fileName, true);
}

bool cFileSystem::Rewrite(const cString& fileName, const void* data, int size)
{
    cFS_File* file = OpenForRewrite(fileName);
    const bool written = file->Empty() && file->Write(data, size);
    // Closed either way; the rewrite reaches the disk only here.
    return Close(file) && written;
}

cFS_File* cFileSystem::OpenFile(const cString& fileName, bool forRewrite)
{
    cString folder;
    cString name;
    SplitName(fileName, folder, name);
    cFS_File* file = QNEW cFS_File;
    // Disk I/O outside the lock.
    if (forRewrite)
    {
        file->LoadForRewrite(folder, name);
    }
    else
    {
        file->Load(folder, name);
    }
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
    const bool written = file->IsDirty();
    bool flushed = file->Flush();
    delete file;
    // Whatever the write reached, a kept image of it may be old now.
    if (written)
    {
        ForgetSharedImages();
    }
    return flushed;
}

bool cFileSystem::Exists(const cString& fileName)
{
    cString folder;
    cString name;
    SplitName(fileName, folder, name);
    return cFile::Exists((folder + "/" + name).GetText());
}

std::shared_ptr<const cFileSystem::cSharedImage> cFileSystem::ReadShared(const cString& fileName)
{
    const char first = fileName.GetText()[0];
    const bool dataFile = first != '@' && first != '#';
    std::string key;
    uint64_t epoch = 0;
    std::string folder;
    if (dataFile)
    {
        key = fileName.GetText();
        // Mended: the working folder was asked of the system at every read; it is asked again
        // only after a change through the engine.
        const uint64_t changes = cDiskPath::GetWorkingFolderChanges();
        std::lock_guard<std::mutex> guard(sharedImagesLock);
        if (changes != sharedImagesFolderChanges)
        {
            folder = WorkingFolder();
            sharedImagesFolderChanges = changes;
            if (folder != sharedImagesFolder)
            {
                sharedImages.clear();
                sharedImagesFolder = folder;
                sharedImagesEpoch++;
            }
        }
        folder = sharedImagesFolder;
        auto found = sharedImages.find(key);
        if (found != sharedImages.end())
        {
            return found->second;
        }
        epoch = sharedImagesEpoch;
    }
    auto image = std::make_shared<cSharedImage>();
    cFS_File* file = Open(fileName);  // disk I/O outside the lock
    image->exists = file->Exists();
    image->loaded = file->IsLoaded();
    if (file->GetData() != nullptr && file->GetSize() > 0)
    {
        image->bytes.assign(file->GetData(), file->GetData() + file->GetSize());
    }
    Close(file);
    if (dataFile)
    {
        std::lock_guard<std::mutex> guard(sharedImagesLock);
        if (epoch == sharedImagesEpoch && folder == sharedImagesFolder)
        {
            // Two readers of one name may meet here: the first image stays.
            return sharedImages.emplace(std::move(key), std::move(image)).first->second;
        }
    }
    return image;
}

void cFileSystem::ForgetSharedImages()
{
    std::lock_guard<std::mutex> guard(sharedImagesLock);
    sharedImages.clear();
    sharedImagesEpoch++;
    // The next read asks the folder again: one changed behind the engine's back is seen then.
    sharedImagesFolderChanges = UINT64_MAX;
}

int cFileSystem::GetSharedImageCount() const
{
    std::lock_guard<std::mutex> guard(sharedImagesLock);
    return int(sharedImages.size());
}

int cFileSystem::GetOpenFileCount() const
{
    std::lock_guard<std::mutex> guard(openFilesLock);
    return openFiles.GetCount();
}
