#include "game/app/cProfile.h"

#include "game/entities/GameNames.h"

cProfile::cProfile()
{
    SetTag("PROFILE");
    SetName("Profile");
}

cProfile::~cProfile()
{
    unlockedBugs.DeleteAll();
}

void cProfile::Load(const cString& name)
{
    if (!CheckGameName(name, eGameName::kFile, "profile", this))
    {
        return;
    }
    fileName = name;
    SetName(name);
}
