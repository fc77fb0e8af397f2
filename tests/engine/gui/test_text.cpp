// The text widget: its colour and alpha codes, texts cut short by their end,
// word wrap and line feeds, alignment, atlas cells, glyph widths from a
// metrics file, the colour fade, a text placed in the world and texts too long
// for 16-bit indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cRectangle.h"
#include "engine/gui/cFont.h"
#include "engine/gui/cText.h"
#include "source/base/Color.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cGlyphQuads.h"

namespace
{

class cTextTest : public cGuiTest
{
protected:
    cTextTest()
    {
        ::mkdir("Data", 0700);
        ::mkdir("Data/FontMetrics", 0700);
        files = QNEW cFileSystem();
    }
    ~cTextTest() override
    {
        for (cText* text : texts)
        {
            delete text;
        }
        delete files;
    }

    // "FontMetrics/<name>.qfm" with every glyph a full cell except those given.
    static void WriteMetrics(const std::string& name, const std::vector<std::pair<int, uint16_t>>& widths,
                             int glyphCount = 256)
    {
        std::vector<uint16_t> values(size_t(glyphCount), 64);
        for (const auto& [glyph, value] : widths)
        {
            values[size_t(glyph)] = value;
        }
        std::ofstream out("Data/FontMetrics/" + name + ".qfm", std::ios::binary);
        for (uint16_t value : values)
        {
            const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
            out.write(bytes, 2);
        }
    }

    // A text in the font "system" (every glyph a full cell: the font was loaded before
    // any metrics existed), 100 wide, cells 16 x 24, no letter spacing.
    cText* MakeText(const char* content, float width = 100.0f)
    {
        auto* text = QNEW cText();
        text->SetFont("system");
        text->SetStyle(cText::kAlignLeft, 16.0f, 24.0f, 0.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f);
        text->SetSize(width, 200.0f);
        text->SetText(content);
        texts.push_back(text);
        return text;
    }

    static std::vector<cGlyphQuad> Laid(cText* text)
    {
        text->Layout();
        return ReadGlyphQuads(*text->GetModel());
    }

    // The glyphs of each line, lines told apart by their top edge.
    static std::vector<std::string> Lines(cText* text)
    {
        std::vector<std::string> lines;
        for (const cGlyphQuad& quad : Laid(text))
        {
            const size_t line = size_t(std::lround(quad.top / text->GetCharacterHeight()));
            if (lines.size() <= line)
            {
                lines.resize(line + 1);
            }
            lines[line] += char(quad.glyph);
        }
        return lines;
    }

    cScratchFolder folder{true};
    cFileSystem* files = nullptr;
    std::vector<cText*> texts;
};

TEST_F(cTextTest, CodesSetColoursAndAlphaOrShowTheirBytes)
{
    struct cCase
    {
        const char* text;
        uint32_t ownTop;
        uint32_t ownBottom;
        const char* shown;
        uint32_t lastTop;  // colours of the last glyph
        uint32_t lastBottom;
    };
    const cCase cases[] = {
        {"#crA", 0xFFFFFFFF, 0x80FFFFFF, "A", 0xFFFFFFFF, 0x80FF0000},
        {"#CrA#C0B", 0x20123456, 0xFFFFFFFF, "AB", 0x20123456, 0xFFFFFFFF},
        {"#CgA", 0x20123456, 0xFFFFFFFF, "A", 0x2000FF00, 0xFFFFFFFF},
        {"#O2A", 0xFFFFFFFF, 0xFFFFFFFF, "A", 0x80FFFFFF, 0xFFFFFFFF},
        {"#O2", 0x00FFFFFF, 0xFFFFFFFF, "O2", 0x00FFFFFF, 0xFFFFFFFF},
        {"#o1A", 0xFFFFFFFF, 0xFFFFFFFF, "A", 0xFFFFFFFF, 0x40FFFFFF},
        {"#O1#O0A", 0xC0FFFFFF, 0xFFFFFFFF, "A", 0xC0FFFFFF, 0xFFFFFFFF},
        {"#O9A", 0xFFFFFFFF, 0xFFFFFFFF, "A", 0xFFFFFFFF, 0xFFFFFFFF},
        {"#x", 0xFFFFFFFF, 0xFFFFFFFF, "x", 0xFFFFFFFF, 0xFFFFFFFF},
        {"#CzA", 0xFF123456, 0xFF654321, "A", 0xFF123456, 0xFF654321},
        {"##A", 0xFFFFFFFF, 0xFFFFFFFF, "#A", 0xFFFFFFFF, 0xFFFFFFFF},
        // Colours carry over line breaks.
        {"#cbA\nB", 0xFFFFFFFF, 0xFFFFFFFF, "AB", 0xFFFFFFFF, 0xFF4040FF},
        // Codes and wide glyphs cut short by the end of the text end it.
        {"AB#", 0xFFFFFFFF, 0xFFFFFFFF, "AB", 0xFFFFFFFF, 0xFFFFFFFF},
        {"AB#C", 0xFFFFFFFF, 0xFFFFFFFF, "AB", 0xFFFFFFFF, 0xFFFFFFFF},
        {"AB#o", 0xFFFFFFFF, 0xFFFFFFFF, "AB", 0xFFFFFFFF, 0xFFFFFFFF},
        {"AB\xFF\x81", 0xFFFFFFFF, 0xFFFFFFFF, "AB", 0xFFFFFFFF, 0xFFFFFFFF},
        // A transparent colour keeps no alpha code: "O" shows, even as the last byte.
        {"A#O", 0x00FFFFFF, 0xFFFFFFFF, "AO", 0x00FFFFFF, 0xFFFFFFFF},
        // Wide glyphs: 127, 255; 256 and negative numbers have no cell and are skipped.
        {"\xFF\x81\x7F\xFF\x81\xFF", 0xFFFFFFFF, 0xFFFFFFFF, "\x7F\xFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {"A\xFF\x82\x80\xFF\x80\x41" "B", 0xFFFFFFFF, 0xFFFFFFFF, "AB", 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const cCase& test : cases)
    {
        cText* text = MakeText(test.text, 1000.0f);
        text->SetColors(test.ownTop, test.ownBottom);
        std::vector<cGlyphQuad> quads = Laid(text);
        EXPECT_EQ(GlyphString(quads), test.shown) << test.text;
        ASSERT_FALSE(quads.empty()) << test.text;
        EXPECT_EQ(quads.back().topColor, test.lastTop) << test.text;
        EXPECT_EQ(quads.back().bottomColor, test.lastBottom) << test.text;
        EXPECT_EQ(text->GetGlyphCount(), int(quads.size()));
    }
}

TEST_F(cTextTest, WrapsAtBlanksAndLineFeeds)
{
    struct cCase
    {
        const char* text;
        std::vector<std::string> lines;
    };
    const cCase cases[] = {
        {"abcd efgh ij", {"abcd", "efgh", "ij"}},
        {"abcdefghijkl", {"abcdefghijkl"}},  // a word longer than the width stays whole
        {"ab cd", {"ab cd"}},
        {"ab\ncd", {"ab", "cd"}},
        {"ab\n\ncd", {"ab", "", "cd"}},
        {" abcdefg", {" abcdefg"}},  // a leading blank is no break point
        // Codes are measured as they are drawn, so wrapping eats no character.
        {"#xab cd", {"xab cd"}},
        {"ab#Crcd efgh", {"abcd", "efgh"}},
    };
    for (const cCase& test : cases)
    {
        cText* text = MakeText(test.text);
        EXPECT_EQ(Lines(text), test.lines) << test.text;
    }

    // Every line starts at x 0; the text's extent covers all of it.
    cText* text = MakeText("abcd efgh ij");
    std::vector<cGlyphQuad> quads = Laid(text);
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_EQ(quads[0].left, 0.0f);
    EXPECT_EQ(quads[4].left, 0.0f);
    EXPECT_EQ(quads[8].left, 0.0f);
    EXPECT_FLOAT_EQ(quads[4].top, 24.0f);
    EXPECT_FLOAT_EQ(quads[9].bottom, 72.0f);
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 64.0f);
    EXPECT_FLOAT_EQ(text->GetTextHeight(), 72.0f);
}

TEST_F(cTextTest, AlignmentPlacesEachLineWithinTheWidth)
{
    struct cCase
    {
        int alignment;
        float firstLineX;
        float lastLineX;  // "ij", 32 wide
    };
    const cCase cases[] = {{cText::kAlignLeft, 0.0f, 0.0f}, {cText::kAlignCentre, 18.0f, 34.0f},
                           {cText::kAlignRight, 36.0f, 68.0f}};
    for (const cCase& test : cases)
    {
        cText* text = MakeText("abcd efgh ij");
        text->SetAlignment(test.alignment);
        std::vector<cGlyphQuad> quads = Laid(text);
        ASSERT_EQ(quads.size(), 10u);
        EXPECT_FLOAT_EQ(quads[0].left, test.firstLineX) << "alignment " << test.alignment;
        EXPECT_FLOAT_EQ(quads[8].left, test.lastLineX) << "alignment " << test.alignment;
    }
}

TEST_F(cTextTest, QuadsCarryTheGlyphCellTheGradientAndTheirIndices)
{
    cText* text = MakeText("AB");
    text->SetColors(0x11223344, 0x55667788);
    text->SetOffset(cVector{3.0f, 4.0f, 5.0f});
    std::vector<cGlyphQuad> quads = Laid(text);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].u, 0.0625f);  // glyph 65: column 1, row 4
    EXPECT_FLOAT_EQ(quads[0].v, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].u1, 0.125f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.3125f);
    EXPECT_EQ(quads[1].glyph, 66);
    EXPECT_EQ(quads[0].topColor, 0x11223344u);
    EXPECT_EQ(quads[0].bottomColor, 0x55667788u);
    EXPECT_FLOAT_EQ(quads[0].left, 3.0f);
    EXPECT_FLOAT_EQ(quads[0].right, 19.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 4.0f);
    EXPECT_FLOAT_EQ(quads[0].bottom, 28.0f);
    EXPECT_FLOAT_EQ(quads[0].z, 5.0f);
    EXPECT_FLOAT_EQ(quads[1].left, 19.0f);
    EXPECT_EQ(ReadIndices(*text->GetModel()), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    EXPECT_EQ(text->GetModel()->GetIndexFormat(), kIndex16);
}

TEST_F(cTextTest, MetricsWidthsNarrowTheGlyphAndItsAdvance)
{
    WriteMetrics("narrow", {{'A', 32}, {'B', 48}});
    cText* text = MakeText("AAB");
    text->SetFont("narrow");
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_EQ(text->GetFont()->GetWidth('A'), 0.5f);
    text->SetLetterSpacing(0.125f);
    std::vector<cGlyphQuad> quads = Laid(text);
    ASSERT_EQ(quads.size(), 3u);
    // The cell is shifted left by a quarter of the character width; the pen advances by
    // 0.5 + 0.125 cells.
    EXPECT_FLOAT_EQ(quads[0].left, -4.0f);
    EXPECT_FLOAT_EQ(quads[1].left, 6.0f);
    // B (0.75) starts its visible part at 20: its cell at 20 - 2.
    EXPECT_FLOAT_EQ(quads[2].left, 18.0f);
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 34.0f);

    // Fixed pitch ignores the widths.
    text->SetProportional(false);
    quads = Laid(text);
    EXPECT_FLOAT_EQ(quads[1].left, 18.0f);

    // A short metrics file leaves the glyphs it does not cover at a full cell.
    WriteMetrics("short", {{'A', 16}}, 70);
    cText* shortText = MakeText("A");
    shortText->SetFont("short");
    EXPECT_EQ(shortText->GetFont()->GetWidth('A'), 0.25f);
    EXPECT_EQ(shortText->GetFont()->GetWidth('z'), 1.0f);
}

TEST_F(cTextTest, FadeShowsTheTextAndHidesItWhenBothColoursEndTransparent)
{
    cText* text = MakeText("fade");
    text->SetHidden(true);
    text->FadeColors(0x00FFFFFF, 0x00000000, 1.0f);
    EXPECT_TRUE(text->IsHidden()) << "the fade starts with the next update";
    text->Layout();
    text->Update(0.5f, 0.5f);
    EXPECT_FALSE(text->IsHidden());
    EXPECT_TRUE(text->IsDirty());
    EXPECT_EQ(text->GetTopColor() >> 24, 0x80u);  // 255 x 128 / 255
    text->Update(0.75f, 0.75f);
    EXPECT_TRUE(text->IsHidden());
    EXPECT_FALSE(text->IsFading());
    EXPECT_EQ(text->GetTopColor() >> 24, 0u);

    // A fade to a visible colour leaves the text shown.
    text->FadeColors(0xFF000000, 0x00000000, 0.5f);
    text->Update(1.0f, 1.0f);
    EXPECT_FALSE(text->IsHidden());
    EXPECT_FALSE(text->IsFading());

    // Without time to fade over, the colours are the targets at once.
    text->FadeColors(0x00FFFFFF, 0x00FFFFFF, 0.0f);
    EXPECT_TRUE(text->IsHidden());
    EXPECT_EQ(text->GetTopColor(), 0x00FFFFFFu);
}

// The plate lies behind the glyphs (drawn first), spans their laid-out extent grown by the margin
// on every side (a centred line included), fades with the text, and vanishes with no glyphs.
TEST_F(cTextTest, APlateBacksTheLaidOutGlyphsAndFadesWithThem)
{
    cText* text = MakeText("abcd efgh ij");
    text->SetAlignment(cText::kAlignCentre);
    text->SetPlate(0xC0000000, 4.0f);
    text->Layout();
    cRectangle* plate = text->GetPlate();
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(text->GetModelCount(), 2);
    EXPECT_EQ(static_cast<const cBody*>(text)->GetModel(0), plate) << "drawn before the glyphs";
    // Lines "abcd" at 18..82, "efgh" likewise, "ij" at 34..66: three lines of 24.
    EXPECT_FLOAT_EQ(plate->GetWidth(), 64.0f + 8.0f);
    EXPECT_FLOAT_EQ(plate->GetHeight(), 72.0f + 8.0f);
    EXPECT_EQ(plate->GetCornerColor(0), 0xC0000000u);
    EXPECT_EQ(plate->GetCornerColor(3), 0xC0000000u);

    text->SetColors(0x80FFFFFF, 0x40FFFFFF);
    text->Layout();
    EXPECT_EQ(plate->GetCornerColor(0) >> 24, 0xC0u * 0x80u / 0xFFu) << "scaled by the text's alpha";

    text->SetText("");
    text->Layout();
    EXPECT_FLOAT_EQ(plate->GetWidth(), 0.0f);

    // A text without a plate keeps its one model.
    EXPECT_EQ(MakeText("plain")->GetModelCount(), 1);
}

// A world text (y up, facing the camera) gets its plate too: it hangs from above the first line
// over all of them, winds as the glyphs do, faces the camera with them from the same place, and is
// drawn by the material that sorts before the world texts' own.
TEST_F(cTextTest, AWorldTextsPlateHangsBehindItsLinesAndFacesTheCameraWithThem)
{
    cText* text = MakeText("abcd efgh ij");
    text->SetYDown(false);
    text->SetFacesCamera(true);
    text->SetIPosition(-50.0f, 20.0f);
    text->SetAlignment(cText::kAlignCentre);
    text->SetPlate(0xC0000000, 4.0f);
    const std::vector<cGlyphQuad> quads = Laid(text);
    cRectangle* plate = text->GetPlate();
    ASSERT_NE(plate, nullptr);
    ASSERT_FALSE(quads.empty());
    EXPECT_TRUE(plate->IsBillboard());
    EXPECT_EQ(std::string(plate->GetSubsetMaterialName(0).GetText()), "SYSTEM/zbackplate");
    // Three lines of 24 running down from 0: the plate from 4 over the first to 4 under the last.
    EXPECT_FLOAT_EQ(plate->GetWidth(), 64.0f + 8.0f);
    EXPECT_FLOAT_EQ(plate->GetHeight(), -(72.0f + 8.0f)) << "hanging down, wound as the glyphs";
    text->UpdateTransform(cMatrix(), true);
    const cVector corner = plate->GetBillboardOffset();
    const cVector glyphs = text->GetModel()->GetBillboardOffset();
    EXPECT_FLOAT_EQ(corner.y - glyphs.y, 4.0f);
    EXPECT_EQ(plate->GetLocalMatrix().GetTranslation().x, 0.0f) << "placed by its offset alone";
    float lowest = 1e9f;
    float highest = -1e9f;
    for (const cGlyphQuad& quad : quads)
    {
        lowest = std::min({lowest, quad.top, quad.bottom});
        highest = std::max({highest, quad.top, quad.bottom});
    }
    EXPECT_FLOAT_EQ(corner.y - glyphs.y + plate->GetHeight(), lowest - 4.0f);
    EXPECT_FLOAT_EQ(corner.y - glyphs.y, highest + 4.0f);
}

// A world text hidden through frames of the transform pass while it moves and changes its words
// stands, the frame it is shown again, where a text that was never hidden stands: its glyphs and
// its plate at the new place, the plate round the new lines.
TEST_F(cTextTest, AWorldTextShownAgainTakesItsPlaceAsOneNeverHidden)
{
    auto worldText = [this](bool hiddenMeanwhile)
    {
        cText* text = MakeText("abcd");
        text->SetYDown(false);
        text->SetFacesCamera(true);
        text->SetAlignment(cText::kAlignCentre);
        text->SetPlate(0xC0000000, 4.0f);
        text->SetIPosition(-50.0f, 20.0f);
        text->SetHidden(hiddenMeanwhile);
        text->UpdateTransform(cMatrix(), true);
        text->SetIPosition(-30.0f, 55.0f);
        text->SetText("abcd efgh ij");
        text->UpdateTransform(cMatrix(), true);
        text->SetHidden(false);
        text->UpdateTransform(cMatrix(), true);
        return text;
    };
    const cText* shown = worldText(false);
    const cText* hidden = worldText(true);
    const cVector glyphs = hidden->GetModel()->GetBillboardOffset();
    EXPECT_EQ(glyphs.x, -30.0f);
    EXPECT_EQ(glyphs.y, 55.0f);
    EXPECT_EQ(glyphs.x, shown->GetModel()->GetBillboardOffset().x);
    EXPECT_EQ(glyphs.y, shown->GetModel()->GetBillboardOffset().y);
    const cVector corner = hidden->GetPlate()->GetBillboardOffset();
    EXPECT_EQ(corner.x, shown->GetPlate()->GetBillboardOffset().x);
    EXPECT_EQ(corner.y, shown->GetPlate()->GetBillboardOffset().y);
    EXPECT_FLOAT_EQ(hidden->GetPlate()->GetHeight(), -(72.0f + 8.0f)) << "round the three new lines";
}

// Counts its updates: it runs only while the text above it is shown.
class cCountingBody : public cBody
{
public:
    void Update(float, float) override { updates++; }
    int updates = 0;
};

// A hidden, idle text is passed over by its parent's update; whatever gives it work again
// wakes it: a fade, a move (one that ends hidden too), being shown or being killed.
TEST_F(cTextTest, AHiddenIdleTextUnderABodyWakesForAFadeAMoveBeingShownOrKilled)
{
    struct cCase
    {
        const char* name;
        std::function<void(cText&)> wake;
        std::function<void(const cText&, const cCountingBody&)> check;
    };
    const cCase cases[] = {
        {"fade", [](cText& text) { text.FadeColors(0xFFFFFFFF, 0xFFFFFFFF, 1.0f); },
         [](const cText& text, const cCountingBody&)
         {
             EXPECT_FALSE(text.IsHidden());
             EXPECT_EQ(text.GetTopColor(), LerpColor(0, 0xFFFFFFFF, 0.5f));
         }},
        {"move", [](cText& text) { text.MoveTo(true, 40.0f, 0.0f, 1.0f, 0.0f); },
         [](const cText& text, const cCountingBody&)
         {
             EXPECT_GT(text.GetX(), 0.0f);
             EXPECT_LT(text.GetX(), 40.0f);
             EXPECT_TRUE(text.IsHidden());
         }},
        {"shown", [](cText& text) { text.SetHidden(false); },
         [](const cText&, const cCountingBody& below) { EXPECT_EQ(below.updates, 1); }},
        {"killed", [](cText& text) { text.Kill(); },
         [](const cText& text, const cCountingBody&) { EXPECT_TRUE(text.IsRemovable()); }},
    };
    for (const cCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        cBody parent;
        auto* text = QNEW cText();
        text->SetFont("system");
        text->SetText("idle");
        text->SetColors(0, 0);
        text->SetHidden(true);
        text->AddToParent(&parent);
        auto* below = QNEW cCountingBody;
        below->AddToParent(text);
        for (int pass = 0; pass < 3; pass++)
        {
            parent.Update(0.1f, 0.1f);
        }
        ASSERT_TRUE(text->IsUpdateIdle());
        test.wake(*text);
        parent.Update(0.5f, 0.5f);
        test.check(*text, *below);
    }
}

TEST_F(cTextTest, AnEqualTextIsNotLaidOutAgain)
{
    cText* text = MakeText("same");
    text->Layout();
    ASSERT_FALSE(text->IsDirty());
    text->SetText("same");
    EXPECT_FALSE(text->IsDirty());
    text->SetText("other");
    EXPECT_TRUE(text->IsDirty());
    EXPECT_EQ(std::string(text->GetText().GetText()), "other");
}

TEST_F(cTextTest, WithoutAFontNothingIsBuilt)
{
    cText text;
    text.SetText("nothing");
    text.Layout();
    EXPECT_EQ(text.GetGlyphCount(), 0);
    EXPECT_EQ(text.GetModel()->GetVertexCount(), 0);
    EXPECT_EQ(text.GetTextWidth(), 0.0f);
    EXPECT_EQ(text.GetTextHeight(), 0.0f);
}

TEST_F(cTextTest, ATextPlacedInTheWorldRunsItsLinesUpwards)
{
    // A floating text over a bug: not placed by the widget position, y down cleared.
    cText* text = MakeText("A\nB");
    text->SetFollowsPosition(false);
    text->SetModelsFollowSize(false);
    text->SetYDown(false);
    text->SetIPosition(300.0f, 400.0f);
    text->SetPositionXYZ(5.0f, 6.0f, 7.0f);
    text->SetOffset(cVector{0.0f, 10.0f, 0.0f});
    text->UpdateTransform(cMatrix(), true);
    EXPECT_EQ(text->GetWorldPosition().x, 5.0f);
    EXPECT_EQ(text->GetWorldPosition().z, 7.0f);

    std::vector<cGlyphQuad> quads = ReadGlyphQuads(*text->GetModel());
    ASSERT_EQ(quads.size(), 2u);
    // Each glyph's upper edge lies at the higher y; the second line sits below the first.
    EXPECT_FLOAT_EQ(quads[0].top, 10.0f);
    EXPECT_FLOAT_EQ(quads[0].bottom, -14.0f);
    EXPECT_FLOAT_EQ(quads[1].top, -14.0f);
    EXPECT_FLOAT_EQ(quads[1].bottom, -38.0f);
    // The extent is given the screen's way round.
    EXPECT_FLOAT_EQ(text->GetTextHeight(), 58.0f);

    // Line spacing widens the gap between lines in the world too.
    text->SetLineSpacing(0.5f);
    quads = Laid(text);
    EXPECT_FLOAT_EQ(quads[1].top, -26.0f);
}

TEST_F(cTextTest, LongTextsSwitchToWideIndices)
{
    const int count = 20000;
    cText* text = MakeText(std::string(size_t(count), 'a').c_str(), 1.0e9f);
    std::vector<cGlyphQuad> quads = Laid(text);
    ASSERT_EQ(int(quads.size()), count);
    EXPECT_EQ(text->GetModel()->GetIndexFormat(), kIndex32);
    std::vector<uint32_t> indices = ReadIndices(*text->GetModel());
    ASSERT_EQ(int(indices.size()), 6 * count);
    EXPECT_EQ(indices[6 * (count - 1) + 3], uint32_t(4 * (count - 1) + 3));

    text->SetText("ab");
    quads = Laid(text);
    EXPECT_EQ(quads.size(), 2u);
    EXPECT_EQ(text->GetModel()->GetIndexFormat(), kIndex16);
    EXPECT_EQ(ReadIndices(*text->GetModel()), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
}

}  // namespace
