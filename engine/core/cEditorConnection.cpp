#include "engine/core/cEditorConnection.h"

#include <unistd.h>

#include "engine/core/cConsole.h"
#include "engine/platform/cClock.h"

cEditorConnection::cEditorConnection() : cEditorConnection(cEditorLink::GetDefaultSocketPath(), ::geteuid())
{
}

cEditorConnection::cEditorConnection(const std::string& socketPath, uid_t allowedUid) : link(socketPath, allowedUid)
{
}

cEditorConnection::~cEditorConnection() = default;

bool cEditorConnection::Connect()
{
    lastAttempt = cClock::GetTickCount();
    return link.Connect();
}

bool cEditorConnection::Send(const char* name, const void* data, int length)
{
    return link.Send(name, data, length > 0 ? size_t(length) : 0);
}

void cEditorConnection::CollectMessages(std::vector<cWindowMessage>& messages)
{
    // Unsigned difference: the tick count wraps every 49.7 days.
    if (!link.IsConnected() && uint32_t(cClock::GetTickCount() - lastAttempt) >= kRetryPauseMs)
    {
        Connect();
    }
    std::string text;
    for (;;)
    {
        cEditorLink::eReceive received = link.Receive(text);
        if (received == cEditorLink::eReceive::Nothing)
        {
            return;
        }
        if (received == cEditorLink::eReceive::Dropped)
        {
            Log(text.c_str(), 0, "Qorrin", "");
            // The next poll may reconnect at once when the editor came back.
            continue;
        }
        cWindowMessage message;
        message.kind = eWindowMessage::CopyData;
        message.data = text;
        messages.push_back(std::move(message));
    }
}
