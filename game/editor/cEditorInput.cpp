// The editor's input (the HUD's events while edit mode is on) and its frame: marker looks
// and visibility, the camera, and dragging the selection over the support grid.
#include <algorithm>
#include <cmath>

#include "engine/core/cConsole.h"
#include "engine/core/cGroupHandle.h"
#include "engine/graphics/cLayer.h"
#include "game/editor/cEditor.h"
#include "game/editor/cEditorObject.h"
#include "game/entities/ceGrid.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceLight.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/world/cGameInterface.h"
#include "source/base/FloatMath.h"
#include "source/base/cMatrix.h"

namespace
{
// Handles the HUD's mouse and key events and, once per frame, turns held buttons into camera
// travel or edits of the selected entities. A press records the button, the mouse position and the
// marker under the ray; Update then reads that state through MoveCamera and Manipulate. A left or
// right hold on empty ground moves the camera, while the same hold on a marker drags entities. A
// release counts as a click that changes the selection only if no drag began. Most paths read
// world without a null test, so OnEvent and Update check it before calling them.
constexpr int kButtonLeft = 0;
constexpr int kButtonMiddle = 1;
constexpr int kButtonRight = 2;
constexpr float kDragDistanceSquared = 100.0f;  // more than 10 units of travel
constexpr float kCameraSpeed = 0.2f;
constexpr float kTurnSpeed = 0.002f;
constexpr float kWheelStep = 10.0f;
constexpr float kLiftPerUnit = 0.1f;
constexpr float kTiltPerUnit = 0.004999999888241291f;
constexpr float kSmallestTurn = 1e-4f;

// The rotation of a camera's local matrix reversed (its transpose), translation cleared.
cMatrix ViewToWorld(const cMatrix& local)
{
    // The transpose of a pure rotation is its inverse, so this turns view axes into world axes.
    // The loops write only the 3x3 part; SetIdentity supplies the rest, including the zero
    // translation, so vectors are turned but never shifted.
    cMatrix turn;
    turn.SetIdentity();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            turn.At(row, column) = local.At(column, row);
        }
    }
    return turn;
}
} // namespace

// ---- Events --------------------------------------------------------------------------------

void cEditor::OnEvent(cInterfaceObject*, int event, int listenerId, float a, float b, intptr_t)
{
    // Events of a HUD that a load is rebuilding, or of no running world, are not ours.
    if (world == nullptr || listenerId != 0 || !CanTouchWorld())
    {
        return;
    }
    // The event decides what a and b mean: a position for a move, a button or key number in a for
    // presses and releases, and the turn amount in a for the wheel.
    switch (event)
    {
    case kWidgetMouseMove:
        world->SetMousePosition(cVector{a, b, 0.0f});
        break;
    case kWidgetMouseDown:
        OnButtonDown(TruncateToInt(a));
        break;
    case kWidgetMouseUp:
        OnButtonUp(TruncateToInt(a));
        break;
    case kWidgetWheel:
        OnWheel(a);
        break;
    case kWidgetKeyDown:
        OnKeyDown(TruncateToInt(a));
        break;
    case kWidgetKeyUp:
    {
        // Releases are not gated by kEnableKeys as presses are, so shift cannot stay held when
        // keys are switched off while it is down.
        const int key = TruncateToInt(a);
        if (key == kKeyLeftShift || key == kKeyRightShift)
        {
            shiftHeld = false;
        }
        break;
    }
    default:
        break;
    }
}

void cEditor::OnButtonDown(int button)
{
    // Mended: a button beyond the three wrote past the held flags.
    if (button < kButtonLeft || button > kButtonRight)
    {
        return;
    }
    held[button] = true;
    // Drags and camera moves are measured from this point for as long as the button is held, not
    // from the previous frame.
    pressPoint = world->GetMousePosition();
    pressed = nullptr;
    pressMadeEntity = false;
    dragging = false;
    cEditorObject* hit = nullptr;
    // The ray also collides with the Helpers group, so membership of EOs is checked before the hit
    // is cast to a marker.
    if (selectRay != nullptr && selectRay->GetHit() != nullptr && selectRay->GetHit()->IsInGroup("EOs") != nullptr)
    {
        hit = static_cast<cEditorObject*>(selectRay->GetHit());
    }
    if (hit != nullptr)
    {
        pressed = hit;
        // This must run before the selection is cleared below, while primary still names the
        // marker chosen earlier. With A primary, a right press on B connects A to B.
        if (functionMode == kModeConnect && button == kButtonRight && primary != nullptr && primary != hit &&
            primary->GetEntity() != nullptr && hit->GetEntity() != nullptr)
        {
            primary->GetEntity()->Connect(hit->GetEntity(), false);
        }
        // Pressing a marker that is already selected keeps the whole selection, so that a group
        // can be dragged by any of its members.
        if (!IsSelected(hit) && !shiftHeld)
        {
            ClearSelection();
        }
        // Right drags and rotations compute from these starting values each frame, so their
        // results do not pile up from frame to frame.
        pressedPosition = hit->GetPosition();
        pressedDirection = hit->GetEntity() != nullptr ? hit->GetEntity()->GetDirection() : cVector{};
    }
    if (functionMode == kModeCreate && button == kButtonLeft && hit == nullptr && selectRay != nullptr)
    {
        CreateAtMouse();
    }
}

void cEditor::CreateAtMouse()
{
    cVector point;
    // Without a point on the support grid there is nowhere to put the entity, so nothing is
    // spawned.
    if (!SupportGridPoint(point))
    {
        return;
    }
    cBody* entity = world->SpawnEntity(createName, createClass);
    if (entity == nullptr)
    {
        return;
    }
    entity->SetPosition(point);
    // Set before the marker is known: even if the class gets no marker and pressed stays null, the
    // release must not treat this press as a click on empty ground.
    pressMadeEntity = true;
    cEditorObject* marker = AddEditorObject(entity);
    entity->UpdateTransform(cMatrix(), true);
    // Mended: a class without a marker (CAMERA, PARTICLEHOLDER) selected a null marker.
    if (marker != nullptr)
    {
        pressed = marker;
        if (!shiftHeld)
        {
            ClearSelection();
        }
        Select(marker);
        primary = marker;
    }
    SendTreeData();
    if (marker != nullptr)
    {
        SendEntityProperties();
        MoveSupportGridTo(marker);
    }
}

void cEditor::OnButtonUp(int button)
{
    if (button < kButtonLeft || button > kButtonRight)
    {
        return;
    }
    // Cleared before the mode test, so a button released after the mode went to none does not stay
    // held.
    held[button] = false;
    if (functionMode == kModeNone)
    {
        return;
    }
    // The ray still on what the press hit: the pressed marker, or nothing for empty ground
    // (unless the press made an entity there, which keeps the selection it chose).
    const bool shiftSpares = button == kButtonLeft || button == kButtonMiddle || !shiftHeld;
    // A null hit equals a null pressed, so a click on empty ground passes this test too and
    // empties the selection unless shift is held. A right release with shift held never changes
    // the selection here.
    if (selectRay != nullptr && !dragging && shiftSpares && !(pressed == nullptr && pressMadeEntity) &&
        selectRay->GetHit() == static_cast<cPhysicsEntity*>(pressed))
    {
        // Without shift the selection is emptied first, so the toggle below can deselect only
        // while shift is held. A plain click on one of three selected markers leaves just that one
        // selected.
        if (!shiftHeld)
        {
            ClearSelection();
        }
        // Mended: a release on empty ground only empties the selection; null is never added.
        if (pressed != nullptr && IsSelected(pressed))
        {
            Deselect(pressed);
            primary = LastSelectedByName();
        }
        else if (pressed != nullptr)
        {
            Select(pressed);
            primary = pressed;
        }
        // The grid follows primary so that the next left drag runs through that entity. A null
        // primary is ignored there.
        MoveSupportGridTo(primary);
    }
    // Sent after a drag as well as a click, so the external editor receives the values the drag
    // left behind.
    SendEntityProperties();
    dragging = false;
}

void cEditor::OnWheel(float amount)
{
    ceCamera* camera = world->GetCamera();
    if (functionMode == kModeNone || functionMode == kModeSelect || camera == nullptr)
    {
        return;
    }
    // Only the sign of amount matters: 1 and 3 both move the camera 10 units along its own z axis.
    const cVector along = TransformVector(cVector{0.0f, 0.0f, kWheelStep}, ViewToWorld(camera->GetLocalMatrix()));
    camera->SetPosition(amount > 0.0f ? camera->GetPosition() + along : camera->GetPosition() - along);
}

void cEditor::OnKeyDown(int key)
{
    if (!IsViewOn(kEnableKeys))
    {
        return;
    }
    ::Log(cString::FromFloat(float(key), 1, 2), 0, "", "");
    switch (key)
    {
    case kKeyLeftShift:
    case kKeyRightShift:
        shiftHeld = true;
        break;
    case kKeyBackspace:
        ClearSelection();
        SendEntityProperties();
        break;
    case kKeyDelete:
        DeleteSelected();
        break;
    default:
        break;
    }
}

bool cEditor::IsProtected(const cBody* entity) const
{
    // Mended: only helpers and cameras were spared; the battle's own entities are too, and an
    // entity below another goes with its parent only.
    if (entity->IsInGroup("Helpers") != nullptr || entity->GetTag() == "CAMERA" || entity->GetTag() == "PLAYER" ||
        entity->GetTag() == "GAMEGIZMO" || entity == static_cast<const cBody*>(world->GetExplosionLight()) ||
        entity == static_cast<const cBody*>(world->GetProjectileLight()))
    {
        return true;
    }
    return entity->GetParent() != world;
}

void cEditor::DeleteSelected()
{
    // The selection as it stood when the key went down.
    cArray<cEditorObject*> doomed;
    // A copy is walked because RemoveEditorObject takes each marker out of selection, which would
    // disturb a loop over selection itself.
    doomed.SetCount(selection.GetCount());
    std::copy(selection.begin(), selection.end(), doomed.begin());
    for (cEditorObject* marker : doomed)
    {
        // A marker an earlier deletion took with its entity's parent is gone already.
        if (!markers.Contains(marker))
        {
            continue;
        }
        cBody* entity = marker->GetEntity();
        if (entity == nullptr || IsProtected(entity))
        {
            if (entity != nullptr)
            {
                Log("Cannot delete entity '" + entity->GetName() + "'. The editor or the battle needs it.", 2);
            }
            continue;
        }
        // The marker goes first: its removal still reads the entity pointer to erase the entry in
        // marked, and no marker is left pointing at a removed entity.
        RemoveEditorObject(marker);
        world->RemoveEntity(entity);
    }
    doomed.Free();
    // Markers of protected entities were skipped above and are still selected, so the selection is
    // emptied here as well.
    ClearSelection();
    SendTreeData();
}

void cEditor::MoveSupportGridTo(const cEditorObject* marker)
{
    if (supportGrid != nullptr && marker != nullptr && marker->GetEntity() != nullptr)
    {
        supportGrid->SetPosition(marker->GetEntity()->GetWorldPosition());
    }
}

bool cEditor::SupportGridPoint(cVector& point) const
{
    return selectRay != nullptr && supportGrid != nullptr && selectRay->GetContactPoint(supportGrid, point);
}

// ---- The frame -----------------------------------------------------------------------------

void cEditor::HandHudTo(bool editing)
{
    if (world == nullptr)
    {
        return;
    }
    world->SetEditorMode(editing);
    if (cGameInterface* hud = world->GetHUD())
    {
        // The casts give both branches of the conditional one common type. Update repeats this
        // handover every frame, so a new world or HUD gets the right listener by the next frame
        // that reaches it.
        hud->SetListener(editing ? static_cast<cEventHandler*>(this) : static_cast<cEventHandler*>(world));
    }
}

void cEditor::Update(float time)
{
    layer->SetVisible(true);
    // During a load's cover the old world still shows, but its entities are the load's.
    if (world != nullptr && IsLoadOwningWorld())
    {
        return;
    }
    if (world != nullptr)
    {
        HandHudTo(editMode == 1);
        if (world->HasEntityListChanged())
        {
            RefreshHelpers();
        }
    }
    // Tested after RefreshHelpers, which may just have spawned the ray or removed it.
    if (selectRay != nullptr && world != nullptr)
    {
        selectRay->SetScreenPosition(world->GetMousePosition());
    }
    UpdateMarkers(time);
    // From here on world is used without a null test, so IsWorldBegun must be false when there is
    // no world.
    if (!IsWorldBegun())
    {
        return;
    }
    if (editMode == 1)
    {
        // Both calls may run in one frame without competing: left and right move the camera only
        // when pressed is null and edit entities only when it is not, and the middle button serves
        // the camera alone.
        MoveCamera(time);
        Manipulate();
    }
    if (cLayer* worldLayer = world->GetLayer())
    {
        layer->GetView().SetTranslation(worldLayer->GetView().GetTranslation());
    }
}

void cEditor::UpdateMarkerVisibility(cEditorObject* marker)
{
    // Every marker, every frame: the groups are held, not looked up by name.
    static cGroupHandle helpers("Helpers");
    static cGroupHandle nulls("Nulls");
    cBody* entity = marker->GetEntity();
    // The entity is dereferenced here, so the caller must already have skipped markers without
    // one, as UpdateMarkers does.
    const bool helper = helpers.IsJoinedBy(*entity);
    if (helper)
    {
        // Helpers have their own visibility switched along with their marker's; the visibility of
        // other entities is left alone.
        entity->SetHidden(!IsViewOn(kViewHelpers));
    }
    bool markerShown = IsViewOn(kViewEntities);
    bool labelShown = markerShown && IsViewOn(kViewEntityNames);
    if (markerShown && helper)
    {
        markerShown = IsViewOn(kViewHelperObjects);
    }
    else if (markerShown && nulls.IsJoinedBy(*entity))
    {
        markerShown = IsViewOn(kViewNulls);
    }
    // The label follows the final marker state. With entities and names on but nulls off, a null's
    // label starts as shown and is hidden here.
    labelShown = labelShown && markerShown;
    marker->SetHidden(!markerShown);
    marker->GetLabel().SetHidden(!labelShown);
    // Hidden markers cannot be picked.
    marker->SetCollidable(markerShown);
}

void cEditor::UpdateMarkers(float time)
{
    const cMatrix identity;
    const cPhysicsEntity* hit = selectRay != nullptr ? selectRay->GetHit() : nullptr;
    for (cEditorObject* marker : markers)
    {
        if (marker->GetEntity() == nullptr)
        {
            continue;
        }
        UpdateMarkerVisibility(marker);
        marker->Update(time, time);
        marker->UpdateTransform(identity, true);
        if (selectRay != nullptr)
        {
            const bool hovered = hit == static_cast<cPhysicsEntity*>(marker);
            // The primary marker gets a selected look even if it is not in the selection list.
            const bool chosen = marker == primary || IsSelected(marker);
            marker->SetState(chosen ? (hovered ? cEditorObject::kLookSelectedHovered : cEditorObject::kLookSelected)
                                    : (hovered ? cEditorObject::kLookHovered : cEditorObject::kLookIdle));
        }
        marker->GetLabel().Update(time, time);
        marker->GetLabel().UpdateTransform(identity, true);
    }
}

void cEditor::MoveCamera(float time)
{
    ceCamera* camera = world->GetCamera();
    if (functionMode == kModeNone || functionMode == kModeSelect || camera == nullptr)
    {
        return;
    }
    // The offset is taken from the press point, so it acts as a speed: the camera keeps moving
    // while the mouse rests away from it. An offset of 50 with time 0.02 gives 50 * 0.02 * 0.2 =
    // 0.2 units this frame.
    const cVector d = world->GetMousePosition() - pressPoint;
    const cMatrix turn = ViewToWorld(camera->GetLocalMatrix());
    if (held[kButtonLeft] && pressed == nullptr)
    {
        cVector move = TransformVector(cVector{d.x, -d.y, d.z}, turn) * (time * kCameraSpeed);
        camera->SetPosition(camera->GetPosition() + move);
    }
    else if (held[kButtonRight] && pressed == nullptr)
    {
        // Vertical mouse travel goes to the view's z axis here, so the right button moves the
        // camera in depth where the left one slides it up and down.
        cVector move = TransformVector(cVector{d.x, 0.0f, -d.y}, turn) * (time * kCameraSpeed);
        camera->SetPosition(camera->GetPosition() + move);
    }
    else if (held[kButtonMiddle])
    {
        const cVector& orbit = camera->GetOrbit();
        // The axes cross over: vertical travel changes orbit.x and horizontal travel changes
        // orbit.y. The z component is passed on unchanged.
        camera->SetTarget(cVector{orbit.x - d.y * time * kTurnSpeed, orbit.y - d.x * time * kTurnSpeed, orbit.z});
    }
}

void cEditor::Manipulate()
{
    // The range test depends on the order of the mode constants. In connect mode a drag can still
    // begin, which stops the release from counting as a click, but no branch below moves anything.
    if (functionMode < kModeMove || functionMode > kModeConnect || pressed == nullptr ||
        pressed->GetEntity() == nullptr)
    {
        return;
    }
    const bool leftOrRight = held[kButtonLeft] || held[kButtonRight];
    if (!dragging)
    {
        if (!leftOrRight)
        {
            return;
        }
        const cVector d = world->GetMousePosition() - pressPoint;
        // Offsets of 6 and 8 give 36 + 64 = 100, which is not yet a drag; the travel must exceed
        // 10 units.
        if (d.x * d.x + d.y * d.y + d.z * d.z <= kDragDistanceSquared)
        {
            return;
        }
        dragging = true;
        // A marker pressed with shift held may not be selected yet, so it joins the selection
        // here. The first actual change waits for the next frame, after the grid has been moved to
        // the entity.
        Select(pressed);
        primary = pressed;
        MoveSupportGridTo(pressed);
        return;
    }
    cVector point;
    if (held[kButtonLeft] && SupportGridPoint(point))
    {
        if (functionMode == kModeMove)
        {
            DragMove(point);
        }
        else if (functionMode == kModeRotate)
        {
            DragRotate(point);
        }
    }
    else if (held[kButtonRight])
    {
        const float dy = world->GetMousePosition().y - pressPoint.y;
        if (functionMode == kModeMove)
        {
            RightDragMove(dy);
        }
        else if (functionMode == kModeRotate)
        {
            RightDragRotate(dy);
        }
    }
}

void cEditor::MoveSelectionBy(const cVector& delta, cBody* pressedEntity, const cVector& target)
{
    for (cEditorObject* marker : selection)
    {
        cBody* entity = marker->GetEntity();
        // The pressed entity is left out of the loop and set to target at the end, so it lands
        // exactly there, without rounding from the addition, even if it is not selected.
        if (entity != nullptr && entity != pressedEntity)
        {
            entity->SetPosition(entity->GetPosition() + delta);
        }
    }
    pressedEntity->SetPosition(target);
}

void cEditor::DragMove(const cVector& point)
{
    cBody* entity = pressed->GetEntity();
    // With the entity at (2, 0, 0) and the point at (5, 1, 0), the delta is (3, 1, 0), and another
    // selected entity at (10, 0, 0) goes to (13, 1, 0).
    MoveSelectionBy(point - entity->GetPosition(), entity, point);
}

void cEditor::RightDragMove(float dy)
{
    cBody* entity = pressed->GetEntity();
    // The target comes from the position at the press, so 50 units of vertical travel mean 5 units
    // of height in total, and bringing the mouse back undoes the lift.
    const cVector target = pressedPosition + cVector{0.0f, 0.0f, dy * kLiftPerUnit};
    MoveSelectionBy(target - entity->GetPosition(), entity, target);
}

void cEditor::FaceSelection(const cVector& direction)
{
    for (cEditorObject* marker : selection)
    {
        if (marker->GetEntity() != nullptr)
        {
            marker->GetEntity()->SetDirection(direction);
        }
    }
}

void cEditor::DragRotate(const cVector& point)
{
    const cVector delta = point - pressed->GetEntity()->GetPosition();
    const float length = delta.Length();
    const float horizontal =
        std::sqrt(pressedDirection.x * pressedDirection.x + pressedDirection.y * pressedDirection.y);
    // Mended: a zero offset or a vertical direction divided by zero and put NaN into the world.
    if (!(length >= kSmallestTurn) || horizontal == 0.0f)
    {
        // The negated comparison also sends a NaN length here, which a plain less-than test would
        // let through.
        return;
    }
    // Scales the offset to the starting direction's horizontal length. From direction (3, 4, 2)
    // that length is 5; an offset of (0, 10, 0) gives k = 0.5 and the new direction (0, 5, 2).
    const float k = horizontal / length;
    FaceSelection(cVector{delta.x * k, delta.y * k, pressedDirection.z + delta.z * k});
}

void cEditor::RightDragRotate(float dy)
{
    // The tilt is added to the z the direction had at the press, so 100 units of travel add about
    // 0.5 however many frames the drag takes. Every selected entity gets this same direction.
    FaceSelection(cVector{pressedDirection.x, pressedDirection.y, pressedDirection.z + dy * kTiltPerUnit});
}
