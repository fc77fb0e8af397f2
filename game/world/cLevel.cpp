#include "game/world/cLevel.h"

#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "game/entities/GameNames.h"

namespace
{
constexpr cInterpreter::cPrototype kLevelCommands[] = {
    {cLevel::kUnlockLevel, "UnlockLevel null"},
};
}  // namespace

cLevel::cLevel()
{
    SetTag("LEVEL");
    SetName("Level");
    RegisterStringProperty("World", kPropertyWorld, "", 0);
    RegisterStringProperty("NameText", kPropertyNameText, "", 0);
    RegisterProperty("MapX", kPropertyMapX, 0.0f, 0);
    RegisterProperty("MapY", kPropertyMapY, 0.0f, 0);
    RegisterStringProperty("Type", kPropertyType, "", 0);
    RegisterStringProperty("RescueBug", kPropertyRescueBug, "", 0);
    RegisterStringProperty("OriginalName", kPropertyOriginalName, "", 0);
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        interpreter->AddCommands(this, kLevelCommands);
    }
    Reset();
}

void cLevel::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kUnlockLevel:
        prerequisites.push_back(command.GetArg(0).GetText());
        break;
    default:
        cModule::ExecuteCommand(command);
        break;
    }
}

namespace
{
bool IsLevelProperty(const cProperty& property)
{
    return property.GetId() >= cLevel::kPropertyWorld && property.GetId() <= cLevel::kLastProperty;
}
}  // namespace

void cLevel::UpdateProperty(cProperty& property)
{
    // The live mission timer and base counter come with the battle code.
    if (!IsLevelProperty(property))
    {
        cModule::UpdateProperty(property);
    }
}

void cLevel::CommitProperty(cProperty& property)
{
    if (!IsLevelProperty(property))
    {
        cModule::CommitProperty(property);
    }
}

void cLevel::Reset()
{
    random.state = cQorrin::GetTickCount();
    savedGame = false;
    prerequisites.clear();
}

void cLevel::Load(const cString& name, bool asSavedGame)
{
    Reset();
    if (!CheckGameName(name, asSavedGame ? eGameName::kFile : eGameName::kFolders, "level", this))
    {
        return;
    }
    levelName = name;
    savedGame = asSavedGame;
    cInterpreter* interpreter = cInterpreter::Get();
    if (asSavedGame)
    {
        if (interpreter != nullptr)
        {
            interpreter->RunScript(cString(kUserFolder) + name, this);
        }
        levelName = GetStringProperty("OriginalName");
        return;
    }
    if (interpreter != nullptr)
    {
        interpreter->RunScript(cString(kFolder) + name, this);
    }
    SetStringProperty("OriginalName", name);
}

void cLevel::Update(float) {}
