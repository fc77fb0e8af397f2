#include "engine/gui/cInterface.h"

#include "engine/core/cConsole.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/core/cSoundManager.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cFont.h"
#include "engine/gui/cInterfaceObject.h"
#include "engine/gui/cMousePointer.h"
#include "engine/platform/cEngineWindow.h"
#include "engine/platform/cKeyboardState.h"
#include "engine/platform/cWindowStatus.h"
#include "source/base/FloatMath.h"

#include <cstdint>
#include <cstring>

cInterface* cInterface::current = nullptr;
cInterface::SoundFunction cInterface::soundFunction = nullptr;

namespace
{
// The numbers are only the commands' defaults.
constexpr cInterpreter::cPrototype kCommands[] = {
    {cInterface::kMouseMove, "mousemove 0 0"},
    {cInterface::kMouseMax, "mousemax 1280 1024"},
    {cInterface::kMouseDown, "mousedown 1"},
    {cInterface::kMouseUp, "mouseup 1"},
    {cInterface::kMouseWheel, "mousewheel 120"},
};

constexpr int kEscape = 1;
// The key left of 1 opens and closes the console.
constexpr int kConsoleKey = 0x29;
constexpr float kDoubleClickTime = 0.5f;
constexpr float kDragDistanceSquared = 100.0f;  // 10 units
constexpr float kWrongVolume = 0.6f;
constexpr float kTopFadeSeconds = 2.0f;

int32_t ArgumentOf(const cCommand& command, int index)
{
    return index < command.GetArgCount() ? TruncateToInt(command.GetArg(index).GetFloat()) : 0;
}

bool IsButton(int button)
{
    return button >= 0 && button < cInterface::kButtonCount;
}
}  // namespace

cInterface::cInterface()
{
    SetTag("INTERFACE");
    SetName("Interface");
    SetPriority(5000);
    SetBodyTree(true);
    EnableBodyUpdates();
    current = this;
    RegisterCommands();
}

cInterface::~cInterface()
{
    Shutdown();
    for (cFont* font : fonts)
    {
        delete font;
    }
    fonts.Free();
    RemoveFromRenderer();
    if (current == this)
    {
        current = nullptr;
    }
}

void cInterface::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void cInterface::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kMouseMove:
        windowMouseX = int16_t(ArgumentOf(command, 0));
        windowMouseY = int16_t(ArgumentOf(command, 1));
        mouseMoved = true;
        return;
    case kMouseMax:
        SetMouseMax(ArgumentOf(command, 0), ArgumentOf(command, 1));
        return;
    case kMouseDown:
        // Buttons outside 0..2 are refused there.
        OnMouseDown(ArgumentOf(command, 0));
        return;
    case kMouseUp:
        OnMouseUp(ArgumentOf(command, 0));
        return;
    case kMouseWheel:
        OnMouseWheel(uint16_t(ArgumentOf(command, 0)));
        return;
    default:
        return;
    }
}

void cInterface::Init()
{
    if (initialised)
    {
        return;
    }
    // Without a screen nothing is drawn; a unit width keeps the projection finite.
    int virtualWidth = cInterfaceObject::GetVirtualWidth();
    SetOrthographic(0.0f, float(virtualWidth > 0 ? virtualWidth : 1), cInterfaceObject::kVirtualHeight, 0.0f);

    renderer = cRenderer::GetRenderer();
    if (renderer != nullptr)
    {
        renderer->AddLayer(this);
    }

    CreateFaders();
    mousePointer = QNEW cMousePointer();
    mousePointer->CreateGraphics();
    AddWidget(mousePointer);
    mousePointer->SetCursorTexture(kCursorNormal);

    // The keyboard is the platform's key-state array, fed from the window's key events.
    keyboardAcquired = true;

    LoadFont("system");
    LoadFont("menufont_01");

    SortWidgets();
    initialised = true;
}

void cInterface::CreateFaders()
{
    topFader = CreateFader("TopFader", 6000);
    middleFader = CreateFader("MiddleFader", 3000);
    bottomFader = CreateFader("BottomFader", 0);
    // Every start opens from black.
    topFader->Cover();
    topFader->FadeOut(kTopFadeSeconds);
}

cFader* cInterface::CreateFader(const char* name, int priority)
{
    auto* fader = QNEW cFader();
    fader->CreateGraphics();
    fader->SetPriority(priority);
    fader->SetName(name);
    AddWidget(fader);
    return fader;
}

void cInterface::Shutdown()
{
    if (!initialised)
    {
        return;
    }
    DeleteWidgets();
    for (cFont* font : fonts)
    {
        delete font;
    }
    fonts.SetCount(0);
    keyboardAcquired = false;
    // Mended: the mirror of Init's AddLayer, so a root initialised again is listed once.
    RemoveFromRenderer();
    initialised = false;
    shutDown = true;
}

void cInterface::DeleteWidgets()
{
    // The widgets tell the current root as they go; while this one deletes them, it is that root.
    cInterface* previous = current;
    current = this;
    cArray<cInterfaceObject*> doomed;
    for (cBody* body : bodies)
    {
        auto* widget = dynamic_cast<cInterfaceObject*>(body);
        if (widget != nullptr && !doomed.Contains(widget))
        {
            doomed.Add(widget);
        }
    }
    for (cInterfaceObject* widget : doomed)
    {
        // A widget that was also below an earlier one went with it (and left the list).
        if (!IsKnownWidget(widget))
        {
            continue;
        }
        widget->DeleteChildren();
        delete widget;
    }
    doomed.Free();
    current = previous;
    // Bodies that are not widgets stay: the layer deletes those it made itself (AddModel).
}

bool cInterface::IsKnownWidget(cInterfaceObject* widget) const
{
    return bodies.Contains(widget);
}

void cInterface::RemoveFromRenderer()
{
    // The renderer never drops a layer itself; a shut-down or deleted GUI root must not stay in
    // its list.
    if (renderer != nullptr && renderer == cRenderer::GetRenderer())
    {
        renderer->GetLayers().RemoveValue(this);
    }
    renderer = nullptr;
}

void cInterface::Update(float dt)
{
    if (mousePointer != nullptr)
    {
        cQorrin* application = cQorrin::Get();
        mousePointer->SetActive(application == nullptr || application->customCursors);
    }
    PollKeyboard();
    doubleClickTimer += dt;
    ApplyMouseMove();
    DeliverMouseEvents();
    cLayer::Update(dt);
}

cKeyboardState& cInterface::Keyboard() const
{
    return keyboardSource != nullptr ? *keyboardSource : cKeyboardState::Get();
}

void cInterface::PollKeyboard()
{
    // A window in the background reads as no key held (DirectInput's foreground keyboard
    // could not be read there): keys held when the focus went get their release.
    static const uint8_t kNoKeys[256] = {};
    uint8_t polled[256];
    const uint8_t* states = kNoKeys;
    if (keyboardAcquired)
    {
        // Taps made while the window was behind are forgotten with the rest.
        Keyboard().Poll(polled);
        if (IsEngineWindowInFront())
        {
            states = polled;
        }
    }
    // Most frames no key is held before or now: nothing to deliver, and no walk of the keys.
    if (std::memchr(states, cKeyboardState::kHeld, sizeof kNoKeys) == nullptr &&
        std::memcmp(keyStates, kNoKeys, sizeof kNoKeys) == 0)
    {
        return;
    }
    for (int code = 0; code < 256; ++code)
    {
        if (keyStates[code] != 0 && states[code] != cKeyboardState::kHeld)
        {
            keyStates[code] = 0;
            KeyUp(code);
        }
        else if (keyStates[code] == 0 && states[code] == cKeyboardState::kHeld)
        {
            keyStates[code] = 1;
            KeyDown(code);
        }
    }
}

void cInterface::ApplyMouseMove()
{
    if (!mouseMoved)
    {
        return;
    }
    mouseMoved = false;
    cVector position = ToVirtual();
    SetMousePosition(position.x, position.y);
}

cVector cInterface::ToVirtual() const
{
    float virtualWidth = float(cInterfaceObject::GetVirtualWidth());
    return cVector{float(windowMouseX) * virtualWidth / float(mouseMaxX),
                   float(windowMouseY) * cInterfaceObject::kVirtualHeight / float(mouseMaxY), 0.0f};
}

void cInterface::ClearPendingMouse()
{
    downPending = false;
    upPending = false;
    clickPending = false;
    doubleClickPending = false;
    dragPending = false;
    dragOverPending = false;
    dropPending = false;
}

void cInterface::DeliverMouseEvents()
{
    // Each flag is cleared before its call: a handler may record new input or delete widgets
    // (which clears the references it named), so the pressed widget is asked for each time.
    if (downPending && pressed != nullptr)
    {
        downPending = false;
        pressed->OnMouseDown(downButton);
    }
    if (upPending && pressed != nullptr)
    {
        upPending = false;
        pressed->OnMouseUp(upButton);
    }
    if (doubleClickPending && pressed != nullptr)
    {
        doubleClickPending = false;
        dragPending = false;
        dragOverPending = false;
        dropPending = false;
        pressed->OnDoubleClick();
    }
    // Mended: a second release in the frame of its double click still clicks, as it does a
    // frame later; a quick second click on a button was lost.
    if (clickPending && pressed != nullptr)
    {
        clickPending = false;
        pressed->OnClick(clickButton);
        if (focusedWidget != nullptr && focusedWidget != pressed)
        {
            focusedWidget->SetFocus(false);
        }
        if (pressed != nullptr && pressed->HasFocusOnClick())
        {
            pressed->SetFocus(true);
        }
    }
    if (dragPending && pressed != nullptr)
    {
        dragPending = false;
        pressed->OnDrag(mouseX - lastDragPoint[0], mouseY - lastDragPoint[1]);
        lastDragPoint[0] = mouseX;
        lastDragPoint[1] = mouseY;
    }
    if (dragOverPending && pressed != nullptr && hovered != nullptr)
    {
        dragOverPending = false;
        hovered->OnDragOver(pressed);
    }
    if (dropPending && pressed != nullptr && dropTarget != nullptr)
    {
        dropPending = false;
        dropTarget->OnDrop(pressed);
    }
    if (pressed == nullptr)
    {
        ClearPendingMouse();
    }
}

bool cInterface::IsEngineWindowInFront() const
{
    if (windowStatus != nullptr)
    {
        return windowStatus->HasFocus();
    }
    // Before a window exists nothing can cover it.
    if (cEngineWindow::Get() == nullptr)
    {
        return true;
    }
    return cEngineWindow::HasFocus();
}

cInterfaceObject* cInterface::Pick(bool includeDisabled)
{
    if (!IsEngineWindowInFront())
    {
        return nullptr;
    }
    cInterfaceObject* found = nullptr;
    if (focusedWidget != nullptr)
    {
        // Mended: a focused widget below another widget is tested in its parent's
        // coordinates, not the screen's (which made it win at a point where it is not).
        float localX = mouseX;
        float localY = mouseY;
        ToParentCoordinates(focusedWidget, localX, localY);
        found = focusedWidget->HitTest(localX, localY);
    }
    for (int i = bodies.GetCount() - 1; i >= 0 && found == nullptr; --i)
    {
        // Bodies that are not widgets (models added to the layer) are never picked.
        if (auto* widget = dynamic_cast<cInterfaceObject*>(bodies[i]))
        {
            found = widget->HitTest(mouseX, mouseY);
        }
    }
    if (found != nullptr && !found->IsEnabled() && !includeDisabled)
    {
        return nullptr;
    }
    return found;
}

void cInterface::ToParentCoordinates(const cInterfaceObject* widget, float& x, float& y) const
{
    for (cModule* module = widget->GetParent(); module != nullptr && module != this; module = module->GetParent())
    {
        auto* ancestor = dynamic_cast<cInterfaceObject*>(module);
        if (ancestor == nullptr)
        {
            break;
        }
        x -= ancestor->GetX();
        y -= ancestor->GetY();
    }
}

void cInterface::SetMousePosition(float x, float y)
{
    mouseX = x;
    mouseY = y;
    if (mousePointer != nullptr)
    {
        mousePointer->SetIPosition(x, y);
        mousePointer->SetSize(0.0f, 0.0f);
    }
    cInterfaceObject* picked = Pick(false);
    if (picked != hovered)
    {
        // Hovered first: a leave handler that deletes the new widget clears it again.
        cInterfaceObject* previous = hovered;
        hovered = picked;
        if (previous != nullptr)
        {
            previous->OnMouseLeave();
        }
        if (picked != nullptr && hovered == picked)
        {
            picked->OnMouseEnter();
        }
    }
    if (hovered != nullptr)
    {
        float localX = mouseX;
        float localY = mouseY;
        ToParentCoordinates(hovered, localX, localY);
        hovered->OnMouseMove(localX - hovered->GetX(), localY - hovered->GetY());
    }
    if (pressed != nullptr && IsAnyButtonHeld())
    {
        if (pressed != hovered)
        {
            dragOverPending = true;
        }
        float dx = mouseX - pressPoint[0];
        float dy = mouseY - pressPoint[1];
        if (dx * dx + dy * dy > kDragDistanceSquared)
        {
            dragPending = true;
        }
    }
}

void cInterface::OnMouseDown(int button)
{
    if (!IsButton(button))
    {
        return;
    }
    // Mended: the move and the events of earlier presses and releases come first, so that a
    // press, release and press in one frame never hands one widget's release to another.
    ApplyMouseMove();
    DeliverMouseEvents();
    ClearPendingMouse();

    cInterfaceObject* picked = Pick(true);
    downPending = true;
    downButton = button;
    pressPoint[0] = lastDragPoint[0] = mouseX;
    pressPoint[1] = lastDragPoint[1] = mouseY;
    // A third quick press is a plain press again: the timer is pushed to the limit.
    if (picked != nullptr && picked == pressed && doubleClickTimer < kDoubleClickTime)
    {
        doubleClickPending = true;
        doubleClickTimer = kDoubleClickTime;
    }
    else
    {
        doubleClickTimer = 0.0f;
    }
    if (picked == nullptr)
    {
        pressed = nullptr;
    }
    else if (picked->IsEnabled())
    {
        pressed = picked;
    }
    else
    {
        pressed = nullptr;
        PlaySound(kWrongSound, kWrongVolume, 0.0f, 1.0f, false);
    }
    buttonHeld[button] = true;
    ShowCursorImage(kCursorPressed);
}

void cInterface::OnMouseUp(int button)
{
    // Mended: only a held button is released, so leaving the window (a right release) with
    // nothing held does nothing, and a left click during a right drag keeps the right one.
    if (!IsButton(button) || !buttonHeld[button])
    {
        return;
    }
    ApplyMouseMove();
    cInterfaceObject* picked = Pick(false);
    upPending = true;
    upButton = button;
    clickButton = button;
    // Mended: a release where the press was made clicks the pressed widget, as long as it is
    // still shown, though it moved from under the pointer or another slid over it: a button
    // gliding in took no clicks.
    const float dx = mouseX - pressPoint[0];
    const float dy = mouseY - pressPoint[1];
    const bool stayed = dx * dx + dy * dy <= kDragDistanceSquared;
    const bool pressedShown = pressed != nullptr && pressed->IsActive() && !pressed->IsHidden();
    if (picked == pressed || (stayed && pressedShown))
    {
        clickPending = true;
    }
    dropTarget = picked;
    if (picked != nullptr && pressed != nullptr && picked != pressed && !clickPending)
    {
        dropPending = true;
    }
    buttonHeld[button] = false;
    ShowCursorImage(IsAnyButtonHeld() ? kCursorPressed : kCursorNormal);
}

void cInterface::OnMouseWheel(uint16_t delta)
{
    // The wheel goes to the widget under the mouse as it is now.
    ApplyMouseMove();
    if (hovered != nullptr)
    {
        hovered->OnMouseWheel(delta);
    }
}

void cInterface::SetWindowMouse(int x, int y)
{
    windowMouseX = int16_t(x);
    windowMouseY = int16_t(y);
    mouseMoved = true;
}

void cInterface::SetMouseMax(int x, int y)
{
    // A size of 0 or less would divide the mouse position by nothing.
    if (x <= 0 || y <= 0)
    {
        return;
    }
    mouseMaxX = x;
    mouseMaxY = y;
}

bool cInterface::IsButtonHeld(int button) const
{
    return IsButton(button) && buttonHeld[button];
}

bool cInterface::IsAnyButtonHeld() const
{
    for (bool held : buttonHeld)
    {
        if (held)
        {
            return true;
        }
    }
    return false;
}

cInterfaceObject* cInterface::GetPressedWidget() const
{
    return IsAnyButtonHeld() ? pressed : nullptr;
}

void cInterface::SetFocusedWidget(cInterfaceObject* widget)
{
    if (focusedWidget != nullptr && focusedWidget != widget && focusedWidget->IsFocused())
    {
        focusedWidget->SetFocus(false);
    }
    focusedWidget = widget;
    if (widget != nullptr && !widget->IsFocused())
    {
        widget->SetFocus(true);
    }
}

void cInterface::ClearMouseTargets()
{
    hovered = nullptr;
    pressed = nullptr;
    dropTarget = nullptr;
}

template <typename Call>
void cInterface::Broadcast(Call call)
{
    // A handler may remove or delete widgets: each is asked for only while it is still listed.
    cArray<cInterfaceObject*> targets;
    for (int i = bodies.GetCount() - 1; i >= 1; --i)
    {
        if (auto* widget = dynamic_cast<cInterfaceObject*>(bodies[i]))
        {
            targets.Add(widget);
        }
    }
    for (cInterfaceObject* widget : targets)
    {
        if (IsKnownWidget(widget))
        {
            call(widget);
        }
    }
    targets.Free();
}

void cInterface::KeyDown(int code)
{
    cConsole* console = cConsole::GetCurrent();
    if (code == kConsoleKey && console != nullptr)
    {
        if (console->IsOpen())
        {
            console->Close();
        }
        else
        {
            console->Open();
        }
        return;
    }
    if (console != nullptr && console->IsOpen())
    {
        if (code == kEscape)
        {
            console->Close();
        }
        return;
    }
    if (focusedWidget != nullptr)
    {
        focusedWidget->OnKeyDown(code);
        return;
    }
    Broadcast([code](cInterfaceObject* widget) { widget->OnKeyDown(code); });
}

void cInterface::KeyUp(int code)
{
    cConsole* console = cConsole::GetCurrent();
    if (console != nullptr && console->IsOpen())
    {
        return;
    }
    if (focusedWidget != nullptr)
    {
        focusedWidget->OnKeyUp(code);
        return;
    }
    Broadcast([code](cInterfaceObject* widget) { widget->OnKeyUp(code); });
}

void cInterface::OnChar(int character)
{
    // The toggle key's character is not typed anywhere. It arrives before the next poll
    // sees the key go down, so the key's state decides, not the console; a tap within one
    // frame has already been released by then.
    if (Keyboard().IsHeldOrTapped(kConsoleKey))
    {
        return;
    }
    cConsole* console = cConsole::GetCurrent();
    if (console != nullptr && console->IsOpen())
    {
        console->OnChar(character & 0xFF);
        return;
    }
    if (focusedWidget != nullptr)
    {
        focusedWidget->OnChar(character);
        return;
    }
    Broadcast([character](cInterfaceObject* widget) { widget->OnChar(character); });
}

void cInterface::AcquireKeyboard()
{
    keyboardAcquired = initialised;
}

void cInterface::AddWidget(cInterfaceObject* widget)
{
    if (widget == nullptr)
    {
        return;
    }
    // Filed once: a module filed again under its own parent would collide with its own name.
    if (widget->GetParent() != this)
    {
        widget->AddToParent(this);
    }
    bodies.Add(widget);
}

void cInterface::SortWidgets()
{
    bodies.SortAscending();
}

void cInterface::RemoveWidget(cInterfaceObject* widget)
{
    if (widget == nullptr)
    {
        return;
    }
    RemoveChild(widget);
    bodies.RemoveValue(widget);
}

void cInterface::ForgetWidget(cInterfaceObject* widget)
{
    auto named = [widget](const cInterfaceObject* reference) {
        return reference != nullptr && (reference == widget || widget->IsDescendant(reference));
    };
    if (named(hovered))
    {
        hovered = nullptr;
    }
    if (named(pressed))
    {
        pressed = nullptr;
    }
    if (named(dropTarget))
    {
        dropTarget = nullptr;
    }
    if (named(focusedWidget))
    {
        focusedWidget = nullptr;
    }
    if (widget == mousePointer)
    {
        mousePointer = nullptr;
    }
    if (widget == topFader)
    {
        topFader = nullptr;
    }
    if (widget == middleFader)
    {
        middleFader = nullptr;
    }
    if (widget == bottomFader)
    {
        bottomFader = nullptr;
    }
    bodies.RemoveValue(widget);
}

cFont* cInterface::LoadFont(const cString& name)
{
    auto* font = QNEW cFont();
    font->Load(name);
    fonts.Add(font);
    return font;
}

cFont* cInterface::GetFont(bool load, const cString& name)
{
    for (cFont* font : fonts)
    {
        if (font->GetName().Equals(name))
        {
            return font;
        }
    }
    if (load)
    {
        LoadFont(name);
        return GetFont(false, name);
    }
    return fonts.GetCount() > 0 ? fonts[0] : nullptr;
}

void cInterface::ShowCursorImage(const char* name)
{
    if (mousePointer != nullptr)
    {
        mousePointer->SetCursorTexture(name);
    }
}

void cInterface::SetSoundFunction(SoundFunction function)
{
    soundFunction = function;
}

void cInterface::PlaySound(const cString& name, float volume, float pan, float pitch, bool loop)
{
    if (soundFunction != nullptr)
    {
        soundFunction(name, volume, pan, pitch, loop);
        return;
    }
    if (cSoundManager* sounds = cSoundManager::Get())
    {
        sounds->PlaySound(name, volume, pan, pitch, loop);
    }
}
