// The HUD's bug choice: its frame (follow-ups, filling the slots on the first battle frame,
// selection marks, key labels), the slot and pick-list operations, and the keys and start
// buttons that play it.
#include "engine/gui/cButton.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "game/entities/ContentNames.h"
#include "game/entities/GameSound.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/ciBugButton.h"
#include "source/base/FloatMath.h"

namespace
{
// Two empty buttons do not match each other, since a null on either side gives false. Types are
// compared by name, so the cards of two players can match though they are separate objects.
bool SameType(const ceBugInfo* a, const ceBugInfo* b)
{
    return a != nullptr && b != nullptr && a->GetTypeName().Equals(b->GetTypeName());
}

// The card must not be null; SameType is the one here that tolerates that.
bool IsAnt(const ceBugInfo* card)
{
    return card->GetTypeName().Equals(ContentNames::kAnt);
}

bool IsTwoPlayer()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->IsTwoPlayer();
}

float Priority(ceBugInfo* card)
{
    return card->GetProperty("Priority");
}

// The walk of AddToSlots over any row of buttons: the place after the last card of a strictly
// lower Priority (0 when none); count when that is past the end.
int InsertionPoint(ciBugButton* const* row, int count, ceBugInfo* card)
{
    const float priority = Priority(card);
    int i = count - 1;
    // Empty buttons are passed over, and a card of equal Priority does not stop the walk, so a
    // newcomer lands in front of its equals. With Priorities 1, 3, 3 and two empty buttons, a new
    // 3 walks back to index 0, stops at the 1 and gets place 1.
    while (i >= 0)
    {
        ceBugInfo* held = row[i]->GetBugInfo();
        if (held != nullptr && Priority(held) < priority)
        {
            break;
        }
        --i;
    }
    return i + 1;
}

// Inserts at the walk's place, moving the cards behind one button on; the last falls off.
ciBugButton* InsertCard(ciBugButton* const* row, int count, ceBugInfo* card, bool markAvailable)
{
    const int place = InsertionPoint(row, count, card);
    // This happens when the last button holds a card of lower Priority; the row is then left as it
    // was and the newcomer is refused.
    if (place >= count)
    {
        return nullptr;
    }
    // The shift runs from the end, so each card is read before its button is overwritten. Modes do
    // not travel with the cards: without markAvailable a button keeps its mode whatever card it
    // receives.
    for (int k = count - 1; k > place; --k)
    {
        row[k]->SetBugInfo(row[k - 1]->GetBugInfo());
        if (markAvailable)
        {
            row[k]->SetMode(kBugButtonAvailable);
        }
    }
    row[place]->SetBugInfo(card);
    if (markAvailable)
    {
        row[place]->SetMode(kBugButtonAvailable);
    }
    return row[place];
}
}  // namespace

void cGameInterface::Update(float step, float frameTime)
{
    // Inactive only while a load builds the world (and resets this HUD) on the job thread.
    if (!IsActive())
    {
        return;
    }
    // FillSavedSlots, UpdateCursorImage and PlaceTooltip use the level or the world without a test
    // of their own, so this check has to stay around them.
    if (world != nullptr && Level() != nullptr)
    {
        ShowEssenceDisplays();
        // A pause holds back these two steps alone; the displays, slots and labels below are still
        // refreshed.
        if (!IsPaused())
        {
            RunFollowUp(step);
            RunMedalPopup(step);
        }
        UpdateDisplayBefore(step);
        // FillSide dereferences the player of side 0 unchecked. Slots are filled before the marks
        // and labels, so those already see this frame's cards.
        if (GetPlayer(0) != nullptr)
        {
            FillSlots();
            KeepSelectionMarks();
            SetKeyLabels();
        }
        UpdateDisplayAfter(step);
        JudgeMission();
    }
    cInterfaceObject::Update(step, frameTime);
}

// ---- Filling the slots -------------------------------------------------------------------

void cGameInterface::FillSlots()
{
    // Until slotsBuilt is set, this is tried again on every frame and waits for the battle screen.
    if (slotsBuilt || screenState != kScreenBattle)
    {
        return;
    }
    FillSide(0);
    if (GetPlayer(1) != nullptr)
    {
        FillSide(1);
    }
    // FillChoice may have moved the screen on to the arriving choice, and that counts as built
    // too. Otherwise the battle screen that follows the choice would fill the slots again, and
    // FillChoice would throw the player's picks away.
    if (screenState == kScreenBattle || screenState == kScreenChoiceArriving)
    {
        slotsBuilt = true;
    }
}

void cGameInterface::FillSide(int side)
{
    const cGameContext* context = cGameContext::Get();
    // The level's saved slots are restored for side 0 only; side 1 goes through the ordinary
    // filling below.
    if (side == 0 && context != nullptr && context->IsLevelSavedGame())
    {
        FillSavedSlots();
        return;
    }
    cePlayer* player = GetPlayer(side);
    const int count = player->GetCardCount();
    // With more cards than slots this filling is provisional: cards are pushed off the end or
    // refused, and FillMultirandom and FillChoice both empty the row before they fill it anew.
    for (int i = 0; i < count; ++i)
    {
        AddToSlots(player->GetCard(i), side);
    }
    if (count <= kSlotCount)
    {
        return;
    }
    if (LevelType() == eLevelType::kMultiRandom)
    {
        // The draw fills both rows at once, so side 0 leaves its provisional cards in place and
        // the work is done in side 1's turn.
        if (side == 1)
        {
            FillMultirandom();
        }
        return;
    }
    FillChoice(side);
}

void cGameInterface::FillSavedSlots()
{
    cModule* level = Level();
    cePlayer* player = GetPlayer(0);
    // The saved number j tells which type was held and finds its reload time, but not the
    // position: AddToSlots places the card by Priority. A saved type for which the player has no
    // card is left out.
    for (int i = 0; i < player->GetCardCount(); ++i)
    {
        ceBugInfo* card = player->GetCard(i);
        for (int j = 0; j < kSlotCount; ++j)
        {
            const cString number = cString::FromInt(j, 1);
            const cString nameProperty = "Save_Bug" + number;
            if (!level->HasProperty(nameProperty) ||
                level->GetStringProperty(nameProperty).Differs(card->GetTypeName()))
            {
                continue;
            }
            // A type listed twice fills two slots, as the saved game says.
            AddToSlots(card, 0);
            const cString timeProperty = "Save_BugTime" + number;
            // The time belongs to the card, not to the slot, so for a type saved twice the higher
            // number's time stays. A missing time means 0.
            card->SetReloadTimer(level->HasProperty(timeProperty) ? level->GetProperty(timeProperty) : 0.0f);
        }
    }
}

// Both sides hold the ant and the same seven types, drawn from side 0's cards: a duel of
// random types is fair. The draw is random from battle to battle (Reset seeds it).
void cGameInterface::FillMultirandom()
{
    // Both players must exist; FillSide comes here in side 1's turn, which FillSlots takes only
    // when there is a second player.
    cePlayer* players[kSides] = {GetPlayer(0), GetPlayer(1)};
    for (int side = 0; side < kSides; ++side)
    {
        for (ciBugButton* slot : slots[side])
        {
            EmptyButton(slot);
        }
    }
    // The ants go in before the draw and are not counted in drawn. Standing in side 0's row, an
    // ant is then rejected by the held test below if the cursor lands on it.
    for (int side = 0; side < kSides; ++side)
    {
        for (int i = 0; i < players[side]->GetCardCount(); ++i)
        {
            if (IsAnt(players[side]->GetCard(i)))
            {
                AddToSlots(players[side]->GetCard(i), side);
            }
        }
    }
    const int count = players[0]->GetCardCount();
    // The cursor starts past the end and keeps its place from draw to draw.
    int cursor = count;
    int drawn = 0;
    for (int draws = 0; drawn < kRandomDraws; ++draws)
    {
        // Mended: too few distinct types would have drawn for ever.
        if (draws == kMaxRandomDraws)
        {
            Log("Cannot fill the bug slots of HUD '" + GetName() + "'. Only " + cString::FromInt(drawn, 1) + " of " +
                    cString::FromInt(kRandomDraws, 1) + " types could be drawn.",
                3);
            return;
        }
        // A zero would leave the cursor on the card of the last draw, or past the end on the first
        // one, so it is skipped. It still uses up one of the kMaxRandomDraws tries, as a repeated
        // type does.
        const int steps = random.Index(255);
        if (steps == 0)
        {
            continue;
        }
        for (int s = 0; s < steps; ++s)
        {
            // With 12 cards the first draw starts at 12, so 30 steps end on card 5; 10 more steps
            // from there wrap round to card 3.
            cursor = cursor + 1 >= count ? 0 : cursor + 1;
        }
        ceBugInfo* card = players[0]->GetCard(cursor);
        bool held = false;
        for (ciBugButton* slot : slots[0])
        {
            held = held || SameType(slot->GetBugInfo(), card);
        }
        if (held)
        {
            continue;
        }
        AddToSlots(card, 0);
        for (int i = 0; i < players[1]->GetCardCount(); ++i)
        {
            if (SameType(players[1]->GetCard(i), card))
            {
                AddToSlots(players[1]->GetCard(i), 1);
            }
        }
        ++drawn;
    }
}

void cGameInterface::FillChoice(int side)
{
    cePlayer* player = GetPlayer(side);
    // This clears the cards that FillSide has just put in, so the slots start the choice with
    // nothing but the ants.
    for (ciBugButton* slot : slots[side])
    {
        EmptyButton(slot);
    }
    for (int i = 0; i < player->GetCardCount(); ++i)
    {
        ceBugInfo* card = player->GetCard(i);
        if (IsAnt(card))
        {
            // AddToSlots leaves the mode alone, so the ant's button is marked as chosen here; it
            // can be null when the row has no place for the card.
            if (ciBugButton* slot = AddToSlots(card, side))
            {
                slot->SetMode(kBugButtonChosen);
            }
        }
        else
        {
            AddToPickList(card, side);
        }
    }
    // With two players, side 0's turn leaves the screen alone and side 1's turn changes it, when
    // side 0's list is already filled.
    if (GetPlayer(1) == nullptr || side == 1)
    {
        SetScreen(kScreenChoiceArriving);
    }
}

ciBugButton* cGameInterface::AddToSlots(ceBugInfo* card, int side)
{
    if (card == nullptr || (side != 0 && side != 1))
    {
        return nullptr;
    }
    // The result is null when the row refuses the card, and a full row loses its last card to one
    // that fits further forward.
    return InsertCard(slots[side], kSlotCount, card, false);
}

ciBugButton* cGameInterface::AddToPickList(ceBugInfo* card, int side)
{
    if (card == nullptr || (side != 0 && side != 1))
    {
        return nullptr;
    }
    return InsertCard(pickList[side], kPickCount, card, true);
}

ciBugButton* cGameInterface::AssignSlot(ceBugInfo* card, int side)
{
    if (side != 0 && side != 1)
    {
        return nullptr;
    }
    // Unlike AddToSlots, this takes the first empty slot without regard to Priority and moves no
    // other card. A full row gives null.
    for (ciBugButton* slot : slots[side])
    {
        if (slot->GetBugInfo() == nullptr)
        {
            slot->SetBugInfo(card);
            return slot;
        }
    }
    return nullptr;
}

ciBugButton* cGameInterface::FindPickButton(int side, const ceBugInfo* card) const
{
    if (side != 0 && side != 1)
    {
        return nullptr;
    }
    // The search runs from the end, so of several entries of one type the last is found. A null
    // card finds nothing, because SameType refuses it.
    for (int k = kPickCount - 1; k >= 0; --k)
    {
        if (SameType(pickList[side][k]->GetBugInfo(), card))
        {
            return pickList[side][k];
        }
    }
    return nullptr;
}

// ---- Marks, labels and reach -------------------------------------------------------------

void cGameInterface::KeepSelectionMarks()
{
    for (int side = 0; side < kSides; ++side)
    {
        const cePlayer* player = GetPlayer(side);
        // While a player has a card selected the slots keep their marks; without one, each slot is
        // asked to drop its mark on every frame.
        if (player == nullptr || player->GetSelectedCard() != nullptr)
        {
            continue;
        }
        for (ciBugButton* slot : slots[side])
        {
            // ReleaseCheck spares a slot being pressed.
            slot->ReleaseCheck();
        }
    }
}

void cGameInterface::SetKeyLabels()
{
    const bool twoPlayer = IsTwoPlayer();
    for (int side = 0; side < kSides; ++side)
    {
        if (GetPlayer(side) == nullptr)
        {
            continue;
        }
        // The keyboard player's buttons are driven by keys, out of the mouse's reach.
        const bool keyboard = side == 0 && twoPlayer;
        for (int j = 0; j < kSlotCount; ++j)
        {
            // Slot 0 is labelled 1 and so on, which OnCharacter undoes by subtracting '1'. Outside
            // the keyboard case the label is emptied, so a label from an earlier two-player game
            // does not stay.
            slots[side][j]->SetMouseTransparent(keyboard);
            slots[side][j]->GetKeyLabel()->SetText(keyboard ? cString::FromInt(j + 1, 1) : cString());
        }
        for (int k = 0; k < kPickCount; ++k)
        {
            pickList[side][k]->SetMouseTransparent(keyboard);
            cString label;
            if (keyboard)
            {
                // Entry 0 shows A and entry 2 shows C; OnCharacter relies on the same order.
                label += char('A' + k);
            }
            pickList[side][k]->GetKeyLabel()->SetText(label);
        }
        startButtons[side]->SetMouseTransparent(keyboard);
    }
}

// ---- Input -------------------------------------------------------------------------------

void cGameInterface::Press(cButton* button)
{
    // A key sends the button the same down, up and click as a mouse would, in that order, so both
    // ways run the button's own handlers.
    button->OnMouseDown(0);
    button->OnMouseUp(0);
    button->OnClick(0);
}

void cGameInterface::PlayWrongKey() const
{
    GameSound::PlayMenu(cInterface::kWrongSound, 0.6f);
}

void cGameInterface::OnEvent(cInterfaceObject* sender, int event, int, float a, float, intptr_t)
{
    if (!IsInputLive())
    {
        return;
    }
    // With one player the single start button begins the battle at once, and typed characters are
    // not looked at.
    if (!IsTwoPlayer())
    {
        if (sender == startButtons[0] && event == kWidgetClick)
        {
            SetScreen(kScreenBattle);
        }
        return;
    }
    if (event == kWidgetCharacter)
    {
        OnCharacter(TruncateToInt(a));
    }
    // The mouse player's click can complete the pair here; the keyboard player's space bar makes
    // the same test in OnCharacter. Whichever side is ready second starts the battle.
    if (sender == startButtons[1] && event == kWidgetClick && startButtons[0]->IsChecked() &&
        startButtons[1]->IsChecked())
    {
        SetScreen(kScreenBattle);
    }
}

void cGameInterface::OnCharacter(int character)
{
    // Digits are handled before the screen test, so they work during the battle as well as the
    // choice. '1' is slot 0 and '8' is slot 7.
    if (character >= '1' && character <= '8')
    {
        ciBugButton* slot = slots[0][character - '1'];
        if (slot->IsEnabled())
        {
            Press(slot);
        }
        else
        {
            PlayWrongKey();
        }
        return;
    }
    if (screenState != kScreenChoiceArriving && screenState != kScreenChoice)
    {
        return;
    }
    int letter = character;
    // A small c (99) becomes C (67) and so picks entry 2. The range ends at S, entry 18, and must
    // stay within the kPickCount buttons.
    if (letter >= 'a' && letter <= 's')
    {
        letter -= 'a' - 'A';
    }
    if (letter >= 'A' && letter <= 'S')
    {
        ciBugButton* entry = pickList[0][letter - 'A'];
        if (entry->IsEnabled())
        {
            Press(entry);
        }
        else
        {
            PlayWrongKey();
        }
        return;
    }
    if (character == ' ')
    {
        Press(startButtons[0]);
        // The check marks are read after the press, so they include what this press has just
        // changed.
        if (startButtons[0]->IsChecked() && startButtons[1]->IsChecked())
        {
            SetScreen(kScreenBattle);
        }
    }
}

void cGameInterface::ForgetEntity(const cBody* gone)
{
    for (int side = 0; side < kSides; ++side)
    {
        for (ciBugButton* button : slots[side])
        {
            // The card is asked for its parent, so this has to run while the cards held by the
            // buttons still exist. A card goes when it is itself the vanishing entity or when its
            // parent is.
            const ceBugInfo* card = button->GetBugInfo();
            if (card != nullptr && (card == gone || card->GetParent() == gone))
            {
                EmptyButton(button);
            }
        }
        for (ciBugButton* button : pickList[side])
        {
            const ceBugInfo* card = button->GetBugInfo();
            if (card != nullptr && (card == gone || card->GetParent() == gone))
            {
                EmptyButton(button);
            }
        }
    }
    // UpdateCursorImage compares against this pointer to decide whether to load an image; a stale
    // one could match a new card at the same address and keep the old picture.
    if (cursorCard != nullptr && (cursorCard == gone || cursorCard->GetParent() == gone))
    {
        cursorCard = nullptr;
    }
    cInterfaceObject::ForgetEntity(gone);
}
