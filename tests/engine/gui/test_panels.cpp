// Panels (rectangle or polygon fill, plain or shaded border, soft shadow),
// image panels (sized from their texture, colour fades) and faders (timed
// strength, clear and full states).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cLine.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cShape.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cPanel.h"
#include "engine/gui/ciImagePanel.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

// Copies a model's vertices out as the given type. A model whose stride differs from the type's
// size yields an empty vector, so a wrong vertex format shows up as a failed size check instead of
// memory read with the wrong layout.
template <typename Vertex>
std::vector<Vertex> VerticesOf(const cModel& model)
{
    std::vector<Vertex> vertices;
    if (model.GetVertexStride() != sizeof(Vertex))
    {
        return vertices;
    }
    const auto* data = reinterpret_cast<const Vertex*>(model.GetVertexData());
    for (int i = 0; i < model.GetVertexCount(); ++i)
    {
        vertices.push_back(data[i]);
    }
    return vertices;
}

// Positions and colours as text, so that two ribbons compare in one expectation.
std::vector<std::string> Describe(const cModel& model)
{
    std::vector<std::string> lines;
    for (const cColorVertex& vertex : VerticesOf<cColorVertex>(model))
    {
        char text[96];
        // Prints x, y and colour; z is left out, so a difference in depth alone goes unseen. %g
        // keeps six significant digits, which hides tiny rounding differences between two ribbons.
        std::snprintf(text, sizeof text, "%g %g %08X", double(vertex.x), double(vertex.y), vertex.color);
        lines.push_back(text);
    }
    return lines;
}

// What the panel's border must be: the outline with one band, lit for the shaded styles.
void BuildReferenceBorder(cLine& line, const std::vector<cVector>& outline, int style, uint32_t color, float width)
{
    for (size_t i = 0; i < outline.size(); ++i)
    {
        line.SetPoint(int(i), outline[i].x, outline[i].y, outline[i].z);
    }
    struct cLight
    {
        float x, y, z;
        bool flip;
    };
    // Indexed by style. Entry 0 is a filler that is never read. Styles 1 and 2 share one light
    // direction and differ only in the flip; styles 3 and 4 do the same with x and y negated.
    const cLight lights[5] = {{0, 0, 0, false}, {1, 2, -2, false}, {1, 2, -2, true}, {-1, -2, -2, false},
                              {-1, -2, -2, true}};
    // The bounds also protect the table: style 5 is tested too and would read past its five
    // entries.
    if (style >= 1 && style <= 4)
    {
        line.SetFlatSegments(true);
        line.ApplyLighting(std::sin(3.14159265f / 4), lights[style].x, lights[style].y, lights[style].z,
                           lights[style].flip);
    }
    line.SetCenterColor(color);
    // The band has the same colour as the centre, so the border does not fade across its width,
    // unlike the shadow edge further down.
    line.SetBand(width, color);
    line.SetClosed(true);
    // Rebuild comes last so that the vertices take in the points, lighting, colours and closing
    // set above.
    line.Rebuild();
}

class cPanelTest : public cGuiTest
{
protected:
    // Layout and a transform update, which rebuilds the marked models.
    static void Build(cInterfaceObject& widget) { widget.UpdateTransform(cMatrix(), true); }
};

TEST_F(cPanelTest, RectanglePanelFillsWithAGradientAndBordersItsEdges)
{
    // Up to two points the panel stays a rectangle.
    for (int pointCount : {0, 2})
    {
        cPanel panel;
        panel.SetSize(200, 100);
        for (int i = 0; i < pointCount; ++i)
        {
            // With two points, (0, 0) and (50, 0), the expectations stay those of the bare
            // rectangle: the points must leave no trace in the fill or the border.
            panel.SetPoint(i, cVector{float(i) * 50, 0, 0});
        }
        panel.SetStyle(0xFF102030, 0xFF405060, 0, 0xFFFFFF00, 3);
        Build(panel);

        std::vector<cColorUvVertex> fill = VerticesOf<cColorUvVertex>(*panel.GetFill());
        // Asserted, not just expected, because the lines below index up to 3. Vertices 0 and 1 are
        // the top edge and carry the first style colour; 2 and 3 are the bottom edge and carry the
        // second.
        ASSERT_EQ(fill.size(), 4u) << pointCount << " points";
        EXPECT_EQ(fill[1].x, 200.0f);
        EXPECT_EQ(fill[2].y, 100.0f);
        EXPECT_EQ(fill[0].color, 0xFF102030u);
        EXPECT_EQ(fill[1].color, 0xFF102030u);
        EXPECT_EQ(fill[2].color, 0xFF405060u);
        EXPECT_EQ(fill[3].color, 0xFF405060u);
        EXPECT_EQ(panel.GetShape()->GetVertexCount(), 0);

        cLine reference;
        BuildReferenceBorder(reference, {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {0, 100, 0}}, 0, 0xFFFFFF00, 3);
        EXPECT_EQ(Describe(*panel.GetBorder()), Describe(reference));
        EXPECT_TRUE(panel.GetBorder()->IsClosed());
    }
}

TEST_F(cPanelTest, ThreePointsMakeATriangleBorderedAndClosed)
{
    cPanel panel;
    panel.SetSize(200, 100);
    // The points are in the panel's own units and are not scaled by its 200 x 100 size: the
    // reference border takes the very same values.
    const std::vector<cVector> triangle = {{10, 0, 0}, {60, 80, 0}, {0, 40, 0}};
    for (size_t i = 0; i < triangle.size(); ++i)
    {
        panel.SetPoint(int(i), triangle[i]);
    }
    panel.SetStyle(0xFF00FF00, 0xFFFF0000, 0, 0xFF000000, 2);
    Build(panel);

    EXPECT_EQ(panel.GetFill()->GetVertexCount(), 0) << "no rectangle in polygon mode";
    ASSERT_EQ(panel.GetShape()->GetPointCount(), 3);
    EXPECT_EQ(panel.GetShape()->GetFillColor(), 0xFF00FF00u) << "the whole polygon in the fill top colour";
    EXPECT_EQ(panel.GetShape()->GetSubsetIndexCount(0), 3) << "one triangle";

    cLine reference;
    BuildReferenceBorder(reference, triangle, 0, 0xFF000000, 2);
    EXPECT_EQ(Describe(*panel.GetBorder()), Describe(reference));

    // Points grow with the origin in between; bad indices are ignored.
    cPanel sparse;
    // The count is the highest accepted index plus one, so setting index 3 on an empty panel gives
    // 4. Index -1 and index kMaxPoints, the first one past the upper limit, must leave it there.
    sparse.SetPoint(3, cVector{5, 5, 0});
    sparse.SetPoint(-1, cVector{9, 9, 0});
    sparse.SetPoint(cPanel::kMaxPoints, cVector{9, 9, 0});
    EXPECT_EQ(sparse.GetPointCount(), 4);
}

TEST_F(cPanelTest, BorderStylesLightTheBevel)
{
    // Runs one past the shaded styles at both ends: 0 and 5 must both give a plain border without
    // flat segments.
    for (int style = 0; style <= 5; ++style)
    {
        cPanel panel;
        panel.SetSize(120, 60);
        panel.SetStyle(0xFFFFFFFF, 0xFFFFFFFF, style, 0xFFC0C0FF, 4);
        Build(panel);
        cLine reference;
        BuildReferenceBorder(reference, {{0, 0, 0}, {120, 0, 0}, {120, 60, 0}, {0, 60, 0}}, style, 0xFFC0C0FF, 4);
        EXPECT_EQ(Describe(*panel.GetBorder()), Describe(reference)) << "style " << style;
        EXPECT_EQ(panel.GetBorder()->HasFlatSegments(), style >= 1 && style <= 4) << "style " << style;
    }
    // Raised and sunken are lit from opposite sides.
    cPanel raised;
    cPanel sunken;
    for (cPanel* panel : {&raised, &sunken})
    {
        panel->SetSize(120, 60);
    }
    // Styles 1 and 3 have lights with opposite x and y. The loop above would still pass if both
    // directions gave equal colours, since its reference is lit the same way; this comparison
    // would not.
    raised.SetStyle(0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFF, 4);
    sunken.SetStyle(0xFFFFFFFF, 0xFFFFFFFF, 3, 0xFFFFFFFF, 4);
    Build(raised);
    Build(sunken);
    EXPECT_NE(raised.GetBorder()->GetPointColor(0), sunken.GetBorder()->GetPointColor(0));
}

TEST_F(cPanelTest, ShadowOnlyWithAShadowColour)
{
    cPanel plain;
    plain.SetSize(100, 50);
    plain.shadowEdgeWidth = 8;
    plain.shadowOffset = cVector{10, 20, 0};
    Build(plain);
    EXPECT_EQ(plain.GetShadow()->GetVertexCount(), 0) << "colour 0: no shadow whatever the edge width";
    EXPECT_EQ(plain.GetShadowEdge()->GetVertexCount(), 0);

    cPanel shadowed;
    shadowed.SetSize(100, 50);
    shadowed.shadowColor = 0x80000000;
    shadowed.shadowEdgeWidth = 8;
    shadowed.shadowOffset = cVector{10, 20, 0};
    // The shadow fields are assigned directly and not through a setter, so the panel is marked by
    // hand before the build.
    shadowed.MarkDirty();
    Build(shadowed);
    std::vector<cColorUvVertex> shadow = VerticesOf<cColorUvVertex>(*shadowed.GetShadow());
    ASSERT_EQ(shadow.size(), 4u);
    // The vertex stays at 100, not 110: the shadow's quad keeps the panel's own coordinates and
    // its model's local matrix carries the offset.
    EXPECT_EQ(shadow[3].x, 100.0f);
    EXPECT_EQ(shadow[3].color, 0x80000000u);
    EXPECT_EQ(shadowed.GetShadow()->GetLocalMatrix().GetTranslation(), (cVector{10, 20, 0}));

    // The edge runs round the moved rectangle and fades to transparent outwards.
    cLine reference;
    // Here the offset is part of the points themselves: the far corner is 10 + 100 = 110 and 20 +
    // 50 = 70.
    const float corners[4][2] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    for (int i = 0; i < 4; ++i)
    {
        reference.SetPoint(i, corners[i][0], corners[i][1], 0);
    }
    reference.SetCenterColor(0x80000000);
    reference.SetBand(8, 0x00000000);
    reference.SetClosed(true);
    reference.Rebuild();
    EXPECT_EQ(Describe(*shadowed.GetShadowEdge()), Describe(reference));

    // Drawing order: shadow, shadow edge, fill, shape, border.
    ASSERT_EQ(shadowed.GetModelCount(), 5);
    // The five models include those without vertices, such as the shape of a panel in rectangle
    // mode.
    EXPECT_EQ(shadowed.GetModel(0), shadowed.GetShadow());
    EXPECT_EQ(shadowed.GetModel(1), shadowed.GetShadowEdge());
    EXPECT_EQ(shadowed.GetModel(2), shadowed.GetFill());
    EXPECT_EQ(shadowed.GetModel(3), shadowed.GetShape());
    EXPECT_EQ(shadowed.GetModel(4), shadowed.GetBorder());
}

TEST_F(cPanelTest, FaderTimings)
{
    // One update and what must hold after it. The seconds are added to those of the earlier steps,
    // as a case runs all its steps on one fader.
    struct cStep
    {
        float seconds;
        float level;
        int state;
        bool active;
        uint32_t drawn;
    };
    struct cCase
    {
        const char* name;
        bool startFull;
        bool fadeIn;
        float duration;
        std::vector<cStep> steps;
    };
    // Half of the 2 s fade leaves level 0.5, drawn with alpha 0.5 x 255 = 127.5, cut to 0x7F. A
    // full fader still counts as active and stays at 1 however long it is updated; a clear one is
    // inactive. Zero and negative durations both end with the first update, even one of 0 seconds.
    const cCase cases[] = {
        {"out of 2 s from full", true, false, 2.0f,
         {{1.0f, 0.5f, cFader::kFadingOut, true, 0x7F000000}, {1.0f, 0.0f, cFader::kClear, false, 0x00000000}}},
        {"in of 0.5 s from clear", false, true, 0.5f,
         {{0.25f, 0.5f, cFader::kFadingIn, true, 0x7F000000},
          {0.25f, 1.0f, cFader::kFull, true, 0xFF000000},
          {1.0f, 1.0f, cFader::kFull, true, 0xFF000000}}},
        {"out of no time", true, false, 0.0f, {{0.0f, 0.0f, cFader::kClear, false, 0x00000000}}},
        {"in of no time", false, true, -1.0f, {{0.0f, 1.0f, cFader::kFull, true, 0xFF000000}}},
    };
    for (const cCase& test : cases)
    {
        cFader fader;
        fader.CreateGraphics();
        EXPECT_FALSE(fader.IsActive()) << "a new fader is clear";
        if (test.startFull)
        {
            fader.Cover();
            // An update of no time, so the full state is checked without any fade progress.
            fader.Update(0.0f, 0.0f);
            EXPECT_EQ(fader.GetState(), int(cFader::kFull)) << test.name;
        }
        else
        {
            fader.SetLevel(0.0f);
        }
        if (test.fadeIn)
        {
            fader.FadeIn(test.duration);
        }
        else
        {
            fader.FadeOut(test.duration);
        }
        for (const cStep& step : test.steps)
        {
            fader.Update(step.seconds, step.seconds);
            EXPECT_FLOAT_EQ(fader.GetLevel(), step.level) << test.name;
            EXPECT_EQ(fader.GetState(), step.state) << test.name;
            EXPECT_EQ(fader.IsActive(), step.active) << test.name;
            EXPECT_EQ(fader.GetRectangle()->GetCornerColor(3), step.drawn) << test.name;
        }
        // The rectangle keeps its full size at the end of every case, including those that end
        // clear.
        EXPECT_EQ(fader.GetRectangle()->GetWidth(), float(kVirtualWidth)) << test.name;
        EXPECT_EQ(fader.GetRectangle()->GetHeight(), 1200.0f) << test.name;
    }
}

TEST_F(cPanelTest, FaderReversedHalfwayGoesOnFromWhereItWas)
{
    cFader fader;
    fader.CreateGraphics();
    fader.SetColor(0xFFFFFFFF);
    fader.Cover();
    fader.FadeOut(2.0f);
    fader.Update(1.0f, 1.0f);
    // The duration is for the whole range, not for what is left of it. Fading out for 1 of 2 s
    // leaves 0.5; fading in at 1 per second for 0.25 s gives 0.75. Stretching the remaining half
    // over the full second would give 0.625.
    fader.FadeIn(1.0f);
    fader.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(fader.GetLevel(), 0.75f);
    // 0.75 x 255 = 191.25, cut to 0xBF; the fade changes the alpha and leaves the white as it is.
    EXPECT_EQ(fader.GetRectangle()->GetCornerColor(0), 0xBFFFFFFFu);

    // One rectangle, whatever CreateGraphics is called; gone again with ReleaseGraphics.
    fader.CreateGraphics();
    EXPECT_EQ(fader.GetModelCount(), 1);
    fader.ReleaseGraphics();
    EXPECT_EQ(fader.GetModelCount(), 0);
    EXPECT_EQ(fader.GetRectangle(), nullptr);
    // The rectangle is gone, so this update has nothing to draw into, yet the level must still go
    // from 0.75 to 1.
    fader.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(fader.GetLevel(), 1.0f) << "fades on without its rectangle";
}

TEST_F(cPanelTest, ImagePanelTakesTheUsedSizeOfItsTexture)
{
    // The texture is 128 x 64 with 128 x 32 of it used, so a panel that took the full size would
    // show up by its height. The file has to exist before SetImage asks for it by name.
    WriteDataFile("Data/Textures/GUI/banner.qtx", QtxBytes(128, 64, 128, 32));
    ciImagePanel panel;
    panel.SetImage("GUI/banner");
    EXPECT_EQ(panel.GetWidth(), 128.0f);
    EXPECT_EQ(panel.GetHeight(), 32.0f);
    EXPECT_TRUE(panel.IsDirty());
    ASSERT_NE(panel.GetImage()->GetSubsetTexture(0, 0), nullptr);
    EXPECT_EQ(std::string(panel.GetImage()->GetSubsetTexture(0, 0)->GetName().GetText()), "GUI/banner");

    panel.UpdateTransform(cMatrix(), true);
    // The sprite's size is read after the transform update, which lays out the marked panel. Its
    // expected position is half the size less one: 128 / 2 - 1 = 63 and 32 / 2 - 1 = 15.
    EXPECT_EQ(panel.GetImage()->GetWidth(), 128.0f);
    EXPECT_EQ(panel.GetImage()->GetHeight(), 32.0f);
    // The sprite is centred on its position.
    EXPECT_EQ(panel.GetImage()->GetLocalMatrix().GetTranslation(), (cVector{63, 15, 0}));
}

TEST_F(cPanelTest, ImagePanelFadesAndHidesWhenTransparent)
{
    struct cCase
    {
        uint32_t target;
        bool hiddenAtEnd;
    };
    // Alpha alone decides the hiding: the first target is white but transparent and ends hidden,
    // the second is opaque grey and stays shown.
    const cCase cases[] = {{0x00FFFFFF, true}, {0xFF808080, false}};
    for (const cCase& test : cases)
    {
        ciImagePanel panel;
        // Hidden beforehand, so that the check after the first update proves the fade itself shows
        // the panel.
        panel.SetHidden(true);
        panel.FadeColor(test.target, 1.0f);
        panel.Update(0.5f, 0.5f);
        EXPECT_FALSE(panel.IsHidden()) << "shown while it fades";
        EXPECT_TRUE(panel.IsFading());
        EXPECT_NE(panel.GetColor(), 0xFFFFFFFFu);
        // Brings the total to 1.25 s, past the 1 s duration, so the fade must stop at its target
        // and not run beyond it.
        panel.Update(0.75f, 0.75f);
        EXPECT_FALSE(panel.IsFading());
        EXPECT_EQ(panel.IsHidden(), test.hiddenAtEnd) << std::hex << test.target;
    }

    ciImagePanel panel;
    panel.FadeColor(0x00000000, 2.0f);
    panel.Update(0.5f, 0.5f);
    panel.SetFrame(0xFF00FF00);
    EXPECT_FALSE(panel.IsFading()) << "set at once, cancelling the fade";
    // Far longer than the 2 s fade: had SetFrame left it running, the panel would now be
    // transparent and hidden.
    panel.Update(5.0f, 5.0f);
    EXPECT_EQ(panel.GetColor(), 0xFF00FF00u);
    EXPECT_FALSE(panel.IsHidden());

    // No update follows before the checks, so the call itself must set the colour and hide the
    // panel.
    panel.FadeColor(0x00000000, 0.0f);
    EXPECT_EQ(panel.GetColor(), 0x00000000u) << "no time: the end of the fade at once";
    EXPECT_TRUE(panel.IsHidden());
}
}  // namespace
