// The results and status pages' work in the menu's frame: the essence count-up and the hero
// offer, the roster reveal, and the step machine that reveals the battle's medals; the battle
// itself is recorded (here too) when page 9 opens.
#include <cstdint>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/ContentNames.h"
#include "game/entities/GameSound.h"
#include "game/entities/ceBugInfo.h"
#include "game/world/ciBugButton.h"
#include "source/base/FloatMath.h"

namespace
{
// The essence at which each further hero is offered.
constexpr int32_t kHeroStep = 1000;
// The count-up's big step, taken while the total is more than kBigStepGap ahead.
constexpr int32_t kBigStep = 11;
constexpr float kBigStepGap = 21.0f;
// The roster uncovers one button a tick after a pause of 40 ticks (negative ticks).
constexpr int32_t kRosterRevealEnd = 20;
constexpr int32_t kRevealDone = 10;

bool Owns(const cProfile* profile, const ceBugInfo* card)
{
    return profile != nullptr && card != nullptr && profile->GetUnlockedBugs().Find(card->GetName()) != nullptr;
}

// The types a two-player battle adds to what the players own.
bool IsTwoPlayerExtra(const ceBugInfo* card)
{
    for (const char* extra : ContentNames::kTwoPlayerBugTypes)
    {
        if (card->GetName() == extra)
        {
            return true;
        }
    }
    return false;
}

void AddToProperty(cProfile* profile, const char* name, float amount)
{
    profile->SetProperty(name, profile->GetProperty(name) + amount);
}
}  // namespace

void cMenuInterface::UpdateResults(int halfSeconds, int countUps)
{
    const bool twoPlayer = host != nullptr && host->IsTwoPlayer();
    if (!twoPlayer)
    {
        if (!CountUpEssence(countUps))
        {
            // The hero offer took over: this frame's page work is done.
            return;
        }
        ShowEssenceText();
    }
    else
    {
        widgets[kEssenceText]->SetActive(false);
        widgets[kEssenceIcon]->SetActive(false);
        widgets[kEssenceGlow]->SetActive(false);
    }
    if (medalRevealStep >= kRevealDone)
    {
        RevealRoster(countUps);
    }
    if (halfSeconds > 0 && medalRevealStep < kRevealDone)
    {
        RunMedalStep();
    }
}

int cMenuInterface::CountOwnedHeroes(cProfile* profile) const
{
    int heroes = 0;
    for (const char* hero : ContentNames::kHeroBugTypes)
    {
        // A hero without a card can never be offered: it counts as owned.
        const bool noCard = host->GetBugInfos().Find(hero) == nullptr;
        heroes += noCard || profile->GetUnlockedBugs().Find(hero) != nullptr ? 1 : 0;
    }
    return heroes;
}

bool cMenuInterface::CountUpEssence(int countUps)
{
    cProfile* profile = host != nullptr ? host->GetProfile(0) : nullptr;
    if (profile == nullptr)
    {
        return true;
    }
    for (int tick = 0; tick < countUps; ++tick)
    {
        const int heroes = CountOwnedHeroes(profile);
        const float total = profile->GetProperty("TotalEssence");
        if (total > float(essenceShown))
        {
            const int64_t step = total > float(essenceShown) + kBigStepGap ? kBigStep : 1;
            const int64_t shown = int64_t(essenceShown) + step;
            essenceShown = shown > INT32_MAX ? INT32_MAX : int32_t(shown);
            GameSound::PlayMenu("sfx/essencecount_01", 0.7f);
        }
        // The test runs every tick, whether or not the count moved.
        const bool offer = (essenceShown >= kHeroStep && heroes < 1) ||
                           (essenceShown >= 2 * kHeroStep && heroes < 2) ||
                           (essenceShown >= 3 * kHeroStep && heroes < 3);
        if (currentPage == kResultsPage && offer)
        {
            SetPage(kHeroPage);
            return false;
        }
    }
    return true;
}

void cMenuInterface::ShowEssenceText()
{
    const int32_t shown = essenceShown;
    if (shown != essenceTextValue)
    {
        essenceTextValue = shown;
        cString text;
        if (shown < 3 * kHeroStep)
        {
            // The next hero's threshold; a negative total from a damaged file aims at the first.
            const int tier = shown < kHeroStep ? 0 : shown / kHeroStep;
            const int32_t next = (tier + 1) * kHeroStep;
            const char* more[] = {"GUI_MOREESSENCE1", "GUI_MOREESSENCE2", "GUI_MOREESSENCE3"};
            const long long missing = static_cast<long long>(next) - shown;
            text = cString::FromInt(shown) + "/" + cString::FromInt(next) + "      " +
                   cInterpreter::GetText("GUI_YOUNEED") + " " + cString::Format("%lld", missing) + " " +
                   cInterpreter::GetText(more[tier]);
        }
        else
        {
            text = cString::FromInt(shown) + " " + cInterpreter::GetText("GUI_ESSENCE");
        }
        GetText(kEssenceText)->SetText(text);
    }
    widgets[kEssenceText]->SetActive(true);
    widgets[kEssenceIcon]->SetActive(true);
    widgets[kEssenceGlow]->SetActive(true);
}

void cMenuInterface::RevealRoster(int countUps)
{
    cProfile* first = host != nullptr ? host->GetProfile(0) : nullptr;
    cProfile* second = host != nullptr && host->IsTwoPlayer() ? host->GetProfile(1) : nullptr;
    for (int tick = 0; tick < countUps && medalRevealTick < kRosterRevealEnd; ++tick)
    {
        const int32_t g = medalRevealTick;
        if (g >= 0)
        {
            // From the middle outwards: 9, 10, 8, 11 ... 0, 19.
            ciBugButton* button = rosterButtons[g % 2 == 0 ? 9 - g / 2 : 10 + g / 2];
            if (button->GetMode() == kBugButtonEmpty)
            {
                button->SetMode(kBugButtonHidden);
                button->RestartReveal();
                const ceBugInfo* card = button->GetBugInfo();
                // Two players always own the two types a two-player battle adds.
                const bool secondOwns = second != nullptr && card != nullptr &&
                                        (Owns(second, card) || IsTwoPlayerExtra(card));
                if (Owns(first, card) || secondOwns)
                {
                    button->SetMode(kBugButtonReveal);
                    button->RestartReveal();
                }
            }
        }
        medalRevealTick++;
    }
}

void cMenuInterface::RunMedalStep()
{
    const bool resultsWithLevel = currentPage == kResultsPage && battle != nullptr && battle->IsLevelLoaded();
    // The battle was recorded when the page opened: the first ticks only wait.
    if (medalRevealStep < 0)
    {
        medalRevealStep++;
        return;
    }
    if (!resultsWithLevel)
    {
        medalRevealStep = kRevealDone;
        RunClosingFade();
        return;
    }
    cProfile* profile = host != nullptr ? host->GetProfile(0) : nullptr;
    if (profile == nullptr || !battle->HasBattleWorld())
    {
        return;
    }
    while (medalRevealStep < kRevealDone && !battle->IsMedalWon(medalRevealStep))
    {
        medalRevealStep++;
    }
    if (medalRevealStep >= kRevealDone)
    {
        medalRevealStep++;
        RunClosingFade();
        return;
    }
    RevealMedal(medalRevealStep, profile);
    medalRevealStep++;
    if (medalRevealStep == kRevealDone)
    {
        RunClosingFade();
    }
}

void cMenuInterface::RecordBattle()
{
    // A page 9 entered again (after the hero offer) must not add the same battle twice.
    const int32_t serial = battle->GetBattleSerial();
    if (host == nullptr || serial == 0 || serial == recordedSerial)
    {
        return;
    }
    if (host->IsTwoPlayer())
    {
        recordedSerial = serial;
        RecordTwoPlayerBattle();
        CountWonMedals();
        return;
    }
    cProfile* profile = host->GetProfile(0);
    if (profile == nullptr)
    {
        return;
    }
    recordedSerial = serial;
    CountWonMedals();
    const bool challenge = battle->GetLevelType() == eLevelType::kChallenge;
    AddToProperty(profile, "TotalEssence", float(battle->GetEssence(0)));
    if (battle->IsMissionWon())
    {
        if (!challenge)
        {
            AddToProperty(profile, "TotalWins", 1.0f);
        }
        profile->CompleteLevel(battle->GetCurrentLevelName(), true);
        if (battle->GetLevelType() == eLevelType::kRescue)
        {
            const cString rescued = battle->GetLevelString("RescueBug");
            for (ciBugButton* button : rosterButtons)
            {
                if (button->GetBugInfo() != nullptr && button->GetBugInfo()->GetName() == rescued)
                {
                    // The button restarts only a hidden or revealed picture's fade.
                    button->SetMode(kBugButtonHidden);
                    button->RestartReveal();
                    button->SetMode(kBugButtonNew);
                }
            }
        }
    }
    else if (!challenge)
    {
        AddToProperty(profile, "TotalLosses", 1.0f);
    }
    AddToProperty(profile, "PlayTime", battle->GetRunningTime());
}

void cMenuInterface::CountWonMedals()
{
    cProfile* profile = host->GetProfile(0);
    if (profile == nullptr || !battle->HasBattleWorld())
    {
        return;
    }
    for (int medal = 0; medal < kMedalCount; ++medal)
    {
        if (battle->IsMedalWon(medal))
        {
            profile->AddMedal(medal, 1);
        }
    }
}

void cMenuInterface::RecordTwoPlayerBattle()
{
    const float time = battle->GetRunningTime();
    cProfile* first = host->GetProfile(0);
    cProfile* second = host->GetProfile(1);
    for (cProfile* profile : {first, second})
    {
        if (profile != nullptr)
        {
            AddToProperty(profile, "PlayTime", time);
        }
    }
    // Time ran out with both hives standing: a draw, only the time counts.
    const bool bothStanding = battle->HasBattlePlayer(0) && battle->HasBattlePlayer(1) &&
                              battle->GetHiveHealth(0) > 0.0f && battle->GetHiveHealth(1) > 0.0f;
    if (bothStanding)
    {
        return;
    }
    const bool firstWon = battle->IsMissionWon();
    if (first != nullptr)
    {
        AddToProperty(first, firstWon ? "TotalWinsMulti" : "TotalLossesMulti", 1.0f);
        if (firstWon)
        {
            AddToProperty(first, "CurrentWinsMulti", 1.0f);
        }
    }
    if (second != nullptr)
    {
        AddToProperty(second, firstWon ? "TotalLossesMulti" : "TotalWinsMulti", 1.0f);
        if (!firstWon)
        {
            AddToProperty(second, "CurrentWinsMulti", 1.0f);
        }
    }
    SetTwoPlayerScore();
}
