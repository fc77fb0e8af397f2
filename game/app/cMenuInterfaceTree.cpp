// The menu's widget tree as tables: one row per widget (a slider row makes its bar, fill and
// label, a check-box row its box and label), made in table order, which is the draw order.
#include <algorithm>
#include <iterator>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/world/ciBugButton.h"
#include "source/base/cVector.h"

using eWidget = cMenuInterface::eWidget;

// The kind selects the branch in BuildRow. Texts, images, panels, the map and buttons go on to the
// shared placing code at its end; titles, sliders, check boxes, the fader and brand panels place
// and store their widgets themselves and return early, so the size and inactive fields do nothing
// for them. A new kind must either set made or return, because made is used right after the
// switch.
enum eRowKind : int32_t
{
    kRowText,
    // A panel heading with a fixed font, glyph size and rectangle; the position, size and style
    // fields of its row are ignored.
    kRowTitle,
    kRowImage,
    // Built exactly like kRowImage, except that it starts hidden.
    kRowPanel,
    // The plain button style: caption size 48, no extra spacing, caption lifted by 4 and no colour
    // scheme set.
    kRowButtonP,
    // The main-menu style: caption size 40, spacing -0.05, caption lifted by 2 and colour scheme
    // 1.
    kRowButtonM,
    // Fills three neighbouring widget slots counted from field, which is why the row of a panel's
    // second slider names the first one plus 3.
    kRowSlider,
    // Fills two neighbouring slots: the box at field and its label right after it.
    kRowCheckBox,
    kRowFader,
    kRowBrand,
    // Ignores content, because the texture is chosen by what the renderer can hold.
    kRowMap
};

// x = xW × W + xHalf × (W / 2, an integer) + x; width = widthW × W + width; no size given
// (both 0) keeps the texture's size.
struct cMenuRow
{
    // The slot in widgets that receives the finished widget. Designated initialisers must follow
    // the order of declaration, so moving a member of this struct breaks the rows that name it.
    eWidget field;
    // The parent's own row must come earlier in the build, since its pointer is read from widgets
    // when this row is made. kNoWidget attaches the widget to the menu itself.
    eWidget parent = cMenuInterface::kNoWidget;
    eRowKind kind = kRowText;
    // Text id (texts, titles, captions, check-box labels), or the image of images and panels.
    const char* content = nullptr;
    // Ties x to the right edge: with W = 1600, xW 1 and x -400 give 1200, while x 32 gives 1632,
    // just outside the screen, where a widget can wait before it slides in.
    float xW = 0.0f;
    // Ties x to the middle. The half is cut to an integer first: with W = 2133 and x -256 the
    // result is 1066 - 256 = 810, so a centred panel keeps a whole coordinate.
    float xHalf = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float widthW = 0.0f;
    float width = 0.0f;
    // Width and height are passed on together as soon as one of them is not 0, so a row that wants
    // its own size has to give both.
    float height = 0.0f;
    // Texts.
    const char* font = "menufont_01";
    // The glyph fields serve kRowText alone; titles, buttons and labels take their sizes from the
    // code that makes them.
    float glyphWidth = 48.0f;
    float glyphHeight = 48.0f;
    float spacing = 0.0f;
    float lineSpacing = 0.0f;
    int32_t alignment = cText::kAlignCentre;
    // The highest byte is the alpha. Rows that must start invisible keep their colour and set that
    // byte to 00, as 0x00FFFFC0 does, so a later fade need only bring up the alpha.
    uint32_t top = 0xCFFFFFC0;
    uint32_t bottom = 0xCFFFC080;
    // Images and panels (0: left as it is).
    uint32_t tint = 0;
    // Buttons: 0 or unset keeps the style's value.
    const char* image = nullptr;
    float captionSize = 0.0f;
    // A flag is needed because 0 is itself a usable spacing: it lets a main-menu button ask for 0
    // instead of the style's -0.05.
    bool hasSpacing = false;
    float captionSpacing = 0.0f;
    // Replaces both parts of the style's offset, so a row that sets only offsetY gets 0 for
    // offsetX.
    bool hasOffset = false;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // Unset is -1 here, since 0 is a real scheme: kChangePlayerButton uses it to override scheme 1
    // of its style.
    int32_t tintMode = -1;
    // Sliders: the index (0 effects, 1 music); slider and check-box labels at (labelX, labelY).
    int32_t index = 0;
    // The label hangs on the row's parent, not on the bar or box, so these are coordinates of the
    // same kind as x and y: the full-screen box stands at x 60 and its label at 141.
    float labelX = 0.0f;
    float labelY = 0.0f;
    // The content is shown as it is, not looked up as a text id.
    bool literal = false;
    // Not visible (inactive) until a page shows it.
    bool inactive = false;
    // Drawn additively.
    bool additive = false;
    // Texts over the world or the map: the dark plate behind them (0: none).
    uint32_t plate = 0;
};

namespace
{
using M = cMenuInterface;

constexpr uint32_t kTitleTop = 0xCFFFFFC0;
constexpr uint32_t kTitleBottom = 0xCFFFC080;
// Alpha E0 is 224 of 255, so panels are about 88 % opaque and let a little of the scene through.
constexpr uint32_t kPanelTint = 0xE0FFFFFF;
// The picture of a button whose row names none.
constexpr const char* kPopupButton = "GUI/menu/menu_popup_button";
constexpr const char* kProfileButtonImage = "GUI/menu/menu_profile_button";
constexpr const char* kCreateButton = "GUI/menu/menu_profilecreate_button";
constexpr const char* kPauseButton = "GUI/menu/menu_pause_button";
// Shared by a slider's bar and its fill, which differ only in tint.
constexpr const char* kSliderImage = "GUI/Main/maingui_basebar_small";
// Room around a plated text's glyphs.
constexpr float kPlateMargin = 12.0f;

// Up to the third brand panel; the partner logo follows when its textures are there.
const cMenuRow kOpeningRows[] = {
    {.field = M::kLegalText, .kind = kRowText, .content = "GAME_LEGAL", .y = 1152.0f, .widthW = 1.0f,
     .height = 256.0f, .glyphWidth = 40.0f, .glyphHeight = 48.0f, .spacing = 0.03f, .top = 0x00FFFFFF,
     .bottom = 0x00FFFFFF},
    {.field = M::kCompanyLogo, .kind = kRowImage, .content = "GUI/menu/company_logo_01", .xHalf = 1.0f,
     .x = -256.0f, .y = 344.0f, .tint = 0x00FFFFFF},
    {.field = M::kBrandPanel1, .kind = kRowBrand, .content = "brandlogo3", .tint = 0x00FFFFFF},
    {.field = M::kBrandPanel2, .kind = kRowBrand, .content = "brandlogo2", .tint = 0x00FFFFFF},
    {.field = M::kBrandPanel3, .kind = kRowBrand, .content = "brandlogo1", .tint = 0x00FFFFFF},
};

// From the story map to the status panel's buttons; the status arrays follow.
const cMenuRow kMainRows[] = {
    {.field = M::kMapBackground, .kind = kRowMap, .xHalf = 1.0f, .x = -800.0f, .y = 24.0f, .tint = 0x00FFFFFF},
    {.field = M::kMapMenuButton, .kind = kRowButtonP, .content = "GUI_MENU", .xW = 1.0f, .x = 32.0f, .y = 16.0f},
    {.field = M::kMapStatusButton, .kind = kRowButtonP, .content = "GUI_STATUS", .xW = 1.0f, .x = 32.0f,
     .y = 88.0f},
    {.field = M::kVersusText, .kind = kRowText, .xW = 0.25f, .widthW = 0.5f, .height = 256.0f, .glyphWidth = 64.0f,
     .glyphHeight = 64.0f, .top = 0x00FFFFC0, .bottom = 0x00FFC080, .plate = cText::kReadingPlate},
    {.field = M::kFader, .kind = kRowFader},
    {.field = M::kDecorationStory, .kind = kRowImage, .content = "GUI/menu/menu_button_story_b", .xW = 1.0f,
     .x = -600.0f, .y = -600.0f, .tint = 0xFFFFFFFF},
    {.field = M::kDecorationTwo, .kind = kRowImage, .content = "GUI/menu/menu_button_two_b", .xW = 1.0f,
     .x = 100.0f, .y = 100.0f, .tint = 0xFFFFFFFF},
    {.field = M::kDecorationOptions, .kind = kRowImage, .content = "GUI/menu/menu_button_options_b", .xW = 1.0f,
     .x = 100.0f, .y = 800.0f, .tint = 0xFFFFFFFF},
    {.field = M::kDecorationStatus, .kind = kRowImage, .content = "GUI/menu/menu_button_status_b", .xW = 0.5f,
     .y = 1200.0f, .tint = 0xFFFFFFFF},
    {.field = M::kDecorationQuit, .kind = kRowImage, .content = "GUI/menu/menu_button_quit_b", .xW = 1.0f,
     .x = 100.0f, .y = 1300.0f, .tint = 0xFFFFFFFF},
    {.field = M::kStoryButton, .kind = kRowButtonM, .content = "GUI_PLAYSTORY", .xW = 1.0f, .x = -400.0f,
     .y = 1300.0f, .image = "GUI/menu/menu_button_story_a"},
    // Mended: the two-player and status captions were lifted 16 onto their plates' top edges;
    // on these pictures they sit midway, as the others do.
    {.field = M::kTwoPlayerButton, .kind = kRowButtonM, .content = "GUI_2PLAYER", .xW = 1.0f, .x = -400.0f,
     .y = 1300.0f, .image = "GUI/menu/menu_button_two_a"},
    {.field = M::kOptionsButton, .kind = kRowButtonM, .content = "GUI_OPTIONS", .xW = 1.0f, .x = -400.0f,
     .y = 1300.0f, .image = "GUI/menu/menu_button_options_a"},
    {.field = M::kStatusButton, .kind = kRowButtonM, .content = "GUI_STATS", .xW = 1.0f, .x = -400.0f,
     .y = 1300.0f, .image = "GUI/menu/menu_button_status_a"},
    {.field = M::kQuitButton, .kind = kRowButtonM, .content = "GUI_QUIT", .xW = 1.0f, .x = -400.0f, .y = 1300.0f,
     .image = "GUI/menu/menu_button_quit_a", .hasOffset = true, .offsetX = -2.0f, .offsetY = -2.0f},
    {.field = M::kChangePlayerButton, .kind = kRowButtonM, .content = "GUI_CHANGEPLAYER", .x = 340.0f,
     .y = 1400.0f, .image = kProfileButtonImage, .hasOffset = true, .offsetY = -12.0f, .tintMode = 0},
    {.field = M::kInfoText, .kind = kRowText, .width = 1024.0f, .height = 512.0f, .alignment = cText::kAlignLeft},
    {.field = M::kWelcomeText, .kind = kRowText, .x = 32.0f, .y = 1300.0f, .width = 1024.0f, .height = 64.0f,
     .font = "menufont_02", .glyphWidth = 72.0f, .glyphHeight = 86.0f, .spacing = -0.02f, .top = 0xFFFFFFC0,
     .bottom = 0xFFFF8040, .plate = cText::kReadingPlate},
    {.field = M::kGameLogo, .kind = kRowImage, .content = "GUI/menu/logo_01", .x = 112.0f, .y = 1200.0f,
     .tint = 0xFFFFFFFF},

    {.field = M::kProfilePanel, .kind = kRowPanel, .content = "GUI/menu/menu_profile_panel", .xW = 1.0f,
     .x = 200.0f, .y = 360.0f, .tint = 0xC0FFFFFF},
    {.field = M::kProfileTitle, .parent = M::kProfilePanel, .kind = kRowTitle, .content = "GUI_CHOOSEPLAYER"},
    {.field = M::kProfileBackButton, .parent = M::kProfilePanel, .kind = kRowButtonP, .content = "GUI_BACK",
     .x = 272.0f, .y = 692.0f, .image = kCreateButton},
    {.field = M::kNameWarning, .kind = kRowText, .content = "GUI_EXISTS", .xW = 1.0f, .x = -596.0f, .y = 700.0f,
     .width = 500.0f, .height = 128.0f, .font = "menufont_02", .glyphWidth = 64.0f, .glyphHeight = 72.0f,
     .spacing = -0.02f, .top = 0x00FF8040, .bottom = 0x00FF0000, .inactive = true},

    // Mended: opaque; at half its alpha the world showed through the name being typed.
    {.field = M::kCreatePanel, .kind = kRowPanel, .content = "GUI/menu/menu_profilecreate_panel", .xW = 1.0f,
     .x = 200.0f, .y = 400.0f, .tint = 0xFFFFFFFF},
    {.field = M::kCreateTitle, .parent = M::kCreatePanel, .kind = kRowTitle, .content = "GUI_ENTERNAME"},
    {.field = M::kNameField, .parent = M::kCreatePanel, .kind = kRowText, .y = 128.0f, .width = 512.0f,
     .height = 72.0f, .font = "menufont_02", .top = 0xFFFFFFC0, .bottom = 0xFFFF8040},
    {.field = M::kCreateOkButton, .parent = M::kCreatePanel, .kind = kRowButtonP, .content = "GUI_OK", .x = 48.0f,
     .y = 192.0f, .image = kCreateButton},
    {.field = M::kCreateBackButton, .parent = M::kCreatePanel, .kind = kRowButtonP, .content = "GUI_BACK",
     .x = 272.0f, .y = 192.0f, .image = kCreateButton},

    {.field = M::kPausePanel, .kind = kRowPanel, .content = "GUI/menu/menu_pause_panel", .xHalf = 1.0f,
     .x = -248.0f, .y = -600.0f, .tint = kPanelTint},
    {.field = M::kPauseTitle, .parent = M::kPausePanel, .kind = kRowTitle, .content = "GUI_PAUSED"},
    {.field = M::kContinueButton, .parent = M::kPausePanel, .kind = kRowButtonP, .content = "GUI_CONTINUEGAME",
     .x = 24.0f, .y = 288.0f, .image = kPauseButton, .captionSize = 40.0f},
    {.field = M::kAbortButton, .parent = M::kPausePanel, .kind = kRowButtonP, .content = "GUI_ABORT", .x = 24.0f,
     .y = 368.0f, .image = kPauseButton, .captionSize = 40.0f},
    {.field = M::kSaveQuitButton, .parent = M::kPausePanel, .kind = kRowButtonP, .content = "GUI_SAVEQUIT",
     .x = 24.0f, .y = 448.0f, .image = kPauseButton, .captionSize = 40.0f},
    {.field = M::kPauseSliders, .parent = M::kPausePanel, .kind = kRowSlider, .x = 208.0f, .y = 144.0f,
     .index = 0, .labelX = 48.0f, .labelY = 120.0f},
    {.field = eWidget(M::kPauseSliders + 3), .parent = M::kPausePanel, .kind = kRowSlider, .x = 208.0f,
     .y = 240.0f, .index = 1, .labelX = 48.0f, .labelY = 216.0f},

    {.field = M::kOptionsPanel, .kind = kRowPanel, .content = "GUI/menu/menu_pause_panel", .xW = 1.0f,
     .x = 200.0f, .y = 400.0f, .tint = kPanelTint},
    {.field = M::kOptionsTitle, .parent = M::kOptionsPanel, .kind = kRowTitle, .content = "GUI_OPTIONS"},
    {.field = M::kOptionsOkButton, .parent = M::kOptionsPanel, .kind = kRowButtonP, .content = "GUI_OK",
     .x = 132.0f, .y = 464.0f, .hasOffset = true, .offsetY = -6.0f},
    {.field = M::kOptionsSliders, .parent = M::kOptionsPanel, .kind = kRowSlider, .x = 208.0f, .y = 144.0f,
     .index = 0, .labelX = 48.0f, .labelY = 120.0f},
    {.field = eWidget(M::kOptionsSliders + 3), .parent = M::kOptionsPanel, .kind = kRowSlider, .x = 208.0f,
     .y = 224.0f, .index = 1, .labelX = 48.0f, .labelY = 200.0f},
    {.field = M::kFullScreenBox, .parent = M::kOptionsPanel, .kind = kRowCheckBox, .content = "GUI_FULLSCREEN",
     .x = 60.0f, .y = 288.0f, .labelX = 141.0f, .labelY = 286.0f},
    {.field = M::kHighResolutionBox, .parent = M::kOptionsPanel, .kind = kRowCheckBox, .content = "GUI_HIRES",
     .x = 60.0f, .y = 348.0f, .labelX = 141.0f, .labelY = 346.0f},
    {.field = M::kCustomCursorBox, .parent = M::kOptionsPanel, .kind = kRowCheckBox, .content = "GUI_CUSTOMC",
     .x = 60.0f, .y = 408.0f, .labelX = 141.0f, .labelY = 406.0f},

    {.field = M::kPopupPanel, .kind = kRowPanel, .content = "GUI/menu/menu_popup_panel", .xHalf = 1.0f,
     .x = -315.0f, .y = 1300.0f, .tint = kPanelTint},
    {.field = M::kPopupTitle, .parent = M::kPopupPanel, .kind = kRowText, .content = "GUI_ABORT", .y = 32.0f,
     .width = 666.0f, .height = 72.0f, .glyphWidth = 40.0f, .glyphHeight = 56.0f},
    {.field = M::kPopupMessage, .parent = M::kPopupPanel, .kind = kRowText, .content = "GUI_ABORTSURE", .x = 32.0f,
     .y = 96.0f, .width = 602.0f, .height = 96.0f, .font = "menufont_02", .glyphHeight = 64.0f,
     .lineSpacing = -0.3f},
    {.field = M::kYesButton, .parent = M::kPopupPanel, .kind = kRowButtonP, .content = "GUI_YES", .x = 48.0f,
     .y = 256.0f},
    {.field = M::kNoButton, .parent = M::kPopupPanel, .kind = kRowButtonP, .content = "GUI_NO", .x = 363.0f,
     .y = 256.0f},

    {.field = M::kInGameMenuButton, .kind = kRowButtonP, .content = "GUI_MENU", .xW = 1.0f, .x = -283.0f,
     .y = -128.0f},
    {.field = M::kInGameHelpButton, .kind = kRowButtonP, .content = "GUI_HELP", .xHalf = 1.0f, .x = -127.0f,
     .y = 1300.0f},

    {.field = M::kHelpPanel, .kind = kRowPanel, .content = "GUI/menu/menu_status_panel", .xHalf = 1.0f,
     .x = -512.0f, .y = 1300.0f, .tint = kPanelTint},
    {.field = M::kHelpTitle, .parent = M::kHelpPanel, .kind = kRowText, .content = "GUI_HELP_TITLE", .y = 24.0f,
     .width = 1024.0f, .height = 72.0f, .glyphWidth = 40.0f, .glyphHeight = 56.0f},
    {.field = M::kHelpPageText, .parent = M::kHelpPanel, .kind = kRowText, .x = 64.0f, .y = 668.0f,
     .width = 896.0f, .height = 400.0f, .font = "menufont_02", .lineSpacing = -0.3f},
    {.field = M::kHelpPageTitle, .parent = M::kHelpPanel, .kind = kRowText, .y = 128.0f, .width = 1024.0f,
     .height = 72.0f, .glyphHeight = 64.0f, .lineSpacing = -0.1f, .top = 0xCFFFFFFF},
    {.field = M::kHelpImage, .parent = M::kHelpPanel, .kind = kRowImage, .content = "GUI/menu/help_page_01",
     .x = 148.0f, .y = 302.0f, .tint = 0xFFFFFFFF},
    {.field = M::kHelpOkButton, .parent = M::kHelpPanel, .kind = kRowButtonP, .content = "GUI_OK", .x = 740.0f,
     .y = 845.0f, .captionSize = 40.0f, .hasSpacing = true, .captionSpacing = -0.05f, .hasOffset = true,
     .offsetX = -4.0f, .offsetY = -2.0f},
    {.field = M::kHelpPrevButton, .parent = M::kHelpPanel, .kind = kRowButtonP, .content = "GUI_HELP_PREV",
     .x = 32.0f, .y = 208.0f, .captionSize = 40.0f, .hasSpacing = true, .captionSpacing = -0.05f,
     .hasOffset = true, .offsetY = -2.0f},
    {.field = M::kHelpNextButton, .parent = M::kHelpPanel, .kind = kRowButtonP, .content = "GUI_HELP_NEXT",
     .x = 740.0f, .y = 208.0f, .captionSize = 40.0f, .hasSpacing = true, .captionSpacing = -0.05f,
     .hasOffset = true, .offsetY = -2.0f},

    {.field = M::kStatusPanel, .kind = kRowPanel, .content = "GUI/menu/menu_status_panel", .xHalf = 1.0f,
     .x = -512.0f, .y = 1300.0f, .tint = kPanelTint},
    {.field = M::kStatusTitle, .parent = M::kStatusPanel, .kind = kRowText, .content = "GUI_STATUS", .y = 24.0f,
     .width = 1024.0f, .height = 72.0f, .glyphWidth = 40.0f, .glyphHeight = 56.0f},
    {.field = M::kLeftColumn, .parent = M::kStatusPanel, .kind = kRowText, .x = 40.0f, .y = 280.0f,
     .width = 944.0f, .height = 600.0f, .font = "menufont_02", .lineSpacing = -0.3f,
     .alignment = cText::kAlignLeft},
    {.field = M::kRightColumn, .parent = M::kStatusPanel, .kind = kRowText, .x = 512.0f, .y = 280.0f,
     .width = 432.0f, .height = 600.0f, .font = "menufont_02", .lineSpacing = -0.3f,
     .alignment = cText::kAlignLeft},
    {.field = M::kScoreText, .parent = M::kStatusPanel, .kind = kRowText, .x = 40.0f, .y = 128.0f,
     .width = 944.0f, .height = 600.0f, .glyphWidth = 64.0f, .glyphHeight = 96.0f, .lineSpacing = -0.3f},
    {.field = M::kStatusOkButton, .parent = M::kStatusPanel, .kind = kRowButtonP, .content = "GUI_OK",
     .x = 740.0f, .y = 845.0f, .captionSize = 36.0f, .hasSpacing = true, .captionSpacing = -0.05f,
     .hasOffset = true, .offsetX = -4.0f, .offsetY = -2.0f},
    {.field = M::kTryAgainButton, .parent = M::kStatusPanel, .kind = kRowButtonP, .content = "GUI_TRYAGAIN",
     .x = 484.0f, .y = 845.0f, .captionSize = 36.0f, .hasSpacing = true, .captionSpacing = -0.05f,
     .hasOffset = true, .offsetX = -4.0f, .offsetY = -2.0f},
};

// The briefing panel, then the status panel's essence widgets; the hero buttons come last.
const cMenuRow kClosingRows[] = {
    {.field = M::kBriefingPanel, .kind = kRowImage, .content = "GUI/menu/menu_briefing_panel", .xHalf = 1.0f,
     .x = -256.0f, .y = 1300.0f, .tint = kPanelTint},
    {.field = M::kBriefingTitle, .parent = M::kBriefingPanel, .kind = kRowText, .content = "GUI_BRIEFING",
     .y = 32.0f, .width = 512.0f, .height = 72.0f, .glyphWidth = 36.0f, .glyphHeight = 56.0f},
    {.field = M::kBriefingText, .parent = M::kBriefingPanel, .kind = kRowText, .x = 40.0f, .y = 96.0f,
     .width = 432.0f, .height = 600.0f, .font = "menufont_02", .lineSpacing = -0.3f,
     .alignment = cText::kAlignLeft},
    {.field = M::kEssenceText, .parent = M::kStatusPanel, .kind = kRowText, .content = "0", .x = 112.0f,
     .y = 116.0f, .width = 1024.0f, .height = 66.0f, .font = "menufont_02", .glyphWidth = 36.0f,
     .glyphHeight = 40.0f, .spacing = -0.02f, .alignment = cText::kAlignLeft, .top = 0xFFCFFFFF,
     .bottom = 0xFF80C0FF, .literal = true},
    {.field = M::kEssenceIcon, .parent = M::kStatusPanel, .kind = kRowImage, .content = "Particles/essence_01",
     .x = 64.0f, .y = 120.0f, .width = 32.0f, .height = 32.0f},
    {.field = M::kEssenceGlow, .parent = M::kStatusPanel, .kind = kRowImage, .content = "GUI/Gizmos/glow_star_01",
     .x = 44.0f, .y = 100.0f, .width = 72.0f, .height = 72.0f, .additive = true},
};

// A row without content gives an empty text, as for kWelcomeText, which is filled after the rows
// are built. A literal row such as the essence count "0" skips the lookup, as it is not a text id.
cString TextOf(const cMenuRow& row)
{
    if (row.content == nullptr)
    {
        return cString();
    }
    return row.literal ? cString(row.content) : cInterpreter::GetText(row.content);
}

// A texture already loaded (brand and partner logos load at device creation), or null.
cTexture* LoadedTexture(const char* name)
{
    // A missing resource manager gives the same null as a missing texture, so callers need just
    // one test.
    cResourceManager* resources = cResourceManager::Get();
    return resources != nullptr ? resources->GetTexture(name, false) : nullptr;
}

// The widget comes back without a parent or a rectangle, and the caller must supply both. Mind the
// order: SetStyle takes the line spacing last, after the colours, while here it stands before the
// alignment.
cText* MakeText(const char* font, const cString& text, float glyphWidth, float glyphHeight, float spacing,
                float lineSpacing, int alignment, uint32_t top, uint32_t bottom)
{
    auto* widget = QNEW cText();
    widget->SetFont(font);
    widget->SetText(text);
    widget->SetStyle(alignment, glyphWidth, glyphHeight, spacing, top, bottom, lineSpacing);
    return widget;
}

// A null texture makes an empty panel, which the brand panels rely on. A tint of 0 means that no
// tint is set, so a panel that should start transparent has to use a non-zero value such as
// 0x00FFFFFF.
ciImagePanel* MakeImage(const char* texture, uint32_t tint)
{
    auto* panel = QNEW ciImagePanel();
    if (texture != nullptr)
    {
        panel->SetImage(texture);
    }
    if (tint != 0)
    {
        panel->SetFrame(tint);
    }
    return panel;
}

// Button P, or with menuStyle button M; the row's own values over the style's.
cButton* MakeButton(const cMenuRow& row, bool menuStyle, cEventHandler* listener)
{
    auto* button = QNEW cButton();
    // Example: kContinueButton gives 40 and gets it, although its plain style would use 48; a row
    // that leaves 0 takes the style's size.
    const float size = row.captionSize != 0.0f ? row.captionSize : (menuStyle ? 40.0f : 48.0f);
    const float spacing = row.hasSpacing ? row.captionSpacing : (menuStyle ? -0.05f : 0.0f);
    button->Setup(TextOf(row), "menufont_01", size, cButton::kStyleImage, cButton::kTypePlain,
                  menuStyle ? 0xFFFFFF00 : 0xFFFFFFFF, menuStyle ? 0xFFCF0000 : 0xFF404040, spacing);
    const float offsetY = menuStyle ? -2.0f : -4.0f;
    button->SetCaptionOffset(row.hasOffset ? cVector{row.offsetX, row.offsetY, 0.0f} : cVector{0.0f, offsetY, 0.0f});
    // Ends as -1 for a plain button whose row sets no scheme, and then SetColourScheme is not
    // called at all.
    const int32_t tintMode = row.tintMode >= 0 ? row.tintMode : (menuStyle ? 1 : -1);
    if (tintMode >= 0)
    {
        button->SetColourScheme(tintMode);
    }
    button->SetImage(row.image != nullptr ? row.image : kPopupButton);
    // The listener is the menu, passed in because this free function has no access to it
    // otherwise.
    button->SetListener(listener);
    return button;
}
}  // namespace

// Reads the slot as it is at this moment, so it is correct only for parents that have already been
// built.
cInterfaceObject* cMenuInterface::ParentOf(eWidget parent)
{
    return parent == kNoWidget ? static_cast<cInterfaceObject*>(this) : widgets[parent];
}

// The order of the rows matters twice: it is the draw order, and it puts each panel before the
// widgets that hang on it.
void cMenuInterface::BuildRows(const cMenuRow* rows, int count)
{
    for (int i = 0; i < count; ++i)
    {
        BuildRow(rows[i]);
    }
}

// Turns one table row into a widget: works out its position and size for the current virtual
// width, makes the widget for its kind, then attaches, places and stores it. The position is
// computed once here and is not tied to the width afterwards.
void cMenuInterface::BuildRow(const cMenuRow& row)
{
    const int virtualWidth = GetVirtualWidth();
    // Example for kInGameHelpButton with a width of 1600: 0 + 800 - 127 = 673. The inner division
    // is done in integers before the conversion to float.
    const float x = row.xW * float(virtualWidth) + row.xHalf * float(virtualWidth / 2) + row.x;
    const float width = row.widthW * float(virtualWidth) + row.width;
    cInterfaceObject* parent = ParentOf(row.parent);
    cInterfaceObject* made = nullptr;
    switch (row.kind)
    {
    case kRowText:
        made = MakeText(row.font, TextOf(row), row.glyphWidth, row.glyphHeight, row.spacing, row.lineSpacing,
                        row.alignment, row.top, row.bottom);
        if (row.plate != 0)
        {
            // The cast is sound because this case has just made a cText.
            static_cast<cText*>(made)->SetPlate(row.plate, kPlateMargin);
        }
        break;
    case kRowTitle:
        made = MakeText("menufont_01", TextOf(row), 48.0f, 64.0f, 0.0f, 0.0f, cText::kAlignCentre, kTitleTop,
                        kTitleBottom);
        made->AddToParent(parent);
        // Every title gets the same rectangle at the top of its panel, whatever position its row
        // gives.
        made->SetRect(0.0f, 32.0f, 512.0f, 72.0f);
        widgets[row.field] = made;
        return;
    case kRowImage:
    case kRowPanel:
        made = MakeImage(row.content, row.tint);
        // Passes true for panels and false for plain images, so panels stay out of sight until a
        // page shows them.
        made->SetHidden(row.kind == kRowPanel);
        if (row.additive)
        {
            // The material belongs to the image inside the panel, so it can be set only after
            // MakeImage has given the panel its texture.
            static_cast<ciImagePanel*>(made)->GetImage()->SetMaterialByName("SYSTEM/zadditive");
        }
        break;
    case kRowMap:
        // The large map is used only where the renderer accepts textures of at least
        // kHiresMapTextureSize; below that limit the small one takes its place.
        made = MakeImage(cRenderer::GetMaxTextureSize() < kHiresMapTextureSize ? "GUI/map/map_bg_lowres"
                                                                               : "GUI/map/map_bg_hires",
                         row.tint);
        made->SetHidden(true);
        break;
    case kRowButtonP:
    case kRowButtonM:
        made = MakeButton(row, row.kind == kRowButtonM, this);
        break;
    case kRowSlider:
        // Returns afterwards, because a slider stores three widgets and the shared code below
        // would store just one.
        BuildSlider(row, parent);
        return;
    case kRowCheckBox:
        BuildCheckBox(row, parent);
        return;
    case kRowFader:
        BuildFader();
        return;
    case kRowBrand:
        BuildBrandPanel(row, virtualWidth);
        return;
    }
    made->AddToParent(parent);
    made->SetIPosition(x, row.y);
    // Without a size in the row this step is skipped and the widget keeps the size it was made
    // with; calling SetSize with zeros would replace it.
    if (width != 0.0f || row.height != 0.0f)
    {
        made->SetSize(width, row.height);
    }
    // Nearly all rows start active; kNameWarning is the one that does not. This is separate from
    // the hidden state given to panels above.
    made->SetActive(!row.inactive);
    widgets[row.field] = made;
}

// Makes bar, fill and label, in that order, in the slots field + kSliderBar, field + kSliderFill
// and field + kSliderLabel. The order of those part constants must therefore match the layout of
// eWidget.
void cMenuInterface::BuildSlider(const cMenuRow& row, cInterfaceObject* parent)
{
    // Indexed by slider part: a half-transparent grey for the bar and an opaque green for the
    // fill. The two part constants must stay 0 and 1 to fit this array.
    static const uint32_t kTints[2] = {0x80808080, 0xFF60FF30};
    // The bar is made before the fill, so the fill is drawn on top of it at the same position.
    for (int part = kSliderBar; part <= kSliderFill; ++part)
    {
        ciImagePanel* image = MakeImage(kSliderImage, kTints[part]);
        image->AddToParent(parent);
        image->SetIPosition(row.x, row.y);
        image->SetListener(this);
        // Lets the pointer pick the bar and the fill, so that mouse input on them can reach the
        // menu, which is their listener.
        image->SetMouseTransparent(false);
        widgets[int(row.field) + part] = image;
    }
    // Index 0 is labelled as effects, and any other index as music.
    cText* label = MakeText("menufont_01", cInterpreter::GetText(row.index == 0 ? "GUI_SFX" : "GUI_MUSIC"), 48.0f,
                            64.0f, 0.0f, 0.0f, cText::kAlignLeft, 0xCFFFFFFF, 0xCFFFFFFF);
    label->AddToParent(parent);
    label->SetRect(row.labelX, row.labelY, 128.0f, 72.0f);
    widgets[int(row.field) + int(kSliderLabel)] = label;
}

// The box itself has no caption; its text is a separate widget, so that the label can have its own
// size and position beside the square.
void cMenuInterface::BuildCheckBox(const cMenuRow& row, cInterfaceObject* parent)
{
    auto* box = QNEW cButton();
    box->Setup(cString(), "menufont_01", 48.0f, cButton::kStyleImage, cButton::kTypeToggle, 0xFFFFFFFF, 0xFF404040,
               0.0f);
    // The picture for the unticked state. Nothing here reads the current setting, so the box has
    // to be brought in line with it elsewhere.
    box->SetImage("GUI/menu/check_out");
    box->AddToParent(parent);
    // The box is always 48 by 48; only its position comes from the row.
    box->SetRect(row.x, row.y, 48.0f, 48.0f);
    box->SetListener(this);
    widgets[row.field] = box;

    cText* label = MakeText("menufont_01", TextOf(row), 32.0f, 48.0f, 0.0f, 0.0f, cText::kAlignLeft, 0xCFFFFFFF,
                            0xCFFFFFFF);
    label->AddToParent(parent);
    label->SetRect(row.labelX, row.labelY, 400.0f, 72.0f);
    // The label takes the slot after the box, so eWidget must keep one free behind each check box;
    // otherwise the label would overwrite another widget.
    widgets[row.field + 1] = label;
}

// Takes nothing from its row but the place in the table. Coming after the map and the versus text
// and before the main-menu widgets, the fader covers the former while the latter are drawn over
// it.
void cMenuInterface::BuildFader()
{
    auto* fader = QNEW cFader();
    fader->AddToParent(this);
    fader->CreateGraphics();
    // Black, not white: the splash pages are dark, and a white cover showed as bars beside
    // a splash of another shape and as a white flash between them.
    fader->SetColor(0xFF000000);
    fader->SetLevel(1.0f);
    fader->SetSpeed(0.0f);
    fader->SetState(cFader::kFadingIn);
    fader->SetActive(true);
    widgets[kFader] = fader;
}

// Shows a brand picture only when its texture is already loaded, and makes the panel in either
// case, so the slot in widgets is filled even without a picture.
void cMenuInterface::BuildBrandPanel(const cMenuRow& row, int virtualWidth)
{
    ciImagePanel* panel = MakeImage(nullptr, row.tint);
    panel->AddToParent(this);
    if (LoadedTexture(row.content) != nullptr)
    {
        panel->SetImage(row.content);
        // Keeps the picture at 4:3 over the full width and centres it on y = 600. A width of 1600
        // gives a height of 1200 from 0; a width of 2000 gives 1500 from -150, so the excess is
        // shared between top and bottom.
        const float height = float(virtualWidth) * 1200.0f / 1600.0f;
        panel->SetRect(0.0f, 600.0f - height / 2.0f, float(virtualWidth + 1), height);
        // The first frame enters the first splash page that has its logo.
        if (followUpPage == kTitlePage)
        {
            // Panels 1 to 3 lead to pages 1 to 3, so their constants must be consecutive. The rows
            // run in that order and the test above passes only until a page is chosen: if
            // brandlogo3 is missing but brandlogo2 is loaded, the second panel wins and page 2
            // comes first.
            followUpPage = row.field - kBrandPanel1 + 1;
        }
    }
    else
    {
        panel->SetIPosition(float(virtualWidth / 2 - 800), 0.0f);
    }
    widgets[row.field] = panel;
}

// Needs both pictures, normal and hovered, and a renderer; if one is missing, no logo is made and
// the kPartnerLogo slot is left untouched, so whoever uses that slot has to allow for it.
void cMenuInterface::BuildPartnerLogo()
{
    cTexture* hovered = LoadedTexture("partnerlogo_a");
    cTexture* normal = LoadedTexture("partnerlogo_na");
    if (hovered == nullptr || normal == nullptr || cRenderer::GetRenderer() == nullptr)
    {
        return;
    }
    // Kept, so that purges of unreferenced textures spare the hover image while it is not shown.
    hovered->SetKept(true);
    normal->SetKept(true);
    ciImagePanel* logo = MakeImage("partnerlogo_na", 0xFFFFFFFF);
    logo->AddToParent(this);
    const int virtualWidth = GetVirtualWidth();
    cRenderer* renderer = cRenderer::GetRenderer();
    // At least 1, so that a screen size of 0 cannot lead to a division by zero below.
    const float screenWidth = float(std::max(renderer->GetScreenWidth(), 1));
    const float screenHeight = float(std::max(renderer->GetScreenHeight(), 1));
    // Converts texture pixels to virtual units, so that the logo appears at its own pixel size:
    // 200 used pixels on a screen 800 wide with a virtual width of 1600 give 400 units.
    const float width = float(normal->GetUsedWidth()) * float(virtualWidth) / screenWidth;
    const float height = float(normal->GetUsedHeight()) * kVirtualHeight / screenHeight;
    // Leaves 32 units to the right edge and starts above the top of the screen, at y -224, so the
    // logo is out of view until it is moved.
    logo->SetRect(float(virtualWidth) - width - 32.0f, -224.0f, width, height);
    logo->SetListener(this);
    logo->SetMouseTransparent(false);
    widgets[kPartnerLogo] = logo;
}

// Fills the roster, medal and count arrays, which lie outside widgets and so cannot be table rows.
// All of them hang on kStatusPanel, which must exist by now.
void cMenuInterface::BuildStatusArrays()
{
    cInterfaceObject* panel = widgets[kStatusPanel];
    for (int i = 0; i < kRosterCount; ++i)
    {
        auto* button = QNEW ciBugButton();
        button->AddToParent(panel);
        button->SetRect(40.0f + 95.0f * float(i % 10), 660.0f + 95.0f * float(i / 10), 90.0f, 90.0f);
        button->SetMode(kBugButtonAvailable);
        rosterButtons[i] = button;
    }
    for (int i = 0; i < kMedalCount; ++i)
    {
        // Medals count from 0 in the arrays but from 01 in the picture names and text ids, so
        // medal 0 uses the number 01.
        const cString number = cString::Format("%02d", i + 1);
        // The joined name is a temporary that lives until the end of this statement, long enough
        // for MakeImage to hand it to SetImage.
        ciImagePanel* medal = MakeImage((cString("GUI/main/medal_gold_") + number).GetText(), 0xFF808080);
        // The tooltip code recognises medals by this prefix and then shows their hints without
        // checking whether anything is unlocked; with another name they could be reported as
        // locked.
        medal->SetName("medal");
        medal->AddToParent(panel);
        medal->SetRect(40.0f + 95.0f * float(i), 154.0f, 90.0f, 90.0f);
        // Needed for the tooltip, which starts from the widget picked under the pointer.
        medal->SetMouseTransparent(false);
        // Hint 0 becomes the tooltip's title, and hint 1 below its description.
        medal->SetHintText(0, cInterpreter::GetText(cString("MEDAL_NAME_") + number) + " " +
                                  cInterpreter::GetText("GUI_MEDAL"));
        medal->SetHintText(1, cInterpreter::GetText(cString("MEDAL_DESC_") + number));
        medalImages[i] = medal;
    }
    // A second loop, so that the counts are all made after the medals and drawn over them: the
    // medals reach down to y 244 and the counts begin at 230.
    for (int i = 0; i < kMedalCount; ++i)
    {
        // Cream as the page's other texts: grey on the green panel could not be read.
        cText* count = MakeText("menufont_02", "0/5", 48.0f, 48.0f, 0.0f, -0.3f, cText::kAlignCentre, 0xFFFFFFC0,
                                0xFFFFC080);
        count->AddToParent(panel);
        count->SetRect(40.0f + 95.0f * float(i), 230.0f, 96.0f, 64.0f);
        // The text "0/5" is a start value; PrepareMedals replaces it with the profile's own count
        // and colours.
        medalCounts[i] = count;
    }
}

// The buttons hang on kPopupPanel, so the main rows must have been built before.
void cMenuInterface::BuildHeroButtons()
{
    for (int i = 0; i < kHeroCount; ++i)
    {
        auto* button = QNEW ciBugButton();
        button->AddToParent(widgets[kPopupPanel]);
        // The step of 170 leaves 50 units between buttons 120 wide: the first stands at x 100 and
        // the second at 270.
        button->SetRect(100.0f + 170.0f * float(i), 160.0f, 120.0f, 120.0f);
        button->SetMode(kBugButtonHeroOffer);
        // Inactive from the start, because the same panel also serves for yes-or-no questions.
        button->SetActive(false);
        heroButtons[i] = button;
    }
}

// Takes the new player if one is given, otherwise the host's first profile; with neither, the text
// is a general welcome without a name. The kWelcomeText widget must already exist.
void cMenuInterface::SetWelcomeText(cProfile* newPlayer)
{
    // A player whose profile was made just now is greeted, not welcomed back.
    cProfile* profile = newPlayer != nullptr ? newPlayer : host != nullptr ? host->GetProfile(0) : nullptr;
    const char* greeting = newPlayer != nullptr ? "GUI_WELCOMENEW" : "GUI_WELCOMEX";
    // The codes before the name are set back to 0 after it, so they affect the name alone and not
    // the exclamation mark.
    cString text = profile == nullptr ? cInterpreter::GetText("GUI_WELCOME")
                                      : cInterpreter::GetText(greeting) + " #o4#O4" +
                                            profile->GetStringProperty("PlayerName") + "#o0#O0!";
    GetText(kWelcomeText)->SetText(text);
}

// Builds the whole tree in draw order, so a later call ends up on top of an earlier one. The order
// also satisfies dependencies: the status arrays and the closing rows need kStatusPanel, and the
// hero buttons need kPopupPanel, both from kMainRows.
void cMenuInterface::BuildTree()
{
    BuildRows(kOpeningRows, int(std::size(kOpeningRows)));
    // Placed between the tables because the logo depends on loaded textures and the screen size,
    // which a fixed row cannot express.
    BuildPartnerLogo();
    BuildRows(kMainRows, int(std::size(kMainRows)));
    BuildStatusArrays();
    BuildRows(kClosingRows, int(std::size(kClosingRows)));
    BuildHeroButtons();
    // Comes after the rows, since it writes into a text widget that kMainRows creates empty.
    SetWelcomeText();
}
