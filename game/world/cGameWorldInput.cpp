// The players' input: the HUD's events come here first. A click on an own start arrow, or in
// two-player play the keyboard player's gate letter, launches the chosen bug type; the right
// button zooms; the rest goes on to the HUD.
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/GameSound.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/cePlayer.h"
#include "game/entities/ceStart.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr int kLeftButton = 0;
constexpr int kRightButton = 2;
}  // namespace

// The player who uses the mouse: side 1 in two-player play, where side 0 plays by keyboard, and
// side 0 otherwise.
cePlayer* cGameWorld::GetActingPlayer() const
{
    return players[IsTwoPlayerPlay() ? 1 : 0];
}

// Mouse events end here and never reach the HUD's handler below; characters and other events go on
// to it. Events for a listener id other than 0 are dropped.
void cGameWorld::OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c)
{
    if (listenerId != 0)
    {
        return;
    }
    switch (event)
    {
    case kWidgetMouseDown:
        if (int(a) == kLeftButton)
        {
            ClickArrow(hoveredEntity);
        }
        else if (int(a) == kRightButton)
        {
            cePlayer* player = GetActingPlayer();
            // Looking starts only with no card chosen, since with one chosen the right button
            // serves to drop it when released.
            if (player != nullptr && player->GetSelectedCard() == nullptr)
            {
                looking = true;
            }
        }
        return;
    case kWidgetMouseUp:
        if (int(a) == kRightButton)
        {
            // Releasing the button drops the choice and ends looking together, whichever of the
            // two the press was for.
            if (cePlayer* player = GetActingPlayer())
            {
                player->SetSelectedCard(nullptr);
            }
            looking = false;
        }
        return;
    case kWidgetWheel:
        return;
    case kWidgetCharacter:
        if (IsTwoPlayerPlay())
        {
            // The key is not used up: after the gate check the same character still goes on to the
            // HUD.
            PressGateKey(TruncateToInt(a));
        }
        break;
    default:
        break;
    }
    if (hud != nullptr)
    {
        hud->OnEvent(sender, event, 0, a, b, c);
    }
}

void cGameWorld::ClickArrow(cBody* arrow)
{
    // The tag check is what allows the static_cast below; hoveredEntity can be another kind of
    // body or null.
    if (arrow == nullptr || arrow->GetTag() != "GAMEGIZMO")
    {
        return;
    }
    ceStart* gate = static_cast<ceGameGizmo*>(arrow)->GetGate();
    if (gate == nullptr)
    {
        return;
    }
    const bool twoPlayer = IsTwoPlayerPlay();
    const int32_t side = twoPlayer ? 1 : 0;
    cePlayer* player = players[side];
    // In two-player play any side but 0 counts as the mouse player's own; otherwise only side 0
    // does.
    const bool ownGate = twoPlayer ? gate->GetSideID() != 0 : gate->GetSideID() == 0;
    if (player == nullptr || !ownGate)
    {
        return;
    }
    TryLaunch(player, side, gate);
}

// Serves the keyboard player, side 0. A space drops the chosen card, and letters A to D in either
// case pick a gate.
void cGameWorld::PressGateKey(int32_t character)
{
    if (character == ' ')
    {
        if (players[0] != nullptr)
        {
            players[0]->SetSelectedCard(nullptr);
        }
        return;
    }
    if (character >= 'a' && character <= 'd')
    {
        // Lower case is 32 above upper case in ASCII: 'c' is 99, becomes 67, and less 'A' (65)
        // gives gate index 2.
        character -= 32;
    }
    if (character < 'A' || character > 'D')
    {
        return;
    }
    const int32_t index = character - 'A';
    cePlayer* player = players[0];
    cInterpreter* interpreter = cInterpreter::Get();
    if (player == nullptr || player->GetSelectedCard() == nullptr || interpreter == nullptr)
    {
        return;
    }
    // A copy: a launch spawns into the group being walked.
    cArray<ceStart*> gates;
    cGroup* arrows = interpreter->GetGroup("GameGizmos");
    for (int i = 0; i < arrows->GetMemberCount(); i++)
    {
        cModule* member = arrows->GetMember(i);
        // The group can hold arrows of another world, so the parent is checked as well as the tag.
        if (member->GetParent() != this || member->GetTag() != "GAMEGIZMO")
        {
            continue;
        }
        ceStart* gate = static_cast<ceGameGizmo*>(member)->GetGate();
        if (gate != nullptr && gate->GetIndex() == index && gate->GetSideID() == 0)
        {
            gates.Add(gate);
        }
    }
    for (ceStart* gate : gates)
    {
        // A launch that succeeds clears the card, so at most one matching gate sends a bug; one
        // that fails leaves it for the next gate.
        if (player->GetSelectedCard() != nullptr)
        {
            TryLaunch(player, 0, gate);
        }
    }
    gates.Free();
}

void cGameWorld::TryLaunch(cePlayer* player, int32_t side, ceStart* gate)
{
    // Tested before the card, so a burning or waiting gate plays the refusal sound even when
    // nothing is chosen.
    if (gate->IsBurning() || gate->IsWaiting())
    {
        GameSound::PlayMenu("sfx/menu_wrong_01", 0.6f);
        return;
    }
    if (player->GetSelectedCard() != nullptr)
    {
        LaunchFor(player, side, gate->GetIndex());
    }
}

// Needs a chosen card, which TryLaunch has checked. The cost, reload and script notice follow only
// once the bug exists.
void cGameWorld::LaunchFor(cePlayer* player, int32_t side, int32_t gateIndex)
{
    ceBugInfo* card = player->GetSelectedCard();
    ceBug* bug = LaunchBug(card->GetTypeName(), side, gateIndex, false, false);
    // Mended: a launch that made no bug costs nothing and keeps the choice.
    if (bug == nullptr)
    {
        return;
    }
    card->StartReload();
    // The sign is turned so that the amount can be added: a Price of 30 gives -30 and takes nectar
    // from 100 to 70, while a Price of -20 adds 20 and is also recorded as collected.
    const int32_t price = TruncateToInt(-card->GetProperty("Price"));
    player->SetNectarCount(player->GetNectarCount() + price);
    if (price > 0)
    {
        player->AddCollectedNectar(price);
    }
    player->SetSelectedCard(nullptr);
    // The players' own launches only, not the waves': the log says what a click or key took.
    const cString gate = cString::FromInt(gateIndex);
    Log("Side " + cString::FromInt(side) + " sends '" + card->GetTypeName() + "' from gate " + gate + ".", 0);
    if (cLevel* level = CurrentLevel())
    {
        // Lets a level script held by waituntilinteraction go on.
        level->NotifyInteraction();
    }
}
