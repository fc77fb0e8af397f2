#pragma once
// The engine's application root: the one object from which the game's
// application class derives. It is the root module of the module tree (the
// module that "*" and "root" lead to), receives background jobs as a cWorker
// (DoJob is empty here), and is reached from anywhere through Get(). The
// start-up, the frame tick, the shutdown and the engine commands come with the
// full application root; this is the part the rest of the engine needs now.
#include "engine/core/cModule.h"
#include "engine/core/cWorker.h"

class cQorrin : public cModule, public cWorker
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
