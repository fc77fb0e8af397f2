#pragma once
// One running game per user, in place of looking for a window of class
// "QorrinEngine". The first process holds an flock on "<name>.lock" in the
// user's runtime folder (cDiskPath::GetRuntimeFolder) for its whole life; the
// kernel drops the lock when the process dies, however it ends. Beside it the
// first process listens on "<name>.sock"; a second start finds the lock taken,
// connects there to ask the first to come to the front, and should then quit
// without creating or writing anything. Only peers of our own user id count.
#include "engine/platform/cMessageSource.h"

#include <string>

class cSingleInstance : public cMessageSource
{
public:
    enum class eResult
    {
        First,           // we hold the lock
        AlreadyRunning,  // another process holds it and has been asked to raise its window
        Unavailable      // no runtime folder or lock file: run without the guard
    };

    explicit cSingleInstance(const std::string& name = "mandibo");
    ~cSingleInstance() override;  // releases the lock and removes the socket
    cSingleInstance(const cSingleInstance&) = delete;
    cSingleInstance& operator=(const cSingleInstance&) = delete;

    eResult Acquire();
    bool IsHeld() const { return lockFile >= 0; }

    // True when second starts asked us to come to the front since the last
    // call (any number of them count once). Never waits.
    bool TakeRaiseRequest();
    // As a message source: one QueryOpen per call of TakeRaiseRequest that
    // found a request; the window procedure shows the window and raises it.
    void CollectMessages(std::vector<cWindowMessage>& messages) override;

    const std::string& GetLockPath() const { return lockPath; }
    const std::string& GetSocketPath() const { return socketPath; }

private:
    void Release();

    std::string name;
    std::string lockPath;
    std::string socketPath;
    int lockFile = -1;
    int listener = -1;
};
