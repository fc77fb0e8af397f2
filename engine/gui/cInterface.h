#pragma once
// The GUI root: the one layer (priority 5000, drawn after the world, body-tree
// order, orthographic y-down camera over the virtual screen) that holds the
// top-level widgets, and the engine's input dispatcher. The window procedure
// hands it the mouse, the wheel and typed characters (cWindowInput); it polls
// the keyboard once per frame. Button presses and releases are recorded when
// they arrive and delivered at the next Update in a fixed order (down, up,
// double click or click, drag, drag over, drop); moves, wheel, keys and
// characters are delivered when they arrive. It owns the three faders, the
// mouse pointer and the font table, routes keys to the open console, and is
// reached through GetCurrent. Main thread only.
#include "engine/core/cWindowInput.h"
#include "engine/graphics/cLayer.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

#include <cstdint>

class cFader;
class cFont;
class cInterfaceObject;
class cKeyboardState;
class cMousePointer;
class cRenderer;
class cWindowStatus;

class cInterface : public cLayer, public cWindowInput
{
public:
    enum eCommand : int32_t
    {
        kMouseMove = 0,
        kMouseMax = 1,
        kMouseDown = 2,
        kMouseUp = 3,
        kMouseWheel = 4,
    };
    static constexpr int kButtonCount = 3;
    static constexpr const char* kCursorNormal = "GUI/gizmos/cursor_v1_a";
    static constexpr const char* kCursorPressed = "GUI/gizmos/cursor_v1_b";
    static constexpr const char* kWrongSound = "sfx/menu_wrong_01";

    // Tag "INTERFACE", name "Interface", priority 5000; becomes the current GUI root.
    cInterface();
    // Shutdown, the font table; no longer current.
    ~cInterface() override;

    static cInterface* GetCurrent() { return current; }

    // Once: projection, the layer into the renderer's list, the faders, the pointer, the
    // keyboard, the fonts "system" and "menufont_01", the widgets sorted.
    void Init();
    // Init's mirror: deletes the top-level widgets and the fonts, releases the keyboard and
    // takes the layer out of the renderer's list.
    void Shutdown();
    bool IsInitialised() const { return initialised; }
    bool IsShutDown() const { return shutDown; }

    // Per frame: keyboard poll, double-click timer, pending mouse move, pending button
    // events, then the widgets' updates and transforms.
    void Update(float dt) override;
    void ExecuteCommand(const cCommand& command) override;

    // Top-level widgets.
    void AddWidget(cInterfaceObject* widget);
    void SortWidgets();
    // Out of the child list and the body list; not deleted.
    void RemoveWidget(cInterfaceObject* widget);

    // What the window procedure calls.
    void AcquireKeyboard() override;
    void OnChar(int character) override;
    void SetWindowMouse(int x, int y) override;
    void OnMouseDown(int button) override;
    void OnMouseUp(int button) override;
    void OnMouseWheel(uint16_t delta) override;

    // The window size the window position is scaled against; sizes of 0 or less are ignored.
    void SetMouseMax(int x, int y) override;
    int GetMouseMaxX() const { return mouseMaxX; }
    int GetMouseMaxY() const { return mouseMaxY; }
    // The last window position, in window client pixels.
    int GetWindowMouseX() const { return windowMouseX; }
    int GetWindowMouseY() const { return windowMouseY; }
    // The key left of 1 (0x29) opens and closes the console and reaches nobody else; while
    // it is held no character is typed.
    void KeyDown(int code);
    void KeyUp(int code);

    // The widget under the mouse (null unless the engine window is in front).
    cInterfaceObject* Pick(bool includeDisabled);
    // In virtual units: hover, enter and leave, move, drag detection.
    void SetMousePosition(float x, float y);
    // The window position in virtual units.
    cVector ToVirtual() const;
    float GetMouseX() const { return mouseX; }
    float GetMouseY() const { return mouseY; }

    // The pressed widget while a button is held, else null.
    cInterfaceObject* GetPressedWidget() const;
    cInterfaceObject* GetFocusedWidget() const { return focusedWidget; }
    void SetFocusedWidget(cInterfaceObject* widget);
    cInterfaceObject* GetHoveredWidget() const { return hovered; }
    cInterfaceObject* GetDropTarget() const { return dropTarget; }
    // Hovered, pressed and drop target become none.
    void ClearMouseTargets();
    bool IsButtonHeld(int button) const;
    bool IsAnyButtonHeld() const;

    // Fonts (owned).
    cFont* LoadFont(const cString& name);
    // The font of that name; when missing, loaded (load) or the first font of the table.
    cFont* GetFont(bool load, const cString& name);
    int GetFontCount() const { return fonts.GetCount(); }

    cMousePointer* GetMousePointer() const { return mousePointer; }
    cFader* GetTopFader() const { return topFader; }
    cFader* GetMiddleFader() const { return middleFader; }
    cFader* GetBottomFader() const { return bottomFader; }

    // Called by a widget's destructor: references to it or to a widget below it are
    // cleared, and it leaves the body list.
    void ForgetWidget(cInterfaceObject* widget);
    // The focused reference alone (cInterfaceObject::SetFocus keeps the flags).
    void ReplaceFocusedWidget(cInterfaceObject* widget) { focusedWidget = widget; }

    // Replacements for tests (not owned; null restores the system's): the keyboard polled,
    // and the window status that says whether the engine window is in front.
    void SetKeyboard(cKeyboardState* keyboard) { keyboardSource = keyboard; }
    void SetWindowStatus(cWindowStatus* status) { windowStatus = status; }
    bool IsEngineWindowInFront() const;

    // Sound effects of the GUI and its widgets, through the sound manager unless a test
    // installed its own player (null restores it).
    using SoundFunction = void (*)(const cString& name, float volume, float pan, float pitch, bool loop);
    static void SetSoundFunction(SoundFunction function);
    static void PlaySound(const cString& name, float volume, float pan, float pitch, bool loop);

private:
    void RegisterCommands();
    void CreateFaders();
    cFader* CreateFader(const char* name, int priority);
    // The test's replacement, else the system's.
    cKeyboardState& Keyboard() const;
    void PollKeyboard();
    // The pending button events, to the pressed widget of each moment.
    void DeliverMouseEvents();
    void ClearPendingMouse();
    void ApplyMouseMove();
    void DeleteWidgets();
    bool IsKnownWidget(cInterfaceObject* widget) const;
    // Keys and characters without a focused widget: the top-level widgets from the last
    // down to the second.
    template <typename Call>
    void Broadcast(Call call);
    void ShowCursorImage(const char* name);
    // Screen (virtual) coordinates into those of the widget's parent.
    void ToParentCoordinates(const cInterfaceObject* widget, float& x, float& y) const;
    void RemoveFromRenderer();

    bool initialised = false;
    bool shutDown = false;
    bool keyboardAcquired = false;
    cRenderer* renderer = nullptr;
    int16_t windowMouseX = 512;
    int16_t windowMouseY = 384;
    int32_t mouseMaxX = 1024;
    int32_t mouseMaxY = 768;
    bool buttonHeld[kButtonCount] = {false, false, false};
    bool mouseMoved = false;
    bool downPending = false;
    int32_t downButton = 0;
    bool upPending = false;
    int32_t upButton = 0;
    bool clickPending = false;
    int32_t clickButton = 0;
    bool doubleClickPending = false;
    float doubleClickTimer = 0.0f;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    bool dragPending = false;
    bool dragOverPending = false;
    bool dropPending = false;
    float pressPoint[2] = {0.0f, 0.0f};
    float lastDragPoint[2] = {0.0f, 0.0f};
    cMousePointer* mousePointer = nullptr;
    cFader* topFader = nullptr;
    cFader* middleFader = nullptr;
    cFader* bottomFader = nullptr;
    uint8_t keyStates[256] = {};
    cArray<cFont*> fonts;
    cInterfaceObject* hovered = nullptr;
    cInterfaceObject* pressed = nullptr;
    cInterfaceObject* dropTarget = nullptr;
    cInterfaceObject* focusedWidget = nullptr;

    cKeyboardState* keyboardSource = nullptr;
    cWindowStatus* windowStatus = nullptr;

    static cInterface* current;
    static SoundFunction soundFunction;
};
