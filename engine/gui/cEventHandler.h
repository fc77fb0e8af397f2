#pragma once
// The listener of widgets: the main menu, the HUD, the battle world and the
// editor implement it as a second base and receive the events of the widgets
// whose listener they are. A widget passes its listener id with every event
// so that one listener can tell its widgets apart.
#include <cstdint>

class cInterfaceObject;

// The event codes a listener receives, with the values that come along.
enum WidgetEvent : int32_t
{
    kWidgetMouseMove = 0,    // a, b: mouse position relative to the widget's top-left corner
    kWidgetMouseEnter = 1,
    kWidgetMouseLeave = 2,
    kWidgetMouseDown = 3,    // a: button 0 left, 1 middle, 2 right
    kWidgetMouseUp = 4,      // a: button
    kWidgetClick = 5,        // a: button
    kWidgetDoubleClick = 6,
    kWidgetDrag = 7,         // a, b: dx, dy (draggable widgets only)
    kWidgetDragOver = 8,     // c: the dragged (pressed) widget
    kWidgetDrop = 9,         // c: the dragged (pressed) widget
    kWidgetWheel = 10,       // a: signed delta, +120 per notch away from the user
    kWidgetKeyDown = 11,     // a: set-1 scan code (1 = Escape)
    kWidgetKeyUp = 12,       // a: set-1 scan code
    kWidgetCharacter = 13,   // a: character code
};

class cEventHandler
{
public:
    // c carries a widget for drag over and drop: pointer-sized, so a 64-bit
    // address survives (use WidgetOf to read it back).
    virtual void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c)
    {
        (void)sender;
        (void)event;
        (void)listenerId;
        (void)a;
        (void)b;
        (void)c;
    }

    static intptr_t ValueOf(cInterfaceObject* widget) { return reinterpret_cast<intptr_t>(widget); }
    static cInterfaceObject* WidgetOf(intptr_t c) { return reinterpret_cast<cInterfaceObject*>(c); }

protected:
    // Listeners are never deleted through this interface.
    ~cEventHandler() = default;
};
