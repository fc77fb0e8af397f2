#pragma once
// The main menu: every screen outside a battle and the overlay on a running
// one, one full-screen widget (class tag "MENUINTERFACE") that is its own
// listener. The application makes it once at start-up, adds it to the GUI
// root's top-level widgets and keeps it until shutdown. This is its first
// form: the page number (12 is the hidden page of quitting and editor mode),
// the story map's mission buttons and the profile buttons as records of what
// they stand for, and an empty save-before-quit step. The widget tree, the
// pages, the events and the animation come with the menu Parts.
#include <cstdint>

#include "engine/gui/cEventHandler.h"
#include "engine/gui/cInterfaceObject.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"

class cLevel;
class cProfile;
class cSearchable;

class cMenuInterface : public cInterfaceObject, public cEventHandler
{
public:
    static constexpr int kHiddenPage = 12;

    // Kind, tag and name "MenuInterface" ("MENUINTERFACE"), priority 3010, not
    // mouse-transparent, its own listener, page 0.
    cMenuInterface();
    ~cMenuInterface() override;

    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override;

    void SetPage(int page) { currentPage = page; }
    int GetPage() const { return currentPage; }

    // A mission button on the story map for the level (its name, "MapX", "MapY", "Type").
    void AddMapButton(cLevel* level);
    // A button for the profile; null adds the button for a new player.
    void AddProfileButton(cProfile* profile);
    // Saves the profile or the mission in progress as the page allows.
    void SaveBeforeQuit();

    // The records, in the order the buttons were added: a mission button is named
    // after its level, a profile button after its profile's file name.
    const cArray<cSearchable*>& GetMapButtons() const { return mapButtons; }
    const cArray<cSearchable*>& GetProfileButtons() const { return profileButtons; }
    bool HasNewPlayerButton() const { return newPlayerButton; }

private:
    int32_t currentPage = 0;
    cArray<cSearchable*> mapButtons;
    cArray<cSearchable*> profileButtons;
    bool newPlayerButton = false;
};
