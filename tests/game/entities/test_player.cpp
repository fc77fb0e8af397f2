// Players: the truncated counters, the hive, the nectar medal and its conditions, and the
// cards built from both profile slots (plus the two extra types in two-player play), with
// refused or unknown type names from a profile skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/entities/cePlayer.h"
#include "game/entities/ceBugInfo.h"
#include "tests/game/entities/EntityTestSupport.h"

namespace
{
// Builds players against a faked host and context, feeds them counters, hive damage, nectar or
// unlocked type names, and checks what they hold or report. For cards, a type has to be offered by
// the application and unlocked in a profile slot before Init runs, since Init is what turns the
// names into child cards. The context outlives each player in a test, so loops set it anew for
// every case.
class cPlayerTest : public cEntityTest
{
protected:
    // The application's card of each type, with a card file behind it.
    void OfferTypes(std::initializer_list<const char*> types)
    {
        for (const char* type : types)
        {
            // The file gives the card its own type as NameText. Comparing the two later shows that
            // a player's card was read from the right file.
            WriteData(std::string("Scripts/BugInfos/") + type + ".qsc", {std::string("sp \"NameText\" \"") + type + "\""});
            auto* card = QNEW ceBugInfo();
            card->SetName(type);
            context.bugInfos.Add(card);
        }
    }
    void Unlock(int slot, std::initializer_list<const char*> types)
    {
        for (const char* type : types)
        {
            auto* entry = QNEW cSearchable();
            entry->SetName(type);
            context.unlocked[slot].Add(entry);
        }
    }
    // Keeps the player's card order, so comparing with a list checks order and duplicates as well
    // as content.
    static std::vector<std::string> CardTypes(const cePlayer& player)
    {
        std::vector<std::string> types;
        for (int i = 0; i < player.GetCardCount(); i++)
        {
            types.push_back(player.GetCard(i)->GetTypeName().GetText());
        }
        return types;
    }
};

TEST_F(cPlayerTest, CountersSetByScriptsAreTruncatedAndReadBackAsWholeNumbers)
{
    cePlayer player;
    EXPECT_EQ(player.GetTag(), "PLAYER");
    player.SetProperty("NectarCount", 12.7f);
    EXPECT_EQ(player.GetNectarCount(), 12);
    EXPECT_EQ(player.GetProperty("NectarCount"), 12.0f);
    // Truncation goes towards zero: -3.9 gives -3, where rounding down would give -4.
    player.SetProperty("EssenceCount", -3.9f);
    EXPECT_EQ(player.GetEssenceCount(), -3);
    // 1e20 does not fit in an int32_t, and a plain cast would be undefined behaviour, so the
    // largest value is expected instead.
    player.SetProperty("EssenceCount", 1e20f);
    EXPECT_EQ(player.GetEssenceCount(), INT32_MAX);
    player.AddEssence(-10);
    // Compared as floats, which lie 128 apart just below 2^31, so 2147483637 reads back as
    // 2147483648.
    EXPECT_EQ(player.GetProperty("EssenceCount"), float(INT32_MAX - 10));
}

TEST_F(cPlayerTest, TheHiveRatioIsTenthsOfTheHealthAndMinusOneWithoutAHive)
{
    cePlayer player;
    EXPECT_EQ(player.GetHiveHealth(), 25.0f);
    player.SetHiveHealth(7.5f);
    EXPECT_EQ(player.GetHiveHealthRatio(), 0.75f);
    player.SetHiveHealth(2.0f);
    // 3 damage on 2 health stops at 0 and does not go negative.
    player.DamageHive(3.0f);
    EXPECT_EQ(player.GetHiveHealth(), 0.0f);
    EXPECT_EQ(player.GetHiveHealthRatio(), 0.0f);
    // Health set to 0 means there is no hive, giving -1, while a hive beaten down to 0 still
    // reports 0. The health alone therefore does not decide the ratio.
    player.SetHiveHealth(0.0f);
    EXPECT_EQ(player.GetHiveHealthRatio(), -1.0f);
}

TEST_F(cPlayerTest, CollectingTheHundredAndFiftiethNectarWinsMedalZeroOnce)
{
    cePlayer player;
    player.AddCollectedNectar(148);
    EXPECT_TRUE(host.medalsSet.empty());
    // 148 + 3 jumps from below 150 to 151, so the medal has to come from passing the mark, not
    // from landing on it. The next 5 must not award it again.
    player.AddCollectedNectar(3);
    EXPECT_EQ(player.collectedNectar, 151);
    EXPECT_EQ(host.medalsSet, std::vector<int32_t>{0});
    player.AddCollectedNectar(5);
    EXPECT_EQ(host.medalsSet, std::vector<int32_t>{0});
}

// One setting of all the conditions for the medal. Each row spoils a single condition and leaves
// the others fulfilled, so a failure points at the check concerned.
struct cMedalCase
{
    const char* what;
    bool twoPlayer;
    const char* levelType;
    int32_t hudState;
    bool applicationAllows;
};

TEST_F(cPlayerTest, TheNectarMedalIsOnlyWonInASinglePlayerBattle)
{
    const cMedalCase cases[] = {
        {"two-player play", true, "gather", cBattleHost::kHudBattle, true},
        {"a menu level", false, "menu", cBattleHost::kHudBattle, true},
        {"the HUD outside its battle state", false, "gather", 3, true},
        {"no HUD", false, "gather", -1, true},
        {"the application refuses", false, "gather", cBattleHost::kHudBattle, false},
    };
    for (const cMedalCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        context.levelType = testCase.levelType;
        context.twoPlayer = testCase.twoPlayer;
        context.canAwardMedal = testCase.applicationAllows;
        host.hudState = testCase.hudState;
        host.medalsSet.clear();
        cePlayer player;
        // 200 is well past the 150 needed, so only the spoiled condition can hold the medal back.
        player.AddCollectedNectar(200);
        EXPECT_TRUE(host.medalsSet.empty());
    }
}

TEST_F(cPlayerTest, CardsComeFromBothSlotsOnceEach)
{
    // All five types are offered in both passes, so the last two stay out of one-player play by
    // the mode, not for lack of a card.
    OfferTypes({"ant", "bee", "wasp", "stinkbug", "rhinobeetle"});
    Unlock(0, {"ant", "bee"});
    Unlock(1, {"ant", "wasp"});
    for (bool twoPlayer : {false, true})
    {
        SCOPED_TRACE(twoPlayer ? "two players" : "one player");
        context.twoPlayer = twoPlayer;
        cePlayer player;
        player.SetName("Player0");
        player.Init();
        // Slot 0 comes first, then what slot 1 adds. The ant is unlocked in both and appears once,
        // at its first place.
        std::vector<std::string> expected = {"ant", "bee", "wasp"};
        if (twoPlayer)
        {
            expected.push_back("stinkbug");
            expected.push_back("rhinobeetle");
        }
        EXPECT_EQ(CardTypes(player), expected);
        // The cards are the player's only children, so a duplicate or refused card left attached
        // would show in this count.
        EXPECT_EQ(player.GetChildCount(), int(expected.size()));
        for (int i = 0; i < player.GetCardCount(); i++)
        {
            ceBugInfo* card = player.GetCard(i);
            EXPECT_EQ(card->GetParent(), &player);
            EXPECT_TRUE(InGroup(*card, "BugInfos"));
            // Loaded from its own card file.
            EXPECT_EQ(card->GetStringProperty("NameText"), card->GetTypeName());
        }
        EXPECT_EQ(player.FindCard("wasp"), player.GetCard(2));
        EXPECT_EQ(player.FindCard("hornet"), nullptr);
    }
}

TEST_F(cPlayerTest, ATypeThatIsRefusedOrHasNoCardGivesNoCard)
{
    OfferTypes({"ant"});
    // Seen from the card folder, "../evil" leads to this file. Had it been run on the player, the
    // nectar count would be 999, so the 0 below shows it was not.
    WriteTextFile("Data/Scripts/evil.qsc", "sp \"NectarCount\" 999\r\n");
    // The refused name stands before a good one, to show that skipping it does not end the loop
    // over the slot.
    Unlock(0, {"../evil", "ant"});
    Unlock(1, {"hornet"});
    cePlayer player;
    player.Init();
    EXPECT_EQ(CardTypes(player), std::vector<std::string>{"ant"});
    EXPECT_EQ(player.GetChildCount(), 1);
    EXPECT_EQ(player.GetNectarCount(), 0);
    EXPECT_TRUE(Logged("Cannot use bug type name '../evil'. Name not allowed."));
    EXPECT_TRUE(Logged("Cannot add bug type 'hornet'. No card of that type."));
}

TEST_F(cPlayerTest, ASlotWithoutAProfileGivesNoCards)
{
    OfferTypes({"ant"});
    Unlock(1, {"ant"});
    cePlayer player;
    player.Init();
    EXPECT_EQ(CardTypes(player), std::vector<std::string>{"ant"});
    cePlayer alone;
    // Emptying slot 1 leaves both slots without entries, and Init must cope with that and simply
    // add nothing.
    context.unlocked[1].DeleteAll();
    alone.Init();
    EXPECT_EQ(alone.GetCardCount(), 0);
}

TEST_F(cPlayerTest, CardsGoWithThePlayer)
{
    // The fixture checks the heap once the test is over.
    OfferTypes({"ant", "bee"});
    Unlock(0, {"ant", "bee"});
    // The temporary player only serves to make the new one and is gone after this statement, so
    // the result has to stand on its own.
    cBody* player = cePlayer().Spawn("Player1");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetName(), "Player1");
    player->Init();
    EXPECT_EQ(static_cast<cePlayer*>(player)->GetCardCount(), 2);
    // Deleting the player has to free its two cards as well, through a cBody pointer.
    delete player;
}
}  // namespace
