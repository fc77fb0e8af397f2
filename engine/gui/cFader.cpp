/*
 * Fades a coloured rectangle by moving a level between 0 and 1 and scaling the colour's alpha with
 * it. FadeIn, FadeOut and Cover only choose state and speed, apart from jumps to an end; Update
 * moves the level, settles the end state and calls Layout, which hands the colour to the
 * rectangle.
 */
#include "engine/gui/cFader.h"

#include "engine/graphics/cRectangle.h"
#include "source/base/Color.h"

cFader::cFader()
{
    SetTag("FADER");
    SetName("Fader");
}

void cFader::CreateGraphics()
{
    // A second call would otherwise replace the pointer and lose the first rectangle.
    if (graphicsCreated)
    {
        return;
    }
    rectangle = QNEW cRectangle();
    rectangle->SetColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    rectangle->SetSize(0.0f, 0.0f);
    rectangle->SetMaterialByName("SYSTEM/blendedgui");
    AddModel(rectangle);
    active = false;
    graphicsCreated = true;
}

void cFader::ReleaseGraphics()
{
    if (!graphicsCreated)
    {
        return;
    }
    // Taken off the body before the delete, so that the body never lists a freed model.
    RemoveModel(rectangle);
    delete rectangle;
    rectangle = nullptr;
    graphicsCreated = false;
}

void cFader::Update(float step, float frameTime)
{
    cInterfaceObject::Update(step, frameTime);
    switch (state)
    {
    case kFadingIn:
        level += speed * step;
        if (level >= 1.0f)
        {
            state = kFull;
            level = 1.0f;
        }
        Layout();
        break;
    case kFadingOut:
        level -= speed * step;
        if (level <= 0.0f)
        {
            state = kClear;
            // Cleared only at the end, so the fader stays active through the whole fade out.
            active = false;
            level = 0.0f;
        }
        Layout();
        break;
    default:
        break;
    }
}

uint32_t cFader::GetDrawnColor() const
{
    // A level set from outside may leave 0..1; the alpha stays a byte.
    float strength = level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f;
    return ScaleColorAlpha(color, strength);
}

void cFader::Layout()
{
    if (rectangle != nullptr)
    {
        uint32_t drawn = GetDrawnColor();
        rectangle->SetColors(drawn, drawn, drawn, drawn);
        rectangle->SetSize(float(GetVirtualWidth()), kVirtualHeight);
        rectangle->MarkForRebuild();
    }
    cInterfaceObject::Layout();
}

void cFader::FadeIn(float duration)
{
    active = true;
    // Mended: no duration means no fade (1 / 0 would be an endless speed).
    if (duration <= 0.0f)
    {
        state = kFull;
        level = 1.0f;
        speed = 0.0f;
        Layout();
        return;
    }
    state = kFadingIn;
    // The speed is for the whole range, so a fade from halfway takes half the time: from 0.5 with
    // a duration of 2 it ends after one second.
    speed = 1.0f / duration;
}

void cFader::FadeOut(float duration)
{
    active = true;
    if (duration <= 0.0f)
    {
        state = kClear;
        level = 0.0f;
        speed = 0.0f;
        active = false;
        Layout();
        return;
    }
    state = kFadingOut;
    speed = 1.0f / duration;
}

void cFader::Cover()
{
    level = 1.0f;
    speed = 0.0f;
    // Not kFull, because Update does nothing in that state: as a fade with speed 0 the next update
    // finds the level at 1, settles it and lays the rectangle out.
    state = kFadingIn;
    active = true;
}
