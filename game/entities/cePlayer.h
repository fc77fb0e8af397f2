#pragma once
// One side's account in a battle (class tag "PLAYER"): its nectar for buying bugs, the essence
// it earned, its hive's health, the card it chose to launch next, the battle's statistics, and
// its own bug type cards. The cards are its child modules (deleted with it) and also listed in
// creation order, since the child list renames and re-sorts them; a card's identity is its type
// name. The cards come from the unlocked types of both profile slots, plus two extra types in
// two-player play; only types the application holds a card file for are offered.
#include <cstdint>

#include "engine/graphics/cBody.h"
#include "source/base/cArray.h"

class ceBugInfo;

class cePlayer : public cBody
{
public:
    static constexpr int kNectarCount = 23;
    static constexpr int kEssenceCount = 24;
    // Collected nectar that wins medal 0.
    static constexpr int32_t kNectarMedalTotal = 150;

    // Tag "PLAYER", no nectar or essence, no card chosen, hive 25 of 25, counters 0.
    cePlayer();

    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Builds the cards.
    void Init() override;
    cBody* Spawn(const cString& spawnName) override;

    // -1 without a hive (maximum 0), else hive health / 10 (10 is shown as 100 %).
    float GetHiveHealthRatio() const;
    // Never below 0.
    void DamageHive(float amount);
    // Health and maximum both.
    void SetHiveHealth(float value);
    float GetHiveHealth() const { return hiveHealth; }
    void AddEssence(int32_t amount) { essence += amount; }
    // At a total of 150 or more, medal 0 is won when the battle allows medals.
    void AddCollectedNectar(int32_t amount);

    int32_t GetNectarCount() const { return nectar; }
    void SetNectarCount(int32_t value) { nectar = value; }
    int32_t GetEssenceCount() const { return essence; }
    ceBugInfo* GetSelectedCard() const { return selectedCard; }
    void SetSelectedCard(ceBugInfo* card) { selectedCard = card; }

    // Cards in creation order.
    int GetCardCount() const { return cards.GetCount(); }
    ceBugInfo* GetCard(int index) const { return cards.Get(index); }
    // The card of that type name, or null.
    ceBugInfo* FindCard(const cString& typeName) const;

    // Battle statistics, saved and restored through the level.
    int32_t collectedNectar = 0;
    int32_t battlesWon = 0;
    int32_t airBattlesWon = 0;
    int32_t bombed = 0;
    int32_t winsInRow = 0;
    int32_t reachedWithoutBattle = 0;
    int32_t bugsCreated = 0;
    int32_t bugsLost = 0;

    // The statistics as the results page reads them; bugs defeated are the battles won.
    int32_t GetCollectedNectar() const { return collectedNectar; }
    int32_t GetBugsCreated() const { return bugsCreated; }
    int32_t GetBugsLost() const { return bugsLost; }
    int32_t GetBugsDefeated() const { return battlesWon; }

private:
    // A card of that type unless the player has one, the name is refused or the application
    // has no card file for it.
    void AddCard(const cString& typeName);
    void AwardNectarMedal();

    int32_t nectar = 0;
    int32_t essence = 0;
    ceBugInfo* selectedCard = nullptr;
    float hiveHealth = 25.0f;
    float hiveMaximum = 25.0f;
    cArray<ceBugInfo*> cards;  // children of the player, creation order
};
