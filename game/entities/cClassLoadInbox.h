#pragma once
// Where deferred bug class loads wait for the main thread. A bug's job reads its class script
// on the job thread and posts the text here (Post); whoever hosts the battle (the world, a test
// fixture) owns one inbox and drains it on the main thread at the start of its frame (Drain),
// which runs each script with its bug as context, in posting order. A bug that goes leaves
// first (Forget), after cancelling its job, so a drained entry never names a deleted bug.
// Post and Forget may be called from any thread, Drain from the main thread; the lock is never
// held while a script runs, so a script line may post or forget.
#include <mutex>

#include "source/base/cArray.h"
#include "source/base/cString.h"
#include "source/base/cTracked.h"

class ceBug;

class cClassLoadInbox : public cTracked
{
public:
    cClassLoadInbox() = default;
    // Entries still waiting are dropped unrun.
    ~cClassLoadInbox();
    cClassLoadInbox(const cClassLoadInbox&) = delete;
    cClassLoadInbox& operator=(const cClassLoadInbox&) = delete;

    // A read class script for the bug; found false when the file did not exist (its text is
    // then empty and the drain reports it missing).
    void Post(ceBug* bug, const cString& className, const cString& text, bool found);
    // Runs every entry waiting now (entries posted meanwhile wait for the next drain); returns
    // how many ran.
    int Drain();
    // Drops the bug's waiting entries.
    void Forget(const ceBug* bug);
    int GetWaitingCount() const;

private:
    struct cEntry
    {
        QORRIN_TRACKED_NEW
        ceBug* bug;
        cString className;
        cString text;
        bool found;
    };

    cArray<cEntry*> entries;
    // The entries a drain has taken out and not yet run, while it runs; null otherwise.
    cArray<cEntry*>* draining = nullptr;
    mutable std::mutex lock;
};
