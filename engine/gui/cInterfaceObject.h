#pragma once
// The GUI toolkit. Every widget (panels, image panels, faders, the mouse
// pointer, texts and buttons, the console view, and the game's menu, HUD and
// bug buttons) derives from cInterfaceObject: a scene body with a rectangle in
// the virtual screen (1200 units high, 1200 x aspect wide, origin top left,
// y down), an enabled flag, a listener (cEventHandler) and an eased move. The
// GUI root (cInterface, the one GUI layer) holds the top-level widgets, picks
// the one under the mouse, and calls the event operations here; the base
// forwards each event to the listener. Widgets live on the main thread only;
// a deleted widget is forgotten by the GUI root's mouse and focus references.
#include "engine/graphics/cBody.h"
#include "source/base/cString.h"

#include <cstdint>

class cEventHandler;

class cInterfaceObject : public cBody
{
public:
    // Property ids; the body's own run from 1 to 22.
    enum : int32_t { kPropertyIPosition = 23, kPropertySize = 24 };
    static constexpr float kVirtualHeight = 1200.0f;

    // Tag "INTERFACEOBJECT", name "InterfaceObject0000", priority 1000, the size of the
    // virtual screen, always solid.
    cInterfaceObject();
    // Tells the GUI root, which forgets it; deletes its models when it made them.
    ~cInterfaceObject() override;

    // Widgets take no body commands.
    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Delay and eased move, then the body's update.
    void Update(float step, float frameTime) override;
    // Layout when dirty, the translation from the position, then the body's transform.
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override;

    virtual void RegisterWidgetCommands();
    virtual void RegisterWidgetProperties();
    // Classes that build their models after construction override it; their creator
    // calls it right after construction.
    virtual void CreateGraphics();
    virtual void ReleaseGraphics();
    // Rebuilds the geometry; subclasses end with the base, which clears dirty.
    virtual void Layout();

    // Events; the base forwards each to the listener.
    virtual void OnMouseMove(float x, float y);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseDown(int button);
    virtual void OnMouseUp(int button);
    virtual void OnClick(int button);
    virtual void OnDoubleClick();
    // Moves a draggable widget inside its parent, then the event; nothing otherwise.
    virtual void OnDrag(float dx, float dy);
    virtual void OnDragOver(cInterfaceObject* dragged);
    virtual void OnDrop(cInterfaceObject* dragged);
    // The low 16 bits as a signed number reach the listener (65416 arrives as -120).
    virtual void OnMouseWheel(int delta);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnChar(int character);

    // Geometry; every setter marks the widget dirty.
    void SetIPosition(float newX, float newY);
    void SetSize(float newWidth, float newHeight);
    void SetRect(float newX, float newY, float newWidth, float newHeight);
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    void SetImageEnlargement(float extraWidth, float extraHeight);
    float GetImageEnlargementWidth() const { return imageEnlargement[0]; }
    float GetImageEnlargementHeight() const { return imageEnlargement[1]; }

    // State.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    void SetMouseTransparent(bool on) { mouseTransparent = on; }
    bool IsMouseTransparent() const { return mouseTransparent; }
    void SetDraggable(bool on) { draggable = on; }
    bool IsDraggable() const { return draggable; }
    void SetFocusOnClick(bool on) { focusOnClick = on; }
    bool HasFocusOnClick() const { return focusOnClick; }
    void SetModelsFollowSize(bool on) { modelsFollowSize = on; }
    bool DoModelsFollowSize() const { return modelsFollowSize; }
    void SetFollowsPosition(bool on) { followsPosition = on; }
    bool FollowsPosition() const { return followsPosition; }
    void SetYDown(bool on) { yDown = on; }
    bool IsYDown() const { return yDown; }
    void MarkDirty() { dirty = true; }
    bool IsDirty() const { return dirty; }
    bool HasGraphics() const { return graphicsCreated; }
    void SetKind(const cString& newKind) { kind = newKind; }
    const cString& GetKind() const { return kind; }

    // Listener (not owned).
    void SetListener(cEventHandler* newListener) { listener = newListener; }
    cEventHandler* GetListener() const { return listener; }
    void SetListenerId(int id) { listenerId = id; }
    int GetListenerId() const { return listenerId; }

    // Hover hints (shown by the HUD and the menu, never by the widget): line 0 or 1.
    void SetHintText(int line, const cString& text);
    void SetHintColors(int line, uint32_t top, uint32_t bottom);
    const cString& GetHintText(int line) const;
    uint32_t GetHintTopColor(int line) const;
    uint32_t GetHintBottomColor(int line) const;

    // Keyboard focus; at most one widget holds it (the GUI root's focused widget).
    void SetFocus(bool on);
    bool IsFocused() const { return focused; }

    // Eased move from the current position; replaces a running one. With hideAfter false
    // the widget is shown at once, else hidden when the move ends.
    void MoveTo(bool hideAfter, float targetX, float targetY, float duration, float delay);
    bool IsMoving() const { return moving != 0; }

    // The widget under (px, py), given in the parent's coordinates: the last child hit, else
    // this one unless it is mouse transparent; null outside, or when inactive.
    cInterfaceObject* HitTest(float px, float py);

    // 1200 x back-buffer width / height, truncated; 0 without a screen.
    static int GetVirtualWidth();

protected:
    // No move under way or waiting: Update moves nothing.
    bool IsMoveIdle() const { return !(moveDelay > 0.0f) && moveDuration == 0.0f; }
    // Calls the listener's OnEvent when there is one.
    void Notify(int event, float a, float b, intptr_t c);

    bool enabled = true;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = kVirtualHeight;
    float imageEnlargement[2] = {0.0f, 0.0f};
    float moveStart[2] = {0.0f, 0.0f};
    float moveTarget[2] = {0.0f, 0.0f};
    int32_t moving = 0;
    float moveElapsed = 0.0f;
    float moveDuration = 0.0f;
    float moveDelay = 0.0f;
    bool modelsFollowSize = false;
    bool focusOnClick = false;
    bool focused = false;
    bool mouseTransparent = true;
    bool draggable = false;
    bool graphicsCreated = false;
    int32_t listenerId = -1;
    bool dirty = false;
    cEventHandler* listener = nullptr;
    bool yDown = true;
    bool followsPosition = true;
    cString kind;
    cString hintText[2];
    uint32_t hintTopColor[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t hintBottomColor[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    bool hideAfterMove = false;
};
