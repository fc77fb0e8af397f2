#include "tools/modelbake/BugAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const char* const cBugAnimator::kSlotNames[6] = {"walk", "idle", "attack", "special", "death", ""};

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kLift = 18.0f;
constexpr float kWingBeat = 0.1f;  // seconds per beat

enum class eRole
{
    Other,
    Root,
    Thorax,
    Head,
    Abdomen,
    Hip,
    Knee,
    Antenna,
    Mandible,
    Wing,
    Segment,
    Stinger,
};

struct cRole
{
    eRole role = eRole::Other;
    float side = 0.0f;  // +1 left (+x), -1 right
    int number = 0;     // leg pair or segment, from 1
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

cRole RoleOf(const std::string& name)
{
    cRole r;
    auto sideOf = [&](size_t at) { return name.size() > at && name[at] == 'L' ? 1.0f : -1.0f; };
    if (name == "Root")
    {
        r.role = eRole::Root;
    }
    else if (name == "Thorax")
    {
        r.role = eRole::Thorax;
    }
    else if (name == "Head")
    {
        r.role = eRole::Head;
    }
    else if (name == "Abdomen")
    {
        r.role = eRole::Abdomen;
    }
    else if (name == "Stinger")
    {
        r.role = eRole::Stinger;
    }
    else if (StartsWith(name, "Leg"))
    {
        r.role = name.size() > 5 && name.substr(5) == "Knee" ? eRole::Knee : eRole::Hip;
        r.side = sideOf(3);
        r.number = name[4] - '0';
    }
    else if (StartsWith(name, "Antenna"))
    {
        r.role = eRole::Antenna;
        r.side = sideOf(7);
    }
    else if (StartsWith(name, "Mandible"))
    {
        r.role = eRole::Mandible;
        r.side = sideOf(8);
    }
    else if (StartsWith(name, "Wing"))
    {
        r.role = eRole::Wing;
        r.side = sideOf(4);
        r.number = name[5] - '0';
    }
    else if (StartsWith(name, "Seg"))
    {
        r.role = eRole::Segment;
        r.number = std::atoi(name.c_str() + 3);
    }
    return r;
}

// 0 -> 1 -> 0 over u in [0, 1], smooth at both ends.
float Bump(float u) { return u <= 0.0f || u >= 1.0f ? 0.0f : std::pow(std::sin(kPi * u), 2.0f); }
float Ease(float u)
{
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

struct cPose
{
    cVec3 rotation;
    cVec3 offset;
};

class cPoser
{
public:
    cPoser(const cBugPlan& plan) : plan(plan), s(plan.size) {}

    cPose Walk(const cRole& r, float t) const
    {
        cPose p;
        if (plan.body == eBodyPlan::Flyer)
        {
            Flap(r, t, p, 1.0f);
            if (r.role == eRole::Root)
            {
                p.offset.y = 0.25f * s * std::sin(2.0f * kPi * t / kGaitCycle);
            }
            if (r.role == eRole::Abdomen)
            {
                p.rotation.x = 4.0f * std::sin(2.0f * kPi * t / kGaitCycle);
            }
            if (r.role == eRole::Hip)
            {
                p.rotation.x = 10.0f + 5.0f * std::sin(2.0f * kPi * t / kGaitCycle + float(r.number));
            }
            return p;
        }
        if (plan.body == eBodyPlan::Caterpillar)
        {
            if (r.role == eRole::Segment)
            {
                const float wave = std::sin(2.0f * kPi * (t / kGaitCycle) - 0.9f * float(r.number));
                p.offset.y = 0.35f * s * std::max(0.0f, wave);
                p.offset.z = 0.12f * s * wave;
            }
            if (r.role == eRole::Head)
            {
                p.rotation.x = 5.0f * std::sin(2.0f * kPi * t / kGaitCycle);
            }
            return p;
        }
        const float phase = 2.0f * kPi * t / kGaitCycle;
        Gait(r, phase, kHipSwingDegrees, kLift, p);
        if (r.role == eRole::Root)
        {
            p.offset.y = 0.06f * s * std::fabs(std::sin(2.0f * phase));
        }
        if (r.role == eRole::Antenna)
        {
            p.rotation.x = 6.0f * std::sin(phase + r.side);
        }
        if (r.role == eRole::Abdomen)
        {
            p.rotation.y = 3.0f * std::sin(phase);
        }
        return p;
    }

    cPose Idle(const cRole& r, float t, float length) const
    {
        cPose p;
        const float phase = 2.0f * kPi * t / length;
        if (plan.body == eBodyPlan::Flyer)
        {
            Flap(r, t, p, 1.0f);
            if (r.role == eRole::Root)
            {
                p.offset.y = 0.3f * s * std::sin(phase);
            }
        }
        switch (r.role)
        {
        case eRole::Antenna:
            p.rotation.x = 14.0f * std::sin(phase + r.side);
            p.rotation.y = -r.side * 8.0f * std::sin(2.0f * phase);
            break;
        case eRole::Head:
            p.rotation.y = 7.0f * std::sin(phase);
            break;
        case eRole::Abdomen:
            p.rotation.x = 3.0f * std::sin(2.0f * phase);
            break;
        case eRole::Mandible:
            p.rotation.y = -r.side * 6.0f * Bump(std::fmod(2.0f * t / length, 1.0f));
            break;
        case eRole::Segment:
            p.offset.y = 0.08f * s * std::sin(phase - 0.6f * float(r.number));
            break;
        case eRole::Hip:
            // Legs shift their weight now and then.
            if (plan.body != eBodyPlan::Flyer)
            {
                p.rotation.z = r.side * 6.0f * std::max(0.0f, std::sin(phase + 1.3f * float(r.number) + r.side));
            }
            break;
        case eRole::Root:
            if (plan.body != eBodyPlan::Flyer)
            {
                p.offset.y = -0.05f * s * std::sin(phase);
            }
            break;
        default:
            break;
        }
        return p;
    }

    // One strike, landing at half the length.
    cPose Attack(const cRole& r, float t, float length) const
    {
        cPose p;
        if (plan.body == eBodyPlan::Flyer)
        {
            Flap(r, t, p, 1.0f);
        }
        // Long attacks (the wasp hero's) wind up slowly and strike in the last part.
        const float u = t / length;
        const float strike = length > 2.0f ? Bump(std::clamp((u - 0.2f) / 0.6f, 0.0f, 1.0f)) : Bump(u);
        switch (r.role)
        {
        case eRole::Root:
            p.offset.z = 0.8f * s * strike;
            break;
        case eRole::Thorax:
            p.rotation.x = (plan.body == eBodyPlan::Flyer ? -10.0f : 10.0f) * strike;
            break;
        case eRole::Head:
            p.rotation.x = 12.0f * strike;
            break;
        case eRole::Abdomen:
            p.rotation.x = plan.body == eBodyPlan::Flyer ? -55.0f * strike : 0.0f;
            break;
        case eRole::Mandible:
            p.rotation.y = -r.side * (22.0f * (1.0f - strike) - 8.0f);
            break;
        case eRole::Hip:
            if (r.number == 1 && plan.body != eBodyPlan::Flyer)
            {
                p.rotation.z = r.side * 30.0f * strike;
            }
            break;
        case eRole::Segment:
            p.offset.y = 0.5f * s * strike * std::max(0.0f, 4.0f - float(r.number)) / 3.0f;
            break;
        default:
            break;
        }
        return p;
    }

    // Rears up (spray, web, spikes, charge), or for flyers curls the sting under.
    cPose Special(const cRole& r, float t, float length) const
    {
        cPose p;
        if (plan.body == eBodyPlan::Flyer)
        {
            Flap(r, t, p, 1.3f);
        }
        const float u = t / length;
        const float hold = Ease(u / 0.25f) * (1.0f - Ease((u - 0.75f) / 0.25f));
        const float shake = std::sin(2.0f * kPi * t * 3.0f);
        switch (r.role)
        {
        case eRole::Root:
            if (plan.body != eBodyPlan::Flyer && plan.body != eBodyPlan::Caterpillar)
            {
                p.rotation.x = -18.0f * hold;
            }
            break;
        case eRole::Abdomen:
            p.rotation.x = (plan.body == eBodyPlan::Flyer ? -60.0f : 28.0f) * hold;
            break;
        case eRole::Head:
            p.rotation.y = 6.0f * hold * shake;
            break;
        case eRole::Mandible:
            p.rotation.y = -r.side * 25.0f * hold;
            break;
        case eRole::Hip:
            if (r.number == 1 && plan.body != eBodyPlan::Flyer)
            {
                p.rotation.z = r.side * 35.0f * hold;
            }
            break;
        case eRole::Segment:
            p.offset.y = hold * s * 0.45f * std::max(0.0f, 5.0f - float(r.number));
            p.offset.z = -hold * s * 0.1f * float(r.number);
            break;
        default:
            break;
        }
        return p;
    }

    // Rolls onto its back over the first two thirds and stays there.
    cPose Death(const cRole& r, float t, float length) const
    {
        cPose p;
        const float u = Ease(t / (length * 0.66f));
        switch (r.role)
        {
        case eRole::Root:
            if (plan.body == eBodyPlan::Caterpillar)
            {
                p.rotation.z = 90.0f * u;
                p.offset.y = -0.4f * s * u;
            }
            else
            {
                p.rotation.z = 165.0f * u;
                p.offset.y = (plan.body == eBodyPlan::Flyer ? -1.6f : 0.3f) * s * u;
            }
            break;
        case eRole::Hip:
            p.rotation.z = r.side * 25.0f * u;
            break;
        case eRole::Knee:
            p.rotation.z = -r.side * 55.0f * u;
            break;
        case eRole::Wing:
            p.rotation.z = -r.side * 20.0f * u;
            break;
        case eRole::Antenna:
            p.rotation.x = 30.0f * u;
            break;
        case eRole::Segment:
            p.offset.z = 0.15f * s * u * float(r.number - 4);
            break;
        default:
            break;
        }
        return p;
    }

    // Rowing with all legs at once, low in the water.
    cPose Swim(const cRole& r, float t, float length) const
    {
        cPose p;
        const float phase = 2.0f * kPi * t / length;
        if (r.role == eRole::Root)
        {
            p.offset.y = -0.9f * s;
            p.rotation.z = 4.0f * std::sin(phase);
        }
        if (r.role == eRole::Hip)
        {
            p.rotation.y = -r.side * 35.0f * std::sin(phase);
            p.rotation.z = r.side * 10.0f;
        }
        if (r.role == eRole::Knee)
        {
            p.rotation.z = -r.side * 15.0f * std::max(0.0f, std::cos(phase));
        }
        return p;
    }

    // A rider clinging on: legs clasped down, a small sway.
    cPose Ride(const cRole& r, float t, float length) const
    {
        cPose p;
        const float phase = 2.0f * kPi * t / length;
        if (r.role == eRole::Root)
        {
            p.rotation.z = 5.0f * std::sin(phase);
        }
        if (r.role == eRole::Hip)
        {
            p.rotation.z = -r.side * (22.0f + 4.0f * std::sin(phase + float(r.number)));
        }
        if (r.role == eRole::Knee)
        {
            p.rotation.z = -r.side * 20.0f;
        }
        return p;
    }

private:
    // Legs in two alternating groups; a leg lifts while it swings forward.
    void Gait(const cRole& r, float phase, float swing, float lift, cPose& p) const
    {
        if (r.role != eRole::Hip && r.role != eRole::Knee)
        {
            return;
        }
        const int group = (r.number + (r.side > 0 ? 0 : 1)) % 2;
        const float legPhase = phase + kPi * float(group);
        const float raise = std::max(0.0f, std::cos(legPhase));
        if (r.role == eRole::Hip)
        {
            p.rotation.y = -r.side * swing * std::sin(legPhase);
            p.rotation.z = r.side * lift * raise;
        }
        else
        {
            p.rotation.z = -r.side * lift * 0.6f * raise;
        }
    }

    void Flap(const cRole& r, float t, cPose& p, float strength) const
    {
        if (r.role != eRole::Wing)
        {
            return;
        }
        const float beat = std::sin(2.0f * kPi * t / kWingBeat + (r.number == 2 ? 0.6f : 0.0f));
        p.rotation.z = r.side * (15.0f + 40.0f * strength * beat);
        p.rotation.y = -r.side * 8.0f * beat;
    }

    const cBugPlan& plan;
    float s;
};

// Samples per second: wing beats need four keys each.
float SampleRate(const cBugPlan& plan, int slot)
{
    const bool flaps = plan.body == eBodyPlan::Flyer && slot != 4;
    return flaps ? 4.0f / kWingBeat : 10.0f;
}

cBugAnimation Sample(const cBugPlan& plan, const cBugGeometry& geometry, int slot, const std::string& slotName,
                     float length)
{
    cBugAnimation animation;
    animation.slotName = slotName;
    animation.length = length;
    const cPoser poser(plan);
    const int samples = std::max(2, int(std::ceil(length * SampleRate(plan, slot))));
    for (const cBoneDef& bone : geometry.Bones())
    {
        const cRole role = RoleOf(bone.name);
        std::vector<cBoneKey> keys;
        for (int i = 0; i <= samples; ++i)
        {
            const float t = length * float(i) / float(samples);
            cPose pose;
            switch (slot)
            {
            case 0:
                pose = poser.Walk(role, t);
                break;
            case 1:
                pose = poser.Idle(role, t, length);
                break;
            case 2:
                pose = poser.Attack(role, t, length);
                break;
            case 3:
                pose = poser.Special(role, t, length);
                break;
            case 4:
                pose = poser.Death(role, t, length);
                break;
            default:
                pose = plan.specialMove == eSpecialMove::Swim ? poser.Swim(role, t, length) : poser.Ride(role, t, length);
                break;
            }
            keys.push_back({t, pose.rotation, pose.offset});
        }
        animation.tracks.push_back(std::move(keys));
    }
    return animation;
}
}

std::vector<cBugAnimation> cBugAnimator::Animate(const cBugPlan& plan, const cBugGeometry& geometry)
{
    std::vector<cBugAnimation> animations;
    animations.push_back(Sample(plan, geometry, 0, kSlotNames[0], kGaitCycle));
    animations.push_back(Sample(plan, geometry, 1, kSlotNames[1], 2.0f));
    animations.push_back(Sample(plan, geometry, 2, kSlotNames[2], plan.attackLength));
    animations.push_back(Sample(plan, geometry, 3, kSlotNames[3], plan.specialLength));
    animations.push_back(Sample(plan, geometry, 4, kSlotNames[4], 1.5f));
    if (plan.specialMove != eSpecialMove::None)
    {
        const bool swim = plan.specialMove == eSpecialMove::Swim;
        animations.push_back(Sample(plan, geometry, 5, swim ? "swim" : "ride", swim ? 0.8f : 1.0f));
    }
    return animations;
}
