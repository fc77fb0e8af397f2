#include "game/world/ciBugButton.h"

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cText.h"
#include "engine/gui/ciImagePanel.h"
#include "game/entities/ContentNames.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "source/base/Color.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr uint32_t kLightTop = 0xFFFFFFC0;
constexpr uint32_t kLightBottom = 0xFFFFC080;
// Mended: a disabled button's reason was told in half-transparent red (C0FFC0C0 / 80FF4040),
// which the reading plate's dark swallowed; it is now opaque, a light red fading to salmon.
constexpr uint32_t kRefusedTop = 0xFFFFC0C0;
constexpr uint32_t kRefusedBottom = 0xFFFF8060;

// The disabled look's colours: price text top and bottom, picture, nectar icon.
struct cDisabledShade
{
    uint32_t priceTop;
    uint32_t priceBottom;
    uint32_t picture;
    uint32_t nectarIcon;
};
constexpr cDisabledShade kTooManyOrPoor{0xFFFF8080, 0xFF804040, 0xC0C08080, 0xFFFF4040};
constexpr cDisabledShade kReloading{0xFF808080, 0xFF404040, 0xC08080C0, 0xFF808080};
constexpr cDisabledShade kOtherwiseDisabled{0xFF808080, 0xFF404040, 0xC0404040, 0xFF808080};

cString CardText(ceBugInfo* card, const char* property)
{
    return cInterpreter::GetText(card->GetStringProperty(property));
}

// m:ss of the whole seconds still to wait, counting the running second.
cString ReloadCaption(float timeLeft)
{
    const int32_t seconds = TruncateToInt(timeLeft + 1.0f);
    return cString::FromInt(seconds / 60, 1) + ":" + cString::FromInt(seconds % 60, -2);
}

bool IsRevealMode(int32_t mode)
{
    return mode == kBugButtonHidden || mode == kBugButtonNew || mode == kBugButtonReveal;
}
}  // namespace

ciBugButton::ciBugButton()
{
    SetKind(kKind);
    Setup("", "menufont_01", 32.0f, kStyleImage, kTypeRadio, 0xFFC0C0FF, 0xFFC0C0C0, 0.0f);
    SetImage("GUI/main/maingui_circle");
    SetColourScheme(2);

    // Drawn over the circle: the button's own sprite came first.
    picture = QNEW cSprite();
    picture->SetMaterialByName("SYSTEM/blendedgui");
    picture->SetSize(0.0f, 0.0f);
    AddModel(picture);

    bar = QNEW ciImagePanel();
    bar->AddToParent(this);
    bar->SetImage("GUI/main/maingui_bar");
    bar->SetIPosition(15.0f, 88.0f);

    nectarIcon = QNEW ciImagePanel();
    nectarIcon->AddToParent(bar);
    nectarIcon->SetImage("Particles/nectar_01");
    nectarIcon->SetRect(16.0f, 4.0f, 20.0f, 20.0f);

    priceText = QNEW cText();
    priceText->AddToParent(bar);
    priceText->SetFont("menufont_01");
    priceText->SetText("5");
    priceText->SetStyle(cText::kAlignCentre, 48.0f, 32.0f, -0.05f, kLightTop, kLightBottom, 0.0f);
    priceText->SetRect(28.0f, -4.0f, 64.0f, 64.0f);

    keyLabel = QNEW cText();
    keyLabel->AddToParent(this);
    keyLabel->SetFont("menufont_01");
    keyLabel->SetStyle(cText::kAlignCentre, 32.0f, 32.0f, 0.0f, 0xFFC0C0FF, 0xFF80C0FF, 0.0f);
    keyLabel->SetRect(-2.0f, 8.0f, 120.0f, 64.0f);
    MarkDirty();
}

ciBugButton::~ciBugButton() = default;

void ciBugButton::SetBugInfo(ceBugInfo* newCard)
{
    card = newCard;
    if (card == nullptr)
    {
        // Mended: an emptied slot kept the last card's picture held, so a left battle's
        // portraits stayed loaded until the slot showed another card.
        picture->SetTexture(nullptr);
    }
    SetHintText(0, card != nullptr ? CardText(card, "NameText") : cString());
    MarkDirty();
}

void ciBugButton::RestartReveal()
{
    if (mode == kBugButtonHidden || mode == kBugButtonReveal)
    {
        revealProgress = 0.0f;
    }
}

void ciBugButton::Update(float step, float frameTime)
{
    MarkDirty();
    if (revealProgress < 1.0f)
    {
        revealProgress += step;
        if (revealProgress > 1.0f)
        {
            revealProgress = 1.0f;
        }
    }
    cButton::Update(step, frameTime);
}

// ---- Layout ------------------------------------------------------------------------------

bool ciBugButton::IsAffordable(int32_t nectar, int32_t bugs) const
{
    return bugs < kMaxBugs && card->IsReady() && float(nectar) >= card->GetPrice();
}

void ciBugButton::ReadSide(int32_t& nectar, int32_t& bugs) const
{
    if (hud != nullptr && hud->GetWorld() != nullptr && (side == 0 || side == 1))
    {
        if (const cePlayer* player = hud->GetPlayer(side))
        {
            nectar = player->GetNectarCount();
        }
        bugs = hud->GetLiveBugCount(side);
    }
}

void ciBugButton::Layout()
{
    if (card == nullptr || mode == kBugButtonEmpty)
    {
        LayoutEmpty();
    }
    else
    {
        int32_t nectar = 0;
        int32_t bugs = 0;
        ReadSide(nectar, bugs);
        bool on = false;
        switch (mode)
        {
        case kBugButtonBuy:
            on = IsAffordable(nectar, bugs);
            break;
        case kBugButtonAvailable:
        case kBugButtonChosen:
        case kBugButtonHidden:
        case kBugButtonNew:
        case kBugButtonReveal:
        case kBugButtonHeroOffer:
            on = true;
            break;
        default:
            break;
        }
        if (on)
        {
            LayoutEnabled();
        }
        else
        {
            LayoutDisabled(nectar, bugs);
        }
    }
    cButton::Layout();
}

void ciBugButton::LayoutEmpty()
{
    keyLabel->SetActive(false);
    ShowPicture(0.0f, 0.0f, picture->GetColor());
    enabled = false;
    bar->SetActive(false);
    SetHintText(0, cString());
    SetHintText(1, cString());
    // Mode 7's almost transparent tint hides the circle too; 0 leaves the state colours.
    SetImageColor(mode == kBugButtonEmpty ? 0x00010101 : 0);
    SetCaption(cString());
}

void ciBugButton::ShowPicture(float pictureWidth, float pictureHeight, uint32_t color)
{
    // The sprite is built again only when its look changes, not every frame.
    if (picture->GetWidth() != pictureWidth || picture->GetHeight() != pictureHeight)
    {
        picture->SetSize(pictureWidth, pictureHeight);
    }
    picture->SetTranslation(width / 2.0f - 1.0f, height / 2.0f - 1.0f, 0.0f);
    picture->SetColor(color);
}

void ciBugButton::ShowCardImage()
{
    if (card->GetButtonImage() != pictureImage)
    {
        pictureImage = card->GetButtonImage();
        picture->SetTextureByName(pictureImage, 0);
    }
}

void ciBugButton::SetBarShown(bool on)
{
    bar->SetActive(on);
    priceText->SetActive(on);
    nectarIcon->SetActive(on);
}

void ciBugButton::LayoutDisabled(int32_t nectar, int32_t bugs)
{
    keyLabel->SetActive(false);
    ShowCardImage();
    // Mended: a card without a reload time, or a restored time beyond it, keeps the picture
    // between half and full size instead of a size that is no number or negative.
    float progress = card->GetReloadProgress();
    if (!(progress >= 0.0f))
    {
        progress = 0.0f;
    }
    else if (progress > 1.0f)
    {
        progress = 1.0f;
    }
    const float scale = 0.5f * progress + 0.5f;
    priceText->SetText(cString::FromInt(TruncateToInt(card->GetPrice()), 1));
    bar->SetFrame(0x80000000);
    enabled = false;
    SetBarShown(true);
    SetCaption(progress == 1.0f ? cString() : ReloadCaption(card->GetReloadTimer()));
    SetHintColors(0, kRefusedTop, kRefusedBottom);
    SetHintText(1, cString());

    cDisabledShade shade = kOtherwiseDisabled;
    cString tooltip;
    if (bugs >= kMaxBugs)
    {
        shade = kTooManyOrPoor;
        tooltip = tooManyBugsText.Get();
    }
    else if (!card->IsReady())
    {
        shade = kReloading;
        tooltip = waitReloadText.Get();
    }
    else if (card->GetPrice() > float(nectar))
    {
        shade = kTooManyOrPoor;
        tooltip = moreNectarText.Get();
    }
    SetHintText(0, tooltip);
    priceText->SetStyle(cText::kAlignCentre, 48.0f, 34.0f, -0.05f, shade.priceTop, shade.priceBottom, 0.0f);
    nectarIcon->SetFrame(shade.nectarIcon);
    ShowPicture(width * scale, height * scale, shade.picture);
}

void ciBugButton::LayoutEnabled()
{
    nameText.SetId(card->GetNameTextId());
    statText.SetId(card->GetStatTextId());
    SetHintText(0, nameText.Get());
    SetHintColors(0, kLightTop, kLightBottom);
    const bool described = mode == kBugButtonNew || mode == kBugButtonReveal || mode == kBugButtonHeroOffer;
    if (described)
    {
        descText.SetId(card->GetDescTextId());
        SetHintText(1, descText.Get() + "\n\n#Ca" + statText.Get());
    }
    else
    {
        SetHintText(1, statText.Get());
    }
    SetHintColors(1, kLightTop, kLightBottom);

    keyLabel->SetActive(true);
    ShowCardImage();
    priceText->SetText(cString::FromInt(TruncateToInt(card->GetPrice()), 1));
    priceText->SetStyle(cText::kAlignCentre, 48.0f, 34.0f, -0.05f, kLightTop, kLightBottom, 0.0f);

    const int pictureAlpha = TruncateToInt(255.0f * revealProgress);
    const int tintAlpha = TruncateToInt(192.0f * revealProgress);
    uint32_t pictureColor = 0xC0C0C0C0;
    uint32_t tint = 0;
    switch (mode)
    {
    case kBugButtonReveal:
        pictureColor = SetColorAlpha(pictureAlpha, 0xC0C0C0);
        tint = SetColorAlpha(tintAlpha, 0x404040);
        break;
    case kBugButtonNew:
        pictureColor = SetColorAlpha(pictureAlpha, 0xFFFFFF);
        tint = SetColorAlpha(tintAlpha, 0xFFFFFF);
        break;
    case kBugButtonHidden:
        pictureColor = SetColorAlpha(pictureAlpha, 0x202020);
        tint = SetColorAlpha(tintAlpha, 0x202020);
        break;
    default:
        if (IsPressed() || IsChecked())
        {
            pictureColor = 0xFFFFFFFF;
            bar->SetFrame(0xFFFFFFFF);
        }
        else if (IsHovered())
        {
            pictureColor = 0xFFC0C0C0;
            bar->SetFrame(0xFFFFFFFF);
        }
        else
        {
            bar->SetFrame(0xC0808080);
        }
        break;
    }
    SetImageColor(tint);
    ShowPicture(width, height, pictureColor);
    SetCaption(mode == kBugButtonHidden ? cString("?") : cString());
    enabled = true;

    if (IsRevealMode(mode) || mode == kBugButtonHeroOffer)
    {
        SetBarShown(false);
        SetType(kTypePlain);
    }
    else
    {
        SetType(kTypeRadio);
        SetBarShown(true);
        nectarIcon->SetFrame(0xFFFFFFFF);
    }
}

// ---- Click -------------------------------------------------------------------------------

void ciBugButton::OnClick(int button)
{
    // The HUD's modes act only in a running battle with no load pending: a suspended
    // button is still under the mouse.
    const cGameContext* context = cGameContext::Get();
    const bool hudMode = mode == kBugButtonBuy || mode == kBugButtonAvailable || mode == kBugButtonChosen;
    const bool live =
        context != nullptr && context->GetState() == cGameContext::kStateWorldRunning && !context->IsLoadPending();
    // Mended: the menu's hero offers have no HUD and acted only with one, so no hero could be
    // taken; the other modes reach the application alone.
    const bool hudReady = hud != nullptr && hud->GetWorld() != nullptr && live;
    if (card != nullptr && (!hudMode || hudReady))
    {
        ClickAction();
    }
    cButton::OnClick(button);
}

void ciBugButton::ClickAction()
{
    switch (mode)
    {
    case kBugButtonBuy:
        // A side without a player chooses nothing. Mended: the button was enabled by this
        // frame's layout, which may come before a launch in the same frame, so a click then
        // chose a type that had just started its reload (or no longer paid) and sent it again.
        if (cePlayer* player = (side == 0 || side == 1) ? hud->GetPlayer(side) : nullptr)
        {
            int32_t nectar = 0;
            int32_t bugs = 0;
            ReadSide(nectar, bugs);
            if (!IsAffordable(nectar, bugs))
            {
                break;
            }
            player->SetSelectedCard(card);
            // The log says what a click or key took, for whoever drives the game.
            hud->Log("Side " + cString::FromInt(side) + " chooses '" + card->GetTypeName() + "'.", 0);
        }
        break;
    case kBugButtonAvailable:
        if (ciBugButton* slot = hud->AssignSlot(card, side))
        {
            slot->SetMode(kBugButtonChosen);
            slot->RestartReveal();
            SetMode(kBugButtonPicked);
        }
        break;
    case kBugButtonChosen:
        if (card->GetTypeName().Differs(ContentNames::kAnt))
        {
            if (ciBugButton* entry = hud->FindPickButton(side, card))
            {
                entry->SetMode(kBugButtonAvailable);
                entry->RestartReveal();
            }
            SetBugInfo(nullptr);
        }
        break;
    case kBugButtonHeroOffer:
        if (cGameContext* context = cGameContext::Get())
        {
            context->UnlockBugInFirstProfile(card->GetTypeName());
            context->ShowMenuPage(cGameContext::kMenuResultsPage);
        }
        SetMode(kBugButtonEmpty);
        break;
    default:
        break;
    }
}
