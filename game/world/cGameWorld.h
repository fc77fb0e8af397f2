#pragma once
// The battle world: the one scene body (name "GameWorld", class tag
// "GAMEWORLD") that owns every entity of a battle as its child bodies and
// steps them each frame while the application runs a world. This is its first
// form: the body, its random state seeded from the tick count, the paused and
// editor-mode flags the application's frame reads, and the teardown before it
// is deleted. The entity registry, the render layer, the HUD, the physics space
// and the fixed-step simulation come with the battle Parts and grow it here.
#include "engine/graphics/cBody.h"
#include "source/base/cRandom.h"

class cGameWorld : public cBody
{
public:
    cGameWorld();
    ~cGameWorld() override;

    // Deletes every entity, before the application deletes the world.
    void Teardown();

    // Paused: the level's frame stops; the world still takes its own frame.
    bool IsPaused() const { return paused; }
    void SetPaused(bool on) { paused = on; }
    // Set by the editor module; the application's screen switches then take 0.01 s.
    bool IsEditorMode() const { return editorMode; }
    void SetEditorMode(bool on) { editorMode = on; }

    const cRandom& GetRandom() const { return random; }

private:
    cRandom random;
    bool paused = false;
    bool editorMode = false;
};
