/*
 * A clickable control with three looks: a panel with a caption, a check box with its caption
 * beside it, and a picture with a caption over it. Mouse events and setters record state and raise
 * dirty, except SetImage and SetImageColorNow, which act on the sprite at once. Layout turns the
 * recorded state into colours, rectangles and visibility: it derives the shades first, then hands
 * them to the method of the current style. The same children serve all styles, so each style has
 * to undo what another may have left switched on or off.
 */
#include "engine/gui/cButton.h"

#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cInterface.h"
#include "engine/gui/cPanel.h"
#include "engine/gui/cText.h"
#include "source/base/Color.h"

namespace
{
constexpr float kHoverVolume = 1.0f;
constexpr float kClickVolume = 0.7f;
constexpr float kBorderWidth = 3.0f;
constexpr float kCheckInset = 3.0f;
constexpr float kCheckBorderWidth = 1.5f;
constexpr float kCheckCaptionGap = 6.0f;

// Style 2's picture colours by state: {scheme 3, other schemes}.
struct cImageShade
{
    uint32_t scheme3;
    uint32_t other;
};
constexpr cImageShade kImageDisabled{0xC0000000, 0x40000000};
constexpr cImageShade kImagePressed{0xFFFFFFFF, 0xFFFFFFFF};
constexpr cImageShade kImageHoveredChecked{0xFFFFFFFF, 0xFFFFFFFF};
constexpr cImageShade kImageHovered{0xFFD0D0D0, 0xFFC0C0C0};
constexpr cImageShade kImageChecked{0xFFFFFFFF, 0xFFC0C0C0};
constexpr cImageShade kImageIdle{0xFF909090, 0xC0808080};

// Mended: a greyed caption was a quarter-opaque black, invisible on the dark buttons; it is a
// plain mid grey, plainly there and plainly off.
constexpr uint32_t kFaintCaption = 0xFF808080;
// How far a resting caption sits below its base colour; hovering brightens it.
constexpr int kRestingCaptionDim = -48;
}  // namespace

cButton::cButton()
{
    SetTag("BUTTON");
    kind = cString::Literal(kKind);
    mouseTransparent = false;

    // The layout methods use these children without null checks, so they are made here once and
    // shown or hidden per style.
    panel = QNEW cPanel();
    panel->SetName("Panel");
    panel->AddToParent(this);
    checkPanel = QNEW cPanel();
    checkPanel->SetName("CheckPanel");
    checkPanel->AddToParent(this);
    text = QNEW cText();
    text->SetName("Text");
    text->AddToParent(this);

    image = QNEW cSprite();
    image->SetMaterialByName("SYSTEM/blendedgui");
    AddModel(image);
    dirty = true;
}

void cButton::Setup(const cString& newCaption, const cString& newFont, float newCaptionSize, int newStyle,
                    int newType, uint32_t newBaseColor, uint32_t newTextColor, float newCaptionSpacing)
{
    caption = newCaption;
    font = newFont;
    captionSize = newCaptionSize;
    style = newStyle;
    type = newType;
    baseColor = newBaseColor;
    textColor = newTextColor;
    captionSpacing = newCaptionSpacing;
    dirty = true;
}

void cButton::SetCaption(const cString& newCaption)
{
    caption = newCaption;
    dirty = true;
}

void cButton::SetType(int newType)
{
    type = newType;
    dirty = true;
}

void cButton::SetChecked()
{
    // Radio siblings keep their checks here; clearing them happens in OnMouseDown, so code that
    // selects a radio button this way has to release the others itself.
    checked = true;
    dirty = true;
}

void cButton::ReleaseCheck()
{
    // While the button is held down it keeps its check, including the one OnMouseDown has just
    // given a radio button.
    if (!pressed)
    {
        checked = false;
    }
    dirty = true;
}

void cButton::SetColourScheme(int scheme)
{
    colourScheme = scheme;
    dirty = true;
}

void cButton::SetImageColor(uint32_t argb)
{
    imageColor = argb;
    dirty = true;
}

void cButton::SetCaptionOffset(const cVector& newOffset)
{
    captionOffset = newOffset;
    dirty = true;
}

void cButton::SetImage(const cString& textureName)
{
    cResourceManager* resources = cResourceManager::Get();
    cTexture* texture = resources != nullptr ? resources->GetTexture(textureName, true) : nullptr;
    // Without a manager or a texture the button keeps its present picture and size.
    if (texture == nullptr)
    {
        return;
    }
    image->SetSubsetTexture(0, texture, 0);
    // Mended: a texture without image (its file is missing) keeps the button's size rather
    // than shrinking it to nothing, out of the mouse's reach.
    if (texture->GetUsedWidth() != 0 && texture->GetUsedHeight() != 0)
    {
        SetSize(float(texture->GetUsedWidth()), float(texture->GetUsedHeight()));
    }
}

void cButton::SetImageColorNow(uint32_t argb)
{
    // The colour is not stored: the next LayoutImage replaces it with imageColor or the colour of
    // the state.
    image->SetColor(argb);
}

// ---- Events ------------------------------------------------------------------------------

void cButton::OnMouseEnter()
{
    hovered = true;
    cInterface::PlaySound(kHoverSound, kHoverVolume, 0.0f, 1.0f, false);
    dirty = true;
    cInterfaceObject::OnMouseEnter();
}

void cButton::OnMouseLeave()
{
    hovered = false;
    dirty = true;
    cInterfaceObject::OnMouseLeave();
}

void cButton::OnMouseDown(int button)
{
    pressed = true;
    // An already selected radio button is pressed silently.
    if (!checked || type == kTypeToggle)
    {
        PlayClick();
    }
    if (type == kTypeRadio)
    {
        // Only buttons whose kind is still kKind clear their group, and UncheckRadioSiblings
        // clears only such buttons. One of another kind is checked without touching the rest.
        if (kind.Equals(kKind))
        {
            UncheckRadioSiblings();
        }
        // This has to follow UncheckRadioSiblings, whose loop also meets this button and would
        // clear a check set before it.
        checked = true;
    }
    dirty = true;
    cInterfaceObject::OnMouseDown(button);
}

void cButton::OnMouseUp(int button)
{
    pressed = false;
    dirty = true;
    cInterfaceObject::OnMouseUp(button);
}

void cButton::OnClick(int button)
{
    // The listener hears the click after the state flipped.
    if (type == kTypeToggle)
    {
        // The flip belongs to the click, not the press, so a press that does not become a click
        // leaves the check as it was.
        checked = !checked;
    }
    dirty = true;
    cInterfaceObject::OnClick(button);
}

void cButton::UncheckRadioSiblings()
{
    cModule* parent = GetParent();
    if (parent == nullptr)
    {
        return;
    }
    // A group is the radio buttons directly under one parent, so independent groups need separate
    // parents. The cleared ones are only marked dirty; no event is raised for them.
    for (int i = 0; i < parent->GetChildCount(); ++i)
    {
        auto* sibling = dynamic_cast<cButton*>(parent->GetChild(i));
        if (sibling != nullptr && sibling->kind.Equals(kKind) && sibling->type == kTypeRadio && sibling->checked)
        {
            sibling->checked = false;
            sibling->dirty = true;
        }
    }
}

void cButton::PlayClick()
{
    cInterface::PlaySound(kClickSound, kClickVolume, 0.0f, 1.0f, false);
}

// ---- Layout ------------------------------------------------------------------------------

cButton::cShades cButton::MakeShades() const
{
    uint32_t base = baseColor;
    uint32_t caption = textColor;
    if (!enabled)
    {
        base = BrightenColor(GreyColor(baseColor), -32);
        caption = BrightenColor(GreyColor(textColor), -32);
    }
    cShades shades{};
    shades.p = ScaleColorAlpha(base, 96.0f / 256.0f);
    shades.q = ScaleColorAlpha(base, 192.0f / 256.0f);
    shades.b1 = BrightenColor(shades.p, -128);
    shades.b2 = BrightenColor(shades.p, -192);
    shades.b3 = BrightenColor(shades.q, 128);
    shades.r = ScaleColorAlpha(caption, 192.0f / 256.0f);
    shades.b4 = BrightenColor(shades.r, 64);
    return shades;
}

void cButton::SetPanelLook(const cShades& shades)
{
    const bool down = pressed || checked;
    // A raised panel runs from the lighter shade at the top to the darker one below, a sunken one
    // the other way round. Hovering moves both ends one step lighter: raised goes from b1 over b2
    // to p over b1, sunken from b2 over b1 to b1 over p.
    const uint32_t top = hovered ? (down ? shades.b1 : shades.p) : (down ? shades.b2 : shades.b1);
    const uint32_t bottom = hovered ? (down ? shades.p : shades.b1) : (down ? shades.b1 : shades.b2);
    panel->SetStyle(top, bottom, down ? cPanel::kBorderSunken : cPanel::kBorderRaised, shades.q, kBorderWidth);
}

void cButton::SetCaptionLook(int textAlignment, uint32_t top, uint32_t bottom)
{
    text->SetFont(font);
    text->SetText(caption);
    text->SetStyle(textAlignment, captionSize, captionSize, captionSpacing, top, bottom, 0.0f);
}

void cButton::LayoutText(const cShades& shades)
{
    // LayoutImage switches the panel off, so a button that changes style needs it switched on
    // again.
    panel->SetActive(true);
    panel->SetRect(0.0f, 0.0f, width, height);
    SetPanelLook(shades);
    text->SetRect((height - captionSize) / 2.0f, 0.0f, width, height);
    const uint32_t captionColor = hovered ? shades.b4 : shades.r;
    SetCaptionLook(cText::kAlignCentre, captionColor, captionColor);
    text->SetMouseTransparent(true);
    text->SetActive(true);
    checkPanel->SetActive(false);
    panel->Layout();
    text->Layout();
}

void cButton::LayoutCheckBox(const cShades& shades)
{
    panel->SetActive(true);
    panel->SetRect(0.0f, 0.0f, height, height);
    SetPanelLook(shades);
    if (checked)
    {
        // A height of 24 gives a box 24 wide and a mark 18 wide, inset by 3 on each side.
        checkPanel->SetRect(kCheckInset, kCheckInset, height - 2.0f * kCheckInset, height - 2.0f * kCheckInset);
        checkPanel->SetStyle(shades.r, shades.b4, cPanel::kBorderRaised, shades.r, kCheckBorderWidth);
        checkPanel->SetActive(true);
    }
    else
    {
        checkPanel->SetActive(false);
    }
    // The caption takes what the square box and the gap leave: at width 200 and height 24 it
    // starts at 30 and is 170 wide.
    text->SetRect(height + kCheckCaptionGap, 0.0f, width - height - kCheckCaptionGap, height);
    const uint32_t captionColor = hovered ? shades.b4 : shades.r;
    SetCaptionLook(cText::kAlignLeft, captionColor, captionColor);
    // A press on the caption reaches the caption, not the button: only the box toggles.
    text->SetMouseTransparent(false);
    text->SetActive(true);
    checkPanel->Layout();
    panel->Layout();
    text->Layout();
}

uint32_t cButton::ImageStateColor() const
{
    cImageShade shade = kImageIdle;
    // The first matching state wins, so a disabled button looks disabled even while pressed, and a
    // pressed one ignores hovering. A hovered, unchecked button gives FFD0D0D0 in scheme 3 and
    // FFC0C0C0 in the others.
    if (!enabled)
    {
        shade = kImageDisabled;
    }
    else if (pressed)
    {
        shade = kImagePressed;
    }
    else if (hovered)
    {
        shade = checked ? kImageHoveredChecked : kImageHovered;
    }
    else if (checked)
    {
        shade = kImageChecked;
    }
    return colourScheme == 3 ? shade.scheme3 : shade.other;
}

void cButton::CaptionStateColors(const cShades& shades, uint32_t& top, uint32_t& bottom) const
{
    if (!enabled)
    {
        top = colourScheme == 2 ? shades.q : kFaintCaption;
        bottom = colourScheme == 2 ? shades.r : kFaintCaption;
    }
    else if (pressed || checked)
    {
        top = shades.b3;
        bottom = shades.b4;
    }
    else if (hovered)
    {
        top = shades.q;
        bottom = shades.r;
    }
    else
    {
        // Mended: a resting caption was translucent black (scheme 1) or a quarter-opaque dark
        // shade of the base, unreadable on the dark buttons; it is the base colour, opaque and
        // a little dimmed, whatever the scheme.
        top = bottom = SetColorAlpha(255, BrightenColor(baseColor, kRestingCaptionDim));
    }
}

void cButton::LayoutImage(const cShades& shades)
{
    // An imageColor of 0 means none is set; any other value replaces the colour of every state,
    // the disabled one included.
    image->SetColor(imageColor != 0 ? imageColor : ImageStateColor());

    uint32_t top = 0;
    uint32_t bottom = 0;
    CaptionStateColors(shades, top, bottom);
    // At height 40 and caption size 16 the caption starts at 12, before the offset is added.
    text->SetRect(captionOffset.x, height / 2.0f - captionSize / 2.0f + captionOffset.y, width, height);
    SetCaptionLook(cText::kAlignCentre, top, bottom);
    text->SetMouseTransparent(true);
    text->SetActive(true);

    const float extraWidth = imageEnlargement[0];
    const float extraHeight = imageEnlargement[1];
    image->SetSize(width + extraWidth, height + extraHeight);
    // Each unit of enlargement moves the sprite back by a quarter: width 100 with 8 extra gives a
    // sprite 108 wide at x = 47.
    image->SetTranslation((width - extraWidth / 2.0f) / 2.0f - 1.0f, (height - extraHeight / 2.0f) / 2.0f - 1.0f,
                          0.0f);
    image->MarkForRebuild();

    panel->SetActive(false);
    checkPanel->SetActive(false);
}

void cButton::Layout()
{
    const cShades shades = MakeShades();
    // Both panels start from an empty rectangle, so one the current style does not place keeps no
    // size from an earlier layout.
    for (cPanel* reset : {panel, checkPanel})
    {
        reset->SetRect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    switch (style)
    {
    case kStyleCheckBox:
        LayoutCheckBox(shades);
        break;
    case kStyleImage:
        LayoutImage(shades);
        break;
    // Any style value other than the check box and the image gets the text look.
    default:
        LayoutText(shades);
        break;
    }
    if (style != kStyleImage)
    {
        // Mended: only image buttons show the picture; an untextured sprite would cover
        // the other styles with a plain quad.
        image->SetSize(0.0f, 0.0f);
        image->MarkForRebuild();
    }
    text->Layout();
    cInterfaceObject::Layout();
}
