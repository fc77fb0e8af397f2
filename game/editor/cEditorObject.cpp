#include "game/editor/cEditorObject.h"

#include <cmath>
#include <cstring>

#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cProperty.h"
#include "engine/gui/cRadialPoly.h"
#include "source/base/cMatrix.h"

namespace
{
constexpr const char* kShapeMaterial = "SYSTEM/blended";
constexpr uint32_t kHalfAlpha = 0x80000000;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kSelectedColor = 0xFFFFFF80;
constexpr uint32_t kSelectedHoverRing = 0x80FFFF80;
constexpr uint32_t kOutlineColor = 0xFF80FF80;
constexpr uint32_t kIdleColor = 0x8080FF80;
constexpr uint32_t kVelocityColor = 0xFFFF8000;
constexpr uint32_t kConnectionColor = 0xFFFF0000;
constexpr float kVelocityScale = 0.1f;
} // namespace

// With the outline inline a marker still takes a 2 KB block of the heap (its slot record
// included); a little more and it would take a 4 KB one.
static_assert(sizeof(cEditorObject) <= 2000);

cEditorObject::cEditorObject(cBody* editedEntity) : entity(editedEntity), label(QNEW cText())
{
    SetTag("EDITOROBJECT");
    SetNotSaveable();
    SetRadius(kRadius);
    boundingRadius = kRadius;
    ComputeBox();
    // A sensor: kept contacts, never resolved; picked by the ray through "EOs".
    keepsContacts = true;
    collidable = true;
    collidableByOthers = true;
    movable = false;

    markerShape = MakeShape(0x00000000);
    markerShape->SetPointsPerRing(6);
    markerShape->SetRing(0, 3.0f, 0.0f, 0x00000000);
    markerShape->SetRing(1, 0.5f, 0.0f, kIdleColor);
    markerShape->SetRing(2, 0.5f, 0.0f, 0x00000000);
    outlineShape = AddShape(&outline, kOutlineColor);
    outlineShape->SetRing(0, 2.0f, 0.0f, kOutlineColor);
    outlineShape->SetRing(1, 2.0f, 0.0f, 0x00000000);
    if (entity != nullptr && entity->IsInGroup("PhysicsEntities") != nullptr)
    {
        velocityArrow = MakeShape(kVelocityColor);
        velocityArrow->SetRing(0, 4.0f, 0.0f, kVelocityColor);
        velocityArrow->SetRing(1, 4.0f, 0.0f, 0x00000000);
    }
    markerShape->MarkForRebuild();
    outlineShape->MarkForRebuild();

    label->SetCharacterSize(2.0f, 3.0f);
    label->SetColors(kIdleColor, kIdleColor);
    label->SetFont("system");
    label->SetText(LabelText());
    label->SetSize(kLabelWidth, kLabelHeight);
    label->SetNotSaveable();
    // Mended: the label stands in the world where Update puts it; a widget's own transform
    // would move it to its screen position (0, 0) every frame.
    label->SetFollowsPosition(false);
}

cEditorObject::~cEditorObject()
{
    // The group's name as a literal: a clear of thousands makes no text to look it up.
    RemoveFromGroup(cString::Literal("EOs"));
    // The outline is a member: out of the model list before the body deletes the others.
    RemoveModel(&outline);
    // The other shapes are models of this body and go with it; the arrows' list and the label are ours.
    connectionArrows.Free();
    delete label;
}

namespace
{
void PrefetchParts(const cBody& body, size_t modelSize)
{
    for (int i = 0; i < body.GetModelCount(); ++i)
    {
        cBody::PrefetchObject(body.GetModel(i), modelSize);
    }
    for (const cSearchable* property : body.GetProperties())
    {
        cBody::PrefetchObject(property, sizeof(cProperty));
    }
}
} // namespace

void cEditorObject::PrefetchRemoval(int step) const
{
    switch (step)
    {
    case 0:
        PrefetchObject(this, sizeof(cEditorObject));
        break;
    case 1:
        PrefetchObject(label, sizeof(cText));
        PrefetchParts(*this, sizeof(cRadialPoly));
        for (const cSearchable* group : GetGroups())
        {
            static_cast<const cGroup*>(group)->PrefetchMember(this);
        }
        break;
    default:
        PrefetchParts(*label, sizeof(cModel));
        break;
    }
}

void cEditorObject::Init()
{
    AddToGroup(cString::Literal("EOs"));
    cpSphere::Init();
    AddCollisionGroup(cString::Literal("RayCasts"));
}

cRadialPoly* cEditorObject::MakeShape(uint32_t color)
{
    return AddShape(QNEW cRadialPoly(), color);
}

cRadialPoly* cEditorObject::AddShape(cRadialPoly* shape, uint32_t color)
{
    shape->SetCenterColor(color);
    shape->SetMaterialByName(kShapeMaterial);
    AddModel(shape);
    SetNotSaveable();
    return shape;
}

cString cEditorObject::LabelText() const
{
    if (entity == nullptr)
    {
        return cString();
    }
    return entity->GetName() + "[" + entity->GetTag() + "]";
}

bool cEditorObject::LabelIsCurrent() const
{
    const cString& shown = label->GetText();
    if (entity == nullptr)
    {
        return shown.IsEmpty();
    }
    const cString& name = entity->GetName();
    const cString& tag = entity->GetTag();
    const int nameLength = name.GetStoredLength();
    const int tagLength = tag.GetStoredLength();
    if (shown.GetStoredLength() != nameLength + tagLength + 2)
    {
        return false;
    }
    const char* text = shown.GetText();
    return std::memcmp(text, name.GetText(), size_t(nameLength)) == 0 && text[nameLength] == '[' &&
           std::memcmp(text + nameLength + 1, tag.GetText(), size_t(tagLength)) == 0 &&
           text[nameLength + 1 + tagLength] == ']';
}

cEditorObject::cLook cEditorObject::LookOfEntity() const
{
    if (entity == nullptr)
    {
        return {0x80FF80, 4.0f, 1.0f, 6};
    }
    const cString& tag = entity->GetTag();
    if (tag == "ANIMATEDOBJECT")
    {
        return {0xFF40FF, 4.0f, 0.5f, 0};
    }
    if (tag == "BODY" || tag == "BONE")
    {
        return {0xC000C0, 4.0f, 0.1f, 0};
    }
    // Asked at every change of the marker's state: the groups are held, not looked up by name.
    static cGroupHandle helpers("Helpers");
    static cGroupHandle nulls("Nulls");
    if (helpers.IsJoinedBy(*entity))
    {
        return {0x0000FF, 2.5f, 1.0f, 4};
    }
    if (nulls.IsJoinedBy(*entity))
    {
        return {0xFF8000, 3.0f, 0.5f, 3};
    }
    return {0x80FF80, 4.0f, 1.0f, 6};
}

void cEditorObject::SetState(int32_t state)
{
    if (state == lookState)
    {
        return;
    }
    lookState = state;
    const cLook look = LookOfEntity();
    const float s = look.scale;
    if (look.corners != 0 && look.corners != markerShape->GetPointsPerRing())
    {
        markerShape->SetPointsPerRing(look.corners);
    }
    const uint32_t half = look.kind + kHalfAlpha;
    const uint32_t opaque = look.kind + kOpaque;
    const float innerRadius = (look.radius - 1.0f) * s;
    // Per look: the inner ring, the marker's rim and the label's colour; hovering enlarges the label.
    struct cMarkerLook
    {
        uint32_t inner;
        uint32_t rim;
        uint32_t text;
        bool large;
    };
    cMarkerLook marker{};
    bool known = true;
    switch (state)
    {
    case kLookIdle:
        marker = {0x00000000, half, half, false};
        break;
    case kLookHovered:
        marker = {half, opaque, opaque, true};
        break;
    case kLookSelected:
        marker = {0x00000000, kSelectedColor, kSelectedColor, false};
        break;
    case kLookSelectedHovered:
        marker = {kSelectedHoverRing, kSelectedColor, kSelectedColor, true};
        break;
    default:
        known = false;
        break;
    }
    if (known)
    {
        markerShape->SetRing(0, innerRadius, 0.0f, marker.inner);
        markerShape->SetRing(1, 0.5f * s, 0.0f, marker.rim);
        if (marker.large)
        {
            label->SetCharacterSize(3.0f * s, 4.5f * s);
        }
        else
        {
            label->SetCharacterSize(2.0f * s, 3.0f * s);
        }
        label->SetColors(marker.text, marker.text);
    }
    markerShape->SetRing(2, 0.5f * s, 0.0f, 0x00000000);
    label->SetSize(kLabelWidth, kLabelHeight * s);
    markerShape->MarkForRebuild();

    outlineShape->SetCenterColor(opaque);
    outlineShape->SetRing(0, 2.0f * s, 0.0f, opaque);
    outlineShape->SetRing(1, 2.0f * s, 0.0f, 0x00000000);
    outlineShape->MarkForRebuild();

    // The pickable size follows the look.
    SetRadius(look.radius * s);
}

void cEditorObject::Update(float step, float frameTime)
{
    if (entity == nullptr)
    {
        return;
    }
    const cMatrix& entityWorld = entity->GetWorldMatrix();
    const cVector at = entityWorld.GetTranslation();
    localMatrix.SetIdentity();
    SetPosition(at);

    label->SetPosition(cVector{at.x - kLabelWidth * 0.5f, at.y - GetRadius(), at.z});
    if (!LabelIsCurrent())
    {
        label->SetText(LabelText());
    }

    // The shapes turn with the entity.
    cMatrix turn = entityWorld;
    turn.SetTranslation(cVector{});
    markerShape->GetLocalMatrix() = turn;
    outlineShape->GetLocalMatrix() = turn;

    UpdateVelocityArrow();
    UpdateConnectionArrows();
    cpSphere::Update(step, frameTime);
}

void cEditorObject::PointArrow(cRadialPoly* arrow, const cVector& along, float length)
{
    // Three points: the tip ahead along +y, two barbs behind it; scaled by the ring radius.
    arrow->SetPointsPerRing(3);
    arrow->SetPointOffset(0, cVector{0.0f, 1.0f, 0.0f});
    arrow->SetPointOffset(1, cVector{-0.05f, 0.0f, 0.0f});
    arrow->SetPointOffset(2, cVector{0.05f, 0.0f, 0.0f});
    arrow->SetRing(0, length, 0.0f, arrow->GetCenterColor());
    arrow->SetRing(1, 0.0f, 0.0f, 0x00000000);
    cMatrix turn;
    turn.SetIdentity();
    // About the vertical axis, from +y to the horizontal direction of along.
    turn.RotateZ(std::atan2(-along.x, along.y));
    arrow->GetLocalMatrix() = turn;
    arrow->MarkForRebuild();
}

void cEditorObject::UpdateVelocityArrow()
{
    if (velocityArrow == nullptr)
    {
        return;
    }
    auto* physics = static_cast<cPhysicsEntity*>(entity);
    const cVector& v = physics->GetVelocity();
    float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(speed))
    {
        speed = 0.0f;
    }
    PointArrow(velocityArrow, cVector{v.x, v.y, 0.0f}, kVelocityScale * speed);
}

void cEditorObject::UpdateConnectionArrows()
{
    const int wanted = entity->GetConnectedToCount();
    while (connectionArrows.GetCount() > wanted)
    {
        cRadialPoly* surplus = connectionArrows[connectionArrows.GetCount() - 1];
        connectionArrows.RemoveAt(connectionArrows.GetCount() - 1);
        RemoveModel(surplus);
        delete surplus;
    }
    while (connectionArrows.GetCount() < wanted)
    {
        connectionArrows.Add(MakeShape(kConnectionColor));
    }
    const cVector from = entity->GetWorldPosition();
    for (int i = 0; i < wanted; ++i)
    {
        cBody* target = entity->GetConnectedTo(i);
        if (target == nullptr)
        {
            continue;
        }
        cVector d = target->GetWorldPosition() - from;
        PointArrow(connectionArrows[i], d, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
}
