#pragma once
// The file system module through which every data file of the engine and the
// game is opened. Open reads the whole file into a cFS_File; Close writes a
// changed image back and deletes the file object. The first character of a
// name chooses the folder: "@" the user's application-data folder, "#" the
// folder "User", anything else the folder "Data" (both relative to the working
// folder). Open and Close may be called from the main and the job thread; the
// list of open files is guarded by a lock that is never held during disk I/O.
// ReadShared keeps the images of data files that many readers load alike (a bug
// class's script, its model and animations, read at every launch): see there
// what forgets them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/cModule.h"
#include "source/base/cArray.h"

class cFS_File;

class cFileSystem : public cModule
{
public:
    // Becomes the process-wide file system; class tag "FILESYSTEM", name "FileSystem".
    cFileSystem();
    // Files still open are deleted without a flush.
    ~cFileSystem() override;

    static cFileSystem* Get() { return instance.load(); }

    // Logs "Initialized." once.
    void Init();
    void Shutdown();
    bool IsInitialized() const { return initialized; }
    bool IsShutDown() const { return shutDown; }

    // Never null; hand the file back to Close.
    cFS_File* Open(const cString& name);
    // As Open for a file that is only rewritten (Empty, then Write): its old bytes are not read.
    cFS_File* OpenForRewrite(const cString& name);
    // The file's whole text replaced by these bytes through the safe rewrite: whether they
    // reached the disk (else the old file stays).
    bool Rewrite(const cString& name, const void* data, int size);
    // For a file from Open: flushes and deletes it, returning whether its data
    // reached the disk. A file that did not come from Open is left alone (false).
    bool Close(cFS_File* file);
    int GetOpenFileCount() const;
    // The file exists, as the file from Open would say, looked at without reading it.
    static bool Exists(const cString& name);

    // A file's image as Open read it, shared read-only by every reader of the same name.
    struct cSharedImage
    {
        bool exists = false;  // the file existed when it was read
        bool loaded = false;  // and its bytes were read
        std::vector<char> bytes;

        const char* GetData() const { return bytes.empty() ? nullptr : bytes.data(); }
        int GetSize() const { return int(bytes.size()); }
    };
    // The image of a file of the folder "Data" (a name without "@" or "#"), read once and then
    // handed out again, a missing file remembered as missing; user files are read afresh
    // every time. What changes the data forgets every image: a write through Close, Forget-
    // SharedImages (a world's setup, a loader that deletes a text form it compiled) and a
    // change of the working folder through cDiskPath::SetWorkingFolder, under which "Data"
    // lies. A file changed on disk by anything else, or a folder changed behind the engine's
    // back, is seen after the next of these. Never null; any thread. The images are
    // the file system's, on the C++ heap, released with it or when forgotten.
    std::shared_ptr<const cSharedImage> ReadShared(const cString& name);
    void ForgetSharedImages();
    int GetSharedImageCount() const;

    // The folder and the name below it that a file name chooses.
    static void SplitName(const cString& fileName, cString& folder, cString& name);
    // The user's application-data folder, without a trailing separator.
    static cString GetAppDataFolder();

private:
    // Open's and OpenForRewrite's one way: the file read whole, or only looked at.
    cFS_File* OpenFile(const cString& fileName, bool forRewrite);

    cArray<cFS_File*> openFiles;
    mutable std::mutex openFilesLock;
    // ReadShared's images by name, the working folder they were read under (as of that many
    // changes of it: asked again only after another), and a count of forgets, so that a read
    // that a forget overtook is not kept.
    std::unordered_map<std::string, std::shared_ptr<const cSharedImage>> sharedImages;
    std::string sharedImagesFolder;
    uint64_t sharedImagesFolderChanges = UINT64_MAX;
    uint64_t sharedImagesEpoch = 0;
    mutable std::mutex sharedImagesLock;
    bool initialized = false;
    bool shutDown = false;

    static std::atomic<cFileSystem*> instance;
};
