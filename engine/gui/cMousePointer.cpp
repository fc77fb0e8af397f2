/*
 * Builds and lays out the cursor's three models: a sprite for a cursor image, and two radial
 * polygons for a drawn arrow and its glow. CreateGraphics makes them, SetCursorTexture switches to
 * the image look and sizes the sprite, and Layout shapes the arrow and glow and chooses which
 * models follow the widget. A new colour or look is only recorded when set, so it reaches the
 * models at the next Layout.
 */
#include "engine/gui/cMousePointer.h"

#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cRadialPoly.h"
#include "source/base/Color.h"
#include "source/base/cMatrix.h"

namespace
{
constexpr float kArrowTurn = -1.0471976f;  // -60 degrees: the tip points up and to the left
constexpr float kArrowLength = 16.0f;
constexpr float kArrowEdge = 4.0f;
constexpr float kGlowRadius = 40.0f;
constexpr float kGlowBehind = 20.0f;
constexpr float kImageScale = 1.3f;
const cVector kImageCorner{-16.0f, -26.0f, 0.0f};
// Tip, left barb, notch, right barb.
const cVector kArrowOutline[4] = {{0.0f, 1.0f, 0.0f}, {-0.75f, -1.0f, 0.0f}, {0.0f, -0.5f, 0.0f}, {0.75f, -1.0f, 0.0f}};

cRadialPoly* MakeRadialPoly()
{
    auto* poly = QNEW cRadialPoly();
    poly->SetMaterialByName("SYSTEM/blendedgui");
    poly->SetYDown(true);
    return poly;
}
}  // namespace

cMousePointer::cMousePointer()
{
    SetTag("MOUSEPOINTER");
    SetName("MousePointer");
    SetPriority(4000);
    mouseTransparent = true;
}

void cMousePointer::CreateGraphics()
{
    if (image == nullptr)
    {
        image = QNEW cSprite();
        image->SetMaterialByName("SYSTEM/blendedgui");
        image->SetFollowsTransform(false);
        AddModel(image);
    }
    if (arrow == nullptr)
    {
        arrow = MakeRadialPoly();
        AddModel(arrow);
    }
    if (glow == nullptr)
    {
        glow = MakeRadialPoly();
        AddModel(glow);
    }
}

// Needs CreateGraphics first: without the sprite only the look changes, and the name is not kept.
// When no texture is found, the sprite keeps the one it had and is sized from that.
void cMousePointer::SetCursorTexture(const cString& textureName)
{
    look = kLookImage;
    cResourceManager* resources = cResourceManager::Get();
    if (image != nullptr && resources != nullptr)
    {
        if (cTexture* texture = resources->GetTexture(textureName, true))
        {
            image->SetSubsetTexture(0, texture, 0);
        }
        if (cTexture* shown = image->GetSubsetTexture(0, 0))
        {
            // A used area of 32 x 32 gives a sprite 41.6 units square.
            image->SetSize(float(shown->GetUsedWidth()) * kImageScale, float(shown->GetUsedHeight()) * kImageScale);
            image->MarkForRebuild();
            image->SetCornerPivot(true);
            image->SetTranslation(kImageCorner.x, kImageCorner.y, kImageCorner.z);
        }
    }
    dirty = true;
}

void cMousePointer::Layout()
{
    if (arrow != nullptr && glow != nullptr)
    {
        cMatrix turn;
        turn.RotateZ(kArrowTurn);
        // The way the tip points: the turn of -60 degrees takes (0, -1) to about (-0.87, -0.5),
        // left and up with y down.
        const cVector axis = TransformVector(cVector{0.0f, -1.0f, 0.0f}, turn);

        arrow->SetVertexFormat(kVertexColorUv);
        // Resets the offsets once they are in use, so it has to come before the loop that sets
        // them.
        arrow->SetPointsPerRing(4);
        arrow->SetCenterColor(SetColorAlpha(0x40, color));
        for (int i = 0; i < 4; ++i)
        {
            arrow->SetPointOffset(i, kArrowOutline[i]);
        }
        // Ring steps add up: the outline lies at radius 16 and its transparent edge at 16 + 4 =
        // 20, both with the same turn.
        arrow->SetRing(0, kArrowLength, kArrowTurn, 0xC0FFFFFF);
        arrow->SetRing(1, kArrowEdge, 0.0f, 0x00FFFFFF);
        arrow->MarkForRebuild();
        // The tip lies 16 units from the model's centre, so moving the centre back by as much, to
        // about (13.9, 8), puts the tip on the pointer's position.
        const cVector arrowPosition = -axis * kArrowLength;
        arrow->SetTranslation(arrowPosition.x, arrowPosition.y, arrowPosition.z);

        glow->SetVertexFormat(kVertexColorUv);
        glow->SetPointsPerRing(16);
        glow->SetCenterColor(SetColorAlpha(0x60, color));
        glow->SetRing(0, kGlowRadius, 0.0f, 0x00FFFFFF);
        glow->MarkForRebuild();
        const cVector glowPosition = -axis * kGlowBehind;
        glow->SetTranslation(glowPosition.x, glowPosition.y, glowPosition.z);
    }
    if (look == kLookArrow || look == kLookImage)
    {
        bool arrowShown = look == kLookArrow;
        if (arrow != nullptr)
        {
            arrow->SetFollowsTransform(arrowShown);
        }
        if (glow != nullptr)
        {
            glow->SetFollowsTransform(arrowShown);
        }
        if (image != nullptr)
        {
            image->SetFollowsTransform(!arrowShown);
        }
    }
    cInterfaceObject::Layout();
}
