// The clicks the menu's handler hands on to the story map: nothing
// yet takes them.
#include "game/app/cMenuInterface.h"

void cMenuInterface::OnMapClick(cInterfaceObject*) {}
