// The console view: nothing while the console is closed; sixteen log rows,
// newest last, and the prompt with its blinking cursor while it is open; the
// script commands; atlas cells and the fixed pitch; rows that do not fit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/core/cModule.h"
#include "engine/gui/cConsoleView.h"
#include "engine/graphics/cTexture.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/cGlyphQuads.h"

namespace
{

class cGameModule : public cModule
{
public:
    cGameModule()
    {
        // The prompt is built from the name and the tag as "Game[GAME]>", 4 + 6 + 1 = 11 bytes.
        // Another tag or name length would shift the glyph and index positions expected further
        // down.
        SetTag("GAME");
        SetName("Game");
    }
};

class cConsoleViewTest : public cGuiTest
{
protected:
    // The module and the console are members, so both are complete before this body runs. The view
    // gets its graphics and its console before the root can update it.
    cConsoleViewTest()
    {
        console.Init();
        view = QNEW cConsoleView();
        view->CreateGraphics();
        view->SetConsole(&console);
        root->AddWidget(view);
        interpreter->SetCurrentModule(&game);
    }
    // The module is a member and dies right after this body, while the interpreter lives on in the
    // base fixture. Clearing the pointer keeps the interpreter from holding a destroyed module.
    ~cConsoleViewTest() override { interpreter->SetCurrentModule(nullptr); }

    // The text of each row (by its top edge), after one frame.
    std::map<int, std::string> Rows(float dt = 0.02f)
    {
        Frame(dt);
        std::map<int, std::string> rows;
        for (const cGlyphQuad& quad : ReadGlyphQuads(*view->GetModel()))
        {
            // The row number is the top edge divided by the character height: 384 / 24 is row 16.
            // Rounding absorbs float error that plain truncation would turn into the row above.
            // The bytes are appended in quad order, and a row without glyphs gets no entry at all.
            rows[int(std::lround(quad.top / view->GetCharacterHeight()))] += char(quad.glyph);
        }
        return rows;
    }

    void Type(const std::string& typed)
    {
        for (char character : typed)
        {
            // Where char is signed, byte 0xC8 would reach the console as -56; the cast keeps it at
            // 200.
            console.OnChar(static_cast<uint8_t>(character));
        }
    }

    cGameModule game;
    cConsole console;
    cConsoleView* view = nullptr;
};

TEST_F(cConsoleViewTest, ShowsSixteenLogRowsAndThePromptOnlyWhileOpen)
{
    console.Print(0, "first", "Game", "GAME");
    console.Print(2, "careful", "World", "WORLD");
    console.Print(4, "broken", "", "");

    // The messages are already in the log, so the empty result comes from the closed console and
    // not from a lack of text.
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(view->IsActive());
    EXPECT_EQ(view->GetRowCount(), 5);

    console.Open();
    std::map<int, std::string> rows = Rows();
    EXPECT_TRUE(view->IsActive());
    // Sixteen log rows and the prompt. Three messages fill the lowest log rows, 13 to 15, with the
    // newest next to the prompt.
    EXPECT_EQ(view->GetRowCount(), 17);
    const std::map<int, std::string> expected = {
        {13, "Game[GAME]: first"},
        {14, "World[WORLD]: Warning: careful"},
        {15, "Error: broken"},
        {16, "Game[GAME]>_"},
    };
    EXPECT_EQ(rows, expected);

    console.Close();
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(view->IsActive());

    // The atlas and material are read after closing: the model keeps its subset even when it has
    // no glyphs to show.
    cTexture* atlas = view->GetModel()->GetSubsetTexture(0, 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetName(), cString("fonts/system"));
    EXPECT_EQ(view->GetModel()->GetSubsetMaterialName(0), cString("SYSTEM/blendedgui"));
}

TEST_F(cConsoleViewTest, PromptCursorBlinksInTheFirstHalfOfEachPeriod)
{
    console.Open();
    Type("run x");
    // With a period of 0.5 the cursor shows until 0.25: on at 0.2, off at 0.3, and on again once
    // the timer wraps to 0.05. The steps stay clear of 0.25 and 0.5 themselves, where float error
    // could tip the result.
    struct cStep
    {
        float dt;
        const char* prompt;
    };
    // The timer after each step: 0.1, 0.2, 0.3, 0.45, 0.55 - 0.5.
    const cStep steps[] = {{0.1f, "Game[GAME]>run x_"}, {0.1f, "Game[GAME]>run x_"}, {0.1f, "Game[GAME]>run x"},
                           {0.15f, "Game[GAME]>run x"}, {0.1f, "Game[GAME]>run x_"}};
    float elapsed = 0.0f;
    for (const cStep& step : steps)
    {
        elapsed += step.dt;
        EXPECT_EQ(Rows(step.dt)[16], step.prompt) << "after " << elapsed << " s";
    }
}

TEST_F(cConsoleViewTest, CommandsSetSizeColoursAndBlinkDelay)
{
    console.Open();
    Type("A");
    // The commands run on one view and their effects add up, so the order of the cases matters.
    // "fontsize 8 12" still holds during both blinkdelay cases, and the bare "fontsize" resets the
    // size but leaves the delay at 2. A delay of 0 is raised to 0.01.
    struct cCase
    {
        const char* line;
        float width, height;
        uint32_t top, bottom;
        float blinkDelay;
    };
    const cCase cases[] = {
        {"colors FF0000FF FFFFFFFF", 16, 24, 0xFF0000FF, 0xFFFFFFFF, 0.5f},
        {"fontsize 8 12", 8, 12, 0xFF0000FF, 0xFFFFFFFF, 0.5f},
        {"blinkdelay 0", 8, 12, 0xFF0000FF, 0xFFFFFFFF, 0.01f},
        {"blinkdelay 2", 8, 12, 0xFF0000FF, 0xFFFFFFFF, 2.0f},
        {"fontsize", 16, 24, 0xFF0000FF, 0xFFFFFFFF, 2.0f},  // the defaults
    };
    for (const cCase& test : cases)
    {
        interpreter->Execute(view, test.line);
        EXPECT_TRUE(view->IsDirty()) << test.line;
        EXPECT_EQ(view->GetCharacterWidth(), test.width) << test.line;
        EXPECT_EQ(view->GetBlinkDelay(), test.blinkDelay) << test.line;
        Frame();
        std::vector<cGlyphQuad> quads = ReadGlyphQuads(*view->GetModel());
        ASSERT_FALSE(quads.empty()) << test.line;
        // The log is empty, so the first quad belongs to the prompt in row 16. Its top is 16 * 24
        // = 384 at the default size and 16 * 12 = 192 after "fontsize 8 12".
        const cGlyphQuad& glyph = quads.front();
        EXPECT_EQ(glyph.topColor, test.top) << test.line;
        EXPECT_EQ(glyph.bottomColor, test.bottom) << test.line;
        EXPECT_FLOAT_EQ(glyph.right - glyph.left, test.width) << test.line;
        EXPECT_FLOAT_EQ(glyph.top, 16 * test.height) << test.line;
    }
}

TEST_F(cConsoleViewTest, GlyphsUseTheByteCellAndOverlapAtSevenTenths)
{
    console.Open();
    Type("\xC8");  // byte 200
    Frame();
    std::vector<cGlyphQuad> quads = ReadGlyphQuads(*view->GetModel());
    // "Game[GAME]>" is 11 bytes: the typed byte is the twelfth glyph of the prompt.
    ASSERT_GE(quads.size(), 12u);
    // Byte 200 is 12 * 16 + 8, hence column 8 and row 12 of a 16 x 16 atlas whose cells are 1 / 16
    // = 0.0625 wide. Glyphs are 16 wide but advance by 16 * 0.7 = 11.2, so this one starts at
    // 123.2 and neighbours overlap by 4.8.
    const cGlyphQuad& typed = quads[11];
    EXPECT_EQ(typed.glyph, 200);
    EXPECT_FLOAT_EQ(typed.u, 0.5f);    // column 8
    EXPECT_FLOAT_EQ(typed.v, 0.75f);   // row 12
    EXPECT_FLOAT_EQ(typed.u1, 0.5625f);
    EXPECT_FLOAT_EQ(typed.v1, 0.8125f);
    EXPECT_FLOAT_EQ(typed.left, 16.0f * 11 * 0.7f);
    EXPECT_FLOAT_EQ(typed.right, 16.0f * 11 * 0.7f + 16.0f);
    EXPECT_FLOAT_EQ(typed.top, 384.0f);
    EXPECT_FLOAT_EQ(typed.bottom, 408.0f);
    EXPECT_EQ(typed.topColor, 0x00808080u);
    EXPECT_EQ(typed.bottomColor, 0xFFFFFFFFu);
    std::vector<uint32_t> indices = ReadIndices(*view->GetModel());
    // A glyph takes four vertices and six indices, so glyph 11 starts at vertex 44 and index 66.
    // Its two triangles share the edge between vertices 45 and 46.
    ASSERT_EQ(indices.size(), 6 * quads.size());
    EXPECT_EQ(std::vector<uint32_t>(indices.begin() + 66, indices.begin() + 72),
              (std::vector<uint32_t>{44, 45, 46, 47, 46, 45}));
}

TEST_F(cConsoleViewTest, RowsThatDoNotFitAreSkippedWhole)
{
    // Rows 0 to 13 take 14 x 130 = 1820 glyphs; row 14 (cut to 255 bytes) would pass 2048
    // and is skipped; the short row 15 and the prompt still fit.
    for (int line = 0; line < 14; ++line)
    {
        console.Print(0, std::string(130, char('a' + line)).c_str(), "", "");
    }
    console.Print(0, std::string(300, 'x').c_str(), "", "");
    console.Print(0, "short", "", "");
    console.Open();
    std::map<int, std::string> rows = Rows();
    // Row 14 would bring the total to 1820 + 255 = 2075. Without it, "short" and the 12 prompt
    // glyphs end at 1837, so 16 of the 17 rows remain.
    EXPECT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[0], std::string(130, 'a'));
    EXPECT_EQ(rows.count(14), 0u);
    EXPECT_EQ(rows[15], "short");
    EXPECT_EQ(rows[16], "Game[GAME]>_");

    // Alone, a long line shows its first 255 bytes and a long input line its last 255.
    console.Clear();
    console.Print(0, (std::string(300, 'x') + "end").c_str(), "", "");
    Type(std::string(280, 'y') + "tail");
    // A visible cursor would add its "_" to the row and spoil the exact match. The input is 284
    // bytes long, so keeping the last 255 also cuts away the "Game[GAME]>" in front of it.
    rows = Rows(0.3f);  // the cursor is off
    EXPECT_EQ(rows[15], std::string(255, 'x'));
    EXPECT_EQ(rows[16], std::string(251, 'y') + "tail");
}

TEST_F(cConsoleViewTest, WithoutAConsoleTheViewStaysEmpty)
{
    cConsoleView lonely;
    lonely.CreateGraphics();
    lonely.Update(0.1f, 0.1f);
    EXPECT_FALSE(lonely.IsActive());
    EXPECT_EQ(lonely.GetModel()->GetVertexCount(), 0);
    // The blink timer runs on even without a console to show.
    EXPECT_FLOAT_EQ(lonely.GetBlinkTimer(), 0.1f);
    // Steps too large to count off one by one still leave the timer inside a period.
    lonely.Update(1.0e30f, 1.0e30f);
    // At 1e30 a float does not change when 0.5 is subtracted, so a loop taking off one period at a
    // time would never end.
    EXPECT_LE(lonely.GetBlinkTimer(), lonely.GetBlinkDelay());
    EXPECT_EQ(lonely.GetName(), cString("ConsoleView"));
    EXPECT_EQ(lonely.GetKind(), cString("ConsoleView"));
    EXPECT_TRUE(lonely.IsMouseTransparent());
}

}  // namespace
