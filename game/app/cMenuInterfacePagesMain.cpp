// The start-up and main pages: the brand splashes, the title, the return to the main menu
// and the main menu.
#include "game/app/cMenuInterface.h"

void cMenuInterface::EnterBrandPage(int)
{
}

void cMenuInterface::EnterTitlePage()
{
}

void cMenuInterface::EnterReturnPage()
{
}

void cMenuInterface::EnterMainPage()
{
}
