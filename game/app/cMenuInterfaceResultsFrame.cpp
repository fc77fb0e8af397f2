// The results and status pages' work in the menu's frame: count-up, recording and reveals.
#include "game/app/cMenuInterface.h"

void cMenuInterface::UpdateResults(int, int)
{
}
