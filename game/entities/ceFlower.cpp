/*
 * Times a plant's blooms and grows nectar when the bloom animation passes a set moment.
 * SetFlowerType prepares model, bone, interval and timer; Update then lets the timer rise until
 * Bloom restarts the animation, and a later frame that sees the clock cross the moment calls
 * GrowNectar. The first drop is held and follows the bone, a further one is thrown onto a path.
 * Flower and held drop know each other, so the link is cleared through LoseNectar or ForgetEntity.
 * Save and RestoreBloom carry a bloom under way across a saved game.
 */
#include "game/entities/ceFlower.h"

#include <cmath>

#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cAnimatedObject.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceNectar.h"
#include "source/base/FloatMath.h"

namespace
{

struct cFlowerLook
{
    const char* model;
    float scale;
    const char* rescueModel;  // null: invisible in a rescue level
    float rescueScale;
    float nectarMoment;  // seconds into the bloom
    float interval;
};

// In the order of the FlowerType values, since FindLook turns the type into an index.
constexpr cFlowerLook kLooks[] = {
    {"Props/flower_a", 2.5f, "Props/flower_a_swap", 4.0f, 3.3f, 30.0f},
    {"Props/flower_b", 2.5f, nullptr, 0.0f, 3.4f, 15.0f},
    {"Props/cactus_a", 1.0f, "Props/cactus_a_swap", 1.0f, 2.8f, 15.0f},
};

const cFlowerLook* FindLook(int32_t type)
{
    // Type 1 gives row 0 and type 3 row 2; 0 or 4 gives null, which callers must check.
    return type >= ceFlower::kFlowerA && type <= ceFlower::kCactus ? &kLooks[type - ceFlower::kFlowerA] : nullptr;
}

using cPrototype = cInterpreter::cPrototype;

// The flower's row, then cBody's own two ids, so cBody::ExecuteCommand runs those.
const cPrototype kCommands[] = {
    {ceFlower::kSaveFlower, "Save_Flower 0 0 null null"},
    {0, "ConnectTo entity"},
    {1, "DisconnectFrom entity"},
};

// The pose the plant rests in: this far into its bloom.
constexpr float kRestPose = 1.0f;

bool IsRescueLevel()
{
    const cGameContext* context = cGameContext::Get();
    // Without a context or a level module the answer is false, so a flower typed that early gets
    // its normal model.
    return context != nullptr && context->GetLevelModule() != nullptr && context->GetLevelType() == eLevelType::kRescue;
}

float DrawApplicationRandom(float lo, float hi)
{
    cQorrin* application = cQorrin::Get();
    // Without an application the low bound is returned, so a timer starts at 0 and waits the whole
    // interval.
    return application != nullptr ? application->GetRandom()->Range(lo, hi) : lo;
}

}  // namespace

ceFlower::ceFlower()
{
    SetTag("FLOWER");
    RegisterProperty("FlowerType", kFlowerType, 0.0f, 0);
    RegisterCommands();
}

void ceFlower::RegisterCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    // Commands are kept per tag, so the first flower registers them for all later ones. The
    // constructor must therefore set the tag before it calls this.
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void ceFlower::ExecuteCommand(const cCommand& command)
{
    if (command.GetId() == kSaveFlower)
    {
        RestoreBloom(command);
        return;
    }
    cBody::ExecuteCommand(command);
}

// Mended: a continued flower drew a new bloom timer, started its bloom anew and forgot the drop
// it held, which then hung where it was saved.
cString ceFlower::Save(const cString& indent, bool recursive)
{
    cString out = cBody::Save(indent, recursive);
    // Only a saved game (written with exact numbers) carries a bloom under way: the flowers of
    // an edited world start anew.
    if (!IsSaveable() || model == nullptr || !cModule::cExactNumbers::IsOn())
    {
        return out;
    }
    // The order is the argument order RestoreBloom reads: 0 timer, 1 animation clock, 2 name of
    // the held drop or the word null, 3 the playback state in quotes.
    out += indent + "Save_Flower " + ExactNumber(growthTimer) + " " + ExactNumber(previousAnimationTime) +
           " " + (nectar != nullptr ? nectar->GetName() : cString("null")) + " \"" + model->GetPlaybackState() +
           "\"\r\n";
    return out;
}

void ceFlower::RestoreBloom(const cCommand& command)
{
    const float timer = command.GetArg(0).GetFloat();
    const float clock = command.GetArg(1).GetFloat();
    // SetPlaybackState comes last in the chain, so a bad timer or clock is rejected before the
    // model is touched. On failure the flower keeps the timer and clock that SetFlowerType gave
    // it.
    if (model == nullptr || !std::isfinite(timer) || !std::isfinite(clock) ||
        !model->SetPlaybackState(command.GetArg(3).GetText()))
    {
        Log("Cannot restore the bloom. The saved bloom does not fit the flower.", 2);
        return;
    }
    // SetFlowerType has to run before this command: it draws a new timer and would overwrite both
    // values.
    growthTimer = timer;
    previousAnimationTime = clock;
    const cString& held = command.GetArg(2).GetText();
    if (held.Equals("null"))
    {
        return;
    }
    // The drop is looked up by name among the flower's siblings, so it must exist by now. If it
    // doesn't, the bloom stays restored and only the hold is lost.
    cModule* found = GetParent() != nullptr ? GetParent()->FindChild(held) : nullptr;
    if (found == nullptr || found->GetTag() != "NECTAR")
    {
        Log("Cannot hold nectar '" + held + "'. Nectar not found.", 2);
        return;
    }
    auto* drop = static_cast<ceNectar*>(found);
    drop->SetFlower(this);
    nectar = drop;
}

void ceFlower::UpdateProperty(cProperty& property)
{
    if (property.GetId() == kFlowerType)
    {
        property.SetValue(0, float(flowerType));
        return;
    }
    cBody::UpdateProperty(property);
}

void ceFlower::CommitProperty(cProperty& property)
{
    if (property.GetId() == kFlowerType)
    {
        // The fraction is dropped, so 2.9 selects type 2. A property without values gives type 0,
        // which has no look.
        SetFlowerType(property.GetCount() > 0 ? TruncateToInt(property.GetValue(0)) : 0);
        return;
    }
    cBody::CommitProperty(property);
}

void ceFlower::Init()
{
    model = QNEW cAnimatedObject();
    model->SetNotSaveable();
    model->SetName("Model");
    model->SetMaterialByName("SYSTEM/blended");
    model->AddToParent(this);
    AddToGroup("Flowers");
}

cBody* ceFlower::Spawn(const cString& spawnName)
{
    ceFlower* spawned = QNEW ceFlower();
    spawned->SetName(spawnName);
    return spawned;
}

void ceFlower::ForgetEntity(const cBody* gone)
{
    if (nectar.Is(gone))
    {
        nectar = nullptr;
    }
    cBody::ForgetEntity(gone);
}

void ceFlower::SetFlowerType(int32_t type)
{
    // Cleared before the model is emptied, because the bone belongs to the model parts about to
    // go.
    nectarBone = nullptr;
    if (model != nullptr)
    {
        model->Clear();
    }
    flowerType = type;
    const cFlowerLook* look = FindLook(type);
    if (look != nullptr && model != nullptr)
    {
        if (!IsRescueLevel())
        {
            model->LoadModel(look->scale, 0xFFFFFFFF, look->model);
            model->LoadAnimation(0, false, 1.0f, look->model);
            model->SetAnimation(0);
            // Moves the animation one second in and then stops it there. That lies before the
            // earliest nectar moment, 2.8, so the resting plant has not yet passed it.
            model->Update(0.0f, kRestPose);
            model->StopAnimation();
        }
        else if (look->rescueModel != nullptr)
        {
            model->LoadModel(look->rescueScale, 0xFFFFFFFF, look->rescueModel);
            model->Update(0.0f, kRestPose);
        }
        model->SetMaterialByName("SYSTEM/blendedlighted");
        // Loading marks the model saveable; FlowerType rebuilds it when the world is read back.
        model->SetNotSaveable();
        interval = look->interval;
    }
    const cGameContext* context = cGameContext::Get();
    if (context != nullptr && context->IsTwoPlayer())
    {
        // The interval was just reloaded for a type with a look, so setting the type again halves
        // it only once: 30 becomes 15 each time.
        interval *= 0.5f;
    }
    nectarBone = model != nullptr ? model->FindPart("nektar") : nullptr;
    // The first bloom comes after half to the whole interval: the timer counts up to it.
    growthTimer = DrawApplicationRandom(0.0f, interval * 0.5f);
    previousAnimationTime = model != nullptr ? model->GetAnimationTime() : 0.0f;
}

void ceFlower::GetNectarPosition(cVector& position) const
{
    if (nectar != nullptr)
    {
        position = nectar->GetPosition();
    }
}

float ceFlower::GetNectarMoment() const
{
    const cFlowerLook* look = FindLook(flowerType);
    return look != nullptr ? look->nectarMoment : -1.0f;
}

void ceFlower::Update(float step, float frameTime)
{
    if (frameTime != 0.0f)
    {
        UpdateGrowth(frameTime);
        if (nectarBone != nullptr && nectar != nullptr)
        {
            nectar->SetPosition(nectarBone->GetWorldPosition());
        }
        // Sampled after UpdateGrowth has used the old value and before the body's update, so the
        // next frame compares its clock with this one.
        previousAnimationTime = model != nullptr ? model->GetAnimationTime() : 0.0f;
    }
    cBody::Update(step, frameTime);
}

void ceFlower::UpdateGrowth(float frameTime)
{
    const cGameContext* context = cGameContext::Get();
    if (context == nullptr || context->GetLevelModule() == nullptr || context->IsLevelMenuMode() ||
        context->GetLevelType() == eLevelType::kRescue)
    {
        return;
    }
    growthTimer += frameTime;
    if (growthTimer > interval)
    {
        static cGroupHandle nectarGroup("Nectars");
        const cGroup* nectars = nectarGroup.Get();
        // A missing group counts as no drops. With 39 drops around, a holding cactus still blooms
        // for a second one; with 40 it waits. A holding kFlowerB waits at any count, and a flower
        // without a drop ignores the limit.
        const int count = nectars != nullptr ? nectars->GetMemberCount() : 0;
        // A held drop that is not taken keeps the timer rising: the bloom follows its pick-up.
        if (nectar == nullptr || (flowerType != kFlowerB && count < kNectarLimit))
        {
            Bloom();
        }
    }
    const float moment = GetNectarMoment();
    const float now = model != nullptr ? model->GetAnimationTime() : 0.0f;
    // True for one frame per bloom: with moment 3.3, a clock going from 3.28 to 3.31 grows nectar,
    // and the next frame starts at 3.31 and fails the first test. Types without a look return -1
    // and stop at the sign test.
    if (moment >= 0.0f && previousAnimationTime < moment && now >= moment)
    {
        GrowNectar();
    }
}

void ceFlower::Bloom()
{
    // Restarts at up to half the interval, so with 30 seconds the next bloom is due 15 to 30
    // seconds from now.
    growthTimer = DrawApplicationRandom(0.0f, interval * 0.5f);
    if (model != nullptr)
    {
        model->SetAnimation(0);
        // The track restarts at 0: the crossing is measured from there.
        previousAnimationTime = 0.0f;
    }
}

void ceFlower::GrowNectar()
{
    cBattleHost* host = cBattleHost::Get();
    if (nectarBone == nullptr || host == nullptr)
    {
        return;
    }
    cBody* spawned = host->SpawnEntity("nectar", "NECTAR");
    // The tag is checked because the static_cast below does no check of its own.
    if (spawned == nullptr || spawned->GetTag() != "NECTAR")
    {
        return;
    }
    auto* piece = static_cast<ceNectar*>(spawned);
    piece->SetPosition(nectarBone->GetWorldPosition());
    // Decided now and not when the bloom began, so a drop taken in between leaves room for this
    // one to be held.
    if (nectar == nullptr)
    {
        piece->SetFlower(this);
        nectar = piece;
        return;
    }
    piece->JumpToPath();
}

void ceFlower::LoseNectar(const ceNectar* leaving)
{
    // A drop other than the held one changes nothing, so a late call can't release its successor.
    if (nectar == leaving)
    {
        nectar = nullptr;
    }
}
