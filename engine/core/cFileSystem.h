#pragma once
// The file system module through which every data file of the engine and the
// game is opened. Open reads the whole file into a cFS_File; Close writes a
// changed image back and deletes the file object. The first character of a
// name chooses the folder: "@" the user's application-data folder, "#" the
// folder "User", anything else the folder "Data" (both relative to the working
// folder). Open and Close may be called from the main and the job thread; the
// list of open files is guarded by a lock that is never held during disk I/O.
#include <atomic>
#include <mutex>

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
    // For a file from Open: flushes and deletes it, returning whether its data
    // reached the disk. A file that did not come from Open is left alone (false).
    bool Close(cFS_File* file);
    int GetOpenFileCount() const;

    // The folder and the name below it that a file name chooses.
    static void SplitName(const cString& fileName, cString& folder, cString& name);
    // The user's application-data folder, without a trailing separator.
    static cString GetAppDataFolder();

private:
    cArray<cFS_File*> openFiles;
    mutable std::mutex openFilesLock;
    bool initialized = false;
    bool shutDown = false;

    static std::atomic<cFileSystem*> instance;
};
