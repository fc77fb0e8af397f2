/*
 * Keeps the running totals of one side and the cards it can launch. Nectar and essence are also
 * exposed as properties: UpdateProperty copies the fields out, CommitProperty copies edited values
 * back. Init feeds the unlocked type names through AddCard, which alone decides whether a card is
 * made. Collected nectar leads on to the medal check, which depends on the state of the game
 * context and the battle host.
 */
#include "game/entities/cePlayer.h"

#include "game/entities/ContentNames.h"
#include "game/entities/GameNames.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "source/base/FloatMath.h"

cePlayer::cePlayer()
{
    SetTag("PLAYER");
    RegisterCommands();
    // The ids given here are the ones the two switches below go by; other ids are passed on to the
    // body.
    RegisterProperty("NectarCount", kNectarCount, 0.0f, 0);
    RegisterProperty("EssenceCount", kEssenceCount, 0.0f, 0);
}

void cePlayer::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kNectarCount:
        property.SetValue(0, float(nectar));
        return;
    case kEssenceCount:
        property.SetValue(0, float(essence));
        return;
    default:
        cBody::UpdateProperty(property);
    }
}

void cePlayer::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kNectarCount:
        nectar = TruncateToInt(property.GetValue(0));
        return;
    case kEssenceCount:
        essence = TruncateToInt(property.GetValue(0));
        return;
    default:
        cBody::CommitProperty(property);
    }
}

void cePlayer::Init()
{
    const cGameContext* context = cGameContext::Get();
    // Without a game context there is no list of unlocked types, so the player starts with no
    // cards.
    if (context == nullptr)
    {
        return;
    }
    for (int slot = 0; slot < 2; slot++)
    {
        // A type unlocked in both slots yields one card, because AddCard turns away a type it
        // already has.
        for (const cSearchable* unlocked : context->GetUnlockedBugs(slot))
        {
            AddCard(unlocked->GetName());
        }
    }
    if (context->IsTwoPlayer())
    {
        for (const char* extra : ContentNames::kTwoPlayerBugTypes)
        {
            AddCard(extra);
        }
    }
}

cBody* cePlayer::Spawn(const cString& spawnName)
{
    cePlayer* spawned = QNEW cePlayer();
    spawned->SetName(spawnName);
    return spawned;
}

ceBugInfo* cePlayer::FindCard(const cString& typeName) const
{
    for (ceBugInfo* card : cards)
    {
        if (card->GetTypeName() == typeName)
        {
            return card;
        }
    }
    return nullptr;
}

void cePlayer::AddCard(const cString& typeName)
{
    if (FindCard(typeName) != nullptr)
    {
        return;
    }
    // Profile files are user data: a type must be a plain name with a card file behind it.
    if (!CheckGameName(typeName, eGameName::kFile, "bug type", this))
    {
        return;
    }
    const cGameContext* context = cGameContext::Get();
    if (context == nullptr || context->FindBugInfo(typeName) == nullptr)
    {
        Log("Cannot add bug type '" + typeName + "'. No card of that type.", 2);
        return;
    }
    auto* card = QNEW ceBugInfo();
    card->AddToParent(this);
    card->Init();
    card->Load(typeName);
    cards.Add(card);
}

float cePlayer::GetHiveHealthRatio() const
{
    if (hiveMaximum == 0.0f)
    {
        // Answers before the health is looked at, so a player without a hive can be told from one
        // whose hive is down to 0.
        return -1.0f;
    }
    // The divisor is fixed and not the maximum: a full hive of 25 gives 2.5, so callers must
    // expect values above 1.
    return hiveHealth / 10.0f;
}

void cePlayer::DamageHive(float amount)
{
    hiveHealth -= amount;
    if (hiveHealth < 0.0f)
    {
        hiveHealth = 0.0f;
    }
}

void cePlayer::SetHiveHealth(float value)
{
    hiveHealth = value;
    hiveMaximum = value;
}

void cePlayer::AddCollectedNectar(int32_t amount)
{
    collectedNectar += amount;
    // Stays true after the total is first reached, so the check runs again with later amounts; a
    // medal refused at that moment can still be won then.
    if (collectedNectar >= kNectarMedalTotal)
    {
        AwardNectarMedal();
    }
}

void cePlayer::AwardNectarMedal()
{
    const cGameContext* context = cGameContext::Get();
    cBattleHost* host = cBattleHost::Get();
    if (context == nullptr || host == nullptr || !context->CanAwardMedal() || context->IsTwoPlayer())
    {
        return;
    }
    if (context->GetLevelType() == eLevelType::kMenu)
    {
        return;
    }
    // Asking whether the medal is already won keeps it from being awarded again by the calls that
    // follow.
    if (host->GetHudState() != cBattleHost::kHudBattle || host->IsMedalWon(0))
    {
        return;
    }
    host->SetMedalWon(0);
}
