#pragma once
// The round button that stands for one bug type (kind "BUGBUTTON"): the type's picture, its
// price on a bar with a nectar icon, the time its reload has left, a key label and a tooltip.
// Its owner (the HUD, the menu) sets the type's card, the mode and the side; the button decides
// every frame how it looks and whether it is enabled (Update marks the layout, which runs at the
// transform update, so a click meets the enabled flag of the frame before). A click acts by mode:
// buy buttons choose the type for launching, pick-list entries and chosen slots trade the type
// between the HUD's pick list and slots, the hero offer unlocks the hero. Cards are not owned:
// the HUD empties the buttons of a player before the player's cards go. Main thread only.
#include <cstdint>

#include "engine/core/cTextHandle.h"
#include "engine/gui/cButton.h"
#include "source/base/cString.h"

class cGameInterface;
class cText;
class ceBugInfo;
class ciImagePanel;

// What a bug button stands for and does when clicked.
enum BugButtonMode : int32_t
{
    kBugButtonBuy = 0,        // HUD slot in battle: enabled only while affordable; selects the type
    kBugButtonAvailable = 1,  // pick list: puts the type into a HUD slot
    kBugButtonChosen = 2,     // HUD slot during the bug choice: gives the type back
    kBugButtonHidden = 3,     // menu roster: dark picture with "?", fading in
    kBugButtonNew = 4,        // menu roster: white picture fading in
    kBugButtonReveal = 5,     // menu roster: grey picture fading in
    kBugButtonPicked = 6,     // pick list: already chosen, disabled
    kBugButtonEmpty = 7,      // menu: nothing shown, disabled
    kBugButtonHeroOffer = 8   // menu hero question: unlocks the hero
};

class ciBugButton : public cButton
{
public:
    static constexpr const char* kKind = "BUGBUTTON";
    // Live bugs of a side at which nothing more can be bought.
    static constexpr int kMaxBugs = 20;

    // An image button on "GUI/main/maingui_circle" with the picture, bar, nectar icon, price
    // text and key label; no card, mode 0, side 0.
    ciBugButton();
    ~ciBugButton() override;

    // Marks the layout, advances the reveal, then the button's update.
    void Update(float step, float frameTime) override;
    // The look of the mode, the card and the side's means, then the button's layout.
    void Layout() override;
    // The mode's action, then the button's click (a toggle flips, the listener hears it).
    void OnClick(int button) override;

    // The card (not owned) or none; the tooltip title becomes its translated "NameText".
    void SetBugInfo(ceBugInfo* newCard);
    ceBugInfo* GetBugInfo() const { return card; }
    // Modes 3 and 5 fade in again from nothing.
    void RestartReveal();

    void SetMode(int32_t newMode)
    {
        mode = newMode;
        MarkDirty();
    }
    int32_t GetMode() const { return mode; }
    void SetSide(int32_t newSide)
    {
        side = newSide;
        MarkDirty();
    }
    int32_t GetSide() const { return side; }
    float GetRevealProgress() const { return revealProgress; }
    // The HUD whose world, slots and pick list the button uses; none reads 0 nectar and 0 bugs.
    void SetHud(cGameInterface* newHud) { hud = newHud; }
    cGameInterface* GetHud() const { return hud; }

    cText* GetKeyLabel() const { return keyLabel; }
    cText* GetPriceText() const { return priceText; }
    ciImagePanel* GetBar() const { return bar; }
    ciImagePanel* GetNectarIcon() const { return nectarIcon; }
    cSprite* GetPicture() const { return picture; }

private:
    void LayoutEmpty();
    void LayoutDisabled(int32_t nectar, int32_t bugs);
    void LayoutEnabled();
    void ShowPicture(float pictureWidth, float pictureHeight, uint32_t color);
    // The card's picture, looked up by name only when the card names another one.
    void ShowCardImage();
    void SetBarShown(bool on);
    bool IsAffordable(int32_t nectar, int32_t bugs) const;
    // The side's player's nectar and live bug count; left as given without a world or player.
    void ReadSide(int32_t& nectar, int32_t& bugs) const;
    void ClickAction();

    ceBugInfo* card = nullptr;
    int32_t mode = kBugButtonBuy;
    int32_t side = 0;
    float revealProgress = 0.0f;
    cGameInterface* hud = nullptr;

    cSprite* picture = nullptr;
    ciImagePanel* bar = nullptr;
    ciImagePanel* nectarIcon = nullptr;
    cText* priceText = nullptr;
    cText* keyLabel = nullptr;
    // What the layout shows every frame, resolved when the card, its ids or the language change.
    cString pictureImage;
    cTextHandle nameText;
    cTextHandle statText;
    cTextHandle descText;
    cTextHandle tooManyBugsText{cString("TOOLTIP_TOOMANYBUGS")};
    cTextHandle waitReloadText{cString("TOOLTIP_WAITRELOAD")};
    cTextHandle moreNectarText{cString("TOOLTIP_NEEDMORENECTAR")};
};
