// The in-battle, pause, abort and help pages.
#include "game/app/cMenuInterface.h"

void cMenuInterface::EnterBattlePage()
{
}

void cMenuInterface::EnterPausePage()
{
}

void cMenuInterface::EnterAbortQuestionPage()
{
}

void cMenuInterface::EnterHelpPage()
{
}
