// The story map's animation and the hand-over from a finished battle to the results page, every
// frame: the map fades in while it flies onto the screen, zooms open with its mission buttons,
// marks and markers, follows the pointer sideways at rest, and zooms shut, clears the new unlocks
// and fades out when another page closes it.
#include "engine/core/cInterpreter.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/cGameContext.h"
#include "game/world/cGameInterface.h"
#include "game/world/cLevel.h"

namespace
{
// The map image at scale 1, its scale at rest (the full screen height) and the width the pointer's
// sideways scroll is measured against.
constexpr float kMapWidth = 1821.0f;
constexpr float kMapHeight = 1024.0f;
constexpr float kRestScale = 1200.0f / 1024.0f;
constexpr int kParallaxWidth = 2133;
// How much larger than at rest the map starts its flight in.
constexpr float kFlightScale = 4.0f;

// The map's own texts, looked up once.
enum eMapText : int32_t
{
    kTextLocked,
    kTextNewChallenge,
    kTextNewMission,
    kTextStartHere,
    kTextBeginHint,
    kTextChooseHint,
    kTextChooseMission,
    kTextVersus,
};
constexpr const char* kMapTextIds[] = {"GUI_LOCKED",     "GUI_NEWCHALLENGE", "GUI_NEWMISSION",    "GUI_STARTHEREMAP",
                                       "HINT_MAP_BEGIN", "HINT_MAP_CHOOSE",  "GUI_CHOOSEMISSION", "GUI_VERSUS"};
// The versus text shows the two players' names.
constexpr int32_t kVersusNames = 100;

// A mission's type: its image in one- and two-player mode (none: not shown in that mode).
struct cMissionType
{
    eLevelType level;
    const char* onePlayerImage;
    const char* twoPlayerImage;
};
enum eMissionType : int32_t
{
    kOtherMission,
    kChallengeMission = 5,
    kFirstTwoPlayerMission = 6,
};
constexpr cMissionType kMissionTypes[] = {
    {eLevelType::kOther, nullptr, nullptr},
    {eLevelType::kGather, "GUI/map/map_button_gather", nullptr},
    {eLevelType::kBattle, "GUI/map/map_button_battle", nullptr},
    {eLevelType::kDefense, "GUI/map/map_button_defense", nullptr},
    {eLevelType::kRescue, "GUI/map/map_button_rescue", nullptr},
    {eLevelType::kChallenge, "GUI/map/map_button_challenge", nullptr},
    {eLevelType::kMultiBattle, nullptr, "GUI/map/map_button_battle"},
    {eLevelType::kMultiRandom, nullptr, "GUI/map/map_button_random"},
};
constexpr const char* kLockedImage = "GUI/Map/map_button_empty";
constexpr const char* kCompletedImage = "GUI/map/map_completed";
constexpr const char* kMarkerImage = "GUI/gizmos/warning_01";
constexpr uint32_t kChallengeBlue = 0x80CFFF;
constexpr uint32_t kMissionYellow = 0xFFCF00;

int32_t MissionTypeOf(eLevelType type)
{
    for (int32_t i = 1; i < int32_t(std::size(kMissionTypes)); ++i)
    {
        if (type == kMissionTypes[i].level)
        {
            return i;
        }
    }
    return kOtherMission;
}

bool IsTwoPlayerMission(int32_t type)
{
    return type >= kFirstTwoPlayerMission;
}

uint32_t WithAlpha(int alpha, uint32_t rgb)
{
    return (uint32_t(alpha) << 24) | rgb;
}

// Colours at once, cancelling a running fade; unchanged colours leave the text's layout alone.
void SetColorsNow(cText* text, uint32_t top, uint32_t bottom)
{
    if (text->IsFading() || text->GetTopColor() != top || text->GetBottomColor() != bottom)
    {
        text->FadeColors(top, bottom, 0.0f);
    }
}
}  // namespace

void cMenuInterface::UpdateStoryMap(float t)
{
    const int virtualWidth = GetVirtualWidth();
    // Without a screen there is no map to place (the scroll would divide by its width).
    if (virtualWidth == 0)
    {
        if (mapFadeRate == 0.0f)
        {
            HandOverFinishedBattle();
        }
        return;
    }
    const cInterface* gui = cInterface::GetCurrent();
    const float pointerX = gui != nullptr && gui->GetMouseMaxX() > 0 ? gui->ToVirtual().x : 0.0f;
    const float half = float(virtualWidth / 2);
    const float parallax =
        float(kParallaxWidth - virtualWidth) * (pointerX - half) / float(virtualWidth) * 1024.0f / 1200.0f;
    if (mapFadeRate != 0.0f)
    {
        FadeStoryMap(t, parallax);
        return;
    }
    HandOverFinishedBattle();
    if (currentPage == kMapPage)
    {
        // At rest the map's edges meet the screen's when the pointer is at either edge.
        widgets[kMapBackground]->SetIPosition(half - 910.0f * kRestScale - kRestScale * parallax, 0.0f);
    }
    if (mapZoomRate == 0.0f && currentPage != kMapPage)
    {
        return;
    }
    ZoomStoryMap(t);
    cProfile* first = host != nullptr ? host->GetProfile(0) : nullptr;
    if (first == nullptr)
    {
        return;
    }
    const int alpha = int(255.0f * mapZoomLevel);
    UpdateVersusText(*first, alpha);
    FindMapMissions();
    for (int i = 0; i < mapMissions.GetCount(); ++i)
    {
        UpdateMission(i, *first);
    }
}

void cMenuInterface::HandOverFinishedBattle()
{
    // Mended: only a running world with no load on the way: during the next load the old HUD may
    // still read "result done".
    if (currentPage != kBattlePage || host == nullptr || battle == nullptr ||
        host->GetState() != cGameContext::kStateWorldRunning || host->IsLoadPending() ||
        battle->GetHudState() != cGameInterface::kScreenResultDone)
    {
        return;
    }
    battle->SetScreen(cGameInterface::kScreenIdle);
    SetPage(kResultsPage);
    statusFromMainMenu = false;
}

void cMenuInterface::FadeStoryMap(float t, float parallax)
{
    ciImagePanel* map = GetImagePanel(kMapBackground);
    mapFadeLevel += mapFadeRate * t;
    if (mapFadeLevel < 0.0f)
    {
        mapFadeLevel = 0.0f;
        mapFadeRate = 0.0f;
        map->SetHidden(true);
    }
    else if (mapFadeLevel > 1.0f)
    {
        mapFadeLevel = 1.0f;
        map->SetHidden(false);
        GetText(kBriefingTitle)->SetText(cString());
        // Mended: a page entered during the fade-in has closed the map already; zooming it open
        // there would leave live mission buttons behind that page.
        if (currentPage == kMapPage)
        {
            mapFadeRate = 0.0f;
            mapZoomRate = 1.0f;
        }
        else
        {
            mapFadeRate = -1.0f;
        }
    }
    else
    {
        map->SetHidden(false);
    }
    map->SetFrame(WithAlpha(int(255.0f * mapFadeLevel), 0xFFFFFF));
    // It flies in from far larger than at rest towards the screen's centre, and out the same way.
    const float scale = (1.0f - mapFadeLevel) * kFlightScale + kRestScale;
    const float half = float(GetVirtualWidth() / 2);
    map->SetRect(half - 910.0f * scale - scale * parallax, 600.0f - 512.0f * scale, kMapWidth * scale,
                 kMapHeight * scale);
}

void cMenuInterface::ZoomStoryMap(float t)
{
    mapZoomLevel += mapZoomRate * t;
    // Mended: only a zoom-out ends at 0; a frame of no time (a minimised window) right after the
    // fade-in would otherwise close the map before it opened.
    if (mapZoomLevel <= 0.0f && mapZoomRate < 0.0f)
    {
        mapZoomLevel = 0.0f;
        mapZoomRate = 0.0f;
        mapFadeRate = -1.0f;
        // The new missions have been presented.
        if (cProfile* first = host != nullptr ? host->GetProfile(0) : nullptr)
        {
            first->ClearNewUnlocks();
        }
    }
    else if (mapZoomLevel <= 0.0f)
    {
        mapZoomLevel = 0.0f;
    }
    else if (mapZoomLevel >= 1.0f)
    {
        mapZoomLevel = 1.0f;
        mapZoomRate = 0.0f;
    }
}

void cMenuInterface::UpdateVersusText(cProfile& first, int alpha)
{
    cText* versus = GetText(kVersusText);
    if (currentPage == kMapPage && host->IsTwoPlayer())
    {
        cProfile* second = host->GetProfile(1);
        if (second != nullptr && versusShown != kVersusNames)
        {
            versus->SetText(first.GetStringProperty("PlayerName") + " " + MapText(kTextVersus) + " " +
                            second->GetStringProperty("PlayerName"));
            versusShown = kVersusNames;
        }
    }
    else if (currentPage == kMapPage)
    {
        const int unlocked = first.GetUnlockedLevels().GetCount();
        int32_t text = kTextChooseMission;
        if (unlocked == 2)
        {
            text = kTextBeginHint;
        }
        else if (unlocked == 4 && first.GetCompletedLevels().GetCount() == 1)
        {
            text = kTextChooseHint;
        }
        if (versusShown != text)
        {
            versus->SetText(MapText(text));
            versusShown = text;
        }
    }
    // The banner fades in and out with the zoom.
    SetColorsNow(versus, WithAlpha(alpha, 0xFFFFC0), WithAlpha(alpha, 0xFFC080));
}

void cMenuInterface::FindMapMissions()
{
    for (int i = mapMissions.GetCount(); i < mapButtons.GetCount(); ++i)
    {
        cButton* button = mapButtons[i];
        const cInterfaceObject* map = widgets[kMapBackground];
        auto* level = host != nullptr ? static_cast<cLevel*>(host->GetLevels().Find(button->GetName())) : nullptr;
        cMapMission mission{};
        mission.button = button;
        mission.mark = dynamic_cast<ciImagePanel*>(map->FindChild(cString("xcomp_") + button->GetName()));
        mission.label = dynamic_cast<cText*>(map->FindChild(cString("ztext_") + button->GetName()));
        mission.type = level != nullptr ? MissionTypeOf(level->GetType()) : kOtherMission;
        mission.tooltip = -1;
        mission.labelText = -1;
        mapMissions.Add(mission);
    }
}

const cString& cMenuInterface::MapText(int text)
{
    if (!mapTextsLoaded)
    {
        for (int i = 0; i < kMapTextCount; ++i)
        {
            mapTexts[i] = cInterpreter::GetText(kMapTextIds[i]);
        }
        mapTextsLoaded = true;
    }
    return mapTexts[text];
}

void cMenuInterface::UpdateMission(int index, cProfile& first)
{
    const cString& name = mapMissions[index].button->GetName();
    const cProfile* second = host->IsTwoPlayer() ? host->GetProfile(1) : nullptr;
    const bool unlocked = first.GetUnlockedLevels().Find(name) != nullptr ||
                          (second != nullptr && second->GetUnlockedLevels().Find(name) != nullptr);
    const int alpha = int(255.0f * mapZoomLevel);
    if (!unlocked)
    {
        UpdateLockedMission(index, alpha);
        return;
    }
    UpdateUnlockedMission(index, alpha);
    UpdateMissionMark(index, first, alpha);
}

void cMenuInterface::UpdateLockedMission(int index, int alpha)
{
    cMapMission& mission = mapMissions[index];
    cButton* button = mission.button;
    button->SetEnabled(false);
    // Mended: the label goes with the mark (it may show from another player's map).
    if (mission.mark != nullptr)
    {
        mission.mark->SetActive(false);
    }
    if (mission.label != nullptr)
    {
        mission.label->SetActive(false);
    }
    if (mission.image != kLockedImage)
    {
        button->SetImage(kLockedImage);
        mission.image = kLockedImage;
    }
    button->SetImageColor(WithAlpha(alpha, 0x808080));
    if (mission.tooltip != 0)
    {
        button->SetHintText(0, MapText(kTextLocked));
        button->SetHintColors(0, 0xCFC0C0C0, 0x8F808080);
        mission.tooltip = 0;
    }
    button->Layout();
    if (mapZoomRate > 0.0f)
    {
        const bool twoPlayerMission = IsTwoPlayerMission(mission.type);
        const bool shown = mission.type != kOtherMission && twoPlayerMission == host->IsTwoPlayer();
        button->SetActive(shown && mapZoomLevel != 0.0f);
    }
}

void cMenuInterface::UpdateUnlockedMission(int index, int alpha)
{
    cMapMission& mission = mapMissions[index];
    cButton* button = mission.button;
    if (mapZoomRate > 0.0f)
    {
        const cMissionType& type = kMissionTypes[mission.type];
        const char* image = host->IsTwoPlayer() ? type.twoPlayerImage : type.onePlayerImage;
        button->SetActive(image != nullptr && mapZoomLevel != 0.0f);
        if (image != nullptr && mission.image != image)
        {
            button->SetImage(image);
            mission.image = image;
        }
    }
    button->SetEnabled(mapZoomLevel > 0.0f);
    // The image's colour follows the button's state.
    button->SetColourScheme(3);
    button->SetImageColor(0);
    // It fades in with the zoom; a hovered button keeps its hover colour.
    if (!button->IsHovered())
    {
        button->Layout();
        button->SetImageColorNow(WithAlpha(alpha, 0x909090));
    }
    if (mission.tooltip != 1)
    {
        cModule* level = static_cast<cModule*>(host->GetLevels().Find(button->GetName()));
        button->SetHintText(0,
                            level != nullptr ? cInterpreter::GetText(level->GetStringProperty("NameText")) : cString());
        button->SetHintColors(0, 0xCFFFFFC0, 0xCFFFC080);
        mission.tooltip = 1;
    }
}

void cMenuInterface::UpdateMissionMark(int index, cProfile& first, int alpha)
{
    cMapMission& mission = mapMissions[index];
    ciImagePanel* mark = mission.mark;
    cText* label = mission.label;
    if (mark == nullptr || label == nullptr)
    {
        return;
    }
    const cButton* button = mission.button;
    label->SetActive(false);
    // Mended: a mission not shown in this mode takes its mark and label away with it.
    if (!button->IsActive() || button->IsHidden())
    {
        mark->SetActive(false);
        return;
    }
    const cString& name = button->GetName();
    const float z = mapZoomLevel;
    const bool isNew = first.GetNewLevels().Find(name) != nullptr;
    const bool ownUnlock = first.GetUnlockedLevels().Find(name) != nullptr;
    if (first.GetCompletedLevels().Find(name) != nullptr)
    {
        if (mission.markImage != kCompletedImage)
        {
            mark->SetImage(kCompletedImage);
            mission.markImage = kCompletedImage;
        }
        mark->SetActive(true);
        mark->SetFrame(WithAlpha(int(160.0f * z), 0xFFFFFF));
        // The mission just completed gets its mark stamped on as the map zooms in.
        if (name.Equals(first.GetLastCompletedLevel()) && mapZoomRate > 0.0f)
        {
            const float grown = (1.0f - z) * 1000.0f;
            const float offset = (1.0f - z) * 500.0f;
            mark->SetRect(button->GetX() - offset, button->GetY() - offset, 102.0f + grown, 103.0f + grown);
        }
        else
        {
            mark->SetRect(button->GetX(), button->GetY(), 102.0f, 103.0f);
        }
    }
    else if (ownUnlock && mission.type == kChallengeMission)
    {
        ShowMissionMarker(index, kChallengeBlue, alpha);
        if (isNew)
        {
            ShowMissionLabel(index, kTextNewChallenge, kChallengeBlue, alpha);
        }
    }
    else if (isNew)
    {
        ShowMissionMarker(index, kMissionYellow, alpha);
        ShowMissionLabel(index, kTextNewMission, kMissionYellow, alpha);
    }
    else if (ownUnlock && first.GetUnlockedLevels().GetCount() == 2)
    {
        // The very first missions.
        ShowMissionMarker(index, kMissionYellow, alpha);
        ShowMissionLabel(index, kTextStartHere, kMissionYellow, alpha);
    }
    else if (!IsTwoPlayerMission(mission.type))
    {
        ShowMissionMarker(index, kMissionYellow, alpha);
    }
    else
    {
        mark->SetActive(false);
    }
}

void cMenuInterface::ShowMissionMarker(int index, uint32_t rgb, int alpha)
{
    cMapMission& mission = mapMissions[index];
    ciImagePanel* mark = mission.mark;
    const float z = mapZoomLevel;
    // Mended: also at rest, so that the marker settles at its size once the zoom-in has ended (the
    // zoom's last frame already reads a rate of 0).
    if (mapZoomRate >= 0.0f)
    {
        if (mission.markImage != kMarkerImage)
        {
            mark->SetImage(kMarkerImage);
            mission.markImage = kMarkerImage;
        }
        mark->SetActive(true);
        const float side = 144.0f + (1.0f - z) * 1000.0f;
        const float offset = (1.0f - z) * 500.0f;
        mark->SetRect(mission.button->GetX() - 21.0f - offset, mission.button->GetY() - 22.0f - offset, side, side);
    }
    if (mapZoomRate != 0.0f)
    {
        mark->SetFrame(WithAlpha(alpha, rgb));
    }
    else if (z != 0.0f)
    {
        // At rest the marker blinks, four phases a second.
        const bool odd = int(menuClock * 4.0f) % 2 == 1;
        mark->SetFrame((odd ? 0xFF000000u : 0xC0000000u) | rgb);
    }
}

void cMenuInterface::ShowMissionLabel(int index, int text, uint32_t rgb, int alpha)
{
    cMapMission& mission = mapMissions[index];
    mission.label->SetActive(true);
    if (mission.labelText != text)
    {
        mission.label->SetText(MapText(text));
        mission.labelText = text;
    }
    SetColorsNow(mission.label, WithAlpha(alpha, 0xFFFFFF), WithAlpha(alpha, rgb));
    KeepMissionLabelOnScreen(mission);
}

// Mended: the map scrolls under the pointer, and a label under a mission near the map's edge was
// cut off by the screen's; it now slides along, its plate kept whole on the screen.
void cMenuInterface::KeepMissionLabelOnScreen(const cMapMission& mission)
{
    cText* label = mission.label;
    const cButton* button = mission.button;
    float x = button->GetX() + kLabelOffsetX;
    float y = button->GetY() + kLabelOffsetY;
    if (label->GetGlyphCount() > 0)
    {
        const cInterfaceObject* map = widgets[kMapBackground];
        const float left = map->GetX() + x + label->GetTextLeft() - kLabelPlateMargin;
        const float right = map->GetX() + x + label->GetTextWidth() + kLabelPlateMargin;
        const float bottom = map->GetY() + y + label->GetTextHeight() + kLabelPlateMargin;
        const float screenRight = float(GetVirtualWidth()) - kLabelScreenMargin;
        if (left < kLabelScreenMargin)
        {
            x += kLabelScreenMargin - left;
        }
        else if (right > screenRight)
        {
            x -= right - screenRight;
        }
        if (bottom > kVirtualHeight - kLabelScreenMargin)
        {
            y -= bottom - (kVirtualHeight - kLabelScreenMargin);
        }
    }
    if (label->GetX() != x || label->GetY() != y)
    {
        label->SetIPosition(x, y);
    }
}
