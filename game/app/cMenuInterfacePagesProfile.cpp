// The profile and options pages: options, choose player, create player, delete question.
#include "game/app/cMenuInterface.h"

void cMenuInterface::EnterOptionsPage()
{
}

void cMenuInterface::EnterChoosePlayerPage()
{
}

void cMenuInterface::EnterCreatePlayerPage()
{
}

void cMenuInterface::EnterDeleteQuestionPage()
{
}
