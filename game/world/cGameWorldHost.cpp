// The battle world as the entities' host: the HUD's medals and mission end, the flash light,
// the players' counters by index and the gates' burning and hits.
#include "game/entities/ceLight.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"

// Gives -1 when there is no HUD, so a caller comparing the result with a screen constant needs no
// null check of its own.
int32_t cGameWorld::GetHudState() const
{
    // The state leaves here as a plain int32_t, which would hide a mismatch between the two
    // constants at run time, so the compiler checks them instead.
    static_assert(cBattleHost::kHudBattle == cGameInterface::kScreenBattle,
                  "the entities' name for the battle screen agrees with the HUD's");
    return hud != nullptr ? hud->GetScreenState() : -1;
}

// Without a HUD no medal counts as won, because the HUD holds that state and the world keeps no
// copy here.
bool cGameWorld::IsMedalWon(int32_t medal) const
{
    return hud != nullptr && hud->IsMedalWon(medal);
}

void cGameWorld::SetMedalWon(int32_t medal)
{
    if (hud != nullptr)
    {
        hud->SetMedalWon(medal);
    }
}

void cGameWorld::AwardMedal(int32_t medal)
{
    if (hud != nullptr)
    {
        hud->AwardMedal(medal);
    }
}

void cGameWorld::ShowVictory(const cString& reason)
{
    if (hud != nullptr)
    {
        hud->ShowVictory(reason);
    }
}

// Every flash made through here uses the one explosionLight, so a second call moves that same
// light rather than adding another.
void cGameWorld::FlashLight(const cVector& position, uint32_t color, float intensity, float range, float duration)
{
    if (explosionLight == nullptr)
    {
        return;
    }
    // Moved before it is lit, so the flash starts at the new place and not at the previous one.
    explosionLight->SetPosition(position);
    explosionLight->Flash(color, intensity, range, duration);
}

// Reads one counter of the player at this index. A missing player reads as 0, which a caller
// cannot tell from a counter that stands at 0.
int32_t cGameWorld::GetPlayerCounter(int32_t index, ePlayerCounter counter) const
{
    const cePlayer* player = GetPlayer(index);
    if (player == nullptr)
    {
        return 0;
    }
    switch (counter)
    {
    case ePlayerCounter::kNectar:
        return player->GetNectarCount();
    case ePlayerCounter::kEssence:
        return player->GetEssenceCount();
    case ePlayerCounter::kTotalBattlesWon:
        return player->battlesWon;
    case ePlayerCounter::kAirBattlesWon:
        return player->airBattlesWon;
    case ePlayerCounter::kBombed:
        return player->bombed;
    case ePlayerCounter::kWinsInRow:
        return player->winsInRow;
    case ePlayerCounter::kReachedWithoutBattle:
        return player->reachedWithoutBattle;
    case ePlayerCounter::kBugsCreated:
        return player->bugsCreated;
    case ePlayerCounter::kBugsLost:
        return player->bugsLost;
    // Not a counter: it is listed so that the switch names it, and it ends in the 0 below.
    case ePlayerCounter::kCount:
        break;
    }
    return 0;
}

// Stores an absolute value, not a change; AddPlayerCounter is the relative form built on it. An
// index without a player is ignored.
void cGameWorld::SetPlayerCounter(int32_t index, ePlayerCounter counter, int32_t value)
{
    cePlayer* player = GetPlayer(index);
    if (player == nullptr)
    {
        return;
    }
    switch (counter)
    {
    case ePlayerCounter::kNectar:
        player->SetNectarCount(value);
        break;
    case ePlayerCounter::kEssence:
        // Essence is changed by a difference, so the wanted total is turned into one: with 3 held,
        // a value of 5 adds 2 and a value of 1 adds -2.
        player->AddEssence(value - player->GetEssenceCount());
        break;
    case ePlayerCounter::kTotalBattlesWon:
        player->battlesWon = value;
        break;
    case ePlayerCounter::kAirBattlesWon:
        player->airBattlesWon = value;
        break;
    case ePlayerCounter::kBombed:
        player->bombed = value;
        break;
    case ePlayerCounter::kWinsInRow:
        player->winsInRow = value;
        break;
    case ePlayerCounter::kReachedWithoutBattle:
        player->reachedWithoutBattle = value;
        break;
    case ePlayerCounter::kBugsCreated:
        player->bugsCreated = value;
        break;
    case ePlayerCounter::kBugsLost:
        player->bugsLost = value;
        break;
    case ePlayerCounter::kCount:
        break;
    }
}

int32_t cGameWorld::AddPlayerCounter(int32_t index, ePlayerCounter counter, int32_t amount)
{
    if (GetPlayer(index) == nullptr)
    {
        return 0;
    }
    SetPlayerCounter(index, counter, GetPlayerCounter(index, counter) + amount);
    // Read again rather than returning the computed sum, because nectar and essence pass through
    // the player's own methods and the caller should get what the player now holds.
    return GetPlayerCounter(index, counter);
}

void cGameWorld::AddCollectedNectar(int32_t index, int32_t amount)
{
    if (cePlayer* player = GetPlayer(index))
    {
        player->AddCollectedNectar(amount);
    }
}

void cGameWorld::DamageHive(int32_t index, float amount)
{
    if (cePlayer* player = GetPlayer(index))
    {
        player->DamageHive(amount);
    }
}

// From here on TryLaunch turns this gate down for as long as IsBurning holds.
void cGameWorld::BurnGate(ceStart& gate)
{
    gate.SetBurning();
}

// The hit is added before the count is read, so the result already includes it.
int32_t cGameWorld::CountGateHit(ceStart& gate)
{
    gate.AddHit();
    return gate.GetHitCount();
}
