#pragma once
// Something besides SDL that posts window messages, polled by the message
// pump after the SDL events (the single-instance lock posts QueryOpen when a
// second start asks the running game to come to the front).
#include "engine/platform/cWindowMessage.h"

#include <vector>

class cMessageSource
{
public:
    virtual ~cMessageSource() = default;
    // Appends what arrived since the last call; never waits.
    virtual void CollectMessages(std::vector<cWindowMessage>& messages) = 0;
};
