#pragma once
// The animations of a bug, one per slot of the bug class: 0 walk (one gait cycle of
// kGaitCycle seconds that walks the plan's stride: a tripod gait for six legs, alternating
// fours for eight, a wave for caterpillars, wing beats for flyers), 1 idle, 2 attack, 3 special
// attack, 4 death (ends lying on its back and holds), 5 special move (swim or ride). Every bone
// gets a key at every sample time, so no bone is left to an empty track; looping slots end in
// the pose they start with.
#include <string>
#include <vector>

#include "tools/modelbake/BugGeometry.h"
#include "tools/modelbake/BugPlans.h"

struct cBoneKey
{
    float time;        // seconds
    cVec3 rotation;    // degrees, about x, y and z
    cVec3 offset;      // added to the bone's neutral position
};

struct cBugAnimation
{
    std::string slotName;  // "walk", "idle", "attack", "special", "death", "swim", "ride"
    float length = 0.0f;
    std::vector<std::vector<cBoneKey>> tracks;  // one per bone, in bone order
};

class cBugAnimator
{
public:
    // The animations the plan has, in slot order (slot 5 only when it has a special move).
    static std::vector<cBugAnimation> Animate(const cBugPlan& plan, const cBugGeometry& geometry);
    static const char* const kSlotNames[6];
};
