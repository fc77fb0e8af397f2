#include <gtest/gtest.h>

#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "tests/engine/graphics/GeometryReading.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cTestImage.h"

#include <string>
#include <vector>

namespace
{
struct cCorner
{
    float x, y, u, v;
};

std::vector<cCorner> CornersOf(const cModel& sprite)
{
    std::vector<cCorner> corners;
    for (const cColorUvVertex& vertex : VerticesOf<cColorUvVertex>(sprite))
    {
        EXPECT_EQ(vertex.z, 0.0f);
        corners.push_back({vertex.x, vertex.y, vertex.u, vertex.v});
    }
    return corners;
}

void ExpectCorners(const std::vector<cCorner>& got, const std::vector<cCorner>& wanted, const char* what)
{
    ASSERT_EQ(got.size(), wanted.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, wanted[i].x, 1e-4f) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, wanted[i].y, 1e-4f) << what << " vertex " << i;
        EXPECT_NEAR(got[i].u, wanted[i].u, 1e-6f) << what << " vertex " << i;
        EXPECT_NEAR(got[i].v, wanted[i].v, 1e-6f) << what << " vertex " << i;
    }
}

class cSpriteTest : public cHeapCheckedTest
{
};

TEST_F(cSpriteTest, NewSpriteIsACentredWhiteBillboardQuad)
{
    cSprite sprite;
    EXPECT_TRUE(sprite.IsBillboard());
    EXPECT_TRUE(sprite.IsMarkedForRebuild());
    Build(sprite);
    ExpectCorners(CornersOf(sprite), {{-128, 128, 0, 0}, {128, 128, 1, 0}, {-128, -128, 0, 1}, {128, -128, 1, 1}},
                  "new");
    for (const cColorUvVertex& vertex : VerticesOf<cColorUvVertex>(sprite))
    {
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(IndicesOf(sprite), (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_TRUE(sprite.IsMarkedForRebuild());  // stays marked
}

TEST_F(cSpriteTest, SettingsShapeTheQuadAndItsTextureArea)
{
    struct cCase
    {
        const char* what;
        void (*setup)(cSprite&);
        std::vector<cCorner> corners;
    };
    const cCase cases[] = {
        {"billboard off mirrors u", [](cSprite& s) { s.SetBillboard(false); },
         {{-128, 128, 1, 0}, {128, 128, 0, 0}, {-128, -128, 1, 1}, {128, -128, 0, 1}}},
        {"atlas cell 3 of 2 x 2", [](cSprite& s) { s.SetColumns(2), s.SetFrame(3); },
         {{-128, 128, 0.5f, 0.5f}, {128, 128, 1, 0.5f}, {-128, -128, 0.5f, 1}, {128, -128, 1, 1}}},
        {"atlas cell 2 with a part of it",
         [](cSprite& s) { s.SetColumns(2), s.SetFrame(2), s.SetTextureRect(0.5f, 0, 1, 0.5f); },
         {{-128, 128, 0.25f, 0.5f}, {128, 128, 0.5f, 0.5f}, {-128, -128, 0.25f, 0.75f}, {128, -128, 0.5f, 0.75f}}},
        {"corner pivot, y down", [](cSprite& s) { s.SetSize(40, 20), s.SetCornerPivot(true), s.SetYDown(true); },
         {{0, 0, 0, 0}, {40, 0, 1, 0}, {0, 20, 0, 1}, {40, 20, 1, 1}}},
        {"corner pivot, y up", [](cSprite& s) { s.SetSize(40, 20), s.SetCornerPivot(true); },
         {{0, 20, 0, 0}, {40, 20, 1, 0}, {0, 0, 0, 1}, {40, 0, 1, 1}}},
        {"centred, y down", [](cSprite& s) { s.SetSize(40, 20), s.SetYDown(true); },
         {{-20, -10, 0, 0}, {20, -10, 1, 0}, {-20, 10, 0, 1}, {20, 10, 1, 1}}},
        {"edge offsets move edges right and down",
         [](cSprite& s) { s.SetSize(100, 100), s.SetEdgeOffsets(0.1f, 0.2f, -0.3f, 0.4f); },
         {{-40, 30, 0, 0}, {20, 30, 1, 0}, {-40, -90, 0, 1}, {20, -90, 1, 1}}},
        {"texture rectangle", [](cSprite& s) { s.SetTextureRect(0.25f, 0.5f, 0.75f, 1.0f); },
         {{-128, 128, 0.25f, 0.5f}, {128, 128, 0.75f, 0.5f}, {-128, -128, 0.25f, 1}, {128, -128, 0.75f, 1}}},
    };
    for (const cCase& c : cases)
    {
        cSprite sprite;
        c.setup(sprite);
        Build(sprite);
        ExpectCorners(CornersOf(sprite), c.corners, c.what);
    }
}

// Edge offsets do not mark the sprite, but a sprite once marked rebuilds at every update.
TEST_F(cSpriteTest, EdgeOffsetsShowAtTheNextUpdate)
{
    cSprite sprite;
    sprite.SetSize(10, 10);
    Build(sprite);
    sprite.SetEdgeOffsets(0.5f, 0, 0, 0);
    Build(sprite);
    EXPECT_NEAR(CornersOf(sprite)[0].x, 0.0f, 1e-6f);
}

TEST_F(cSpriteTest, ColourComesFromTheModelColourWhenSet)
{
    cSprite sprite;
    sprite.SetColor(0xFF00FF00);
    Build(sprite);
    EXPECT_EQ(VerticesOf<cColorUvVertex>(sprite)[0].color, 0xFF00FF00u);
    EXPECT_EQ(sprite.GetModelColor(), 0xFF00FF00u);

    // A fade on the model moves the vertex colour; SetColor with the sprite's colour does
    // nothing (the fade goes on), another colour cancels it.
    sprite.FadeColor(0xFF000000, 0xFFFFFFFF, 1.0f);
    sprite.SetColor(0xFF00FF00);
    EXPECT_TRUE(sprite.IsFading());
    sprite.Update(0.5f);
    Build(sprite);
    EXPECT_EQ(VerticesOf<cColorUvVertex>(sprite)[0].color, sprite.GetModelColor());
    EXPECT_EQ(sprite.GetColor(), sprite.GetModelColor());
    sprite.SetColor(0xFF0000FF);
    EXPECT_FALSE(sprite.IsFading());

    // With the model colour 0 the sprite keeps its own vertex colour.
    cSprite plain;
    static_cast<cModel&>(plain).SetColor(0);
    plain.SetColor(0x80FFFFFF);
    static_cast<cModel&>(plain).SetColor(0);
    Build(plain);
    EXPECT_EQ(VerticesOf<cColorUvVertex>(plain)[0].color, 0x80FFFFFFu);
}

// The image part of a texture is mapped with its rows reversed; a 513 x 257 image becomes a
// 1024 x 1024 texture, so the image part spans 512 / 1024 by 256 / 1024.
TEST_F(cSpriteTest, UsedSizeOfTheStageTextureLimitsAndReversesTheMapping)
{
    std::string path = std::string(QORRIN_TEST_OUTPUT_DIR) + "/sprite_image_513x257.png";
    cTestImage image(513, 257);
    ASSERT_TRUE(image.WritePng(path));
    auto* texture = QNEW cTexture;
    ASSERT_TRUE(texture->LoadImage(path.c_str(), "image"));
    ASSERT_EQ(texture->GetUsedWidth(), 513u);
    ASSERT_EQ(texture->GetInfo().width, 1024u);

    cSprite sprite;
    sprite.SetSubsetTexture(0, texture, 0);
    Build(sprite);
    ExpectCorners(CornersOf(sprite), {{-128, 128, 0, 0.25f}, {128, 128, 0.5f, 0.25f}, {-128, -128, 0, 0}, {128, -128, 0.5f, 0}},
                  "billboard");
    sprite.SetBillboard(false);
    Build(sprite);
    ExpectCorners(CornersOf(sprite), {{-128, 128, 0.5f, 0.25f}, {128, 128, 0, 0.25f}, {-128, -128, 0.5f, 0}, {128, -128, 0, 0}},
                  "mirrored");
    // An atlas cell ignores the used size.
    sprite.SetFrame(0);
    Build(sprite);
    EXPECT_EQ(CornersOf(sprite)[3].u, 1.0f);

    // A texture without an image part is shown whole.
    auto* target = QNEW cTexture;
    ASSERT_TRUE(target->Create(kTextureFormatArgb32, "target", 64, 64, kTextureNormal, false));
    cSprite onTarget;
    onTarget.SetSubsetTexture(0, target, 0);
    Build(onTarget);
    ExpectCorners(CornersOf(onTarget), {{-128, 128, 0, 0}, {128, 128, 1, 0}, {-128, -128, 0, 1}, {128, -128, 1, 1}},
                  "no image part");

    sprite.Clear();
    onTarget.Clear();
    EXPECT_EQ(texture->GetUses().GetCount() + target->GetUses().GetCount(), 0);
    delete texture;
    delete target;
}
}  // namespace
