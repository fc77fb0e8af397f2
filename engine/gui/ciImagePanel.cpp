/*
 * Shows one texture on a sprite stretched over the widget, with a timed colour fade. The sprite
 * holds the current colour, and a non-zero fadeDuration marks a running fade: FadeColor starts it,
 * Update advances it and SetFrame cancels it.
 */
#include "engine/gui/ciImagePanel.h"

#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "source/base/Color.h"

ciImagePanel::ciImagePanel()
{
    SetTag("IMAGEPANEL");
    image = QNEW cSprite();
    image->SetMaterialByName("SYSTEM/blendedgui");
    AddModel(image);
}

void ciImagePanel::Update(float step, float frameTime)
{
    if (fadeDuration != 0.0f)
    {
        fadeElapsed += step;
        hidden = false;
        // The clamp keeps the ratio at 1 or below and makes the equality test below exact. A fade
        // of 0.5 with steps of 0.2 reaches 0.2, 0.4, then 0.5 instead of 0.6, and ends on the
        // target colour.
        if (fadeElapsed > fadeDuration)
        {
            fadeElapsed = fadeDuration;
        }
        SetColor(LerpColor(fadeStartColor, fadeTargetColor, fadeElapsed / fadeDuration));
        if (fadeElapsed == fadeDuration)
        {
            fadeDuration = 0.0f;
            fadeElapsed = 0.0f;
            if (GetColorAlpha(fadeTargetColor) == 0)
            {
                hidden = true;
            }
        }
    }
    cInterfaceObject::Update(step, frameTime);
}

void ciImagePanel::Layout()
{
    // The sprite is centred on its position.
    image->SetSize(width, height);
    image->SetTranslation(width / 2.0f - 1.0f, height / 2.0f - 1.0f, 0.0f);
    image->MarkForRebuild();
    cInterfaceObject::Layout();
}

void ciImagePanel::SetImage(const cString& textureName)
{
    if (cResourceManager* resources = cResourceManager::Get())
    {
        if (cTexture* texture = resources->GetTexture(textureName, true))
        {
            image->SetSubsetTexture(0, texture, 0);
        }
    }
    // Read back from the sprite, so when the lookup fails the panel takes the size of the texture
    // it already had. Either way a size set earlier is replaced.
    if (cTexture* shown = image->GetSubsetTexture(0, 0))
    {
        SetSize(float(shown->GetUsedWidth()), float(shown->GetUsedHeight()));
    }
}

void ciImagePanel::SetColor(uint32_t argb)
{
    image->SetColor(argb);
}

uint32_t ciImagePanel::GetColor() const
{
    return image->GetColor();
}

void ciImagePanel::FadeColor(uint32_t target, float duration)
{
    // No time to fade over (or none that is a number): the end of the fade at once.
    if (!(duration > 0.0f))
    {
        SetFrame(target);
        hidden = GetColorAlpha(target) == 0;
        return;
    }
    // Starting from the colour shown now lets a new fade take over a running one without a jump.
    fadeStartColor = image->GetColor();
    fadeElapsed = 0.0f;
    fadeTargetColor = target;
    fadeDuration = duration;
}

// Leaves the hidden flag alone; FadeColor sets it itself after calling this.
void ciImagePanel::SetFrame(uint32_t argb)
{
    fadeDuration = 0.0f;
    fadeElapsed = 0.0f;
    SetColor(argb);
}

void ciImagePanel::SetTextureWindow(float left, float top, float right, float bottom)
{
    image->SetTextureRect(left, top, right, bottom);
}
