/*
 * Exposes a drawn line grid as an editable plane that only lines can hit. The constructor creates
 * the grid model, so the property methods use it without a null check, even before Init.
 * UpdateProperty copies the model's values out for display, and CommitProperty writes edited ones
 * back within limits and has the mesh rebuilt. TestContact passes lines on to the plane and turns
 * down other shapes.
 */
#include "game/entities/ceGrid.h"

#include <cstdlib>

#include "engine/graphics/cGrid.h"
#include "source/base/FloatMath.h"

namespace
{
cString HexText(uint32_t value)
{
    // Leading zeros are not written: 0x00FF0000 becomes "ff0000", which ParseHex reads back as the
    // same value.
    return cString::Format("%x", value);
}

// A text that is not a number gives 0.
uint32_t ParseHex(const cString& text)
{
    // Reading stops at the first character that is no hex digit, so "ff00zz" gives 0xFF00. A
    // leading 0x is accepted.
    return uint32_t(std::strtoul(text.GetText(), nullptr, 16));
}
} // namespace

ceGrid::ceGrid()
{
    SetTag("GRID");
    movable = false;
    rotating = false;
    isStatic = true;
    collidable = true;
    collidableByOthers = true;
    RegisterCommands();
    RegisterProperty("Size", kSize, 0.0f, 0);
    RegisterProperty("Spacing", kSpacing, 0.0f, 0);
    RegisterProperty("HighlightEvery", kHighlightEvery, 0.0f, 0);
    RegisterStringProperty("Color", kColor, "", 0);
    RegisterStringProperty("ColorHighlight", kColorHighlight, "", 0);
    grid = QNEW cGrid();
    grid->SetMaterialByName("SYSTEM/default");
    AddModel(grid);
    // A helper of the editor: never written into a world file.
    SetNotSaveable();
}

ceGrid::~ceGrid()
{
    // Matches the AddToGroup in Init.
    RemoveFromGroup(cString::Literal("Helpers"));
}

void ceGrid::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kSize:
        property.SetValue(0, float(grid->GetSize()));
        return;
    case kSpacing:
        property.SetValue(0, grid->GetSpacing());
        return;
    case kHighlightEvery:
        property.SetValue(0, float(grid->GetHighlightEvery()));
        return;
    case kColor:
        property.SetText(HexText(grid->GetLineColor()));
        return;
    case kColorHighlight:
        property.SetText(HexText(grid->GetHighlightColor()));
        return;
    default:
        cpPlane::UpdateProperty(property);
    }
}

void ceGrid::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kSize:
    {
        // Mended: an unchecked size built meshes of any size; 1000 lines each side is plenty.
        int32_t size = TruncateToInt(property.GetValue(0));
        // Clamped after truncation: 2500.7 becomes 1000 and -3 becomes 0.
        grid->SetSize(size < 0 ? 0 : (size > kLargestSize ? kLargestSize : size));
        break;
    }
    case kSpacing:
        grid->SetSpacing(property.GetValue(0));
        break;
    case kHighlightEvery:
    {
        // Mended: 0 was a modulo by zero.
        int32_t every = TruncateToInt(property.GetValue(0));
        // Values below 1 become 1, including 0.9, which truncates to 0 first.
        grid->SetHighlightEvery(every < 1 ? 1 : every);
        break;
    }
    case kColor:
        grid->SetLineColor(ParseHex(property.GetText()));
        break;
    case kColorHighlight:
        grid->SetHighlightColor(ParseHex(property.GetText()));
        break;
    default:
        cpPlane::CommitProperty(property);
        // Returns past the rebuild below, since the plane's own properties don't alter the grid
        // model.
        return;
    }
    grid->MarkForRebuild();
}

void ceGrid::Init()
{
    AddToGroup("Helpers");
    cpPlane::Init();
    AddCollisionGroup("None");
}

cBody* ceGrid::Spawn(const cString& spawnName)
{
    ceGrid* spawned = QNEW ceGrid();
    spawned->SetName(spawnName);
    return spawned;
}

bool ceGrid::TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap)
{
    if (other->GetShape() == ePhysicsShape::Line)
    {
        return cpPlane::TestContact(contact, other, allowSwap);
    }
    // The caller's contact is overwritten even on a miss, so it names this pair and keeps nothing
    // from an earlier test.
    contact = ContactBetween(this, other);
    return false;
}
