// The clicks the menu's handler hands on to the story map and to the results pages: nothing
// yet takes them.
#include "game/app/cMenuInterface.h"

void cMenuInterface::OnMapClick(cInterfaceObject*) {}

void cMenuInterface::OnResultsClick(cInterfaceObject*) {}
