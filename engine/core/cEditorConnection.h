#pragma once
// The application root's end of the link to the external level editor, in
// place of the editor's window and WM_COPYDATA: the editor "is running" exactly
// while the connection stands. Messages to the editor go out from the main and
// the job thread (serialised by the link); command lines from the editor arrive
// as CopyData messages when the message pump polls this source, so the window
// procedure executes them as it would WM_COPYDATA. A link that dropped is tried
// again at most once a second, from the pump's polls only.
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "engine/platform/cEditorLink.h"
#include "engine/platform/cMessageSource.h"
#include "source/base/cTracked.h"

class cEditorConnection : public cMessageSource
{
public:
    QORRIN_TRACKED_NEW

    static constexpr uint32_t kRetryPauseMs = 1000;

    // The editor's socket from the environment, peers of our own user id.
    cEditorConnection();
    cEditorConnection(const std::string& socketPath, uid_t allowedUid);
    ~cEditorConnection() override;

    // One attempt now (start-up).
    bool Connect();
    bool IsConnected() const { return link.IsConnected(); }
    // One cEditorMessage; false when no editor is linked, the name has 64 bytes
    // or more, or the send failed. Data beyond the buffer's 131008 bytes is cut.
    bool Send(const char* name, const void* data, int length);

    // Every complete command line as one CopyData message; reconnects a dropped
    // link when the retry pause has passed and logs why a link went.
    void CollectMessages(std::vector<cWindowMessage>& messages) override;

    cEditorLink& GetLink() { return link; }

private:
    cEditorLink link;
    uint32_t lastAttempt = 0;
};
