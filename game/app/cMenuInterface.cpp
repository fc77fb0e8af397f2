#include "game/app/cMenuInterface.h"

#include "game/app/cProfile.h"
#include "game/world/cLevel.h"
#include "source/base/cSearchable.h"

namespace
{
cSearchable* MakeRecord(const cString& name)
{
    auto* record = QNEW cSearchable();
    record->SetName(name);
    return record;
}

void DeleteRecords(cArray<cSearchable*>& records)
{
    for (cSearchable* record : records)
    {
        delete record;
    }
    records.SetCount(0);
}
}  // namespace

cMenuInterface::cMenuInterface()
{
    SetKind("MenuInterface");
    SetTag("MENUINTERFACE");
    SetName("MenuInterface");
    SetPriority(3010);
    SetMouseTransparent(false);
    SetListener(this);
}

cMenuInterface::~cMenuInterface()
{
    DeleteRecords(mapButtons);
    DeleteRecords(profileButtons);
}

void cMenuInterface::OnEvent(cInterfaceObject*, int, int, float, float, intptr_t) {}

void cMenuInterface::AddMapButton(cLevel* level)
{
    if (level != nullptr)
    {
        mapButtons.Add(MakeRecord(level->GetName()));
    }
}

void cMenuInterface::AddProfileButton(cProfile* profile)
{
    if (profile == nullptr)
    {
        newPlayerButton = true;
        return;
    }
    profileButtons.Add(MakeRecord(profile->GetFileName()));
}

void cMenuInterface::SaveBeforeQuit() {}
