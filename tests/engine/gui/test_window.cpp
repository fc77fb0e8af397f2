// The collapsible window: the octagonal and rectangular layouts with their
// derived colours, and folding and unfolding by a real double click through
// the GUI root, including the push back inside the screen on unfolding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui/cPanel.h"
#include "engine/gui/cText.h"
#include "engine/gui/cWindow.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

constexpr uint32_t kFrameColor = 0xC8102030;  // alpha 200
constexpr uint32_t kTitleColor = 0xFFFFFFFF;
// The derived colours change only the top byte, the alpha, and keep the RGB of their source: 0xC8
// is 200, and 200 x 0.75 = 150 is 0x96. For the title 191.25 must give 191, 0xBF.
constexpr uint32_t kF = 0x96102030;  // frame at alpha 200 x 0.75 = 150
constexpr uint32_t kH = 0x64102030;  // frame at alpha 200 / 2 = 100
constexpr uint32_t kT = 0xBFFFFFFF;  // title at alpha 255 x 0.75 = 191.25, truncated

// Writes each corner as "x,y" text, so a failed comparison prints the corners themselves. The
// order is kept as well, so a polygon with the right corners in another order fails.
std::vector<std::string> Points(const cPanel* panel)
{
    std::vector<std::string> points;
    for (int i = 0; i < panel->GetPointCount(); ++i)
    {
        points.push_back(FormatNumber(panel->GetPoint(i).x) + "," + FormatNumber(panel->GetPoint(i).y));
    }
    return points;
}

// Reads the position a widget keeps relative to its parent: the frame of a window placed at
// 100,100 is expected at 0,0.
std::vector<float> Rect(const cInterfaceObject* widget)
{
    return {widget->GetX(), widget->GetY(), widget->GetWidth(), widget->GetHeight()};
}

class cWindowTest : public cGuiTest
{
protected:
    // Sets the window up completely before it joins the root, then runs one frame, so a test reads
    // a finished layout. The listener is attached before that frame, so it may already hold lines
    // when a test starts.
    cWindow* MakeWindow(int style, float x, float y, float width, float height)
    {
        auto* window = QNEW cWindow();
        window->SetStyle(style);
        window->SetTitle("Nest");
        window->SetColors(kFrameColor, kTitleColor);
        window->SetTitleHeight(40.0f);
        window->SetRect(x, y, width, height);
        window->SetListener(&listener);
        root->AddWidget(window);
        Frame();
        return window;
    }
    // Takes screen coordinates. No frame runs between the two clicks, so they pair up; two calls
    // in a row need a Frame(0.6f) between them, or the later clicks could count with the earlier
    // ones.
    void DoubleClick(int x, int y)
    {
        Click(x, y);
        Click(x, y);
    }
};

TEST_F(cWindowTest, OctagonalFrameAndHexagonalTitleBar)
{
    cWindow* window = MakeWindow(cWindow::kStyleOctagonal, 100, 100, 400, 300);

    cPanel* frame = window->GetFrame();
    EXPECT_EQ(Rect(frame), (std::vector<float>{0, 0, 400, 300}));
    // Each corner is cut by 20, half the title height of 40. The title bar below has its side tips
    // at the same y 20, so its upper edges lie on the frame's upper cuts.
    EXPECT_EQ(Points(frame), (std::vector<std::string>{"0,20", "20,0", "380,0", "400,20", "400,280", "380,300",
                                                        "20,300", "0,280"}));
    EXPECT_EQ(frame->GetFillTopColor(), 0x80000000u);
    EXPECT_EQ(frame->GetFillBottomColor(), 0x80000000u);
    EXPECT_EQ(frame->GetBorderStyle(), cPanel::kBorderRaised);
    EXPECT_EQ(frame->GetBorderColor(), kF);
    EXPECT_EQ(frame->GetBorderWidth(), 3.0f);

    cPanel* bar = window->GetTitleBar();
    EXPECT_EQ(Points(bar),
              (std::vector<std::string>{"0,20", "20,0", "380,0", "400,20", "380,40", "20,40"}));
    EXPECT_EQ(bar->GetFillTopColor(), kH);
    EXPECT_EQ(bar->GetBorderColor(), kH);

    cPanel* content = window->GetContent();
    // The content starts 6 below the 40 high title bar and takes the rest of the height: 300 - 46
    // = 254.
    EXPECT_EQ(Rect(content), (std::vector<float>{0, 46, 400, 254}));
    EXPECT_EQ(content->GetFillTopColor(), 0u);
    EXPECT_EQ(content->GetBorderStyle(), cPanel::kBorderPlain);
    EXPECT_EQ(content->GetBorderWidth(), 0.0f);

    cText* title = window->GetTitleText();
    EXPECT_EQ(Rect(title), (std::vector<float>{0, 0, 400, 40}));
    EXPECT_EQ(title->GetText(), cString("Nest"));
    EXPECT_EQ(title->GetAlignment(), cText::kAlignCentre);
    EXPECT_EQ(title->GetCharacterWidth(), 16.0f);
    EXPECT_EQ(title->GetCharacterHeight(), 40.0f);
    EXPECT_EQ(title->GetLetterSpacing(), 0.0f);
    EXPECT_EQ(title->GetLineSpacing(), 0.0f);
    EXPECT_TRUE(title->IsProportional());
    EXPECT_GT(title->GetGlyphCount(), 0) << "the title is drawn in the window's font";
}

TEST_F(cWindowTest, RectangularStyleDropsThePolygons)
{
    cWindow* window = MakeWindow(cWindow::kStyleOctagonal, 100, 100, 400, 300);
    // Restyling a window that has already been laid out as an octagon is the point here: a window
    // made rectangular from the start could not show leftover corners.
    window->SetStyle(cWindow::kStyleRectangular);
    Frame();

    EXPECT_EQ(window->GetFrame()->GetPointCount(), 0) << "a style change leaves no octagon behind";
    EXPECT_EQ(window->GetTitleBar()->GetPointCount(), 0);
    EXPECT_EQ(Rect(window->GetFrame()), (std::vector<float>{0, 0, 400, 300}));
    EXPECT_EQ(Rect(window->GetTitleBar()), (std::vector<float>{0, 0, 400, 46}));
    // With a border of 3 on each side the width is 400 - 2 x 3 = 394. The top is 3 + 40 + 3 = 46,
    // and 300 - 46 - 3 leaves 251.
    EXPECT_EQ(Rect(window->GetContent()), (std::vector<float>{3, 46, 394, 251}));
    cText* title = window->GetTitleText();
    EXPECT_EQ(Rect(title), (std::vector<float>{3, 3, 394, 40}));
    EXPECT_EQ(title->GetAlignment(), cText::kAlignLeft);
    EXPECT_EQ(title->GetCharacterWidth(), 40.0f);
    EXPECT_EQ(title->GetTopColor(), kT);
    EXPECT_EQ(title->GetBottomColor(), kT);

    DoubleClick(300, 120);
    EXPECT_TRUE(window->IsFolded());
    EXPECT_EQ(window->GetHeight(), 46.0f) << "folded to the title bar and its gap";
}

TEST_F(cWindowTest, DoubleClickFoldsAndUnfoldsWithoutTellingTheListener)
{
    cWindow* window = MakeWindow(cWindow::kStyleOctagonal, 100, 100, 400, 300);
    // Called only to drop what the set-up produced, so the search below sees the lines of the
    // double click alone.
    listener.Take();

    DoubleClick(300, 120);
    EXPECT_TRUE(window->IsFolded());
    EXPECT_EQ(window->GetHeight(), 40.0f);
    EXPECT_EQ(window->GetUnfoldedHeight(), 300.0f);
    EXPECT_FALSE(window->GetContent()->IsActive());
    // The last corner sits 20 above the bottom edge: at 280 when unfolded, at 40 - 20 = 20 when
    // folded.
    EXPECT_EQ(Points(window->GetFrame()).back(), "0,20") << "the octagon shrinks with the window";
    for (const std::string& line : listener.Take())
    {
        EXPECT_EQ(line.find("double"), std::string::npos) << line;
    }

    Frame(0.6f);  // apart from the last click
    DoubleClick(300, 120);
    EXPECT_FALSE(window->IsFolded());
    EXPECT_EQ(window->GetHeight(), 300.0f);
    EXPECT_TRUE(window->GetContent()->IsActive());
    EXPECT_EQ(Rect(window->GetContent()), (std::vector<float>{0, 46, 400, 254}));
}

TEST_F(cWindowTest, UnfoldingPushesADraggableWindowBackOnScreen)
{
    cWindow* window = MakeWindow(cWindow::kStyleOctagonal, 100, 100, 400, 300);
    window->SetDraggable(true);
    DoubleClick(300, 120);
    ASSERT_TRUE(window->IsFolded());

    // Moved while folded to where the unfolded window would hang below the screen.
    window->SetIPosition(100, 1100);
    Frame(0.6f);
    listener.Take();
    // The title bar has moved with the window: y 1110 is 10 below its top at 1100.
    DoubleClick(300, 1110);
    EXPECT_FALSE(window->IsFolded());
    // Unfolded at 1100 the window would reach down to 1400. Moved up by 200, its bottom edge lies
    // at 1200.
    EXPECT_EQ(window->GetY(), 900.0f);
    const std::vector<std::string> heard = listener.Take();
    // The push must reach the listener as a drag, although no mouse drag took place.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Window drag 0 0"), heard.end());
}

}  // namespace
