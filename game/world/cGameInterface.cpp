/*
 * Builds the battle HUD's widget tree once, and supplies the reads and the end-of-mission steps
 * that the rest of the HUD relies on. The constructor runs its Build steps in a fixed order,
 * because later widgets draw over earlier ones and some hang on a parent that an earlier step
 * made. Level data comes through the global game context, players and bug counts through the world
 * pointer; either may be null, so the helpers that start from them fall back to a default.
 * ShowVictory and ShowDefeat fill the shared result and title texts, then hand the staging to
 * SetScreen.
 */
#include "game/world/cGameInterface.h"

#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/GameSound.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameWorld.h"
#include "game/world/ciBugButton.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"
#include "source/base/cVector.h"

namespace
{
// Top and bottom colours of the widgets' hints and of the tooltip's two texts. The nectar counters
// and hive texts write the same two values out literally, so a change here does not reach them.
constexpr uint32_t kLightTop = 0xFFFFFFC0;
constexpr uint32_t kLightBottom = 0xFFFFC080;
constexpr float kSlotStep = 120.0f;
constexpr float kSlotTop = 96.0f;
// With the bars' height of 136, the top bar spans -144 to -8 and so starts wholly above the
// screen's top edge.
constexpr float kBarTopY = -144.0f;
constexpr float kBarBottomY = 1216.0f;
// Shared starting height of the briefing panels, the pick-list entries and the start buttons.
constexpr float kPickY = 1320.0f;

// Slots stack downwards in even steps: index 0 gives 96, index 1 gives 216 and index 7, the last
// slot, gives 96 + 7 * 120 = 936.
float SlotY(int index)
{
    return kSlotTop + kSlotStep * float(index);
}
}  // namespace

cGameInterface::cGameInterface()
{
    SetKind("GameInterface");
    SetTag("GAMEINTERFACE");
    SetName("GameInterface");
    SetPriority(10);
    SetMouseTransparent(false);
    // Seeding from the tick count lets the random draws differ from one run to the next.
    random.state = cQorrin::GetTickCount();

    // Read once and handed to every step, so that all right-aligned and centred positions agree on
    // the same width.
    const int virtualWidth = GetVirtualWidth();
    BuildLetterbox(virtualWidth);
    BuildCounterBar(0, virtualWidth);
    BuildCounterBar(1, virtualWidth);
    // Must precede BuildTexts, which hangs the two hive texts on the panels made here.
    BuildHivePanels(virtualWidth);
    // Must precede BuildBugChoice, which puts side 1's slots, pick list and start button into the
    // container made here.
    BuildBriefing(virtualWidth);
    BuildBugChoice(virtualWidth);
    BuildTexts(virtualWidth);
}

cGameInterface::~cGameInterface()
{
    Reset();
}

// ---- Construction ------------------------------------------------------------------------

ciImagePanel* cGameInterface::MakeImage(cInterfaceObject* parent, const char* texture, float x, float y)
{
    // The caller gets a plain pointer to keep but not to delete, since the widget goes with its
    // parent's children. Joining the parent at once makes the order of these calls the drawing
    // order.
    auto* panel = QNEW ciImagePanel();
    panel->AddToParent(parent);
    // The image first: the panel takes the texture's size.
    panel->SetImage(texture);
    // A caller that wants a size other than the texture's has to call SetSize on the returned
    // panel, after the image has set its own.
    panel->SetIPosition(x, y);
    return panel;
}

cText* cGameInterface::MakeText(cInterfaceObject* parent, const char* font, const cString& text, float x, float y,
                                float textWidth, float textHeight)
{
    auto* widget = QNEW cText();
    widget->AddToParent(parent);
    widget->SetFont(font);
    widget->SetText(text);
    widget->SetRect(x, y, textWidth, textHeight);
    return widget;
}

void cGameInterface::GiveTooltip(cInterfaceObject* widget, const char* title, const char* details)
{
    // A widget must take the mouse for the pointer to find it and its hint. Hint 0 is the title
    // and hint 1 the details; both arguments are text ids, translated here.
    widget->SetMouseTransparent(false);
    widget->SetHintText(0, cInterpreter::GetText(title));
    widget->SetHintText(1, cInterpreter::GetText(details));
    widget->SetHintColors(0, kLightTop, kLightBottom);
    widget->SetHintColors(1, kLightTop, kLightBottom);
}

void cGameInterface::BuildLetterbox(int virtualWidth)
{
    const float barY[2] = {kBarTopY, kBarBottomY};
    for (int i = 0; i < 2; ++i)
    {
        letterbox[i] = MakeImage(this, "GUI/main/maingui_black", 0.0f, barY[i]);
        // Replaces the texture's own size, stretching the picture across the full width.
        letterbox[i]->SetSize(float(virtualWidth), 136.0f);
        letterbox[i]->SetFrame(0x00000000);
    }
}

void cGameInterface::BuildCounterBar(int side, int virtualWidth)
{
    // The right bar starts 512 units before the right edge, for example at 2048 when the width is
    // 2560. Both bars wait above the screen at -250.
    ciImagePanel* bar = side == 0 ? MakeImage(this, "GUI/Main/maingui_top", 0.0f, -250.0f)
                                  : MakeImage(this, "GUI/Main/maingui_top_right", float(virtualWidth - 512), -250.0f);
    counterBars[side] = bar;

    // Positions from here on are relative to the bar, so one set of offsets serves both sides and
    // the contents move with the bar.
    nectarCounters[side] = MakeText(bar, "menufont_01", "0", 128.0f, 12.0f, 128.0f, 66.0f);
    nectarCounters[side]->SetStyle(cText::kAlignLeft, 40.0f, 40.0f, -0.02f, 0xFFFFFFC0, 0xFFFFC080, 0.0f);
    nectarIcons[side] = MakeImage(bar, "Particles/nectar_01", 88.0f, 16.0f);
    nectarIcons[side]->SetSize(32.0f, 32.0f);
    // The star shares its centre with the icon: 88 + 32 / 2 and 68 + 72 / 2 both give 104 across,
    // and 16 + 16 and -4 + 36 both give 32 down. Moving or resizing one means adjusting the other.
    // The star is made after the icon, so it draws over it, and being the larger it carries the
    // tooltip for both.
    nectarStars[side] = MakeImage(bar, "GUI/Gizmos/glow_star_01", 68.0f, -4.0f);
    nectarStars[side]->SetSize(72.0f, 72.0f);
    nectarStars[side]->GetImage()->SetMaterialByName("SYSTEM/zadditive");
    GiveTooltip(nectarStars[side], "TOOLTIP_NECTARPOINTS", "TOOLTIP_NECTARPOINTS_DETAILS");

    essenceCounters[side] = MakeText(bar, "menufont_01", "0", 232.0f, 12.0f, 128.0f, 66.0f);
    essenceCounters[side]->SetStyle(cText::kAlignLeft, 40.0f, 40.0f, -0.02f, 0xFFCFFFFF, 0xFF80C0FF, 0.0f);
    essenceIcons[side] = MakeImage(bar, "Particles/essence_01", 192.0f, 16.0f);
    essenceIcons[side]->SetSize(32.0f, 32.0f);
    // Centred on its icon like the nectar star: 192 + 16 and 172 + 36 both give 208.
    essenceStars[side] = MakeImage(bar, "GUI/Gizmos/glow_star_01", 172.0f, -4.0f);
    essenceStars[side]->SetSize(72.0f, 72.0f);
    essenceStars[side]->GetImage()->SetMaterialByName("SYSTEM/zadditive");
    GiveTooltip(essenceStars[side], "TOOLTIP_ESSENCEPOINTS", "TOOLTIP_ESSENCEPOINTS_DETAILS");

    bugIcons[side] = MakeImage(bar, "GUI/main/bug_01", 288.0f, 8.0f);
    bugIcons[side]->SetSize(48.0f, 48.0f);
    GiveTooltip(bugIcons[side], "TOOLTIP_CURMAX", "TOOLTIP_CURMAX_DETAILS");
    bugCounters[side] = MakeText(bar, "menufont_01", "20/20", 336.0f, 12.0f, 192.0f, 66.0f);
    bugCounters[side]->SetStyle(cText::kAlignLeft, 40.0f, 40.0f, -0.02f, 0xFFFFD060, 0xFFC09040, 0.0f);
}

void cGameInterface::BuildHivePanels(int virtualWidth)
{
    hivePanel = MakeImage(this, "GUI/Main/maingui_base_small", -16.0f, 1386.0f);
    GiveTooltip(hivePanel, "TOOLTIP_HIVESTATUS", "TOOLTIP_HIVESTATUS_DETAILS");
    // The same picture is placed twice at one spot, first grey and then coloured on top, so that
    // the grey shows wherever the coloured bar is shorter. The two positions have to stay equal.
    hiveBarBackgrounds[0] = MakeImage(hivePanel, "GUI/Main/maingui_basebar_small", 96.0f, 68.0f);
    hiveBarBackgrounds[0]->SetFrame(0x80606060);
    hiveBars[0] = MakeImage(hivePanel, "GUI/Main/maingui_basebar_small", 96.0f, 68.0f);
    hiveBars[0]->SetFrame(0xFFFFC060);

    enemyHivePanel = MakeImage(this, "GUI/Main/maingui_base_small_right", float(virtualWidth - 348), 1386.0f);
    GiveTooltip(enemyHivePanel, "TOOLTIP_EHIVESTATUS", "TOOLTIP_EHIVESTATUS_DETAILS");
    // The bar sits at 36 here and at 96 in the left panel; the hive texts in BuildTexts use the
    // same two offsets and must follow any change.
    hiveBarBackgrounds[1] = MakeImage(enemyHivePanel, "GUI/Main/maingui_basebar_small", 36.0f, 68.0f);
    hiveBarBackgrounds[1]->SetFrame(0x80606060);
    hiveBars[1] = MakeImage(enemyHivePanel, "GUI/Main/maingui_basebar_small", 36.0f, 68.0f);
    hiveBars[1]->SetFrame(0xFFFFC060);
}

void cGameInterface::BuildBriefing(int virtualWidth)
{
    // Side 1's bug choice lives in the container, so that it shows and hides with it.
    briefingContainer = QNEW cInterfaceObject();
    briefingContainer->AddToParent(this);
    briefingContainer->SetRect(0.0f, 0.0f, float(virtualWidth), kVirtualHeight);

    const float panelX = float(virtualWidth / 2 - 248);
    for (int side = 0; side < kSides; ++side)
    {
        cInterfaceObject* parent = side == 0 ? static_cast<cInterfaceObject*>(this) : briefingContainer;
        briefingPanels[side] = MakeImage(parent, "GUI/Menu/menu_briefing_panel", panelX, kPickY);
        briefingPanels[side]->SetFrame(0x00000000);
        briefingTitles[side] = MakeText(briefingPanels[side], "menufont_01", cInterpreter::GetText("GUI_CHOOSEBUGS"),
                                        0.0f, 40.0f, 512.0f, 72.0f);
        briefingTitles[side]->SetStyle(cText::kAlignCentre, 32.0f, 48.0f, 0.0f, 0, 0, 0.0f);
    }
    // The right label ends as far from its edge as the left one begins: virtualWidth - 528 + 512
    // leaves 16 units.
    const float labelX[kSides] = {16.0f, float(virtualWidth - 528)};
    for (int side = 0; side < kSides; ++side)
    {
        // Both labels hang on the HUD itself, side 1's too, so hiding the briefing container does
        // not hide them. They therefore start inactive on their own account.
        playerLabels[side] = MakeText(this, "menufont_01", cString(), labelX[side], 1052.0f, 512.0f, 72.0f);
        playerLabels[side]->SetStyle(side == 0 ? cText::kAlignLeft : cText::kAlignRight, 40.0f, 40.0f, 0.0f, 0, 0,
                                     0.0f);
        playerLabels[side]->SetPlate(cText::kReadingPlate, 8.0f);
        playerLabels[side]->SetActive(false);
    }
}

void cGameInterface::BuildBugChoice(int virtualWidth)
{
    // Side 0's slots start beyond the left edge and side 1's beyond the right edge, out of view
    // until something moves them in.
    const float slotX[kSides] = {-192.0f, float(virtualWidth + 72)};
    // One loop for each kind of widget, rather than one for each side, draws the pick lists over
    // the slots and the start buttons over both, whichever side they belong to.
    for (int side = 0; side < kSides; ++side)
    {
        cInterfaceObject* parent = side == 0 ? static_cast<cInterfaceObject*>(this) : briefingContainer;
        for (int j = 0; j < kSlotCount; ++j)
        {
            auto* slot = QNEW ciBugButton();
            slot->AddToParent(parent);
            slot->SetIPosition(slotX[side], SlotY(j));
            slot->SetSide(side);
            // The button asks its HUD for the player and the live bug count of its side, so it
            // needs both the side and this pointer.
            slot->SetHud(this);
            slots[side][j] = slot;
        }
    }
    const float pickX = float(virtualWidth / 2 - 60);
    for (int side = 0; side < kSides; ++side)
    {
        cInterfaceObject* parent = side == 0 ? static_cast<cInterfaceObject*>(this) : briefingContainer;
        for (int k = 0; k < kPickCount; ++k)
        {
            auto* entry = QNEW ciBugButton();
            entry->AddToParent(parent);
            // All entries of a side start stacked on one point, which the start button shares;
            // nothing is laid out as a grid here. All 24 are built, although the grid shows at
            // most 19.
            entry->SetIPosition(pickX, kPickY);
            entry->SetSide(side);
            entry->SetHud(this);
            pickList[side][k] = entry;
        }
    }
    for (int side = 0; side < kSides; ++side)
    {
        cInterfaceObject* parent = side == 0 ? static_cast<cInterfaceObject*>(this) : briefingContainer;
        auto* start = QNEW cButton();
        start->AddToParent(parent);
        start->Setup(cInterpreter::GetText("GUI_START"), "menufont_01", 40.0f, cButton::kStyleImage,
                     cButton::kTypePlain, 0xFF00FF00, 0xFF004000, -0.05f);
        start->SetCaptionOffset(cVector{0.0f, -2.0f, 0.0f});
        start->SetColourScheme(1);
        start->SetImage("GUI/menu/menu_button_small");
        start->SetIPosition(pickX, kPickY);
        // Clicks on either start button arrive in OnEvent, where the sender tells the sides apart.
        start->SetListener(this);
        startButtons[side] = start;
    }
    // Hangs on side 0's start button, so it moves and hides with it, and the position is relative
    // to that button. It can only be made once the loop above has filled startButtons.
    spaceHint =
        MakeText(startButtons[0], "menufont_01", cInterpreter::GetText("GUI_SPACE"), -3.0f, 14.0f, 120.0f, 32.0f);
    spaceHint->SetStyle(cText::kAlignCentre, 24.0f, 24.0f, -0.02f, 0xFFC0C0FF, 0xFF80C0FF, 0.0f);
}

void cGameInterface::BuildTexts(int virtualWidth)
{
    const float fullWidth = float(virtualWidth);
    objectiveText = MakeText(this, "menufont_01", cString(), 0.0f, 412.0f, fullWidth, 256.0f);
    objectiveText->SetStyle(cText::kAlignCentre, 44.0f, 56.0f, 0.0f, 0x00FFFFC0, 0x00FFC080, 0.0f);
    // An eighth of the width stays free on each side: at 2560 the text runs from 320 to 2240.
    hintText = MakeText(this, "menufont_01", cString(), 0.125f * fullWidth, 904.0f, 0.75f * fullWidth, 256.0f);
    hintText->SetStyle(cText::kAlignCentre, 48.0f, 72.0f, -0.02f, 0x00FFFFC0, 0x00FFC080, 0.0f);
    // Mended: centred over the bar, beside the hive; over the hive's picture it could not be read.
    hiveTexts[0] = MakeText(hivePanel, "menufont_01", cString(), 96.0f, 20.0f, 238.0f, 48.0f);
    hiveTexts[1] = MakeText(enemyHivePanel, "menufont_01", cString(), 36.0f, 20.0f, 238.0f, 48.0f);
    for (cText* hive : hiveTexts)
    {
        hive->SetStyle(cText::kAlignCentre, 40.0f, 40.0f, 0.0f, 0xFFFFFFC0, 0xFFFFC080, 0.0f);
    }
    resultText =
        MakeText(this, "menufont_01", cInterpreter::GetText("GUI_MISSIONCOMPLETE"), 0.0f, -250.0f, fullWidth, 256.0f);
    resultText->SetStyle(cText::kAlignCentre, 64.0f, 64.0f, 0.0f, 0xC0FFFFC0, 0xC040FF40, 0.0f);
    // Starts out of view: 64 wide at -128, it ends at -64, left of the screen.
    cursorImage = MakeImage(this, "Particles/nectar_01", -128.0f, 8.0f);
    cursorImage->SetSize(64.0f, 64.0f);
    cursorImage->SetFrame(0xC0FFFFFF);
    titleText = MakeText(this, "menufont_01", cString(), 0.0f, 288.0f, fullWidth, 256.0f);
    titleText->SetStyle(cText::kAlignCentre, 96.0f, 128.0f, 0.0f, 0x00FFFFFF, 0x00FFFFFF, 0.0f);
    // Mended: the briefing, hints and result were translucent light texts straight over the
    // sunlit world; each now stands opaque on its dark plate.
    for (cText* overWorld : {objectiveText, hintText, resultText, titleText})
    {
        // The list copies the pointers as they are now, so each widget named in it has to be made
        // above this loop.
        overWorld->SetPlate(cText::kReadingPlate, 16.0f);
    }

    medalNameText = MakeText(this, "menufont_01", "Ace", 0.0f, 384.0f, fullWidth, 256.0f);
    medalNameText->SetStyle(cText::kAlignCentre, 96.0f, 96.0f, 0.0f, 0xC0804020, 0xC0804020, 0.0f);
    medalNameText->SetActive(false);
    medalCauseText = MakeText(this, "menufont_01", "Ace", 0.0f, 480.0f, fullWidth, 256.0f);
    medalCauseText->SetStyle(cText::kAlignCentre, 48.0f, 48.0f, 0.0f, 0x00804020, 0x00804020, 0.0f);
    medalCauseText->SetActive(false);
    // Half the width less half the picture's 256 centres the medal: at 2560 it spans 1152 to 1408.
    medalImage = MakeImage(this, "GUI/main/medal_gold_01", float(virtualWidth) * 0.5f - 128.0f, 128.0f);
    medalImage->SetSize(256.0f, 256.0f);
    medalImage->SetFrame(0xC0FFFFFF);
    medalImage->SetActive(false);

    // Made last so that the tooltip draws over the rest of the HUD, and the box before its two
    // texts so that it lies behind them.
    tooltipBox = MakeImage(this, "GUI/main/maingui_black", 0.0f, 0.0f);
    tooltipBox->SetFrame(0x00000000);
    tooltipTitle = MakeText(this, "menufont_01", cString(), 0.0f, 0.0f, 768.0f, 512.0f);
    tooltipTitle->SetStyle(cText::kAlignLeft, 48.0f, 48.0f, -0.02f, kLightTop, kLightBottom, 0.0f);
    tooltipText = MakeText(this, "menufont_02", cString(), 0.0f, 0.0f, 768.0f, 768.0f);
    tooltipText->SetStyle(cText::kAlignLeft, 48.0f, 48.0f, 0.01f, kLightTop, kLightBottom, -0.3f);
}

// ---- What the HUD reads of the world and the application ---------------------------------

cModule* cGameInterface::Level()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr ? context->GetLevelModule() : nullptr;
}

bool cGameInterface::IsStoryMission()
{
    const cGameContext* context = cGameContext::Get();
    // A duel is ruled out before the type is looked at. Without a level type, kNone matches none
    // of the four kinds below, so the answer is false as well.
    if (context == nullptr || context->IsTwoPlayer())
    {
        return false;
    }
    const eLevelType type = LevelType();
    return type == eLevelType::kGather || type == eLevelType::kBattle || type == eLevelType::kDefense ||
           type == eLevelType::kRescue;
}

cLevel* cGameInterface::CurrentLevel()
{
    // Null both when there is no level and when the level is a plain module, so a null here does
    // not prove that no level is loaded; Level() tells the two apart.
    return dynamic_cast<cLevel*>(Level());
}

float cGameInterface::LevelDefenseTime(cModule* level)
{
    // The level's "DefenseTime" reads its live mission timer.
    if (auto* own = dynamic_cast<cLevel*>(level))
    {
        return own->GetMissionTimer();
    }
    return level->GetProperty("DefenseTime");
}

eLevelType cGameInterface::LevelType()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr ? context->GetLevelType() : eLevelType::kNone;
}

cePlayer* cGameInterface::GetPlayer(int side) const
{
    // Any side but 0 and 1 is treated like a missing world, so callers test one null result for
    // both cases.
    if (world == nullptr || (side != 0 && side != 1))
    {
        return nullptr;
    }
    return world->GetPlayer(side);
}

int32_t cGameInterface::GetLiveBugCount(int side) const
{
    if (world == nullptr || (side != 0 && side != 1))
    {
        return 0;
    }
    return world->GetBugCount(side);
}

bool cGameInterface::IsPaused() const
{
    return world != nullptr && world->IsPaused();
}

void cGameInterface::SetWorldPaused(bool on)
{
    // Without a world the request is dropped, not kept for a world set later.
    if (world != nullptr)
    {
        world->SetPaused(on);
    }
}

void cGameInterface::SetWorldHeld(bool on)
{
    if (world != nullptr)
    {
        world->SetHeld(on);
    }
}

float cGameInterface::EnemyBaseCounter() const
{
    // The level reads its live counter back through "Save_CurrentEnemyHP".
    cModule* level = Level();
    // The level class is read directly; a plain module is asked through the property, and only if
    // it has it. With no level or no such property the counter reads 25.
    if (auto* own = dynamic_cast<cLevel*>(level))
    {
        return own->GetEnemyBase();
    }
    if (level == nullptr || !level->HasProperty("Save_CurrentEnemyHP"))
    {
        return 25.0f;
    }
    return level->GetProperty("Save_CurrentEnemyHP");
}

cString cGameInterface::ProfileLabel(const char* textId, int slot) const
{
    const cGameContext* context = cGameContext::Get();
    const cString name = context != nullptr ? context->GetPlayerName(slot) : cString();
    // Joins the translated text and the profile's name, so "Player" and "Ann" give "Player, Ann".
    // Without a context the name is empty and the label ends in the comma and space.
    return cInterpreter::GetText(textId) + ", " + name;
}

bool cGameInterface::IsInputLive()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->GetState() == cGameContext::kStateWorldRunning && !context->IsLoadPending();
}

// ---- Medals and the end of a mission -----------------------------------------------------

bool cGameInterface::IsMedalWon(int32_t medal) const
{
    // The range tests come first and stop the evaluation, so -1 or 10 gives false and never
    // indexes the array.
    return medal >= 0 && medal < kMedalCount && medalWon[medal];
}

bool cGameInterface::IsMedalShown(int32_t medal) const
{
    return medal >= 0 && medal < kMedalCount && medalShown[medal];
}

void cGameInterface::SetMedalWon(int32_t medal)
{
    // Only the range is checked here; the conditions that AwardMedal puts on play mode and screen
    // state do not apply.
    if (medal >= 0 && medal < kMedalCount)
    {
        medalWon[medal] = true;
    }
}

void cGameInterface::AwardMedal(int32_t medal)
{
    if (CanAwardMedal(medal))
    {
        // The index is not tested again before this write, so it depends on CanAwardMedal refusing
        // anything outside 0 to 9.
        medalWon[medal] = true;
    }
}

void cGameInterface::ShowVictory(const cString& reason)
{
    // The first result stands. Once a victory or defeat is showing or done, a later call from
    // either method changes nothing, so the sound, medal and essence cannot come twice for one
    // ending.
    if (screenState == kScreenResultDone || screenState == kScreenResultShown)
    {
        return;
    }
    GameSound::PlayMenu("sfx/victory_03");
    won = true;
    cModule* level = Level();
    cePlayer* player = GetPlayer(0);
    // Has to come before SetScreen below, because medals are only awarded in the battle state. The
    // hive must be undamaged, a ratio of at least 1, and rescue missions do not count.
    if (player != nullptr && level != nullptr && player->GetHiveHealthRatio() >= 1.0f && LevelType() != eLevelType::kRescue)
    {
        AwardMedal(2);
    }
    // Tests the story kinds separately from the medal, so a damaged hive still earns the essence,
    // and so does a rescue mission.
    if (player != nullptr && level != nullptr && IsStoryMission())
    {
        player->AddEssence(kWinEssence);
    }
    resultText->SetText(reason);
    // Restated although the constructor set the same style, because ShowDefeat leaves its own
    // colours and spacing on this shared widget.
    resultText->SetStyle(cText::kAlignCentre, 64.0f, 64.0f, 0.0f, 0xC0FFFFC0, 0xC040FF40, 0.0f);
    titleText->SetText(cInterpreter::GetText("GUI_VICTORY"));
    // The constructor put the title at 288; a result shows it lower, so both result methods move
    // it.
    titleText->SetIPosition(0.0f, 688.0f);
    // Comes last, so that whatever runs on entering the state finds the won flag and the texts
    // already set.
    SetScreen(kScreenResultShown);
}

void cGameInterface::ShowDefeat(const cString& reason)
{
    if (screenState == kScreenResultDone || screenState == kScreenResultShown)
    {
        return;
    }
    GameSound::PlayMenu("sfx/lose_03");
    // Overwrites what an earlier battle may have left. A defeat awards no medal and pays no
    // essence.
    won = false;
    resultText->SetText(reason);
    resultText->SetStyle(cText::kAlignCentre, 64.0f, 64.0f, 0.05f, 0xC0FFFF40, 0xC0FF0000, 0.0f);
    titleText->SetText(cInterpreter::GetText("GUI_DEFEAT"));
    titleText->SetIPosition(0.0f, 688.0f);
    SetScreen(kScreenResultShown);
}

ceBugInfo* cGameInterface::GetSlotCard(int slot) const
{
    // The index is checked before the array is read, and a slot without a button counts as empty.
    if (slot < 0 || slot >= kSlotCount || slots[0][slot] == nullptr)
    {
        return nullptr;
    }
    return slots[0][slot]->GetBugInfo();
}
