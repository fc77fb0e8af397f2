#include "game/world/cGameInterface.h"

cGameInterface::cGameInterface()
{
    SetKind("GameInterface");
    SetTag("GAMEINTERFACE");
    SetName("GameInterface");
    SetPriority(10);
    SetMouseTransparent(false);
}

cGameInterface::~cGameInterface()
{
    Reset();
}

void cGameInterface::OnEvent(cInterfaceObject*, int, int, float, float, intptr_t) {}

void cGameInterface::Reset()
{
    screenState = kScreenIdle;
    for (bool& flag : medalWon)
    {
        flag = false;
    }
}

void cGameInterface::SetScreen(int32_t state)
{
    screenState = state;
}

bool cGameInterface::IsMedalWon(int32_t medal) const
{
    return IsMedal(medal) && medalWon[medal];
}

void cGameInterface::SetMedalWon(int32_t medal)
{
    if (IsMedal(medal))
    {
        medalWon[medal] = true;
    }
}

void cGameInterface::AwardMedal(int32_t medal)
{
    SetMedalWon(medal);
}

void cGameInterface::ShowVictory(const cString&)
{
    won = true;
}

void cGameInterface::ShowDefeat(const cString&)
{
    won = false;
}
