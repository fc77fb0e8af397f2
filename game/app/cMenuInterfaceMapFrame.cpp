// The story map's animation and the hand-over from a finished battle to the results page,
// every frame.
#include "game/app/cMenuInterface.h"

void cMenuInterface::UpdateStoryMap(float)
{
}
