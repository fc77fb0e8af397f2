/*
 * Builds the main menu's widget tree and fills it from the game's data: levels become map buttons,
 * profiles become rows with a delete button, and closing the program leads to a save. The
 * constructor runs BuildTree first, because the add methods hang their widgets on panels looked up
 * in the shared widgets array. Profile rows live in parallel arrays indexed by slot, with
 * profileButtonCount marking the first slot without a profile. Requests that reach beyond the menu
 * go through the host pointer, which the destructor leaves alone.
 */
#include "game/app/cMenuInterface.h"

#include "engine/core/cInterpreter.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/app/cMenuHost.h"
#include "game/app/cProfile.h"
#include "game/world/cLevel.h"
#include "source/base/cVector.h"

namespace
{

struct cMissionImage
{
    eLevelType type;
    const char* image;
};

// Two types share the battle picture. A type without a row gets no picture at all, so a new
// mission type needs its row here.
const cMissionImage kMissionImages[] = {
    {eLevelType::kGather, "GUI/map/map_button_gather"},
    {eLevelType::kBattle, "GUI/map/map_button_battle"},
    {eLevelType::kDefense, "GUI/map/map_button_defense"},
    {eLevelType::kRescue, "GUI/map/map_button_rescue"},
    {eLevelType::kMultiBattle, "GUI/map/map_button_battle"},
    {eLevelType::kMultiRandom, "GUI/map/map_button_random"},
    {eLevelType::kChallenge, "GUI/map/map_button_challenge"},
};

const char* MissionImage(eLevelType type)
{
    for (const cMissionImage& entry : kMissionImages)
    {
        if (type == entry.type)
        {
            return entry.image;
        }
    }
    return nullptr;
}

// A profile keeps its waiting saved game when it is written.
void SaveProfile(cProfile* profile)
{
    // An empty slot is accepted, so the two-player save can pass slot 1 unchecked.
    if (profile != nullptr)
    {
        profile->SaveFile(profile->IsMissionInProgress());
    }
}
}  // namespace

cMenuInterface::cMenuInterface(cMenuHost* menuHost, cBattleView* battleView) : host(menuHost), battle(battleView)
{
    SetKind("MenuInterface");
    SetTag("MENUINTERFACE");
    SetName("MenuInterface");
    SetPriority(3010);
    SetMouseTransparent(false);
    SetListener(this);
    // The brand panels lower the follow-up page to the first splash page with a texture.
    followUpPage = kTitlePage;
    BuildTree();
}

cMenuInterface::~cMenuInterface()
{
    // The widget base deletes the tree; the map list does not own its buttons.
    mapButtons.SetCount(0);
}

cText* cMenuInterface::GetText(eWidget which) const
{
    // The cast is unchecked, here and in the getters below: the index must name a widget that was
    // built as this class.
    return static_cast<cText*>(widgets[which]);
}

cButton* cMenuInterface::GetButton(eWidget which) const
{
    return static_cast<cButton*>(widgets[which]);
}

ciImagePanel* cMenuInterface::GetImagePanel(eWidget which) const
{
    return static_cast<ciImagePanel*>(widgets[which]);
}

cFader* cMenuInterface::GetFader() const
{
    return static_cast<cFader*>(widgets[kFader]);
}

// The new-player button waits in the slot just past the counted profiles and is not counted
// itself. The bound is tested first, so with eight profiles nothing is read past the array.
bool cMenuInterface::HasNewPlayerButton() const
{
    return profileButtonCount < kMaxProfileButtons && profileButtons[profileButtonCount] != nullptr;
}

void cMenuInterface::AddMapButton(cLevel* level)
{
    if (level == nullptr)
    {
        return;
    }
    AddMapButton(level->GetName(), level->GetProperty("MapX"), level->GetProperty("MapY"), level->GetType());
}

void cMenuInterface::AddMapButton(const cString& levelName, float mapX, float mapY, eLevelType missionType)
{
    // The menu-background battle is no mission.
    if (missionType == eLevelType::kMenu)
    {
        return;
    }
    cInterfaceObject* map = widgets[kMapBackground];
    // Map coordinates are given on a 1024 grid and scaled to 1200 units: a MapX of 512 lands at
    // 600.
    const float x = mapX * 1200.0f / 1024.0f;
    const float y = mapY * 1200.0f / 1024.0f;

    auto* button = QNEW cButton();
    button->SetName(levelName);
    button->Setup(cString(), "menufont_01", 1.0f, cButton::kStyleImage, cButton::kTypePlain, 0xFFFFFFFF, 0xFFFFFFFF,
                  0.0f);
    if (const char* image = MissionImage(missionType))
    {
        button->SetImage(image);
    }
    button->SetIPosition(x, y);
    button->SetActive(false);
    button->AddToParent(map);
    button->SetListener(this);
    button->SetEnabled(false);
    button->Layout();
    // The top byte is the alpha, so the picture starts fully transparent, in grey.
    button->SetImageColorNow(0x00808080);
    // The list holds only the buttons; the completed mark and the label belong to the map panel
    // alone.
    mapButtons.Add(button);

    auto* completed = QNEW ciImagePanel();
    // The prefixes keep the three siblings of one level apart under the map: "a1", "xcomp_a1" and
    // "ztext_a1".
    completed->SetName(cString("xcomp_") + levelName);
    completed->SetImage("GUI/map/map_completed");
    completed->SetIPosition(-256.0f, -256.0f);
    completed->SetActive(false);
    completed->AddToParent(map);

    auto* label = QNEW cText();
    label->SetName(cString("ztext_") + levelName);
    label->SetFont("menufont_02");
    label->SetStyle(cText::kAlignCentre, 48.0f, 48.0f, 0.0f, 0xCFFFFFC0, 0xCFFFC080, -0.3f);
    // The label is a child of the map, not of the button, so the button's scaled position is added
    // by hand.
    label->SetRect(x + kLabelOffsetX, y + kLabelOffsetY, 256.0f, 64.0f);
    // Over the map's grass the yellow label needs its plate.
    label->SetPlate(cText::kReadingPlate, kLabelPlateMargin);
    label->SetActive(false);
    label->AddToParent(map);
}

void cMenuInterface::AddProfileButton(cProfile* profile)
{
    const int slot = profileButtonCount;
    // Mended: the slots end at eight; a ninth button would write past them.
    if (slot >= kMaxProfileButtons)
    {
        Log(profile != nullptr ? cString("Cannot add a button for profile '") + profile->GetFileName() +
                                     "'. No more than 8 profiles."
                               : cString("Cannot add the new-player button. No more than 8 profiles."),
            2);
        return;
    }
    // A new-player button waiting in the slot gives way.
    delete profileButtons[slot];
    profileButtons[slot] = nullptr;

    auto* button = QNEW cButton();
    if (profile != nullptr)
    {
        // The caption shows the player's name, so the file name is kept beside it to identify the
        // profile.
        profileFileNames[slot] = profile->GetFileName();
        button->Setup(profile->GetStringProperty("PlayerName"), "menufont_01", 32.0f, cButton::kStyleImage,
                      cButton::kTypePlain, 0xFF80FF80, 0xFF00FF00, -0.05f);
        button->SetCaptionOffset(cVector{-10.0f, -12.0f, 0.0f});
    }
    else
    {
        button->Setup(cInterpreter::GetText("GUI_NEWPLAYER"), "menufont_01", 40.0f, cButton::kStyleImage,
                      cButton::kTypePlain, 0xFFFFFF00, 0xFFCF0000, 0.0f);
        button->SetCaptionOffset(cVector{-2.0f, -12.0f, 0.0f});
    }
    button->SetImage("GUI/menu/menu_profile_button");
    // Rows are 72 units apart: slot 0 sits at 120, slot 7 at 624.
    button->SetIPosition(48.0f, 120.0f + 72.0f * float(slot));
    button->SetListener(this);
    button->AddToParent(widgets[kProfilePanel]);
    profileButtons[slot] = button;
    // Returning before the count goes up leaves the new-player button replaceable. With three
    // profiles it waits in slot 3; a fourth profile deletes it, takes slot 3 and raises the count
    // to four, and the new-player button must then be added again.
    if (profile == nullptr)
    {
        return;
    }

    auto* remove = QNEW cButton();
    remove->Setup(" ", "menufont_01", 40.0f, cButton::kStyleImage, cButton::kTypePlain, 0xFFFFFFFF, 0xFFFFFFFF,
                  -0.05f);
    remove->SetColourScheme(1);
    remove->SetImage("GUI/menu/menu_delete_button");
    remove->SetIPosition(348.0f, 6.0f);
    remove->SetListener(this);
    remove->AddToParent(button);
    deleteButtons[slot] = remove;
    profileButtonCount++;
}

void cMenuInterface::RemoveProfileButtons()
{
    // No mouse reference may outlive the buttons.
    if (cInterface* gui = cInterface::GetCurrent())
    {
        gui->ClearMouseTargets();
    }
    // Runs over all slots, not just the counted ones, because the new-player button sits past the
    // count.
    for (int slot = 0; slot < kMaxProfileButtons; ++slot)
    {
        // The delete button is the profile button's child and goes with it.
        delete profileButtons[slot];
        profileButtons[slot] = nullptr;
        deleteButtons[slot] = nullptr;
        profileFileNames[slot] = cString();
    }
    profileButtonCount = 0;
}

void cMenuInterface::SaveBeforeQuit()
{
    if (host == nullptr || currentPage == kChoosePlayerPage || currentPage == kCreatePlayerPage)
    {
        return;
    }
    cProfile* first = host->GetProfile(0);
    if (first == nullptr)
    {
        return;
    }
    // With two players both profiles are written, but no running mission is.
    if (host->IsTwoPlayer())
    {
        SaveProfile(first);
        SaveProfile(host->GetProfile(1));
        return;
    }
    // Mended: closed on the pause or help page, with Save-and-quit on offer, only the profile
    // was saved and the running mission was lost. There the volumes may be new as well.
    const bool inBattle = currentPage == kBattlePage || currentPage == kPausePage || currentPage == kHelpPage;
    // The enabled button stands for a mission that can be saved; once HideSaveQuitButton has
    // disabled it, only the profile is written below.
    if (inBattle && GetButton(kSaveQuitButton)->IsEnabled())
    {
        if (currentPage != kBattlePage)
        {
            host->WriteConfig();
        }
        host->SaveMission();
        return;
    }
    SaveProfile(first);
}

void cMenuInterface::HideSaveQuitButton()
{
    // The held flag is cleared even when the button is already disabled; only a real change marks
    // it dirty.
    cButton* button = GetButton(kSaveQuitButton);
    // Unsaveable for good: the battle's beginning must not open it again.
    saveQuitHeld = false;
    if (button->IsEnabled())
    {
        button->SetEnabled(false);
        button->MarkDirty();
    }
}
