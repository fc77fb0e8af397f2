#pragma once
// The battle world: the one scene body (name "GameWorld", class tag
// "GAMEWORLD") that owns every entity of a battle as its child bodies and
// steps them each frame while the application runs a world. This is its first
// form: the body, its random state seeded from the tick count, the paused and
// editor-mode flags the application's frame reads, and the teardown before it
// is deleted. The entity registry, the render layer, the HUD, the physics space
// and the fixed-step simulation come with the battle Parts and grow it here.
#include <cstdint>

#include "engine/graphics/cBody.h"
#include "source/base/cRandom.h"

class cePlayer;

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

    // What the HUD reads: side 0 or 1's player ("Player0", "Player1" among the children), or
    // null; the live bugs of a side as last counted (0 for any other side).
    cePlayer* GetPlayer(int side) const;
    int32_t GetLiveBugCount(int side) const { return side == 0 || side == 1 ? liveBugCount[side] : 0; }
    void SetLiveBugCount(int side, int32_t count)
    {
        if (side == 0 || side == 1)
        {
            liveBugCount[side] = count;
        }
    }

private:
    int32_t liveBugCount[2] = {0, 0};
    cRandom random;
    bool paused = false;
    bool editorMode = false;
};
