/*
 * Implements the base behaviour of a GUI widget: a rectangle placed in its parent's coordinates
 * that can glide to a target, resize its models, be hit-tested, dragged and focused. Input arrives
 * through the On... methods, which pass it on through Notify to a single listener; dragging also
 * moves the widget first. Setters mostly store values and raise dirty, and UpdateTransform later
 * runs Layout once for however many changes came before it. Focus is kept in two places, a flag in
 * the widget and a reference in the current GUI root, and SetFocus changes both together.
 */
#include "engine/gui/cInterfaceObject.h"

#include "engine/graphics/cModel.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterface.h"

namespace
{
// GetHintText returns a reference, so its out-of-range answer has to be an object that outlives
// the call.
const cString kEmpty;

// Guards the two-element hint arrays: setters ignore other line numbers and getters answer with a
// default.
bool IsHintLine(int line)
{
    return line == 0 || line == 1;
}
}  // namespace

cInterfaceObject::cInterfaceObject()
{
    SetTag("INTERFACEOBJECT");
    SetName(cString::Literal("InterfaceObject0000"));
    SetPriority(1000);
    // The starting width spans the virtual screen, but is 0 when no renderer exists yet, so a
    // widget built that early needs an explicit size.
    width = float(GetVirtualWidth());
    kind = cString::Literal("None");
    alwaysSolid = true;
    // During construction a call resolves to this class's version, so properties added by a
    // derived class have to be registered from its own constructor.
    RegisterWidgetProperties();
}

// The root is told first so that it drops its references to this widget. Models are deleted only
// while graphicsCreated is set, which ReleaseGraphics clears after deleting them itself.
cInterfaceObject::~cInterfaceObject()
{
    if (cInterface* root = cInterface::GetCurrent())
    {
        root->ForgetWidget(this);
    }
    if (graphicsCreated)
    {
        DeleteModels();
    }
}

int cInterfaceObject::GetVirtualWidth()
{
    cRenderer* renderer = cRenderer::GetRenderer();
    return renderer != nullptr ? renderer->GetVirtualWidth() : 0;
}

void cInterfaceObject::ExecuteCommand(const cCommand&)
{
}

// Copies the widget's live values into the property; ids not handled here belong to cBody.
void cInterfaceObject::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kPropertyIPosition:
        property.SetValue(0, x);
        property.SetValue(1, y);
        return;
    case kPropertySize:
        property.SetValue(0, width);
        property.SetValue(1, height);
        return;
    default:
        cBody::UpdateProperty(property);
        return;
    }
}

// The reverse of UpdateProperty. It goes through the setters rather than writing the fields, so
// that dirty is raised and the next UpdateTransform lays the widget out again.
void cInterfaceObject::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kPropertyIPosition:
        SetIPosition(property.GetValue(0), property.GetValue(1));
        return;
    case kPropertySize:
        SetSize(property.GetValue(0), property.GetValue(1));
        return;
    default:
        cBody::CommitProperty(property);
        return;
    }
}

// Advances the delay or the glide, never both in one call, then updates the body. With a delay of
// 0.04 and a step of 0.1, the body gets 0.04 and the glide begins on the next call with
// moveElapsed still 0.
void cInterfaceObject::Update(float step, float frameTime)
{
    float bodyStep = step;
    if (moveDelay > 0.0f)
    {
        float remaining = moveDelay;
        moveDelay -= step;
        if (moveDelay <= 0.0f)
        {
            // The frame in which the delay runs out gives its children only what was left of it.
            moveDelay = 0.0f;
            bodyStep = remaining;
        }
    }
    else if (moveDuration != 0.0f)
    {
        moveElapsed += step;
        // The comparison is strict: when elapsed equals the duration, the formula below already
        // yields the target, and the hiding and reset follow on the next step. Past the duration,
        // the target is copied exactly instead of extrapolating.
        if (moveElapsed > moveDuration)
        {
            x = moveTarget[0];
            y = moveTarget[1];
            hidden = hideAfterMove;
            dirty = true;
            moveDuration = 0.0f;
            moveElapsed = 0.0f;
            moving = 0;
            hideAfterMove = false;
        }
        // Arrival has just zeroed moveDuration, so clearing moving there also keeps the division
        // below from running with a zero divisor.
        if (moving != 0)
        {
            // Fast at the start, slowing down towards the target.
            float f = 1.0f - moveElapsed / moveDuration;
            // Quadratic ease-out: the weights f * f and g add up to 1. Going from 0 to 100 in 2
            // seconds, after 1 second f is 0.5 and g is 0.75, so x is already 75.
            float g = 1.0f - f * f;
            x = moveStart[0] * f * f + moveTarget[0] * g;
            y = moveStart[1] * f * f + moveTarget[1] * g;
            dirty = true;
        }
    }
    cBody::Update(bodyStep, frameTime);
}

// Layout runs before the base call so that the models have their new size when the body is
// processed. The translation is rewritten on each call, not just when dirty, which is how a drag
// shows up although OnDrag leaves dirty alone; with followsPosition off, localMatrix is left as it
// is.
void cInterfaceObject::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    if (dirty)
    {
        Layout();
    }
    if (followsPosition)
    {
        localMatrix.SetTranslation(cVector{x, y, 0.0f});
    }
    cBody::UpdateTransform(parentWorld, markForDrawing);
}

void cInterfaceObject::RegisterWidgetCommands()
{
}

void cInterfaceObject::RegisterWidgetProperties()
{
    RegisterProperty("IPosition", kPropertyIPosition, 0.0f, 0);
    RegisterProperty("Size", kPropertySize, 0.0f, 0);
}

void cInterfaceObject::CreateGraphics()
{
    graphicsCreated = true;
}

// Does nothing without graphics, so repeated calls are harmless; clearing the flag also stops the
// destructor from deleting the models a second time.
void cInterfaceObject::ReleaseGraphics()
{
    if (graphicsCreated)
    {
        DeleteModels();
        graphicsCreated = false;
    }
}

// Pushes the widget's size into its models if modelsFollowSize is set. Clearing dirty at the end
// is what stops UpdateTransform from calling this again until something changes.
void cInterfaceObject::Layout()
{
    if (modelsFollowSize)
    {
        // Rectangles and sprites are the models with a size.
        for (cModel* model : models)
        {
            if (auto* rectangle = dynamic_cast<cRectangle*>(model))
            {
                rectangle->SetSize(width, height);
                rectangle->MarkForRebuild();
            }
            else if (auto* sprite = dynamic_cast<cSprite*>(model))
            {
                sprite->SetSize(width, height);
            }
        }
    }
    dirty = false;
}

// Without a listener the event is dropped. Numbers travel in the two floats, and a widget
// reference travels in the integer c; listenerId is handed back with the event.
void cInterfaceObject::Notify(int event, float a, float b, intptr_t c)
{
    if (listener != nullptr)
    {
        listener->OnEvent(this, event, listenerId, a, b, c);
    }
}

void cInterfaceObject::OnMouseMove(float mouseX, float mouseY)
{
    Notify(kWidgetMouseMove, mouseX, mouseY, 0);
}

void cInterfaceObject::OnMouseEnter()
{
    Notify(kWidgetMouseEnter, 0.0f, 0.0f, 0);
}

void cInterfaceObject::OnMouseLeave()
{
    Notify(kWidgetMouseLeave, 0.0f, 0.0f, 0);
}

void cInterfaceObject::OnMouseDown(int button)
{
    Notify(kWidgetMouseDown, float(button), 0.0f, 0);
}

void cInterfaceObject::OnMouseUp(int button)
{
    Notify(kWidgetMouseUp, float(button), 0.0f, 0);
}

void cInterfaceObject::OnClick(int button)
{
    Notify(kWidgetClick, float(button), 0.0f, 0);
}

void cInterfaceObject::OnDoubleClick()
{
    Notify(kWidgetDoubleClick, 0.0f, 0.0f, 0);
}

// Moves the widget by the given distance and keeps it inside its bounds; if it is not draggable,
// the listener hears nothing either. In a parent 800 wide, a widget 200 wide at x 590 dragged by
// 30 would end at 820, so x becomes 600. The listener still receives the requested 30, not the 10
// actually moved, and should read the position from the widget.
void cInterfaceObject::OnDrag(float dx, float dy)
{
    if (!draggable)
    {
        return;
    }
    // A widget parent bounds the drag; the GUI root (or no parent) leaves the virtual screen.
    float boundWidth = float(GetVirtualWidth());
    float boundHeight = kVirtualHeight;
    // x and y are relative to the parent, so the parent's width and height are the limits,
    // whatever its own position.
    if (auto* parentWidget = dynamic_cast<cInterfaceObject*>(GetParent()))
    {
        boundWidth = parentWidget->width;
        boundHeight = parentWidget->height;
    }
    x += dx;
    y += dy;
    if (x < 0.0f)
    {
        x = 0.0f;
    }
    else if (x + width > boundWidth)
    {
        x = boundWidth - width;
    }
    if (y < 0.0f)
    {
        y = 0.0f;
    }
    else if (y + height > boundHeight)
    {
        y = boundHeight - height;
    }
    Notify(kWidgetDrag, dx, dy, 0);
}

void cInterfaceObject::OnDragOver(cInterfaceObject* dragged)
{
    Notify(kWidgetDragOver, 0.0f, 0.0f, cEventHandler::ValueOf(dragged));
}

void cInterfaceObject::OnDrop(cInterfaceObject* dragged)
{
    Notify(kWidgetDrop, 0.0f, 0.0f, cEventHandler::ValueOf(dragged));
}

void cInterfaceObject::OnMouseWheel(int delta)
{
    // The wheel delta is a signed 16-bit value that may arrive zero-extended; narrowing restores
    // the sign, so 65416 (0xFF88) becomes -120.
    Notify(kWidgetWheel, float(int16_t(uint16_t(delta))), 0.0f, 0);
}

void cInterfaceObject::OnKeyDown(int key)
{
    Notify(kWidgetKeyDown, float(key), 0.0f, 0);
}

void cInterfaceObject::OnKeyUp(int key)
{
    Notify(kWidgetKeyUp, float(key), 0.0f, 0);
}

void cInterfaceObject::OnChar(int character)
{
    Notify(kWidgetCharacter, float(character), 0.0f, 0);
}

void cInterfaceObject::SetIPosition(float newX, float newY)
{
    x = newX;
    y = newY;
    dirty = true;
}

void cInterfaceObject::SetSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    dirty = true;
}

void cInterfaceObject::SetRect(float newX, float newY, float newWidth, float newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    dirty = true;
}

void cInterfaceObject::SetImageEnlargement(float extraWidth, float extraHeight)
{
    imageEnlargement[0] = extraWidth;
    imageEnlargement[1] = extraHeight;
    dirty = true;
}

// Only a real change raises dirty, so setting the same state each frame causes no new layout.
void cInterfaceObject::SetEnabled(bool on)
{
    if (enabled != on)
    {
        enabled = on;
        dirty = true;
    }
}

void cInterfaceObject::SetHintText(int line, const cString& text)
{
    if (IsHintLine(line))
    {
        hintText[line] = text;
    }
}

void cInterfaceObject::SetHintColors(int line, uint32_t top, uint32_t bottom)
{
    if (IsHintLine(line))
    {
        hintTopColor[line] = top;
        hintBottomColor[line] = bottom;
    }
}

const cString& cInterfaceObject::GetHintText(int line) const
{
    return IsHintLine(line) ? hintText[line] : kEmpty;
}

uint32_t cInterfaceObject::GetHintTopColor(int line) const
{
    return IsHintLine(line) ? hintTopColor[line] : 0xFFFFFFFF;
}

uint32_t cInterfaceObject::GetHintBottomColor(int line) const
{
    return IsHintLine(line) ? hintBottomColor[line] : 0xFFFFFFFF;
}

// Sets the flag even when there is no GUI root; the root's reference is handled only if one
// exists.
void cInterfaceObject::SetFocus(bool on)
{
    focused = on;
    cInterface* root = cInterface::GetCurrent();
    if (root == nullptr)
    {
        return;
    }
    cInterfaceObject* current = root->GetFocusedWidget();
    if (on)
    {
        if (current == this)
        {
            return;
        }
        // The root must refer to this widget before the old one is unfocused. The nested
        // SetFocus(false) then sees that it is no longer current and leaves the new reference
        // alone.
        root->ReplaceFocusedWidget(this);
        if (current != nullptr && current->focused)
        {
            current->SetFocus(false);
        }
    }
    else if (current == this)
    {
        root->ReplaceFocusedWidget(nullptr);
    }
}

// Starts a glide from the present position, so calling it during another glide redirects the
// widget without a jump. Unless hideAfter is set, the widget becomes visible at once, even while
// the delay is still running; with it set, hiding waits for arrival.
void cInterfaceObject::MoveTo(bool hideAfter, float targetX, float targetY, float duration, float delay)
{
    Wake();
    if (!hideAfter)
    {
        hidden = false;
    }
    moveStart[0] = x;
    moveStart[1] = y;
    moveTarget[0] = targetX;
    moveTarget[1] = targetY;
    moveDuration = duration;
    moveDelay = delay;
    moving = 1;
    moveElapsed = 0.0f;
    hideAfterMove = hideAfter;
}

// Takes a point in the parent's coordinates and returns the deepest widget hit, or null. A point
// outside this rectangle, or an inactive widget, rules out the children too, so a child's part
// sticking out of its parent cannot be hit.
cInterfaceObject* cInterfaceObject::HitTest(float px, float py)
{
    // The edges belong to the widget.
    if (px < x || py < y || px > x + width || py > y + height || !active)
    {
        return nullptr;
    }
    // Children are placed relative to this widget: for a widget at 100, 50 the point 130, 60
    // reaches them as 30, 10.
    float localX = px - x;
    float localY = py - y;
    // Runs from the last child to the first, so where siblings overlap the later one wins.
    for (int i = GetChildCount() - 1; i >= 0; --i)
    {
        // Children that are not widgets (plain bodies carrying models) take no part.
        if (auto* child = dynamic_cast<cInterfaceObject*>(GetChild(i)))
        {
            if (cInterfaceObject* hit = child->HitTest(localX, localY))
            {
                return hit;
            }
        }
    }
    // A transparent widget gives up only its own area; its children have already had their chance
    // above.
    return mouseTransparent ? nullptr : this;
}
