/*
 * Shows a start gate's condition as an arrow whose colour, size, label and pickability come from
 * one table row. AttachToStart places the arrow, SetState picks the row and sets a target size,
 * and Update moves the drawn size towards it over the following frames. Colours also depend on the
 * gate's side, which is read anew at each SetState or attach, so a changed side shows only after
 * the next such call.
 */
#include "game/entities/ceGameGizmo.h"

#include "engine/graphics/cSprite.h"
#include "engine/gui/cText.h"
#include "game/entities/ceStart.h"

namespace
{
struct cGizmoLook
{
    uint32_t colors[2];  // by the gate's side: 0, any other
    float targetSize;
    bool labelShown;
};

// Indexed by state; states outside kArrowHighlighted-kArrowWaiting look like kArrowReady.
constexpr cGizmoLook kLooks[] = {
    {{0xC0C0C0FF, 0xC0FFC0C0}, 50.0f, true},
    {{0xFFE0E0FF, 0xFFFFE0E0}, 80.0f, true},
    {{0xC0C0C0FF, 0xC0FFC0C0}, 0.0f, false},
    {{0xC0C02020, 0xC0C02020}, 30.0f, false},
    {{0xC0202020, 0xC0202020}, 30.0f, false},
};
}

ceGameGizmo::ceGameGizmo()
{
    SetTag("GAMEGIZMO");
}

cBody* ceGameGizmo::Spawn(const cString& spawnName)
{
    ceGameGizmo* spawned = QNEW ceGameGizmo();
    spawned->SetName(spawnName);
    return spawned;
}

void ceGameGizmo::Init()
{
    // The null checks here and for the label keep a repeated Init from adding a second sprite or
    // label.
    if (sprite == nullptr)
    {
        sprite = QNEW cSprite();
        sprite->SetColor(0xFFFFFFFF);
        sprite->SetMaterialByName("SYSTEM/xblended");
        sprite->SetSubsetTextureByName(0, "GUI/gizmos/startarrow_01", 0);
        sprite->SetSize(0.0f, 0.0f);
        // A sprite that is not a billboard shows its picture mirrored left to right.
        sprite->SetBillboard(false);
        AddModel(sprite);
    }
    if (label == nullptr)
    {
        label = QNEW cText();
        label->SetFont("menufont_01");
        label->SetColors(0xFFC0C0FF, 0xFF80C0FF);
        label->GetModel()->SetMaterialByName("SYSTEM/xblended");
        label->AddToParent(this);
    }
    targetSize = kRadius;
    SetRadius(kRadius);
    AddToGroup("GameGizmos");
    AddCollisionGroup("Helpers");
    cpSphere::Init();
}

void ceGameGizmo::ForgetEntity(const cBody* gone)
{
    if (gate.Is(gone))
    {
        gate = nullptr;
    }
    cpSphere::ForgetEntity(gone);
}

int ceGameGizmo::GetGateSide() const
{
    if (gate == nullptr)
    {
        return 0;
    }
    // The side the gate's "SideID" property reads, without its name lookup: every arrow asks
    // this every step.
    return gate->GetSideID() != 0 ? 1 : 0;
}

void ceGameGizmo::SetSpriteColor(uint32_t color)
{
    // cSprite::SetColor ignores the colour it already has and cancels a fade otherwise.
    if (sprite != nullptr)
    {
        sprite->SetColor(color);
        sprite->MarkForRebuild();
    }
}

void ceGameGizmo::SetState(int32_t newState)
{
    state = newState;
    SetCollidable(true);
    // The row falls back to ready but the state is stored as given: after SetState(7), GetState
    // returns 7 while the arrow looks like state 0.
    const cGizmoLook& look = kLooks[newState >= kArrowHighlighted && newState <= kArrowWaiting ? newState : kArrowReady];
    SetSpriteColor(look.colors[GetGateSide()]);
    targetSize = look.targetSize;
    if (label != nullptr)
    {
        label->SetHidden(!look.labelShown);
    }
    if (newState == kArrowSwitchedOff)
    {
        SetCollidable(false);
    }
}

void ceGameGizmo::AttachToStart(ceStart* newGate)
{
    gate = newGate;
    if (gate == nullptr)
    {
        return;
    }
    // An incoming connection is preferred; an outgoing one serves only when there is none.
    cBody* reference = gate->GetConnectedFrom(0);
    if (reference == nullptr)
    {
        reference = gate->GetConnectedTo(0);
    }
    if (reference == nullptr)
    {
        return;
    }
    cVector d = Normalized(gate->GetPosition() - reference->GetPosition());
    SetDirection(d);
    // Five units behind the reference point as seen from the gate, and ten up, as up is -z. With
    // the reference at (0, 0, 0) and the gate at (100, 0, 0), d is (1, 0, 0) and the arrow sits at
    // (-5, 0, -10).
    SetPosition(reference->GetPosition() - d * 5.0f + cVector{0.0f, 0.0f, -10.0f});
    SetSpriteColor(kLooks[kArrowReady].colors[GetGateSide()]);
}

void ceGameGizmo::Update(float step, float frameTime)
{
    if (frameTime != 0.0f && size != targetSize)
    {
        float before = size;
        // A frame of 0.05 closes a fifth of the gap, so from 0 towards 15 size goes 3, then 5.4.
        // Above 0.25 seconds the factor passes 1: a frame of 0.3 lands on 18.
        size += (targetSize - size) * frameTime * 4.0f;
        // A long frame overshoots; the approach ends where it landed.
        if ((before < targetSize && size > targetSize) || (before > targetSize && size < targetSize))
        {
            // Without this the size could swing around the target after long frames. The next
            // SetState sets the regular target again.
            targetSize = size;
        }
        if (sprite != nullptr)
        {
            sprite->SetSize(size / 2.0f, size / 2.0f);
        }
    }
    cpSphere::Update(step, frameTime);
}
