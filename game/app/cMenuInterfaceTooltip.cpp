// The tooltip panel: the briefing panel follows the pointer over the story map, the results
// and the hero offer, with the hovered widget's hint (a medal, an owned bug type, a mission
// with its description and high scores) or "locked".
#include <algorithm>
#include <cstring>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr uint32_t kTitleTop = 0xCFFFFFC0;
constexpr uint32_t kTitleBottom = 0xCFFFC080;
// Mended: the description was drawn translucent on a translucent panel and read dim over the
// map; both are now opaque.
constexpr uint32_t kTextTop = 0xFFFFFFE0;
constexpr uint32_t kTextBottom = 0xFFFFE0A0;
constexpr uint32_t kPanelShown = 0xFFFFFFFF;
// The locked word stands alone beside the pointer, on its own plate.
constexpr uint32_t kLockedTop = 0xFFE0E0E0;
constexpr uint32_t kLockedBottom = 0xFFB0B0B0;
constexpr float kLockedPlateMargin = 8.0f;
constexpr float kShowSeconds = 0.2f;
constexpr float kHideSeconds = 0.3f;
// The panel's width, and the pointer's distance from it.
constexpr float kPanelWidth = 512.0f;
constexpr float kPointerGap = 48.0f;
// The locked case's text: one blank, so that only the title shows beside the pointer.
constexpr const char* kLockedText = " ";
// What the panel's colours fade to.
constexpr int32_t kTooltipOut = 0;
constexpr int32_t kTooltipShown = 1;
constexpr int32_t kTooltipLocked = 2;

bool Holds(const cSearchableList& list, const cString& name)
{
    return list.Find(name) != nullptr;
}

bool StartsWith(const cString& text, const char* prefix)
{
    return std::strncmp(text.GetText(), prefix, std::strlen(prefix)) == 0;
}
}  // namespace

cString cMenuInterface::FormatChallengeTime(float score)
{
    const int32_t hundredths = TruncateToInt(score * 100.0f);
    const int32_t seconds = hundredths / 100;
    return cString::FromInt(seconds / 60) + ":" + cString::Format("%02d", seconds % 60) + "." +
           cString::Format("%02d", hundredths % 100);
}

void cMenuInterface::UpdateTooltip(float t)
{
    if (battle == nullptr || !battle->HasWorld() || !battle->HasLevel() || currentPage == kBattlePage)
    {
        widgets[kInfoText]->SetActive(false);
        return;
    }
    cInterfaceObject* panel = widgets[kBriefingPanel];
    panel->SetHidden(false);
    panel->SetActive(true);
    cInterface* root = cInterface::GetCurrent();
    // Disabled widgets too: a locked mission button still explains itself.
    cInterfaceObject* hovered = root != nullptr ? root->Pick(true) : nullptr;
    if (tooltipHold != 0.0f)
    {
        tooltipHold -= t;
        if (tooltipHold <= 0.0f)
        {
            tooltipHold = 0.0f;
            GetText(kBriefingTitle)->SetText(cString());
        }
    }
    ChooseTooltip(hovered);
    PlaceTooltip();
}

void cMenuInterface::ChooseTooltip(cInterfaceObject* hovered)
{
    if (hovered == nullptr)
    {
        if (!GetText(kBriefingTitle)->GetText().IsEmpty() && tooltipHold == 0.0f)
        {
            FadeOutTooltip();
        }
        return;
    }
    if (hovered->GetHintText(0).IsEmpty())
    {
        if (tooltipHold == 0.0f)
        {
            FadeOutTooltip();
        }
        return;
    }
    cProfile* profile = host != nullptr ? host->GetProfile(0) : nullptr;
    if (currentPage == kReplayQuestionPage || profile == nullptr)
    {
        return;
    }
    const cString& name = hovered->GetName();
    if (StartsWith(name, "medal") || Holds(profile->GetUnlockedBugs(), name) || currentPage == kHeroPage)
    {
        GetText(kBriefingTitle)->SetText(hovered->GetHintText(0));
        GetText(kBriefingText)->SetText(hovered->GetHintText(1));
        ShowTooltip();
        return;
    }
    cProfile* second = host->IsTwoPlayer() ? host->GetProfile(1) : nullptr;
    if (Holds(profile->GetUnlockedLevels(), name) || (second != nullptr && Holds(second->GetUnlockedLevels(), name)))
    {
        ShowMissionTooltip(hovered);
        return;
    }
    ShowLockedTooltip();
}

void cMenuInterface::ShowMissionTooltip(cInterfaceObject* hovered)
{
    const cString& name = hovered->GetName();
    GetText(kBriefingTitle)->SetText(hovered->GetHintText(0));
    if (widgets[kMapBackground]->FindChild(name) != nullptr)
    {
        chosenMissionName = name;
        if (auto* level = static_cast<cLevel*>(host->GetLevels().Find(name)))
        {
            cString text = cInterpreter::GetText(level->GetStringProperty("Description"));
            if (level->GetType() == eLevelType::kChallenge)
            {
                text += HighScoreRows(name);
            }
            GetText(kBriefingText)->SetText(text);
        }
    }
    ShowTooltip();
}

cString cMenuInterface::HighScoreRows(const cString& levelName) const
{
    // Through the host, as the results page reads them: a level without a table has no row 0.
    cString player;
    float score = 0.0f;
    if (!host->GetHighScoreRow(levelName, 0, player, score))
    {
        return cString();
    }
    cString rows = cString("\n\n#C0") + cInterpreter::GetText("GUI_HIGHSCORES") + ":";
    for (int rank = 0; rank < cMenuHost::kHighScoreRows; ++rank)
    {
        host->GetHighScoreRow(levelName, rank, player, score);
        rows += cString("\n#Ca") + FormatChallengeTime(score) + "#Ca (" + player + ")";
    }
    return rows;
}

// The look's fades start once while the pointer rests: a fade restarted every frame from
// where it stands would stall short of its colours (the colour blend truncates its small steps).
void cMenuInterface::ShowLockedTooltip()
{
    cText* title = GetText(kBriefingTitle);
    title->SetText(cInterpreter::GetText("GUI_LOCKED"));
    GetText(kBriefingText)->SetText(kLockedText);
    if (tooltipLook != kTooltipLocked)
    {
        tooltipLook = kTooltipLocked;
        title->SetStyle(cText::kAlignLeft, 36.0f, 56.0f, 0.0f, kTitleTop, kTitleBottom, 0.0f);
        // Mended: grey on the bare map the word could not be read; light grey on its plate.
        title->SetPlate(cText::kReadingPlate, kLockedPlateMargin);
        title->FadeColors(kLockedTop, kLockedBottom, kShowSeconds);
    }
}

void cMenuInterface::ShowTooltip()
{
    if (tooltipLook == kTooltipShown)
    {
        return;
    }
    tooltipLook = kTooltipShown;
    cText* title = GetText(kBriefingTitle);
    title->SetStyle(cText::kAlignCentre, 36.0f, 56.0f, 0.0f, kTitleTop, kTitleBottom, 0.0f);
    // On the panel the title needs no plate of its own.
    title->SetPlate(0, 0.0f);
    GetText(kBriefingText)->FadeColors(kTextTop, kTextBottom, kShowSeconds);
    GetImagePanel(kBriefingPanel)->Animate(kPanelShown, kShowSeconds);
    title->FadeColors(kTitleTop, kTitleBottom, kShowSeconds);
}

void cMenuInterface::FadeOutTooltip()
{
    GetText(kBriefingTitle)->FadeColors(0x00000000, 0x00000000, kHideSeconds);
    GetText(kBriefingText)->FadeColors(0x00000000, 0x00000000, kHideSeconds);
    GetImagePanel(kBriefingPanel)->Animate(0x00000000, kHideSeconds);
    tooltipHold = kHideSeconds;
    tooltipLook = kTooltipOut;
}

void cMenuInterface::PlaceTooltip()
{
    if (mapFadeLevel < 1.0f && currentPage != kResultsPage && currentPage != kStatusPage && currentPage != kHeroPage)
    {
        return;
    }
    const cVector mouse = battle->GetMousePosition();
    if (GetText(kBriefingText)->GetText() == kLockedText)
    {
        // Only the title beside the pointer: the panel and its text vanish at once.
        Place(kBriefingPanel, mouse.x + kPointerGap, mouse.y - 32.0f);
        GetText(kBriefingText)->FadeColors(0x00000000, 0x00000000, 0.0f);
        GetImagePanel(kBriefingPanel)->SetFrame(0x00000000);
        return;
    }
    float x = mouse.x + kPointerGap;
    if (x + kPanelWidth > float(GetVirtualWidth()))
    {
        // Flipped to the pointer's left.
        x = mouse.x - 560.0f;
    }
    Place(kBriefingPanel, x, std::max(mouse.y - 700.0f, 16.0f));
}
