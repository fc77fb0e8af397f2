// Buttons: toggle and radio behaviour with their sounds, the radio rule's
// kind check, the colours of the three styles by state and scheme, the check
// box's caption, and an image that sizes its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cPanel.h"
#include "engine/gui/cText.h"
#include "source/base/Color.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace
{

// The sound lists are compared as whole strings, so a changed number after the sound's name fails
// a test just as a changed name does.
const std::string kHover = "sfx/menu_mouseover_01 1 0 1 0";
const std::string kClick = "sfx/menu_buttonclick_02 0.7 0 1 0";

// Shades of the default colours (base 0xFF0000FF, text 0xFFFFFFFF).
constexpr uint32_t kP = 0x5F0000FF;   // base at alpha 96/256
// 255 * 192 / 256 is 191.25, cut to 191, which is 0xBF; the colour channels keep their values. The
// same sum with 96 gives 95, the 0x5F of kP.
constexpr uint32_t kQ = 0xBF0000FF;   // base at alpha 192/256
constexpr uint32_t kB1 = 0x5F00007F;  // P darkened by 128
constexpr uint32_t kB2 = 0x5F00003F;  // P darkened by 192
// Brightening works per channel and stops at the top: red and green go from 00 to 80, blue is
// already FF and stays there, and the alpha BF is untouched.
constexpr uint32_t kB3 = 0xBF8080FF;  // Q brightened by 128
constexpr uint32_t kR = 0xBFFFFFFF;   // text at alpha 192/256
// White has no room to brighten, so this equals kR. An expectation written with kB4 therefore
// cannot tell a brightened caption from a plain one; the captions that use kB3 can.
constexpr uint32_t kB4 = 0xBFFFFFFF;  // R brightened by 64

// A button derived by the game, of its own kind.
class cOtherKindButton : public cButton
{
public:
    // The cButton constructor has already run here, so this kind replaces the one it may have set.
    // The object remains a cButton in every other way, which leaves the kind as the one difference
    // from its radio neighbours.
    cOtherKindButton() { SetKind("BUGBUTTON"); }
};

// Hears the checked state at the moment of the click.
class cClickProbe : public cEventHandler
{
public:
    // The state is read inside the callback, because a look after the click could not tell whether
    // the flip came before or after the event. The cast holds only while the probe listens to
    // cButton objects and nothing else.
    void OnEvent(cInterfaceObject* sender, int event, int, float, float, intptr_t) override
    {
        if (event == kWidgetClick)
        {
            checkedAtClick.push_back(static_cast<cButton*>(sender)->IsChecked());
        }
    }
    std::vector<bool> checkedAtClick;
};

class cButtonTest : public cGuiTest
{
protected:
    // Gives the button its name, caption, place and the shared recording listener, then hangs it
    // under the parent, or under the root when there is none. A caller may pass its own button
    // object to be set up the same way. Nothing here deletes the button afterwards, so tests must
    // treat the returned pointer as borrowed.
    cButton* MakeButton(const char* name, float x, float y, int style, int type, cInterfaceObject* parent = nullptr,
                        cButton* button = nullptr)
    {
        if (button == nullptr)
        {
            button = QNEW cButton();
        }
        button->SetName(name);
        button->Setup(name, "system", 16.0f, style, type, 0xFF0000FF, 0xFFFFFFFF, 0.0f);
        button->SetRect(x, y, 100.0f, 40.0f);
        button->SetListener(&listener);
        if (parent != nullptr)
        {
            button->AddToParent(parent);
        }
        else
        {
            root->AddWidget(button);
        }
        return button;
    }

    // Swapping with an empty vector hands over the sounds and clears the shared list in one step,
    // so the next call returns just what was played since this one.
    std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> taken;
        taken.swap(PlayedSounds());
        return taken;
    }
};

TEST_F(cButtonTest, ToggleFlipsOncePerClickAndClicksOnEveryPress)
{
    cButton* toggle = MakeButton("Toggle", 100, 100, cButton::kStyleText, cButton::kTypeToggle);
    cClickProbe probe;

    // The middle of the button: 100 + 100 / 2 across and 100 + 40 / 2 down.
    Click(150, 120);
    EXPECT_TRUE(toggle->IsChecked());
    EXPECT_TRUE(toggle->IsHovered());
    EXPECT_FALSE(toggle->IsPressed());
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{kHover, kClick}));
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Toggle down 0", "Toggle up 0", "Toggle click 0"}));

    // The recording listener was emptied just above, and from here the probe takes its place, so
    // it hears the second click alone.
    toggle->SetListener(&probe);
    Frame(0.6f);  // no double click
    Click(150, 120);
    EXPECT_FALSE(toggle->IsChecked());
    // No hover sound this time, since the mouse has not left the button since the first click.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{kClick}) << "checked, a toggle still clicks";
    EXPECT_EQ(probe.checkedAtClick, std::vector<bool>{false}) << "the listener hears the flipped state";

    // Leaving clears the hover.
    Mouse(900, 900);
    // The hover is checked after a frame has run with the mouse at its new place; moving the mouse
    // and reading the flag at once would test something else.
    Frame();
    EXPECT_FALSE(toggle->IsHovered());

    // A plain button shows pressed only while held.
    cButton* plain = MakeButton("Plain", 300, 100, cButton::kStyleText, cButton::kTypePlain);
    Mouse(350, 120);
    root->OnMouseDown(0);
    Frame();
    EXPECT_TRUE(plain->IsPressed());
    root->OnMouseUp(0);
    Frame();
    EXPECT_FALSE(plain->IsPressed());
    EXPECT_FALSE(plain->IsChecked());
}

TEST_F(cButtonTest, RadioButtonsOfKindButtonDeselectEachOtherOnThePress)
{
    // The group sits at 0, 0, so the positions of its buttons are also the screen positions used
    // by the steps below.
    cInterfaceObject* group = Widget("Group", 0, 0, 1000, 500);
    cButton* first = MakeButton("First", 0, 0, cButton::kStyleImage, cButton::kTypeRadio, group);
    cButton* second = MakeButton("Second", 200, 0, cButton::kStyleImage, cButton::kTypeRadio, group);
    cButton* other = MakeButton("Other", 400, 0, cButton::kStyleImage, cButton::kTypeRadio, group,
                                QNEW cOtherKindButton());
    // Same kind and type as First and Second, but a child of the root. It is checked before any
    // press, so a radio rule that reached beyond the parent would show up as a lost check at the
    // end.
    cButton* outside = MakeButton("Outside", 0, 600, cButton::kStyleImage, cButton::kTypeRadio);
    outside->SetChecked();

    // The steps share one set of buttons and build on each other, so their order matters. The
    // three last flags are the checked states expected while the mouse button is still held. The x
    // values 50, 250 and 450 are the middles of First, Second and Other.
    struct cStep
    {
        int x, y;
        bool clickSound;
        bool first, second, other;
    };
    const cStep steps[] = {
        {50, 20, true, true, false, false},
        {50, 20, false, true, false, false},  // pressed while selected: silent, stays selected
        {250, 20, true, false, true, false},
        {450, 20, true, false, true, true},   // another kind unchecks nobody
        {50, 20, true, true, false, true},    // and is unchecked by nobody
    };
    for (const cStep& step : steps)
    {
        // Drops what the previous step left behind, so the search below sees this press alone.
        TakeSounds();
        Mouse(step.x, step.y);
        // Radio buttons act on the press, so the checks stand between the press and the release. A
        // full click would hide on which of the two the state changed.
        root->OnMouseDown(0);
        Frame();
        EXPECT_TRUE(root->GetPressedWidget() != nullptr);
        std::vector<std::string> sounds = TakeSounds();
        // Searched for instead of compared with a whole list, because moving to another button can
        // add a hover sound to the same step.
        const bool clicked = std::find(sounds.begin(), sounds.end(), kClick) != sounds.end();
        EXPECT_EQ(clicked, step.clickSound) << "press at " << step.x;
        EXPECT_EQ(first->IsChecked(), step.first) << "press at " << step.x;
        EXPECT_EQ(second->IsChecked(), step.second) << "press at " << step.x;
        EXPECT_EQ(other->IsChecked(), step.other) << "press at " << step.x;
        root->OnMouseUp(0);
        Frame();
        EXPECT_EQ(first->IsChecked(), step.first) << "a release changes nothing";
    }
    EXPECT_TRUE(outside->IsChecked()) << "radio buttons under another parent stay as they were";

    // ReleaseCheck leaves a held button checked.
    Mouse(50, 20);
    // First is still checked from the last step, so this press changes no state. It just makes the
    // button held when ReleaseCheck is called; the same call after the release does uncheck it.
    root->OnMouseDown(0);
    Frame();
    first->ReleaseCheck();
    EXPECT_TRUE(first->IsChecked());
    root->OnMouseUp(0);
    Frame();
    first->ReleaseCheck();
    EXPECT_FALSE(first->IsChecked());
}

TEST_F(cButtonTest, ADisabledButtonIsNeverPressed)
{
    cButton* button = MakeButton("Off", 100, 100, cButton::kStyleImage, cButton::kTypeToggle);
    button->SetEnabled(false);
    Click(150, 120);
    EXPECT_FALSE(button->IsChecked());
    EXPECT_FALSE(button->IsHovered());
    // The refused click plays this one sound, with neither the hover nor the click sound beside
    // it, and sends no event to the listener.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"sfx/menu_wrong_01 0.6 0 1 0"});
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(cButtonTest, ImageButtonColoursFollowStateAndScheme)
{
    // kHoveredChecked is a state of its own because it does not look like either half: in scheme 0
    // hovering or checking alone gives the image 0xFFC0C0C0, while both together give the full
    // white of a press.
    enum eState { kIdle, kDisabled, kPressed, kHovered, kHoveredChecked, kChecked };
    struct cCase
    {
        int scheme;
        eState state;
        uint32_t image;
        uint32_t captionTop;
        uint32_t captionBottom;
    };
    // The schemes differ in few places. A checked image is 0xFFC0C0C0 in scheme 0 but white in
    // scheme 3, and scheme 3 also has its own hovered, idle and disabled images. The idle caption
    // blue CF is 48 below the FF of the base colour. A disabled button in scheme 2 is absent here
    // because its caption is worked out separately below.
    const cCase cases[] = {
        // Greyed: a mid grey caption, visible but plainly off.
        {0, kDisabled, 0x40000000, 0xFF808080, 0xFF808080},
        {1, kDisabled, 0x40000000, 0xFF808080, 0xFF808080},
        {3, kDisabled, 0xC0000000, 0xFF808080, 0xFF808080},
        {0, kPressed, 0xFFFFFFFF, kB3, kB4},
        {3, kPressed, 0xFFFFFFFF, kB3, kB4},
        {0, kHoveredChecked, 0xFFFFFFFF, kB3, kB4},
        {0, kHovered, 0xFFC0C0C0, kQ, kR},
        {2, kHovered, 0xFFC0C0C0, kQ, kR},
        {3, kHovered, 0xFFD0D0D0, kQ, kR},
        {0, kChecked, 0xFFC0C0C0, kB3, kB4},
        {3, kChecked, 0xFFFFFFFF, kB3, kB4},
        // At rest the caption is the base colour, opaque and a little dimmed: readable on any scheme.
        {0, kIdle, 0xC0808080, 0xFF0000CF, 0xFF0000CF},
        {1, kIdle, 0xC0808080, 0xFF0000CF, 0xFF0000CF},
        {2, kIdle, 0xC0808080, 0xFF0000CF, 0xFF0000CF},
        {3, kIdle, 0xFF909090, 0xFF0000CF, 0xFF0000CF},
    };
    for (const cCase& test : cases)
    {
        // A new button for each case, so no hover, press or check carries over. It is never added
        // to the root, which is why the mouse handlers are called directly and Layout is run by
        // hand.
        cButton button;
        button.Setup("Go", "system", 16.0f, cButton::kStyleImage, cButton::kTypePlain, 0xFF0000FF, 0xFFFFFFFF, 0.0f);
        button.SetColourScheme(test.scheme);
        switch (test.state)
        {
        case kDisabled: button.SetEnabled(false); break;
        // Pressed without a preceding OnMouseEnter, so this case shows the press colours with no
        // hover mixed in.
        case kPressed: button.OnMouseDown(0); break;
        case kHovered: button.OnMouseEnter(); break;
        case kHoveredChecked: button.OnMouseEnter(); button.SetChecked(); break;
        case kChecked: button.SetChecked(); break;
        case kIdle: break;
        }
        button.Layout();
        EXPECT_EQ(button.GetImage()->GetColor(), test.image) << "scheme " << test.scheme << " state " << test.state;
        EXPECT_EQ(button.GetCaptionText()->GetTopColor(), test.captionTop)
            << "scheme " << test.scheme << " state " << test.state;
        EXPECT_EQ(button.GetCaptionText()->GetBottomColor(), test.captionBottom)
            << "scheme " << test.scheme << " state " << test.state;
        EXPECT_FALSE(button.GetPanel()->IsActive());
        EXPECT_FALSE(button.GetCheckPanel()->IsActive());
        // The caption lies over the button, so it has to let the mouse through for presses on the
        // text to reach the button itself.
        EXPECT_TRUE(button.GetCaptionText()->IsMouseTransparent());
        EXPECT_FALSE(button.IsDirty());
    }

    // Scheme 2 greys its caption from the base and text colours when disabled.
    cButton greyed;
    greyed.Setup("Go", "system", 16.0f, cButton::kStyleImage, cButton::kTypePlain, 0xFF0000FF, 0xFFFFFFFF, 0.0f);
    greyed.SetColourScheme(2);
    greyed.SetEnabled(false);
    greyed.Layout();
    // The top comes from the base colour and the bottom from the text colour, each greyed,
    // darkened by 32 and then given alpha 191. The expectation uses the colour helpers themselves,
    // so it checks the recipe and not their arithmetic.
    EXPECT_EQ(greyed.GetCaptionText()->GetTopColor(), SetColorAlpha(191, BrightenColor(GreyColor(0xFF0000FF), -32)));
    EXPECT_EQ(greyed.GetCaptionText()->GetBottomColor(),
              SetColorAlpha(191, BrightenColor(GreyColor(0xFFFFFFFF), -32)));

    // A fixed image colour wins over every state.
    cButton tinted;
    tinted.Setup("Go", "system", 16.0f, cButton::kStyleImage, cButton::kTypePlain, 0xFF0000FF, 0xFFFFFFFF, 0.0f);
    tinted.SetImageColor(0xFF112233);
    for (bool down : {false, true})
    {
        if (down)
        {
            tinted.OnMouseDown(0);
        }
        tinted.Layout();
        // Checked first at rest and then held, on the same button. The table above gives two
        // different images for those states in scheme 0, so equal results show that the fixed
        // colour took over.
        EXPECT_EQ(tinted.GetImage()->GetColor(), 0xFF112233u);
    }
}

TEST_F(cButtonTest, TextButtonPanelShowsHoverAndPress)
{
    // A press swaps the two ends of the gradient and turns the border from raised to sunken.
    // Hovered, the fill runs from kP to kB1 and pressed from kB1 to kP; without the hover both
    // ends are one shade darker. The caption column holds the same number in all rows, as kB4
    // equals kR.
    struct cCase
    {
        bool hovered;
        bool down;
        uint32_t fillTop, fillBottom;
        int border;
        uint32_t caption;
    };
    const cCase cases[] = {
        {true, false, kP, kB1, cPanel::kBorderRaised, kB4},
        {true, true, kB1, kP, cPanel::kBorderSunken, kB4},
        {false, false, kB1, kB2, cPanel::kBorderRaised, kR},
        {false, true, kB2, kB1, cPanel::kBorderSunken, kR},
    };
    for (const cCase& test : cases)
    {
        cButton button;
        button.Setup("Go", "system", 16.0f, cButton::kStyleText, cButton::kTypePlain, 0xFF0000FF, 0xFFFFFFFF, 0.0f);
        button.SetRect(0, 0, 200, 40);
        if (test.hovered)
        {
            button.OnMouseEnter();
        }
        if (test.down)
        {
            button.OnMouseDown(0);
        }
        button.Layout();
        cPanel* panel = button.GetPanel();
        EXPECT_EQ(panel->GetFillTopColor(), test.fillTop);
        EXPECT_EQ(panel->GetFillBottomColor(), test.fillBottom);
        EXPECT_EQ(panel->GetBorderStyle(), test.border);
        EXPECT_EQ(panel->GetBorderColor(), kQ);
        EXPECT_EQ(panel->GetBorderWidth(), 3.0f);
        EXPECT_EQ(panel->GetWidth(), 200.0f);
        EXPECT_TRUE(panel->IsActive());
        EXPECT_FALSE(button.GetCheckPanel()->IsActive());
        cText* caption = button.GetCaptionText();
        EXPECT_EQ(caption->GetTopColor(), test.caption);
        EXPECT_EQ(caption->GetAlignment(), cText::kAlignCentre);
        EXPECT_EQ(caption->GetX(), 12.0f);
        EXPECT_EQ(caption->GetCharacterHeight(), 16.0f);
        EXPECT_EQ(std::string(caption->GetText().GetText()), "Go");
        EXPECT_NE(caption->GetFont(), nullptr);
        EXPECT_GT(caption->GetGlyphCount(), 0);
        EXPECT_EQ(button.GetImage()->GetWidth(), 0.0f) << "only image buttons show the picture";
    }
}

TEST_F(cButtonTest, CheckBoxTogglesOnTheBoxButNotOnItsCaption)
{
    cButton* box = MakeButton("Box", 100, 100, cButton::kStyleCheckBox, cButton::kTypeToggle);
    // Replaces the 100 x 40 of MakeButton. The box is a square as high as the button, 30, the
    // caption starts 6 further on at 36, and it gets the remaining 300 - 36 = 264.
    box->SetRect(100, 100, 300, 30);
    Frame();
    EXPECT_FALSE(box->GetCheckPanel()->IsActive());
    EXPECT_EQ(box->GetCaptionText()->GetX(), 36.0f);
    EXPECT_EQ(box->GetCaptionText()->GetWidth(), 264.0f);
    EXPECT_EQ(box->GetCaptionText()->GetAlignment(), cText::kAlignLeft);
    EXPECT_EQ(box->GetPanel()->GetWidth(), 30.0f);

    // The x of 300 is 200 from the left edge, well inside the caption; the 115 of the next click
    // is 15 from it, the middle of the box.
    Click(300, 115);  // on the caption
    EXPECT_FALSE(box->IsChecked());
    Click(115, 115);  // on the box
    EXPECT_TRUE(box->IsChecked());
    Frame();
    cPanel* mark = box->GetCheckPanel();
    EXPECT_TRUE(mark->IsActive());
    // The mark is inset by 3 on both sides of the 30 wide box, which leaves 30 - 2 * 3 = 24.
    EXPECT_EQ(mark->GetX(), 3.0f);
    EXPECT_EQ(mark->GetWidth(), 24.0f);
    EXPECT_EQ(mark->GetBorderWidth(), 1.5f);
    EXPECT_EQ(mark->GetFillTopColor(), kR);
}

TEST_F(cButtonTest, AnImageSizesItsButton)
{
    // A 256 x 64 texture file whose texels are left out (they read as zero).
    cScratchFolder folder(true);
    ::mkdir("Data", 0700);
    ::mkdir("Data/Textures", 0700);
    ::mkdir("Data/Textures/TEST", 0700);
    {
        // Both pairs hold the same size, so the test does not depend on which of them sizes the
        // button. The braces close the stream, which puts the header on disk before the texture is
        // loaded.
        const uint32_t header[4] = {256, 64, 256, 64};
        std::ofstream out("Data/Textures/TEST/wide.qtx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // Locals are destroyed in reverse order, so the button and this file system are gone before
    // the scratch folder.
    cFileSystem files;
    cResourceManager* resources = cResourceManager::Get();
    ASSERT_NE(resources, nullptr);
    // Loaded here first so that the pointer can be compared later: SetImage with the same name has
    // to end up with this very texture object, not a second copy.
    cTexture* texture = resources->GetTexture("TEST/wide", true);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetUsedWidth(), 256u);
    cButton button;
    button.Setup("Go", "system", 16.0f, cButton::kStyleImage, cButton::kTypePlain, 0xFF0000FF, 0xFFFFFFFF, 0.0f);
    button.SetImage("TEST/wide");
    // SetImage alone resizes the button, before any Layout. The picture's own width is checked
    // after Layout has run.
    EXPECT_EQ(button.GetWidth(), 256.0f);
    EXPECT_EQ(button.GetHeight(), 64.0f);
    EXPECT_EQ(button.GetImage()->GetSubsetTexture(0, 0), texture);
    button.Layout();
    EXPECT_EQ(button.GetImage()->GetWidth(), 256.0f);

    // A missing file still gives a texture, without image: the button keeps its size.
    button.SetImage("TEST/missing");
    EXPECT_EQ(button.GetWidth(), 256.0f);
    EXPECT_EQ(button.GetHeight(), 64.0f);
}

}  // namespace
