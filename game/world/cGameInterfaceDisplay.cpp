// The HUD's per-frame display: counters that run towards the players' nectar and essence, the
// bug counters, the hive bars, the objective with the mission timer, the hint, the title and
// the cursor image of the selected bug type.
#include <algorithm>
#include <cmath>

#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/GameSound.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "source/base/Color.h"
#include "source/base/FloatMath.h"

namespace
{
// Time between two counts of the shown nectar and essence, in the unit of step.
constexpr float kCountStep = 0.1f;
constexpr int32_t kCounterCap = 999;
constexpr float kPulseRest = 32.0f;
constexpr float kBarWidth = 238.0f;
constexpr float kBarHeight = 26.0f;
// From this many live bugs on, the counter turns red. UpdatePulses spells the same number out in
// its label, so the two must change together.
constexpr int32_t kBugLimit = 20;
constexpr float kFullTurn = 2.0f * kPi;

bool IsTwoPlayerGame()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->IsTwoPlayer();
}

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// An easing factor that never overshoots, however long the frame.
float Ease(float rate, float step)
{
    // At rate 2 a step of 0.1 closes a fifth of the gap; a step of 0.8 would give 1.6, and the cap
    // lands exactly on the target instead.
    return std::min(1.0f, rate * step);
}

void SetTextIfChanged(cText* widget, const cString& text)
{
    // Callers run this every frame, so the widget is given a text only when it really differs.
    if (widget->GetText().Differs(text))
    {
        widget->SetText(text);
    }
}

// The slots' column ends at 136: a tooltip's box starts past it.
constexpr float kTooltipLeftmost = 168.0f;
// A counter's glyphs, and the room each has before the next icon on its bar.
constexpr float kCounterGlyph = 40.0f;
// This comes to 60 units: the essence icon at rest begins at 192, its centre 208 less half of 32,
// and 4 units stay free. The essence room below comes to 52.
constexpr float kNectarRoom = 192.0f - 4.0f - 128.0f;
constexpr float kEssenceRoom = 288.0f - 4.0f - 232.0f;

// Mended: three digits ran under the next icon of the counter bar; a counter too wide for its
// room shrinks to fit, keeping its middle line.
void SetCounterText(cText* counter, const cString& text, float room)
{
    // The fitted size belongs to the text, so an unchanged text needs no new measuring.
    if (counter->GetText().Equals(text))
    {
        return;
    }
    counter->SetText(text);
    // The full size is restored and laid out before measuring; otherwise the width would be that
    // of the size shrunk for the previous text.
    counter->SetCharacterSize(kCounterGlyph, kCounterGlyph);
    counter->SetOffset(cVector{});
    counter->Layout();
    const float width = counter->GetTextWidth();
    // A text 80 wide in a room of 60 gets size 30, and the offset of 5 below keeps its middle
    // where that of the full 40 was.
    const float size = width > room ? kCounterGlyph * room / width : kCounterGlyph;
    counter->SetCharacterSize(size, size);
    counter->SetOffset(cVector{0.0f, (kCounterGlyph - size) / 2.0f, 0.0f});
}

// The mission timer as m:ss, whole seconds; a restored huge value saturates instead of wrapping.
cString TimerText(float seconds)
{
    const int32_t whole = TruncateToInt(seconds);
    // 75.9 seconds are cut to 75 and show as 1:15. A negative remainder is shown as zero seconds.
    return cString::FromInt(whole / 60) + ":" + cString::FromInt(whole % 60 < 0 ? 0 : whole % 60, -2);
}

// A level text id turned into its text; empty when the level does not set it.
cString LevelText(cModule* level, const char* property)
{
    return level->HasStringProperty(property) ? cInterpreter::GetText(level->GetStringProperty(property)) : cString();
}

bool IsTimedType(eLevelType type)
{
    // The challenge type shows its time too, but UpdateObjective deals with it before asking here.
    return type == eLevelType::kDefense || type == eLevelType::kRescue || type == eLevelType::kMultiBattle ||
           type == eLevelType::kMultiRandom;
}
}  // namespace

void cGameInterface::ShowEssenceDisplays()
{
    const bool shown = !IsTwoPlayerGame();
    for (int side = 0; side < kSides; ++side)
    {
        essenceCounters[side]->SetActive(shown);
        essenceIcons[side]->SetActive(shown);
        essenceStars[side]->SetActive(shown);
    }
}

void cGameInterface::UpdateDisplayBefore(float step)
{
    // This clock drives the blinking in UpdateHiveBars.
    hudClock += step;
    TurnStars(step);
    UpdateTooltip(step);
    UpdateHint(step);
    // In the idle and result states the title keeps whatever text it was given last.
    if (screenState != kScreenIdle && screenState != kScreenResultDone && screenState != kScreenResultShown)
    {
        // A cLevel names itself by text id, resolved through levelNameText; any other module is
        // asked for its NameText property.
        if (cLevel* level = CurrentLevel())
        {
            levelNameText.SetId(level->GetNameTextId());
            SetTextIfChanged(titleText, levelNameText.Get());
        }
        else
        {
            SetTextIfChanged(titleText, LevelText(Level(), "NameText"));
        }
        titleText->SetIPosition(0.0f, 288.0f);
    }
    UpdateObjective();
    // The steps above manage without a player; the counters and pulses wait for one.
    if (GetPlayer(0) == nullptr)
    {
        return;
    }
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->ResetStatistics();
    }
    UpdateCounters(step);
    UpdatePulses(step);
}

void cGameInterface::UpdateDisplayAfter(float step)
{
    // UpdateHiveBars reads the hive of player 0 without a test of its own.
    if (GetPlayer(0) == nullptr)
    {
        return;
    }
    UpdateHiveBars(step);
    UpdateCursorImage();
}

void cGameInterface::UpdateHint(float step)
{
    auto* level = dynamic_cast<cLevel*>(Level());
    // Zero means that no hint is running and a new one may start. The exact comparison works
    // because the countdown below sets the timer to exactly zero; a hint that arrives meanwhile
    // waits until then.
    if (hintTimer == 0.0f)
    {
        // Mended: the idle and result states empty the hint, and the level still holds the
        // battle's last one; it must not come back over the results.
        const bool battleShown =
            screenState != kScreenIdle && screenState != kScreenResultDone && screenState != kScreenResultShown;
        if (battleShown && level != nullptr && level->GetHintText().Differs(hintText->GetText()))
        {
            hintTimer = 10.0f;
            hintText->SetText(level->GetHintText());
            hintText->FadeColors(0xFFFFFFFF, 0xFFFFFF80, 0.2f);
        }
        return;
    }
    hintTimer -= step;
    if (hintTimer <= 0.0f)
    {
        // The text stays, so the same hint does not come back at once.
        hintTimer = 0.0f;
        // The colours keep their hue and lose only their alpha, so the text fades without changing
        // tint.
        hintText->FadeColors(0x00FFFFFF, 0x00FFFF80, 2.0f);
    }
}

void cGameInterface::UpdateObjective()
{
    cModule* level = Level();
    const eLevelType type = LevelType();
    cLevel* own = CurrentLevel();
    if (own != nullptr)
    {
        levelObjectiveText.SetId(own->GetObjectiveId());
    }
    // One branch returns a temporary, so the whole expression is a temporary cString, and binding
    // it to the reference keeps it alive to the end of the method.
    const cString& objective = own != nullptr ? levelObjectiveText.Get() : LevelText(level, "Objective");
    const float t = LevelDefenseTime(level);
    // A challenge shows its time without the warning colours used below.
    if (type == eLevelType::kChallenge)
    {
        SetTextIfChanged(objectiveText, objective + "\n" + TimerText(t));
        return;
    }
    if (!IsTimedType(type))
    {
        SetTextIfChanged(objectiveText, objective);
        return;
    }
    // From 31 up the time is plain, so the colour starts as the timer reads 0:30. It stays on down
    // to 10 and then flashes by quarter seconds: 9.8 gives 39, odd and plain, while 9.6 gives 38,
    // even and coloured.
    const bool plain = t >= 31.0f || (t < 10.0f && TruncateToInt(4.0f * t) % 2 != 0);
    // The colour code follows the line break, so it stands in front of the time and behind the
    // objective.
    const char* colour = plain ? "\n" : (type == eLevelType::kDefense ? "\n#Cg" : "\n#Cr");
    SetTextIfChanged(objectiveText, objective + colour + TimerText(t));
}

void cGameInterface::UpdateCounters(float step)
{
    // During the level title and the objective the counting stands still, and the numbers start to
    // run afterwards.
    if (screenState != kScreenLevelTitle && screenState != kScreenObjective)
    {
        countTick += step;
    }
    if (countTick > kCountStep)
    {
        // One step a frame at most: a long frame does not make the counters jump.
        countTick -= kCountStep;
        const cGameContext* context = cGameContext::Get();
        auto* level = dynamic_cast<cLevel*>(Level());
        const bool loading = context != nullptr && context->GetState() == cGameContext::kStateLoading;
        // A missing level counts as a jump, which also keeps the test of IsMenuMode below from
        // dereferencing a null level.
        const bool jumps = level == nullptr || loading;
        for (int side = 0; side < kSides; ++side)
        {
            cePlayer* player = GetPlayer(side);
            if (player == nullptr)
            {
                continue;
            }
            const int32_t nectar = player->GetNectarCount();
            // With 1200 nectar the counter stops at 999: this test fails at the cap, and the
            // falling branch does not apply because the true value is higher.
            if (shownNectar[side] < nectar && shownNectar[side] < kCounterCap)
            {
                ++shownNectar[side];
                // The icon swells to 48 on a gain and shrinks to 16 on a loss; UpdatePulses leads
                // it back to 32.
                nectarPulse[side] = 48.0f;
                GameSound::PlayMenu(nectarTick, 0.7f);
            }
            else if (nectar < shownNectar[side])
            {
                --shownNectar[side];
                nectarPulse[side] = 16.0f;
                // While loading, in menu mode or without a level, a fall goes straight to the true
                // value without a sound; in play it goes down by one per count.
                if (jumps || level->IsMenuMode())
                {
                    shownNectar[side] = nectar;
                }
                else
                {
                    GameSound::PlayWorld(nectarTick, 0.6f, 0.0f, 0.5f);
                }
            }
            const int32_t essence = player->GetEssenceCount();
            if (shownEssence[side] < essence && shownEssence[side] < kCounterCap)
            {
                ++shownEssence[side];
                essencePulse[side] = 48.0f;
                GameSound::PlayMenu(essenceTick, 0.7f);
            }
        }
    }
    for (int side = 0; side < kSides; ++side)
    {
        SetCounterText(nectarCounters[side], cString::FromInt(shownNectar[side]), kNectarRoom);
        SetCounterText(essenceCounters[side], cString::FromInt(shownEssence[side]), kEssenceRoom);
    }
}

void cGameInterface::UpdatePulses(float step)
{
    // Sizes return to rest by a share of the remaining gap each frame, so a pulse is quick at
    // first and then settles.
    const float ease = Ease(2.0f, step);
    for (int side = 0; side < kSides; ++side)
    {
        nectarPulse[side] += (kPulseRest - nectarPulse[side]) * ease;
        essencePulse[side] += (kPulseRest - essencePulse[side]) * ease;
        const float pulses[2] = {nectarPulse[side], essencePulse[side]};
        ciImagePanel* icons[2] = {nectarIcons[side], essenceIcons[side]};
        ciImagePanel* stars[2] = {nectarStars[side], essenceStars[side]};
        const float centres[2] = {104.0f, 208.0f};
        for (int k = 0; k < 2; ++k)
        {
            const float p = pulses[k];
            // The rectangle grows around a fixed centre: the nectar icon at 48 runs from x 80 to
            // 128, and at rest from 88 to 120.
            icons[k]->SetRect(centres[k] - p / 2.0f, 32.0f - p / 2.0f, p, p);
            // The star keeps its proportion to the icon: 72 at rest, 108 when the icon is at 48.
            const float q = p * 72.0f / 32.0f;
            stars[k]->SetRect(centres[k] - q / 2.0f, 32.0f - q / 2.0f, q, q);
        }
        const int32_t bugs = GetLiveBugCount(side);
        SetTextIfChanged(bugCounters[side], cString::FromInt(bugs) + "/20");
        // 19 bugs still show in gold; the twentieth turns the counter and its icon red.
        if (bugs < kBugLimit)
        {
            bugCounters[side]->SetColors(0xFFFFD060, 0xFFC09040);
            bugIcons[side]->SetFrame(0xFFFFFFFF);
        }
        else
        {
            bugCounters[side]->SetColors(0xFFFF8080, 0xFFFF0000);
            bugIcons[side]->SetFrame(0xFFFF8080);
        }
    }
}

void cGameInterface::UpdateHiveBars(float step)
{
    // -1 stands for no hive. Side 1 keeps it when there is neither a second player nor a cLevel to
    // ask.
    float targets[kSides] = {GetPlayer(0)->GetHiveHealthRatio(), -1.0f};
    cePlayer* player1 = GetPlayer(1);
    if (IsTwoPlayerGame() && player1 != nullptr)
    {
        targets[1] = player1->GetHiveHealthRatio();
    }
    else if (auto* level = dynamic_cast<cLevel*>(Level()); level != nullptr)
    {
        targets[1] = level->GetEnemyBaseRatio();
    }
    const float ease = Ease(1.0f, step);
    // The warning is on for one quarter of a second and off for the next.
    const bool blinkOn = TruncateToInt(hudClock * 4.0f) % 2 != 0;
    ciImagePanel* panels[kSides] = {hivePanel, enemyHivePanel};
    for (int side = 0; side < kSides; ++side)
    {
        // A side without a hive (-1) shows no panel rather than a bar of negative width.
        const bool hasHive = targets[side] >= 0.0f;
        panels[side]->SetActive(hasHive);
        if (!hasHive)
        {
            continue;
        }
        // The bar chases the true ratio, and the gap left between them is what colours it below. A
        // hidden side is skipped above, so its shown ratio waits unchanged.
        shownHiveRatio[side] += (targets[side] - shownHiveRatio[side]) * ease;
        const float shown = Clamp01(shownHiveRatio[side]);
        // The eased ratio creeps towards its target and can stay a hair short; the added 0.1 lets
        // 99.95 show as 100 instead of 99.
        SetTextIfChanged(hiveTexts[side], cString::FromInt(TruncateToInt(shown * 100.0f + 0.1f)) + "%");
        ciImagePanel* bar = hiveBars[side];
        if (side == 0)
        {
            bar->SetSize(kBarWidth * shown, kBarHeight);
            // The texture is cut by the same share as the width, so the picture is cropped and not
            // squeezed: at one half the bar is 119 wide and shows the left half.
            bar->SetTextureWindow(0.0f, 0.0f, shown, 1.0f);
        }
        else
        {
            // The enemy's bar keeps its right edge at 274 and empties towards it: at one half it
            // starts at 155 with a width of 119, and the texture shows its right half.
            bar->SetRect(274.0f - kBarWidth * shown, 68.0f, kBarWidth * shown, kBarHeight);
            bar->SetTextureWindow(1.0f - shown, 0.0f, 1.0f, 1.0f);
        }
        // A gap of 0.2 or more gives the full tint and 0.1 gives half, so the red or green fades
        // out as the bar catches up.
        const float d = Clamp01(std::fabs(shownHiveRatio[side] - targets[side]) * 5.0f);
        const bool losing = shownHiveRatio[side] > targets[side];
        bar->SetFrame(LerpColor(0xFFFFC060, losing ? 0xFFFF0000 : 0xFF20FF20, d));
        uint32_t top = 0xC0FFFFC0;
        uint32_t bottom = LerpColor(0xC0FFC080, losing ? 0xC0FF0000 : 0xC020FF20, d);
        uint32_t background = 0x80606060;
        if (blinkOn && shown < 0.4f)
        {
            // The warning grows as the hive fails: nothing at 0.4, half strength at 0.2, full red
            // at zero. It replaces the gain and loss tint of the text while the blink is on.
            const float warn = Clamp01((0.4f - shown) / 0.4f);
            background = LerpColor(0x80606060, 0xC0FF0000, warn);
            top = LerpColor(0xC0FFC080, 0xC0FF0000, warn);
            bottom = top;
        }
        hiveBarBackgrounds[side]->SetFrame(background);
        hiveTexts[side]->SetColors(top, bottom);
    }
}

void cGameInterface::UpdateCursorImage()
{
    // With two players the mouse belongs to side 1, as side 0 plays by keyboard.
    cePlayer* mousePlayer = IsTwoPlayerGame() ? GetPlayer(1) : GetPlayer(0);
    ceBugInfo* card = mousePlayer != nullptr ? mousePlayer->GetSelectedCard() : nullptr;
    if (card == nullptr)
    {
        cursorImage->SetActive(false);
        return;
    }
    // The image is set only when the card changes. cursorCard outlives a deselection, so picking
    // the same card again just shows the image; ForgetEntity clears it when the card goes.
    if (card != cursorCard)
    {
        cursorImage->SetImage(card->GetStringProperty("ButtonImage"));
        cursorCard = card;
    }
    const cVector& mouse = world->GetMousePosition();
    // The image is 48 units square and centred on the mouse.
    cursorImage->SetRect(mouse.x - 24.0f, mouse.y - 24.0f, 48.0f, 48.0f);
    cursorImage->SetActive(true);
}

void cGameInterface::TurnStars(float step)
{
    // The angle is kept and set, not turned onto the matrix, so rounding never piles up.
    starAngle[0] = std::fmod(starAngle[0] + kPi * step, kFullTurn);
    starAngle[1] = std::fmod(starAngle[1] - kPi * step, kFullTurn);
    for (int side = 0; side < kSides; ++side)
    {
        essenceStars[side]->GetImage()->GetLocalMatrix().SetRotation(0.0f, 0.0f, starAngle[0]);
        nectarStars[side]->GetImage()->GetLocalMatrix().SetRotation(0.0f, 0.0f, starAngle[1]);
    }
}

bool cGameInterface::OffersTooltip(const cInterfaceObject* widget) const
{
    // The HUD, its direct children and everything inside the briefing qualify; the stars and bug
    // icons are let in by name below.
    if (widget == this || widget->GetParent() == this || IsDescendant(briefingContainer, widget))
    {
        return true;
    }
    for (int side = 0; side < kSides; ++side)
    {
        if (widget == nectarStars[side] || widget == essenceStars[side] || widget == bugIcons[side])
        {
            return true;
        }
    }
    return false;
}

void cGameInterface::FadeTooltipOut()
{
    // UpdateTooltip calls this on every frame without a hovered widget, so an empty tooltip or a
    // fade already running must be left alone, or the fade would start again each time.
    if (tooltipTitle->GetText().IsEmpty() || tooltipTimer != 0.0f)
    {
        return;
    }
    tooltipTitle->FadeColors(0, 0, 0.3f);
    tooltipText->FadeColors(0, 0, 0.3f);
    tooltipBox->FadeColor(0x00000000, 0.3f);
    // The timer lasts as long as the fades, so UpdateTooltip empties the texts once they have
    // vanished.
    tooltipTimer = 0.3f;
}

void cGameInterface::ShowTooltipOf(const cInterfaceObject* widget)
{
    const cString& title = widget->GetHintText(0);
    // With two players only the bug buttons explain themselves; other widgets fade the tooltip out
    // just like one without a title.
    if (title.IsEmpty() || (IsTwoPlayerGame() && widget->GetKind().Differs("BUGBUTTON")))
    {
        FadeTooltipOut();
        return;
    }
    tooltipTitle->SetText(title);
    tooltipTitle->FadeColors(widget->GetHintTopColor(0), widget->GetHintBottomColor(0), 0.2f);
    tooltipText->SetText(widget->GetHintText(1));
    tooltipText->FadeColors(widget->GetHintTopColor(1), widget->GetHintBottomColor(1), 0.2f);
    // Mended: a bug button's tooltip stood without its box (only the bug choice gave one), light
    // text straight over the sunlit world; every tooltip now stands on the reading plate's dark.
    tooltipBox->FadeColor(cText::kReadingPlate, 0.2f);
    // A hint of the HUD itself is shown as bare text, without the box.
    tooltipBox->SetActive(widget != this);
}

void cGameInterface::UpdateTooltip(float step)
{
    // Zero means that no fade-out is running.
    if (tooltipTimer != 0.0f)
    {
        tooltipTimer -= step;
        if (tooltipTimer <= 0.0f)
        {
            tooltipTimer = 0.0f;
            tooltipTitle->SetText(cString());
            tooltipText->SetText(cString());
            tooltipBox->SetActive(false);
        }
    }
    cInterface* root = cInterface::GetCurrent();
    const cInterfaceObject* hovered = root != nullptr ? root->Pick(true) : nullptr;
    if (hovered == nullptr || !OffersTooltip(hovered))
    {
        FadeTooltipOut();
    }
    else if (hovered->GetHintText(0).Differs(tooltipTitle->GetText()))
    {
        ShowTooltipOf(hovered);
    }
    // This runs every frame, so the tooltip follows the mouse also while it fades.
    PlaceTooltip();
}

void cGameInterface::PlaceTooltip()
{
    // The measured sizes are those of the last drawn text, one frame behind.
    const float w = std::max(tooltipTitle->GetTextWidth(), tooltipText->GetTextWidth());
    const float h = tooltipText->GetTextHeight();
    const cVector& mouse = world->GetMousePosition();
    // This is the furthest start that still fits the text: with a virtual width of 1920 and a text
    // 300 wide, one player gets 1588.
    const float right = float(GetVirtualWidth()) - w - (IsTwoPlayerGame() ? 152.0f : 32.0f);
    // Mended: over the left column of bug slots the box hid the hovered slot's price; the
    // tooltip now starts past the column.
    const float left = std::min(std::max(mouse.x + 48.0f, kTooltipLeftmost), right);
    // The three limits differ by the same 48 and 8 as the offsets from the mouse, so title, text
    // and box stop at the same mouse height and keep their spacing at the bottom of the screen.
    tooltipTitle->SetIPosition(left, std::min(1088.0f - h, mouse.y));
    tooltipText->SetIPosition(left, std::min(1136.0f - h, mouse.y + 48.0f));
    tooltipBox->SetRect(left - 16.0f, std::min(1080.0f - h, mouse.y - 8.0f), w + 20.0f, h + 76.0f);
}
