#include "game/app/cProfile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "game/app/cGame.h"
#include "game/entities/ContentNames.h"
#include "game/entities/GameNames.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr cInterpreter::cPrototype kProfileCommands[] = {
    {cProfile::kUnlockLevelCommand, "UnlockLevel null"},
    {cProfile::kUnlockBugCommand, "UnlockBug null"},
    {cProfile::kCompleteLevelCommand, "CompleteLevel null"},
    {cProfile::kMissionInProgressCommand, "MissionInProgress 0"},
    {cProfile::kAddMedalCommand, "AddMedal 0 0"},
};

constexpr const char* kStarterLevels[] = {"level_01", "multi_01"};
// The totals Reset clears; the settings after them survive it.
constexpr const char* kTotals[] = {"TotalEssence",     "TotalWins",        "TotalLosses", "TotalWinsMulti",
                                   "TotalLossesMulti", "CurrentWinsMulti", "PlayTime"};
constexpr int kLastStoreOnlyId = cProfile::kCustomCursors;

void AppendQuotedLines(cString& out, const char* command, const cSearchableList& list)
{
    for (const cSearchable* entry : list)
    {
        out += command;
        out += ' ';
        cModule::AppendQuoted(out, entry->GetName());
        out += "\r\n";
    }
}
}  // namespace

cProfile::cProfile()
{
    SetTag("PROFILE");
    SetName("Profile");
    RegisterStringProperty("PlayerName", kPlayerName, "", 0);
    RegisterProperty("TotalEssence", kTotalEssence, 0.0f, 0);
    RegisterProperty("TotalWins", kTotalWins, 0.0f, 0);
    RegisterProperty("TotalLosses", kTotalLosses, 0.0f, 0);
    RegisterProperty("TotalWinsMulti", kTotalWinsMulti, 0.0f, 0);
    RegisterProperty("TotalLossesMulti", kTotalLossesMulti, 0.0f, 0);
    RegisterProperty("CurrentWinsMulti", kCurrentWinsMulti, 0.0f, 0);
    RegisterProperty("PlayTime", kPlayTime, 0.0f, 0);
    RegisterProperty("SFXVolume", kSFXVolume, 1.0f, 0);
    RegisterProperty("MusicVolume", kMusicVolume, 0.8f, 0);
    RegisterProperty("CustomCursors", kCustomCursors, 1.0f, 0);
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        interpreter->AddCommands(this, kProfileCommands);
    }
    // No Reset: the lists start empty, the totals are registered as 0 and the medals start at 0.
}

cProfile::~cProfile()
{
    DeleteLists();
}

void cProfile::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kUnlockLevelCommand:
        if (IsNameFromFile(command.GetArg(0).GetText(), eGameName::kFolders, "level"))
        {
            UnlockLevel(command.GetArg(0).GetText());
        }
        break;
    case kUnlockBugCommand:
        if (IsNameFromFile(command.GetArg(0).GetText(), eGameName::kFile, "bug type"))
        {
            UnlockBug(command.GetArg(0).GetText());
        }
        break;
    case kCompleteLevelCommand:
        if (IsNameFromFile(command.GetArg(0).GetText(), eGameName::kFolders, "level"))
        {
            CompleteLevel(command.GetArg(0).GetText(), false);
        }
        break;
    case kMissionInProgressCommand:
        missionInProgress = command.GetArg(0).GetFloat() != 0.0f;
        break;
    case kAddMedalCommand:
        // Saturating: a file's 1e20 must not be undefined behaviour.
        AddMedal(TruncateToInt(command.GetArg(0).GetFloat()), ReadCount(command.GetArg(1)));
        break;
    default:
        cModule::ExecuteCommand(command);
        break;
    }
}

// Mended: a name no level or bug type can have (a quote in it, say) was kept and written back
// between quotes, so the rewritten file read back otherwise. The empty name is AddName's to refuse.
bool cProfile::IsNameFromFile(const cString& name, eGameName kind, const char* what) const
{
    return name.IsEmpty() || CheckGameName(name, kind, what, this);
}

void cProfile::UpdateProperty(cProperty& property)
{
    if (property.GetId() >= 0 && property.GetId() <= kLastStoreOnlyId)
    {
        return;
    }
    cModule::UpdateProperty(property);
}

void cProfile::CommitProperty(cProperty& property)
{
    if (property.GetId() == kPlayerName)
    {
        KeepWritableName(property);
        return;
    }
    if (property.GetId() >= 0 && property.GetId() <= kLastStoreOnlyId)
    {
        return;
    }
    cModule::CommitProperty(property);
}

// Mended: a volume line that is no number ("nan", a word) read as 0 and muted the game, where
// the configuration's reads as the engine's own volume; the profile's now read the same way.
float cProfile::ReadPropertyNumber(const cString& propertyName, int index, const cCommandArg& argument) const
{
    const cProperty* property = index == 0 ? FindProperty(propertyName) : nullptr;
    const int id = property != nullptr ? property->GetId() : -1;
    if (id == kSFXVolume)
    {
        return cQorrin::VolumeFromArgument(argument, cQorrin::kDefaultEffectsVolume, "effects", *this);
    }
    if (id == kMusicVolume)
    {
        return cQorrin::VolumeFromArgument(argument, cQorrin::kDefaultMusicVolume, "music", *this);
    }
    return cModule::ReadPropertyNumber(propertyName, index, argument);
}

// Mended: a name holding a double quote or a control byte was written between quotes as it
// was, and the rewritten file read back another name. Those bytes are left out, and said.
void cProfile::KeepWritableName(cProperty& property)
{
    const cString& name = property.GetText();
    cString kept;
    for (const char* c = name.GetText(); *c != '\0'; ++c)
    {
        if (*c != '"' && static_cast<unsigned char>(*c) >= 0x20)
        {
            kept += *c;
        }
    }
    if (kept.GetLength() != name.GetLength())
    {
        Log("Player name of profile '" + fileName + "' holds quotes or control bytes; they are left out.", 2);
        property.SetText(kept);
    }
}

void cProfile::Load(const cString& name)
{
    Reset();
    if (!CheckGameName(name, eGameName::kFile, "profile", this))
    {
        return;
    }
    fileName = name;
    SetName(name);
    cString scriptName = cString(kFolder) + name;
    // Looked at, not read: the run reads it.
    const bool exists = cFileSystem::Get() != nullptr && cFileSystem::Exists(scriptName + ".qsc");
    if (exists)
    {
        if (cInterpreter* interpreter = cInterpreter::Get())
        {
            interpreter->RunScript(scriptName, this);
        }
        // What the file unlocked is not new.
        ClearNewUnlocks();
        KeepSoundCounts();
    }
    else
    {
        SetStarterUnlocks();
        SaveFile(false);
    }
    SetProperty("CurrentWinsMulti", 0.0f);
}

cString cProfile::BuildFileText()
{
    cString out = missionInProgress ? "MissionInProgress 1\r\n" : "MissionInProgress 0\r\n";
    AppendQuotedLines(out, "CompleteLevel", completedLevels);
    AppendQuotedLines(out, "UnlockLevel", unlockedLevels);
    AppendQuotedLines(out, "UnlockBug", unlockedBugs);
    for (int index = 0; index < kMedalCount; ++index)
    {
        if (medals[index] != 0)
        {
            out += "AddMedal " + cString::FromInt(index) + " " + cString::FromInt(medals[index]) + "\r\n";
        }
    }
    out += Save("", false);
    out += "\r\n";
    return out;
}

bool cProfile::SaveFile(bool inProgress)
{
    missionInProgress = inProgress;
    cFileSystem* fileSystem = cFileSystem::Get();
    bool saved = false;
    if (fileSystem != nullptr && !fileName.IsEmpty())
    {
        cString text = BuildFileText();
        saved = fileSystem->Rewrite(cString(kFolder) + fileName + ".qsc", text.GetText(), text.GetLength());
    }
    if (!saved)
    {
        Log("Cannot save profile '" + fileName + "'. The file was not written.", 3);
        return false;
    }
    Log("Profile '" + fileName + "' = '" + GetStringProperty("PlayerName") + "' saved.", 0);
    return true;
}

bool cProfile::AddName(cSearchableList& list, const cString& name)
{
    // Mended: an empty name would save a line that reads back as "null".
    if (name.IsEmpty() || list.Find(name) != nullptr)
    {
        return false;
    }
    auto* entry = QNEW cSearchable();
    entry->SetName(name);
    list.Add(entry);
    return true;
}

void cProfile::UnlockBug(const cString& name)
{
    AddName(unlockedBugs, name);
}

void cProfile::UnlockLevel(const cString& name)
{
    if (AddName(unlockedLevels, name))
    {
        AddName(newLevels, name);
    }
}

void cProfile::CompleteLevel(const cString& name, bool unlockPass)
{
    if (AddName(completedLevels, name))
    {
        lastCompletedLevel = name;
    }
    if (!unlockPass)
    {
        return;
    }
    RunUnlockPass();
    // The current level decides, not the name given.
    auto* game = dynamic_cast<cGame*>(cQorrin::Get());
    cLevel* current = game != nullptr ? game->GetLevel() : nullptr;
    if (current != nullptr && current->GetType() == eLevelType::kRescue)
    {
        UnlockBug(current->GetStringProperty("RescueBug"));
    }
    SaveFile(false);
}

void cProfile::RunUnlockPass()
{
    auto* game = dynamic_cast<cGame*>(cQorrin::Get());
    if (game == nullptr)
    {
        return;
    }
    for (const cSearchable* entry : game->GetLevels())
    {
        const auto* mission = static_cast<const cLevel*>(entry);
        const std::vector<cString>& prerequisites = mission->GetPrerequisites();
        // Every entry counts, duplicates too, matched exactly.
        size_t completed = 0;
        for (const cString& prerequisite : prerequisites)
        {
            if (completedLevels.Find(prerequisite) != nullptr)
            {
                completed++;
            }
        }
        if (completed != 0 && completed == prerequisites.size())
        {
            UnlockLevel(mission->GetName());
        }
    }
}

// Mended: a count read as a float kept 24 bits, so a file's 18446745 was written back as
// 18446744. A whole number is read exactly, saturating; any other text as the number it reads as.
int32_t cProfile::ReadCount(const cCommandArg& argument)
{
    const char* text = argument.GetText().GetText();
    const char* end = text + std::strlen(text);
    int64_t value = 0;
    const std::from_chars_result result = std::from_chars(text, end, value);
    if (result.ptr == end && result.ptr != text)
    {
        if (result.ec == std::errc::result_out_of_range)
        {
            return text[0] == '-' ? INT32_MIN : INT32_MAX;
        }
        return int32_t(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
    }
    return TruncateToInt(argument.GetFloat());
}

// Mended: a damaged file's negative total or medal count was kept and written back, and the
// status page showed it. The file's lines are summed first: a count is judged as the file ends.
void cProfile::KeepSoundCounts()
{
    for (const char* total : kTotals)
    {
        const float value = GetProperty(total);
        // "CurrentWinsMulti" is set to 0 by every load anyway.
        if (std::strcmp(total, "CurrentWinsMulti") == 0 || (value >= 0.0f && !std::isinf(value)))
        {
            continue;
        }
        Log("Profile '" + fileName + "' holds " + total + " " + cString::FromFloat(value, 1, 2) +
                ", which no play makes. It reads as 0.",
            2);
        SetProperty(total, 0.0f);
    }
    for (int index = 0; index < kMedalCount; ++index)
    {
        if (medals[index] < 0)
        {
            Log("Profile '" + fileName + "' holds medal " + cString::FromInt(index) + " won " +
                    cString::FromInt(medals[index]) + " times, which no play makes. It reads as 0.",
                2);
            medals[index] = 0;
        }
    }
}

void cProfile::AddMedal(int index, int count)
{
    if (index < 0 || index >= kMedalCount)
    {
        return;
    }
    int64_t sum = int64_t(medals[index]) + int64_t(count);
    if (sum > INT32_MAX)
    {
        sum = INT32_MAX;
    }
    else if (sum < INT32_MIN)
    {
        sum = INT32_MIN;
    }
    medals[index] = int32_t(sum);
}

int32_t cProfile::GetMedal(int index) const
{
    return index >= 0 && index < kMedalCount ? medals[index] : 0;
}

void cProfile::ClearNewUnlocks()
{
    newLevels.DeleteAll();
    lastCompletedLevel = "";
}

void cProfile::DeleteLists()
{
    completedLevels.DeleteAll();
    unlockedBugs.DeleteAll();
    unlockedLevels.DeleteAll();
    newLevels.DeleteAll();
}

void cProfile::Reset()
{
    missionInProgress = false;
    DeleteLists();
    for (const char* total : kTotals)
    {
        SetProperty(total, 0.0f);
    }
    for (int32_t& medal : medals)
    {
        medal = 0;
    }
}

void cProfile::SetStarterUnlocks()
{
    for (const char* bug : ContentNames::kStarterBugTypes)
    {
        UnlockBug(bug);
    }
    for (const char* mission : kStarterLevels)
    {
        UnlockLevel(mission);
    }
}
