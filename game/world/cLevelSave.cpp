// The level's saved-game text and the start objects of a begun world.
//
// Save writes a command script that, run by Load as a saved game, rebuilds the
// level: the light at once and the rest of a running blend, the pending wait
// and queue, prerequisites, hints, waves, and the property lines. Floats carry
// two decimals, colours lower-case hexadecimal.
#include <cmath>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceNectar.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr const char* kLineEnd = "\r\n";
// The smallest wait written: "wait 0.00" would halt the script for good.
constexpr float kSmallestWait = 0.01f;
constexpr int kOverlapChecks = 5;
constexpr int kMaxObjectsPerEntry = 64;

cString Number(float value)
{
    return cString::FromFloat(value, 1, 2);
}

// As property lines write a float: enough decimals to read back the same value.
cString Exact(float value)
{
    return cString::FromFloat(value, 1, 10);
}

cString Hex(uint32_t value)
{
    return cString::Format("%x", value);
}

cString LightText(float time, const cLightSetting& light)
{
    return "setlight " + Number(time) + " " + Hex(light.fogColor) + " " + Hex(light.ambientColor) + " " +
           Hex(light.lightColor) + " " + Number(light.intensity) + " " + Number(light.angleX) + " " +
           Number(light.angleY) + " " + Number(light.angleZ) + " " + Number(light.fogStart);
}

cString ScriptLine(const cString& line)
{
    return "Script " + cModule::Quoted(line) + kLineEnd;
}
}  // namespace

cString cLevel::Save(const cString& indent, bool recursive)
{
    cString out;
    const bool blending = transitionDuration > 0.0f && transitionElapsed < transitionDuration;
    const cLightSetting shown =
        blending ? cLightSetting::Blend(currentLight, targetLight, transitionElapsed / transitionDuration)
                 : currentLight;
    out += LightText(0.0f, shown) + kLineEnd;
    // Mended: the running blend and wait were queued as script lines, which a continued
    // level ran a step each later; written as commands they are running again at its load.
    // (Old saves with the queued lines still read.)
    if (blending)
    {
        out += LightText(transitionDuration - transitionElapsed, targetLight) + kLineEnd;
    }
    // Mended: a positive wait below half a hundredth would be written as 0 and never end.
    const float wait = waitValue > 0.0f ? std::fmax(waitValue, kSmallestWait) : waitValue;
    switch (scriptState)
    {
    case kScriptTimedWait:
        out += "wait " + Number(wait) + kLineEnd;
        break;
    case kScriptNectarWait:
        out += "waituntilnectar " + Number(waitValue) + kLineEnd;
        break;
    case kScriptLaunchWait:
        out += cString("waituntilinteraction") + kLineEnd;
        break;
    default:
        break;
    }
    for (const cString& line : scriptQueue)
    {
        out += ScriptLine(line);
    }
    for (const cString& prerequisite : prerequisites)
    {
        out += "UnlockLevel " + Quoted(prerequisite) + kLineEnd;
    }
    for (cSearchable* hint : hints)
    {
        out += "addhint " + Quoted(hint->GetName()) + kLineEnd;
    }
    out += "sethintfreq " + Number(hintFrequency) + kLineEnd;
    const int waveCount = int(waves.size());
    for (int i = 0; i < waveCount; ++i)
    {
        for (const cWaveEntry& entry : waves[i].GetEntries())
        {
            out += "BugSetup " + cString::FromInt(i, 1) + " " + entry.type + " " + Number(entry.weight) + kLineEnd;
        }
    }
    for (int i = 0; i < waveCount; ++i)
    {
        for (int32_t lane : waves[i].GetLanes())
        {
            out += "SetLanes " + cString::FromInt(i, 1) + " " + cString::FromInt(lane, 1) + kLineEnd;
        }
    }
    for (int i = 0; i < waveCount; ++i)
    {
        const cWaveSetup& wave = waves[i];
        out += "setflow " + cString::FromInt(i, 1) + " " + Number(wave.GetInterval()) + " " +
               Number(wave.GetActiveTime()) + " " + Number(wave.GetPauseTime()) + kLineEnd;
    }
    // Mended: a continued wave restarted (and spawned at once) and the level drew other
    // numbers than the saved battle would have; both go on as they stood. Old saves, without
    // these lines, restart their waves as before.
    for (int i = 0; i < waveCount; ++i)
    {
        const cWaveSetup& wave = waves[i];
        out += "Save_WaveTimers " + cString::FromInt(i, 1) + " " + Exact(wave.GetSpawnTimer()) + " " +
               Exact(wave.GetPhaseTimer()) + " " + (wave.IsResting() ? "1" : "0") + kLineEnd;
    }
    out += "Save_Random " + cString::Format("%08x", random.state) + kLineEnd;
    // The hint on display is known only by its text: its id is the listed one that reads so.
    cString shownHint = "null";
    for (cSearchable* hint : hints)
    {
        if (!hintText.IsEmpty() && cInterpreter::GetText(hint->GetName()) == hintText)
        {
            shownHint = hint->GetName();
        }
    }
    out += "Save_Hint " + Exact(hintTimer) + " " + Quoted(shownHint) + kLineEnd;
    // Mended: a popup running at the save started afresh at a continue, so its essence came
    // later and the next medal's popup waited longer; it goes on where it stood.
    const cGameWorld* world = FindWorld();
    const cGameInterface* hud = world != nullptr ? world->GetHUD() : nullptr;
    int32_t popupMedal = -1;
    float popupTime = 0.0f;
    if (hud != nullptr && hud->GetKeptPopup(popupMedal, popupTime))
    {
        out += "Save_MedalPopup " + cString::FromInt(popupMedal, 1) + " " + Exact(popupTime) + kLineEnd;
    }
    FillSaveValues();
    out += cModule::Save(indent, recursive);
    return out;
}

void cLevel::FillSaveValues()
{
    cGameWorld* world = FindWorld();
    if (world == nullptr)
    {
        return;
    }
    if (cePlayer* player = world->GetPlayer(0))
    {
        SetProperty("Save_PlayerNectar", float(player->GetNectarCount()));
        SetProperty("Save_PlayerEssence", float(player->GetEssenceCount()));
        SetProperty("Save_PlayerHP", player->GetHiveHealth());
        SetProperty("Save_TotalGatheredNectar", float(player->collectedNectar));
        SetProperty("Save_TotalBattlesWon", float(player->battlesWon));
        SetProperty("Save_AirBattlesWon", float(player->airBattlesWon));
        SetProperty("Save_Bombed", float(player->bombed));
        SetProperty("Save_WinsInRow", float(player->winsInRow));
        SetProperty("Save_ReachedWithoutBattle", float(player->reachedWithoutBattle));
        SetProperty("Save_BugsCreated", float(player->bugsCreated));
        SetProperty("Save_BugsLost", float(player->bugsLost));
    }
    cGameInterface* hud = world->GetHUD();
    if (hud == nullptr)
    {
        return;
    }
    // Mended: a continued battle's slots are filled from these values once its intro is over;
    // saved before that, they were written as empty slots.
    const bool slotsRead = !savedGame || hud->AreSlotsBuilt();
    for (int slot = 0; slotsRead && slot < cGameInterface::kSlotCount; ++slot)
    {
        ceBugInfo* card = hud->GetSlotCard(slot);
        const cString number = cString::FromInt(slot, 1);
        SetStringProperty("Save_Bug" + number, card != nullptr ? card->GetTypeName() : cString("null"));
        SetProperty("Save_BugTime" + number, card != nullptr ? card->GetReloadTimer() : 0.0f);
    }
    for (int medal = 0; medal < cGameInterface::kMedalCount; ++medal)
    {
        SetProperty("Save_MedalState", float(hud->GetMedalSaveState(medal)), medal);
    }
}

void cLevel::PlaceStartObjects()
{
    ApplyLight();
    cGameWorld* world = FindWorld();
    // A saved game's world file already holds every entity.
    if (world == nullptr || savedGame)
    {
        return;
    }
    if (type == eLevelType::kRescue)
    {
        PlaceRescueObjects(*world);
    }
    PlacePathNectar(*world);
}

void cLevel::PlaceRescueObjects(cGameWorld& world)
{
    for (const cWaveSetup& wave : waves)
    {
        for (const cWaveEntry& entry : wave.GetEntries())
        {
            // One object for each k = 0, 1, ... below the weight: ceil(weight); capped, since a
            // script's weight is unchecked.
            for (int k = 0; k < kMaxObjectsPerEntry && float(k) < entry.weight; ++k)
            {
                PlaceRescueObject(world, wave, entry);
            }
        }
    }
}

void cLevel::PlaceRescueObject(cGameWorld& world, const cWaveSetup& wave, const cWaveEntry& entry)
{
    const std::vector<int32_t>& lanes = wave.GetLanes();
    if (lanes.empty())
    {
        return;
    }
    const int32_t lane = lanes[DrawIndex(int(lanes.size()))];
    if (entry.type == "nectarbonus")
    {
        PlaceBonusNectar(world, lane);
        return;
    }
    if (entry.type == "trapped")
    {
        world.LaunchBug(GetStringProperty("RescueBug"), 1, lane, true, true);
        return;
    }
    ceBug* bug = world.LaunchBug(entry.type, 1, lane, false, true);
    if (bug == nullptr)
    {
        return;
    }
    // Mended: a TravelDistance below 4 gives 3 without a draw instead of dividing by zero.
    bug->AdvanceOnPath(random.Count(TruncateToInt(GetProperty("TravelDistance"))));
    AdvanceUntilFree(world, *bug);
}

void cLevel::PlaceBonusNectar(cGameWorld& world, int32_t lane)
{
    // Two links from the enemy gate toward the player's side.
    cBody* at = world.FindStart(1, lane);
    const bool reversed = IsReversed();
    for (int step = 0; step < 2 && at != nullptr; ++step)
    {
        at = reversed ? at->GetConnectedTo(0) : at->GetConnectedFrom(0);
    }
    if (at == nullptr)
    {
        return;
    }
    const float u1 = DrawUnit();
    const float u2 = DrawUnit();
    cVector position = at->GetPosition() + cVector{u2 * 20.0f - 10.0f, u1 * 6.0f - 3.0f, -2.5f};
    if (cBody* drop = world.SpawnEntity("nectar", "NECTAR"))
    {
        drop->SetPosition(position);
    }
}

void cLevel::AdvanceUntilFree(cGameWorld& world, ceBug& bug)
{
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* bugs = interpreter != nullptr ? interpreter->GetGroup("Bugs") : nullptr;
    if (bugs == nullptr)
    {
        return;
    }
    for (int check = 1; check <= kOverlapChecks; ++check)
    {
        bool overlaps = false;
        for (int i = 0; i < bugs->GetMemberCount() && !overlaps; ++i)
        {
            auto* other = dynamic_cast<ceBug*>(bugs->GetMember(i));
            if (other == nullptr || other == &bug)
            {
                continue;
            }
            const float reach = bug.GetRadius() + other->GetRadius();
            const cVector gap = bug.GetPosition() - other->GetPosition();
            overlaps = gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < reach * reach;
        }
        if (!overlaps)
        {
            return;
        }
        if (check < kOverlapChecks)
        {
            bug.AdvanceOnPath(1);
        }
    }
    world.RemoveEntity(&bug);
}

void cLevel::PlacePathNectar(cGameWorld& world)
{
    int count = TruncateToInt(GetProperty("NectarOnPaths"));
    if (count > kMaxPathNectar)
    {
        Log(cString::Format("Cannot place %d nectar drops on paths. At most %d are placed.", count, kMaxPathNectar), 2);
        count = kMaxPathNectar;
    }
    cInterpreter* interpreter = cInterpreter::Get();
    cGroup* wayPoints = interpreter != nullptr ? interpreter->GetGroup("WayPoints") : nullptr;
    if (count <= 0 || wayPoints == nullptr || wayPoints->GetMemberCount() == 0)
    {
        return;
    }
    // Mended: only a dry waypoint with a way in and a way out can take a drop; drawing among
    // all of them looped for ever when none could.
    std::vector<ceWayPoint*> eligible;
    for (int i = 0; i < wayPoints->GetMemberCount(); ++i)
    {
        auto* point = dynamic_cast<ceWayPoint*>(wayPoints->GetMember(i));
        if (point != nullptr && point->GetParent() == &world && !point->IsWater() &&
            point->GetConnectedFromCount() > 0 && point->GetConnectedToCount() > 0)
        {
            eligible.push_back(point);
        }
    }
    if (eligible.empty())
    {
        Log("Cannot place nectar on paths. No dry waypoint has a way in and a way out.", 2);
        return;
    }
    for (int placed = 0; placed < count; ++placed)
    {
        ceWayPoint* at = eligible[DrawIndex(int(eligible.size()))];
        cBody* neighbour = DrawPercent() < 50 ? at->GetConnectedFrom(DrawIndex(at->GetConnectedFromCount()))
                                              : at->GetConnectedTo(DrawIndex(at->GetConnectedToCount()));
        auto* next = dynamic_cast<ceWayPoint*>(neighbour);
        cVector position = at->GetPosition();
        // The bugs' branch choice reads the waypoint a drop lies at: the nearer end of its segment.
        ceWayPoint* link = at;
        if (next != nullptr && !next->IsWater())
        {
            const float u = DrawUnit();
            position = at->GetPosition() * (1.0f - u) + next->GetPosition() * u;
            link = u < 0.5f ? at : next;
        }
        position.z -= 1.5f;
        cBody* drop = world.SpawnEntity("nectar", "NECTAR");
        // Without the nectar class every further spawn would be refused the same way.
        if (drop == nullptr)
        {
            return;
        }
        drop->SetPosition(position);
        if (auto* nectar = dynamic_cast<ceNectar*>(drop))
        {
            nectar->SetWaypoint(link);
        }
    }
}
