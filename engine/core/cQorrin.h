#pragma once
// The engine's application root: the one object from which the game's
// application class derives. It is the root module of the module tree (the
// module that "*" and "root" lead to) and is reached from anywhere through
// Get(). The start-up, the frame tick, the shutdown, the engine commands and the
// job receiver come with the full application root; this is the part the rest
// of the engine needs now.
#include "engine/core/cModule.h"

class cQorrin : public cModule
{
public:
    // Becomes the process-wide application instance; creates nothing.
    cQorrin();
    ~cQorrin() override;

    static cQorrin* Get() { return instance; }

    // One message to the external editor; nothing while no editor is linked.
    virtual void SendToEditor(const cString& messageName, const void* data, int length);

private:
    static cQorrin* instance;
};
