// The profile and options pages: options, choose player, create player, delete question.
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/world/ciBugButton.h"

namespace
{
// A panel title's glyphs (kRowTitle).
constexpr float kTitleGlyphWidth = 48.0f;
constexpr float kTitleGlyphHeight = 64.0f;

// Mended: a title too long for its panel wrapped, and its second line lay over the first
// profile button; it now shrinks until it fits on one line.
void FitOnOneLine(cText* title)
{
    float scale = 1.0f;
    title->SetCharacterSize(kTitleGlyphWidth, kTitleGlyphHeight);
    title->Layout();
    while (title->GetTextHeight() > title->GetCharacterHeight() + 0.5f && scale > 0.25f)
    {
        scale *= 0.9f;
        title->SetCharacterSize(kTitleGlyphWidth * scale, kTitleGlyphHeight * scale);
        title->Layout();
    }
}
}  // namespace

void cMenuInterface::SetCheckBox(eWidget box, bool checked)
{
    cButton* button = GetButton(box);
    if (checked)
    {
        button->SetChecked();
    }
    else
    {
        // Left checked while the box is held pressed.
        button->ReleaseCheck();
    }
    button->SetImage(checked ? "GUI/menu/check_in" : "GUI/menu/check_out");
    button->SetSize(48.0f, 48.0f);
}

void cMenuInterface::HideMapButtons()
{
    cInterfaceObject* map = widgets[kMapBackground];
    for (int i = 0; i < map->GetChildCount(); ++i)
    {
        if (cBody* child = cBody::FromModule(map->GetChild(i)))
        {
            child->SetActive(false);
        }
    }
}

void cMenuInterface::EnterOptionsPage()
{
    ParkMainButtons();
    mapZoomRate = -3.0f;
    Show(kOptionsPanel, float(GetVirtualWidth()) - 600.0f, 400.0f, 0.5f);
    // The display settings as the configuration holds them.
    if (cQorrin* engine = cQorrin::Get())
    {
        SetCheckBox(kFullScreenBox, !engine->windowed);
        SetCheckBox(kHighResolutionBox, engine->width == 0);
        SetCheckBox(kCustomCursorBox, engine->customCursors);
    }
}

void cMenuInterface::EnterChoosePlayerPage()
{
    Park(kPopupPanel);
    HideMapButtons();
    for (int slot = 0; slot < kMaxProfileButtons; ++slot)
    {
        if (profileButtons[slot] != nullptr)
        {
            profileButtons[slot]->SetEnabled(true);
        }
        // A delete button left disabled by the second player's choice comes back too.
        if (deleteButtons[slot] != nullptr)
        {
            deleteButtons[slot]->SetEnabled(true);
        }
    }
    const bool twoPlayer = host != nullptr && host->IsTwoPlayer();
    GetText(kProfileTitle)->SetText(cInterpreter::GetText(twoPlayer ? "GUI_2NDPLAYER" : "GUI_CHOOSEPLAYER"));
    FitOnOneLine(GetText(kProfileTitle));
    cProfile* first = twoPlayer ? host->GetProfile(0) : nullptr;
    for (int slot = 0; first != nullptr && slot < profileButtonCount; ++slot)
    {
        // The first player's profile cannot be taken, nor deleted, by the second: the delete
        // button is a child of the profile button and would still take clicks.
        if (profileFileNames[slot] == first->GetFileName())
        {
            profileButtons[slot]->SetEnabled(false);
            if (deleteButtons[slot] != nullptr)
            {
                deleteButtons[slot]->SetEnabled(false);
            }
        }
    }
    ParkMainButtons();
    mapZoomRate = -3.0f;
    Show(kProfilePanel, float(GetVirtualWidth()) - 600.0f, 360.0f, 0.5f);
    Park(kCreatePanel);
}

void cMenuInterface::EnterCreatePlayerPage()
{
    Park(kPopupPanel);
    HideMapButtons();
    typedName = cString();
    GetButton(kCreateOkButton)->SetEnabled(false);
    // The very first player must be created.
    GetButton(kCreateBackButton)->SetEnabled(profileButtonCount > 0);
    ParkMainButtons();
    mapZoomRate = -3.0f;
    Park(kProfilePanel);
    Show(kCreatePanel, float(GetVirtualWidth()) - 600.0f, 400.0f, 0.5f);
}

void cMenuInterface::EnterDeleteQuestionPage()
{
    Park(kProfilePanel);
    Show(kPopupPanel, float(GetVirtualWidth() / 2) - 315.0f, 256.0f);
    widgets[kYesButton]->SetActive(true);
    widgets[kNoButton]->SetActive(true);
    for (ciBugButton* hero : heroButtons)
    {
        hero->SetActive(false);
    }
    GetText(kPopupTitle)->SetText(cInterpreter::GetText("GUI_DELETEPROFILE"));
    const int slot = host != nullptr && host->IsTwoPlayer() ? 1 : 0;
    if (cProfile* profile = host != nullptr ? host->GetProfile(slot) : nullptr)
    {
        GetText(kPopupMessage)->SetText(cInterpreter::GetText("GUI_DELETESURE") + " '" +
                                        profile->GetStringProperty("PlayerName") + "'?");
    }
    Park(kMapMenuButton);
    Park(kMapStatusButton);
    mapZoomRate = -3.0f;
    ParkMainButtons();
    Park(kGameLogo);
}
