// The story map and the mission questions: the map, play again, continue, choose a hero.
#include "game/app/cMenuInterface.h"

void cMenuInterface::EnterMapPage()
{
}

void cMenuInterface::EnterReplayQuestionPage()
{
}

void cMenuInterface::EnterContinueQuestionPage()
{
}

void cMenuInterface::EnterHeroPage()
{
}
