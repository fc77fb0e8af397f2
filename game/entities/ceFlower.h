#pragma once
// A flower (class tag "FLOWER", group "Flowers"): a plant of a world script that every so often
// replays its bloom and grows a nectar drop at its bone "nektar"; the drop rides on that bone
// until a gatherer takes it. Its FlowerType (1, 2 or 3) picks the model, the bloom's nectar
// moment and the interval between blooms (halved in two-player play). Blooms happen only in a
// loaded battle level that is neither the menu nor a rescue level; the timer counts the frame
// time, once a frame. Timers are drawn from the application's random generator.
#include <cstdint>

#include "engine/graphics/cBody.h"

class cAnimatedObject;
class cBone;
class ceNectar;

class ceFlower : public cBody
{
public:
    static constexpr int kFlowerType = 23;
    // A flower that still holds its drop grows a second one only while fewer exist.
    static constexpr int kNectarLimit = 40;
    // The FlowerType values with a look; any other shows nothing and never blooms.
    enum eFlowerKind : int32_t
    {
        kFlowerA = 1,
        kFlowerB = 2,
        kCactus = 3,
    };

    // The saved game's command: the bloom's timer and clock, the model's playback, the held drop.
    static constexpr int kSaveFlower = 2;

    ceFlower();
    // "Save_Flower" restores what a bloom under way needs; the rest goes to the body.
    void ExecuteCommand(const cCommand& command) override;
    // The body's lines, then in a saved game the bloom's state, after FlowerType has rebuilt
    // the model.
    cString Save(const cString& indent, bool recursive) override;

    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // The empty model as a child, "Flowers".
    void Init() override;
    cBody* Spawn(const cString& spawnName) override;
    // The bloom timer with the frame time, the drop kept at the bone, then the body's update.
    void Update(float step, float frameTime) override;
    void ForgetEntity(const cBody* gone) override;

    // The model, pose, interval and bone of that type, and a first timer.
    void SetFlowerType(int32_t type);
    // When it holds a drop, writes its position; otherwise leaves position unchanged.
    void GetNectarPosition(cVector& position) const;
    // A new drop at the bone: held, or thrown onto a path when one is held already.
    void GrowNectar();
    // The drop tells its flower it left (taken, released or moved to another flower).
    void LoseNectar(const ceNectar* leaving);

    int32_t GetFlowerType() const { return flowerType; }
    float GetGrowthTimer() const { return growthTimer; }
    float GetInterval() const { return interval; }
    ceNectar* GetNectar() const { return nectar; }
    cAnimatedObject* GetModel() const { return model; }
    cBone* GetNectarBone() const { return nectarBone; }

private:
    void RegisterCommands();
    void RestoreBloom(const cCommand& command);
    void UpdateGrowth(float frameTime);
    // The nectar moment of the type's bloom, seconds into it; none for other types.
    float GetNectarMoment() const;
    void Bloom();

    cAnimatedObject* model = nullptr;
    int32_t flowerType = 0;
    float growthTimer = 0.0f;
    float interval = 30.0f;
    cBodyRef<ceNectar> nectar{this};  // registered with the drop (cBodyRef.h)
    cBone* nectarBone = nullptr;
    float previousAnimationTime = 0.0f;
};
