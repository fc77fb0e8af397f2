// The HUD as referee: the win and lose rules of the level's Type and of the duel, and the medal
// popup that shows each won medal for ten seconds and pays its essence.
#include <algorithm>

#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/GameSound.h"
#include "game/entities/cGameContext.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
// PlaceMedalPopup writes its phases as plain numbers counted down from 10, so a new length here
// needs those numbers changed too.
constexpr float kPopupTime = 10.0f;
constexpr float kPopupPayTime = 0.7f;
constexpr int32_t kMedalEssence = 10;
constexpr float kTimeOutCut = 10.0f;

bool IsTwoPlayerGame()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->IsTwoPlayer();
}

// The medal's number 1-10 as the text ids and texture names write it.
cString MedalNumber(int32_t medal)
{
    return cString::FromInt(medal + 1, -2);
}

uint32_t WithAlpha(uint32_t rgb, int alpha)
{
    // The clamp keeps a fade that overshoots from wrapping: unclamped, -1 would shift to a full
    // alpha and 256 to none. The popup's last step can end just below zero and gives such a
    // negative alpha.
    const uint32_t clamped = uint32_t(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    return (clamped << 24) | (rgb & 0x00FFFFFFu);
}
}  // namespace

// ---- Medals ------------------------------------------------------------------------------

bool cGameInterface::CanAwardMedal(int32_t medal) const
{
    // The range test stands first because medalWon is indexed in the same condition. A medal
    // already won is refused, so it cannot be won twice in one battle.
    if (medal < 0 || medal >= kMedalCount || medalWon[medal] || IsTwoPlayerGame() || screenState != kScreenBattle)
    {
        return false;
    }
    return Level() != nullptr && LevelType() != eLevelType::kMenu;
}

// 0 means not won, 1 won but to be shown from the start after a load, 2 won and shown. EnterIntro
// turns these values back into medalWon and medalShown.
int32_t cGameInterface::GetMedalSaveState(int32_t medal) const
{
    if (medal < 0 || medal >= kMedalCount || !medalWon[medal])
    {
        return 0;
    }
    if (!medalShown[medal])
    {
        return 1;
    }
    // A running popup whose essence is still to come replays after a load, so that it pays once
    // (a newer save goes on with it where it stood, and pays then).
    int32_t kept = -1;
    float timeLeft = 0.0f;
    // With 5 seconds left the essence is still owed and the medal saves as 1; with 0.5 left it has
    // been paid and the medal saves as 2.
    if (GetKeptPopup(kept, timeLeft) && medal == kept && timeLeft > kPopupPayTime)
    {
        return 1;
    }
    return 2;
}

bool cGameInterface::GetKeptPopup(int32_t& medal, float& timeLeft) const
{
    // A popup waiting to resume goes before the running one, since popupMedal does not name it
    // until RunMedalPopup takes it over. Both outputs are written even when the result is false,
    // and the medal may then be -1.
    medal = resumedPopupMedal >= 0 ? resumedPopupMedal : popupMedal;
    timeLeft = resumedPopupMedal >= 0 ? resumedPopupTime : popupTimer;
    return medal >= 0 && timeLeft > 0.0f;
}

void cGameInterface::RunMedalPopup(float step)
{
    // A continued battle's popup goes on in the frame the battle is entered and runs from the
    // next, as the saved battle's ran on in the frame after the save.
    if (resumedPopupMedal >= 0 && screenState == kScreenBattle)
    {
        ShowMedalPopup(resumedPopupMedal, resumedPopupTime);
        resumedPopupMedal = -1;
        PlaceMedalPopup(popupTimer);
        return;
    }
    if (popupTimer > 0.0f)
    {
        const float before = popupTimer;
        // The waiting result hurries the popup along.
        const float rate = followUpState == kScreenResultDone ? 2.0f : 1.0f;
        // The doubled rate makes a step of 0.1 take 0.2 off the timer, which shortens the wait
        // that RunFollowUp grants the popup before it leaves the result.
        popupTimer = before - rate * step;
        const float t = popupTimer;
        PlaceMedalPopup(t);
        // Paying on the crossing, not on a value, gives one payment whatever the step: 0.75 to
        // 0.65 pays, and the next frame starts below the mark. A popup resumed at 0.5 does not pay
        // again.
        if (before > kPopupPayTime && t <= kPopupPayTime)
        {
            if (cePlayer* player = GetPlayer(0))
            {
                player->AddEssence(kMedalEssence);
            }
        }
        if (t <= 0.0f)
        {
            // This must follow PlaceMedalPopup, which switches the three widgets on each time it
            // runs.
            StopMedalPopup();
        }
        return;
    }
    if (screenState == kScreenBattle || screenState == kScreenResultShown)
    {
        StartMedalPopup();
    }
}

void cGameInterface::StopMedalPopup()
{
    popupTimer = 0.0f;
    popupMedal = -1;
    medalImage->SetActive(false);
    medalNameText->SetActive(false);
    medalCauseText->SetActive(false);
}

void cGameInterface::StartMedalPopup()
{
    // One medal starts per call, the lowest index first. If medals 2 and 5 are won together, 5
    // waits until the popup of 2 has run out.
    for (int32_t i = 0; i < kMedalCount; ++i)
    {
        if (!medalWon[i] || medalShown[i])
        {
            continue;
        }
        ShowMedalPopup(i, kPopupTime);
        GameSound::PlayMenu("sfx/medal_04");
        return;
    }
}

void cGameInterface::ShowMedalPopup(int32_t medal, float timeLeft)
{
    const cString number = MedalNumber(medal);
    medalNameText->SetText(cInterpreter::GetText("MEDAL_NAME_" + number));
    medalCauseText->SetText(cInterpreter::GetText("MEDAL_CAUSE_" + number));
    medalImage->SetImage("GUI/main/medal_gold_" + number);
    popupTimer = timeLeft;
    popupMedal = medal;
    // Marked at the start of the popup, not its end, so StartMedalPopup passes over it from now
    // on. The widgets stay as they are until PlaceMedalPopup next runs.
    medalShown[medal] = true;
}

// The look follows from the seconds left, t, and not from the frame before, so a resumed popup can
// enter at any phase: growing in above 8.5, standing down to 2, then shrinking away.
void cGameInterface::PlaceMedalPopup(float t)
{
    const float halfWidth = float(GetVirtualWidth() / 2);
    if (t > 8.5f)
    {
        const float grown = 10.0f - t;
        // The image shrinks from 856 at t = 10 to 256 at t = 8.5, the size at which the standing
        // phase takes over.
        const float size = 600.0f - grown * 400.0f + 256.0f;
        medalImage->SetSize(size, size);
        medalImage->SetFrame(WithAlpha(0xFFFFFF, int(grown * 255.0f / 1.5f)));
        medalNameText->SetColors(WithAlpha(0xFFFFC0, int(grown * 255.0f / 1.5f)),
                                 WithAlpha(0xFFC080, int(grown * 192.0f / 1.5f)));
        // The centre stays at height 288 whatever the size; at 256 this gives the 160 of the
        // standing phase.
        medalImage->SetIPosition(halfWidth - size / 2.0f, 256.0f - size / 2.0f + 32.0f);
        medalCauseText->SetColors(0, 0);
    }
    else if (t >= 2.0f)
    {
        medalImage->SetSize(256.0f, 256.0f);
        medalImage->SetFrame(0xFFFFFFFF);
        medalNameText->SetColors(0xFFFFFFC0, 0x80FFC080);
        medalImage->SetIPosition(halfWidth - 128.0f, 160.0f);
        // The cause fades in after the name, from t = 8.5 to 7. At 7.75 its top alpha is 127.
        if (t > 7.0f)
        {
            const float shown = 8.5f - t;
            medalCauseText->SetColors(WithAlpha(0xFFFFC0, int(shown * 255.0f / 1.5f)),
                                      WithAlpha(0xFFC080, int(shown * 192.0f / 1.5f)));
        }
    }
    else
    {
        // Starts at 256 for t = 2, so it joins the standing phase without a jump, and ends at 56.
        const float size = t * 100.0f + 56.0f;
        const float half = size / 2.0f;
        medalImage->SetSize(size, size);
        medalImage->SetFrame(WithAlpha(0xFFFFFF, int(t * 255.0f * 0.5f)));
        const uint32_t top = WithAlpha(0xFFFFC0, int(t * 255.0f * 0.5f));
        const uint32_t bottom = WithAlpha(0xFFC080, int(t * 192.0f * 0.5f));
        medalNameText->SetColors(top, bottom);
        medalCauseText->SetColors(top, bottom);
        float x = halfWidth - half;
        float y = 256.0f - half + 32.0f;
        if (t <= 1.0f)
        {
            // It drifts up and left towards the counters.
            x -= 0.5f * float(GetVirtualWidth()) * (1.0f - t);
            y -= 352.0f * (1.0f - t);
        }
        medalImage->SetIPosition(x, y);
    }
    medalImage->SetActive(true);
    medalNameText->SetActive(true);
    medalCauseText->SetActive(true);
}

// ---- Win and lose ------------------------------------------------------------------------

void cGameInterface::JudgeMission()
{
    // Judging stops as soon as the screen leaves the battle state.
    if (screenState != kScreenBattle || world == nullptr || Level() == nullptr)
    {
        return;
    }
    cePlayer* player0 = GetPlayer(0);
    if (player0 == nullptr)
    {
        return;
    }
    cePlayer* player1 = GetPlayer(1);
    // A second player in the world selects the duel rules, and the level's type then plays no
    // part.
    if (player1 != nullptr)
    {
        JudgeDuel(player0, player1);
        return;
    }
    JudgeSinglePlay(player0);
}

void cGameInterface::JudgeSinglePlay(cePlayer* player0)
{
    cModule* level = Level();
    cLevel* own = CurrentLevel();
    const eLevelType type = LevelType();
    if (type == eLevelType::kGather)
    {
        // Reaching the goal exactly is enough. A level module that is not a cLevel gives its goal
        // through the property instead.
        if (float(player0->GetNectarCount()) >= (own != nullptr ? own->GetGoalNectar() : level->GetProperty("GoalNectar")))
        {
            ShowVictory(cInterpreter::GetText("GUI_MISSIONCOMPLETE"));
        }
    }
    else if (type == eLevelType::kBattle)
    {
        if (EnemyBaseCounter() <= 0.0f)
        {
            ShowVictory(cInterpreter::GetText("GUI_ENEMYDESTROYED"));
        }
    }
    else if (type == eLevelType::kDefense)
    {
        // Either is enough: the clock running out or the enemy base falling.
        if (LevelDefenseTime(level) <= 0.0f || EnemyBaseCounter() <= 0.0f)
        {
            ShowVictory(cInterpreter::GetText("GUI_SURVIVED"));
        }
    }
    else if (type == eLevelType::kRescue)
    {
        // Running out of time loses here, where in a defense level it wins.
        if (LevelDefenseTime(level) <= 0.0f)
        {
            ShowDefeat(cInterpreter::GetText("GUI_TIMEUP"));
        }
    }
    // Checked for every level type, after the type's own rule and in the same call.
    if (player0->GetHiveHealth() <= 0.0f)
    {
        ShowDefeat(cInterpreter::GetText("GUI_PLDESTROYED"));
    }
}

cString cGameInterface::DuelWinner(int slot) const
{
    const cGameContext* context = cGameContext::Get();
    const cString name = context != nullptr ? context->GetPlayerName(slot) : cString();
    return name + " " + cInterpreter::GetText("GUI_SYWINS");
}

void cGameInterface::JudgeDuel(cePlayer* player0, cePlayer* player1)
{
    // A duel's result is a victory for one side, never the keyboard player's own: the won flag
    // stays clear when the mouse player wins.
    if (player0->GetHiveHealth() <= 0.0f)
    {
        ShowVictory(DuelWinner(1));
        // Cleared after ShowVictory, so that whatever the call leaves in the flag does not stand.
        won = false;
    }
    if (player1->GetHiveHealth() <= 0.0f)
    {
        ShowVictory(DuelWinner(0));
    }
    if (LevelDefenseTime(Level()) > 0.0f)
    {
        return;
    }
    // Both healths are read before the cut, so the comparison uses the values at time-out.
    const float h0 = player0->GetHiveHealth();
    const float h1 = player1->GetHiveHealth();
    if (h1 > h0)
    {
        // The side behind loses ten more, but never below zero: 30 against 45 leaves 20, and 6
        // leaves 0.
        player0->SetHiveHealth(std::max(0.0f, h0 - kTimeOutCut));
        ShowVictory(DuelWinner(1));
        won = false;
    }
    else if (h0 > h1)
    {
        player1->SetHiveHealth(std::max(0.0f, h1 - kTimeOutCut));
        ShowVictory(DuelWinner(0));
    }
    else
    {
        // Only exactly equal healths end the duel without a winner.
        ShowDefeat(cInterpreter::GetText("GUI_TIMEUP"));
    }
}
