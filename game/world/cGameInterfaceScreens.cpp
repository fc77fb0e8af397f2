// The HUD's screen states: what entering each one moves and fades, the follow-up machine, the
// cinematic slide and the reset between worlds.
#include <atomic>

#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/cGameContext.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cLevel.h"
#include "game/world/ciBugButton.h"

namespace
{
constexpr float kSlotStep = 120.0f;
constexpr float kSlotTop = 96.0f;
constexpr float kBarTopY = -144.0f;
constexpr float kBarBottomY = 1216.0f;
constexpr float kPickY = 1320.0f;
constexpr float kParkedHiveY = 1328.0f;
constexpr float kShownHiveY = 1088.0f;
constexpr float kEnemyBaseShown = 10.1f;
// A duel's two counter bars (512 wide) fill the top's both ends.
constexpr float kCounterBarWidth = 512.0f;
// A glide this short ends at the next update: it stops a running glide where it is placed.
constexpr float kAtOnce = 1e-6f;

// One count for every HUD: a new world's HUD must not repeat an older battle's serial. State 1
// is entered on the job thread during a load.
int32_t NextBattleSerial()
{
    static std::atomic<int32_t> lastSerial{0};
    return ++lastSerial;
}

float SlotY(int index)
{
    return kSlotTop + kSlotStep * float(index);
}

bool IsTwoPlayer()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->IsTwoPlayer();
}


bool IsSavedGame()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->IsLevelSavedGame();
}

// The grid of the bug choice: 4 columns from the given left edge.
float GridX(float left, int k)
{
    return left + 112.0f * float(k % 4);
}

float GridY(int k)
{
    return 336.0f + 120.0f * float(k / 4);
}
}  // namespace

void cGameInterface::SetScreen(int32_t state)
{
    if (state == screenState)
    {
        return;
    }
    switch (state)
    {
    case kScreenIdle:
    case kScreenResultDone:
        followUpState = state;
        EnterIdle();
        break;
    case kScreenIntro:
        battleSerial = NextBattleSerial();
        EnterIntro();
        break;
    case kScreenLevelTitle:
        followUpState = kScreenObjective;
        followUpDelay = 1.0f;
        titleText->FadeColors(0xFFFFFFFF, 0xFFFFFFFF, 1.0f);
        break;
    case kScreenObjective:
        followUpState = kScreenBattle;
        followUpDelay = 0.1f;
        if (IsSavedGame())
        {
            PlaceObjectiveAtTop(0.0f, 0.0f);
        }
        objectiveText->FadeColors(0xFFFFFFC0, 0xFFFFC080, 2.0f);
        break;
    case kScreenBattle:
        EnterBattle();
        break;
    case kScreenChoiceArriving:
        EnterChoiceArriving();
        break;
    case kScreenChoice:
        EnterChoice();
        break;
    case kScreenResultShown:
        EnterResult();
        break;
    default:
        break;
    }
    screenState = state;
}

void cGameInterface::ShowCounterBars(float y)
{
    const int virtualWidth = GetVirtualWidth();
    counterBars[0]->MoveTo(false, 0.0f, y, 1.6f, 1.0f);
    if (IsTwoPlayer())
    {
        counterBars[1]->MoveTo(false, float(virtualWidth - 512), y, 1.6f, 1.0f);
    }
}

void cGameInterface::ParkSlots(float duration)
{
    const int virtualWidth = GetVirtualWidth();
    for (int j = 0; j < kSlotCount; ++j)
    {
        slots[0][j]->MoveTo(true, -192.0f, SlotY(j), duration, 0.0f);
        slots[1][j]->MoveTo(true, float(virtualWidth + 72), SlotY(j), duration, 0.0f);
    }
}

// The side's pick list, briefing panel and title go; the start button over startDuration.
void cGameInterface::ParkBugChoice(int side, float startDuration)
{
    const int virtualWidth = GetVirtualWidth();
    const float pickX = float(virtualWidth / 2 - 60);
    for (ciBugButton* entry : pickList[side])
    {
        entry->MoveTo(true, pickX, kPickY, 0.5f, 0.0f);
    }
    startButtons[side]->MoveTo(true, pickX, kPickY, startDuration, 0.0f);
    briefingPanels[side]->Animate(0x00000000, 1.0f);
    briefingTitles[side]->FadeColors(0, 0, 1.0f);
    briefingPanels[side]->MoveTo(true, float(virtualWidth / 2 - 248), kPickY, 0.5f, 0.0f);
}

void cGameInterface::ShowHivePanels(float delay)
{
    hivePanel->MoveTo(false, -16.0f, kShownHiveY, 1.0f, delay);
    // Mended: a duel's other hive is the other player's, whatever the level's enemy base says.
    if (IsTwoPlayer() || (Level() != nullptr && EnemyBaseCounter() < kEnemyBaseShown))
    {
        enemyHivePanel->MoveTo(false, float(GetVirtualWidth() - 356), kShownHiveY, 1.0f, delay);
    }
}

void cGameInterface::SetBriefingTitles()
{
    briefingTitles[0]->SetText(ProfileLabel("GUI_KEYBOARD", 0));
    briefingTitles[1]->SetText(ProfileLabel("GUI_MOUSE", 1));
}

void cGameInterface::EnterIdle()
{
    const int virtualWidth = GetVirtualWidth();
    popupTimer = 0.0f;
    medalImage->SetActive(false);
    medalNameText->SetActive(false);
    medalCauseText->SetActive(false);
    followUpDelay = 0.0f;
    hintText->SetText(cString());
    SetHintText(0, cString());
    titleText->FadeColors(0x00FFFF80, 0x00FFFFFF, 1.0f);

    counterBars[0]->MoveTo(false, 0.0f, -250.0f, 1.6f, 1.0f);
    if (IsTwoPlayer())
    {
        playerLabels[0]->FadeColors(0, 0, 1.5f);
        playerLabels[1]->FadeColors(0, 0, 1.5f);
        counterBars[1]->MoveTo(false, float(virtualWidth - 512), -250.0f, 1.6f, 1.0f);
    }
    resultText->MoveTo(true, 0.0f, -250.0f, 1.0f, 0.0f);
    ParkSlots(1.0f);
    // Start button 1 goes in half a second, start button 0 in one.
    ParkBugChoice(0, 1.0f);
    ParkBugChoice(1, 0.5f);
    hivePanel->MoveTo(true, -16.0f, kParkedHiveY, 1.0f, 0.0f);
    enemyHivePanel->MoveTo(true, float(virtualWidth - 356), kParkedHiveY, 1.0f, 0.0f);
    objectiveText->MoveTo(true, 16.0f, -250.0f, 1.0f, 0.0f);
    SetWorldPaused(true);
}

void cGameInterface::EnterIntro()
{
    const int virtualWidth = GetVirtualWidth();
    followUpState = kScreenLevelTitle;
    resumedPopupMedal = -1;
    for (int i = 0; i < kMedalCount; ++i)
    {
        medalWon[i] = false;
        medalShown[i] = false;
    }
    if (IsSavedGame())
    {
        // Mended: a continued battle ran its bugs through the intro while the level's clock
        // stood; it stands still with the clock until the battle goes on.
        SetWorldHeld(true);
        followUpState = kScreenObjective;
        cModule* level = Level();
        for (int i = 0; level != nullptr && level->HasProperty("Save_MedalState") && i < kMedalCount; ++i)
        {
            const float saved = level->GetProperty("Save_MedalState", i);
            medalWon[i] = saved == 2.0f || saved == 1.0f;
            medalShown[i] = saved == 2.0f;
        }
        // The popup that ran at the save goes on where it stood (old saves replay it).
        const cLevel* savedLevel = CurrentLevel();
        const int32_t running = savedLevel != nullptr ? savedLevel->GetSavedPopupMedal() : -1;
        if (running >= 0 && running < kMedalCount && medalWon[running] && savedLevel->GetSavedPopupTime() > 0.0f)
        {
            resumedPopupMedal = running;
            resumedPopupTime = savedLevel->GetSavedPopupTime();
            medalShown[running] = true;
        }
    }
    followUpDelay = 2.0f;

    objectiveText->SetStyle(cText::kAlignCentre, 44.0f, 56.0f, 0.0f, 0x00FFFFC0, 0x00FFC080, 0.0f);
    objectiveText->SetSize(float(virtualWidth), 256.0f);
    objectiveText->SetIPosition(0.0f, 412.0f);
    objectiveText->MoveTo(false, 0.0f, 412.0f, 0.1f, 0.0f);

    for (int side = 0; side < kSides; ++side)
    {
        shownNectar[side] = 0;
        shownEssence[side] = 0;
        if (const cePlayer* player = GetPlayer(side))
        {
            shownNectar[side] = player->GetNectarCount();
            shownEssence[side] = player->GetEssenceCount();
        }
        shownHiveRatio[side] = 0.0f;
    }
    hintText->SetText(cString());
    SetHintText(0, cString());
    won = false;
    RestoreLetterbox();
}

// Mended: leaving a battle while the camera followed a bug left the bars slid in and the
// flag cleared, so the next battle started behind them.
void cGameInterface::RestoreLetterbox()
{
    if (!slidOut)
    {
        return;
    }
    slidOut = false;
    const float barY[2] = {kBarTopY, kBarBottomY};
    for (int i = 0; i < 2; ++i)
    {
        letterbox[i]->SetIPosition(0.0f, barY[i]);
        letterbox[i]->MoveTo(false, 0.0f, barY[i], kAtOnce, 0.0f);
        letterbox[i]->SetFrame(0x00000000);
    }
}

void cGameInterface::EnterBattle()
{
    const int virtualWidth = GetVirtualWidth();
    const bool twoPlayer = IsTwoPlayer();
    // Mended: a follow-up left pending (from state 5) would later switch the battle into 6.
    followUpDelay = 0.0f;
    followUpState = kScreenBattle;
    titleText->FadeColors(0x00FFFF80, 0x00FFFFFF, 3.0f);
    counterBars[0]->MoveTo(false, 0.0f, 0.0f, 1.6f, 1.0f);
    if (!twoPlayer)
    {
        playerLabels[0]->SetActive(false);
        playerLabels[1]->SetActive(false);
    }
    else
    {
        playerLabels[0]->SetText(ProfileLabel("GUI_KEYBOARD", 0));
        playerLabels[1]->SetText(ProfileLabel("GUI_MOUSE", 1));
        playerLabels[0]->SetActive(true);
        playerLabels[1]->SetActive(true);
        // Mended: deep blue and red feet could not be read over the meadow; lighter, on plates.
        playerLabels[0]->FadeColors(0xFFA0FFFF, 0xFF80A0FF, 2.5f);
        playerLabels[1]->FadeColors(0xFFFFFFA0, 0xFFFF8060, 2.5f);
        counterBars[1]->MoveTo(false, float(virtualWidth - 512), 0.0f, 1.6f, 1.0f);
    }
    for (int j = 0; j < kSlotCount; ++j)
    {
        const float delay = 2.6f + 0.2f * float(j);
        slots[0][j]->MoveTo(false, 16.0f, SlotY(j), 0.5f, delay);
        slots[0][j]->SetMode(kBugButtonBuy);
        if (twoPlayer)
        {
            slots[1][j]->MoveTo(false, float(virtualWidth - 136), SlotY(j), 0.5f, delay);
            slots[1][j]->SetMode(kBugButtonBuy);
        }
        else
        {
            slots[1][j]->MoveTo(false, float(virtualWidth + 72), SlotY(j), 0.5f, delay);
        }
    }
    ParkBugChoice(0, 0.5f);
    ParkBugChoice(1, 0.5f);
    ShowHivePanels(4.0f);
    PlaceObjectiveAtTop(2.0f, 1.0f);
    SetWorldPaused(false);
    SetWorldHeld(false);
}

void cGameInterface::EnterChoiceArriving()
{
    const int virtualWidth = GetVirtualWidth();
    const bool twoPlayer = IsTwoPlayer();
    titleText->FadeColors(0x00FFFF80, 0x00FFFFFF, 3.0f);
    ShowCounterBars(0.0f);
    followUpState = kScreenChoice;
    followUpDelay = 3.5f;

    briefingPanels[0]->MoveTo(false, 226.0f, 224.0f, 0.5f, 3.0f);
    for (int j = 0; j < kSlotCount; ++j)
    {
        slots[0][j]->MoveTo(false, 16.0f, SlotY(j), 0.5f, 3.2f + 0.2f * float(j));
    }
    for (int k = 0; k < kPickShown; ++k)
    {
        pickList[0][k]->MoveTo(false, GridX(256.0f, k), GridY(k), 0.5f, 3.5f);
    }
    // The twentieth cell of the grid.
    startButtons[0]->MoveTo(false, 592.0f, 816.0f, 0.5f, 3.5f);
    startButtons[0]->ReleaseCheck();

    if (!twoPlayer)
    {
        spaceHint->SetActive(false);
        startButtons[0]->SetType(cButton::kTypePlain);
        startButtons[0]->SetCaption(cInterpreter::GetText("GUI_START"));
    }
    else
    {
        for (cButton* start : startButtons)
        {
            start->SetType(cButton::kTypeToggle);
            start->SetCaption(cInterpreter::GetText("GUI_READY"));
        }
        SetBriefingTitles();
        briefingPanels[1]->MoveTo(false, float(virtualWidth - 738), 224.0f, 0.5f, 3.0f);
        for (int j = 0; j < kSlotCount; ++j)
        {
            slots[1][j]->MoveTo(false, float(virtualWidth - 136), SlotY(j), 0.5f, 3.2f + 0.2f * float(j));
        }
        for (int k = 0; k < kPickShown; ++k)
        {
            pickList[1][k]->MoveTo(false, GridX(float(virtualWidth - 709), k), GridY(k), 0.5f, 3.5f);
        }
        startButtons[1]->MoveTo(false, float(virtualWidth - 373), 816.0f, 0.5f, 3.5f);
        startButtons[1]->ReleaseCheck();
        spaceHint->SetActive(true);
    }
    ShowHivePanels(4.0f);
    PlaceObjectiveAtTop(3.0f, 1.0f);
}

void cGameInterface::EnterChoice()
{
    SetWorldPaused(true);
    if (IsTwoPlayer())
    {
        briefingPanels[1]->Animate(0xE0FFFFFF, 1.0f);
        briefingTitles[1]->FadeColors(0xCFFFFFC0, 0xCFFFC080, 1.5f);
    }
    briefingPanels[0]->Animate(0xE0FFFFFF, 1.0f);
    briefingTitles[0]->FadeColors(0xCFFFFFC0, 0xCFFFC080, 1.5f);
}

void cGameInterface::EnterResult()
{
    resultText->MoveTo(false, 0.0f, 0.0f, 1.6f, 0.0f);
    objectiveText->MoveTo(true, 0.0f, -250.0f, 1.6f, 0.0f);
    if (!IsTwoPlayer())
    {
        titleText->FadeColors(won ? 0xCF80FF80 : 0xCFFFCF80, 0xFFFFFFFF, 2.0f);
    }
    followUpState = kScreenResultDone;
    followUpDelay = 4.0f;
}

void cGameInterface::RunFollowUp(float step)
{
    if (followUpDelay != 0.0f)
    {
        followUpDelay -= step;
        if (followUpDelay <= 0.0f)
        {
            if (followUpState == kScreenResultDone && popupTimer > 0.0f)
            {
                // The result waits for the medal popup.
                followUpDelay = popupTimer + 0.1f;
            }
            else
            {
                followUpDelay = 0.0f;
                SetScreen(followUpState);
            }
        }
    }
    if (screenState == kScreenChoice)
    {
        SetWorldPaused(true);
    }
}

void cGameInterface::SetCinematic(bool on)
{
    if (on == slidOut)
    {
        return;
    }
    slidOut = on;
    const int virtualWidth = GetVirtualWidth();
    if (on)
    {
        letterbox[0]->MoveTo(false, 0.0f, -8.0f, 2.0f, 0.0f);
        letterbox[1]->MoveTo(false, 0.0f, 1072.0f, 2.0f, 0.0f);
        letterbox[0]->Animate(0xAF000000, 2.0f);
        letterbox[1]->Animate(0xAF000000, 2.0f);
        if (screenState == kScreenBattle)
        {
            ParkSlots(1.0f);
        }
        return;
    }
    letterbox[0]->MoveTo(false, 0.0f, kBarTopY, 2.0f, 1.0f);
    letterbox[1]->MoveTo(false, 0.0f, kBarBottomY, 2.0f, 1.0f);
    letterbox[0]->Animate(0x00000000, 3.0f);
    letterbox[1]->Animate(0x00000000, 3.0f);
    if (screenState != kScreenBattle)
    {
        return;
    }
    const bool twoPlayer = IsTwoPlayer();
    for (int j = 0; j < kSlotCount; ++j)
    {
        const float delay = 0.2f * float(j);
        slots[0][j]->MoveTo(false, 16.0f, SlotY(j), 0.5f, delay);
        slots[0][j]->SetMode(kBugButtonBuy);
        if (twoPlayer)
        {
            slots[1][j]->MoveTo(false, float(virtualWidth - 136), SlotY(j), 0.5f, delay);
            slots[1][j]->SetMode(kBugButtonBuy);
        }
        else
        {
            slots[1][j]->MoveTo(false, float(virtualWidth + 72), SlotY(j), 0.5f, delay);
        }
    }
}

void cGameInterface::EmptyButton(ciBugButton* button)
{
    button->SetBugInfo(nullptr);
}

void cGameInterface::Reset()
{
    SetScreen(kScreenIdle);
    // Each battle draws its multirandom types from the tick of its load, as the level does.
    random.state = cQorrin::GetTickCount();
    for (int side = 0; side < kSides; ++side)
    {
        for (ciBugButton* slot : slots[side])
        {
            EmptyButton(slot);
        }
        for (ciBugButton* entry : pickList[side])
        {
            EmptyButton(entry);
        }
    }
    for (int i = 0; i < kMedalCount; ++i)
    {
        medalWon[i] = false;
        medalShown[i] = false;
    }
    StopMedalPopup();
    slotsBuilt = false;
    RestoreLetterbox();
}

// Mended: a duel's objective ran over both players' counter bars at the top, and below them its
// plate covered the far hive; it now stands between the bars in smaller glyphs, its plate above
// the hive.
// A duration of 0 places it at once.
void cGameInterface::PlaceObjectiveAtTop(float delay, float duration)
{
    float x = 16.0f;
    if (IsTwoPlayer())
    {
        x = kCounterBarWidth;
        objectiveText->SetCharacterSize(32.0f, 40.0f);
        objectiveText->SetSize(float(GetVirtualWidth()) - 2.0f * kCounterBarWidth, 256.0f);
    }
    if (duration == 0.0f)
    {
        objectiveText->SetIPosition(x, 0.0f);
    }
    else
    {
        objectiveText->MoveTo(false, x, 0.0f, duration, delay);
    }
}
