#pragma once
// What the application asks of the in-game editor: its frame while a world
// runs, the world it edits, its helper entities, and taking its markers out of
// the world before it goes. The editor proper (game/editor's cEditor) derives
// from this module and the entry point hands the application a factory for it
// before the start; without one this do-nothing module stands in, named
// "Editor" with class tag "EDITOR", so the application never asks whether an
// editor exists. Main thread only.
#include "engine/core/cModule.h"

class cGameWorld;

class cEditorModule : public cModule
{
public:
    using Factory = cEditorModule* (*)();

    cEditorModule()
    {
        SetName("Editor");
        SetTag("EDITOR");
    }

    // The editor's frame with the time step in seconds (only while a world runs).
    virtual void Update(float) {}
    // The world it edits (not owned; null: none).
    virtual void SetWorld(cGameWorld*) {}
    // Makes or refreshes the grids and the picking ray in the world.
    virtual void RefreshHelpers() {}
    // Takes every marker and helper it put into the world out of it.
    virtual void ClearEditorObjects() {}
};
