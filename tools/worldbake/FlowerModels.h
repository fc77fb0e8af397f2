#pragma once
// The flowers that grow nectar: "Props/flower_a", "Props/flower_b" and "Props/cactus_a", each a
// small skeleton with the bone "nektar" where the nectar rides, its bloom animation (one pass
// that opens the plant past the moment the nectar appears and comes back to the pose it rests
// in one second into the bloom; it does not loop), and a still "_swap" variant for the levels
// in which flowers do not bloom. Built in the model file's axes (+y up) and written in the
// engine's text forms; the same plans give the same bytes.
#include <string>
#include <vector>

#include "tools/contentbake/cCanvas.h"
#include "tools/modelbake/BugAnimator.h"
#include "tools/modelbake/BugGeometry.h"

struct cFlowerModel
{
    std::string name;         // "Props/flower_a"
    cBugGeometry geometry;
    bool animated = false;    // the swap variants stand still
    cBugAnimation bloom;      // one track per bone when animated
    uint32_t colours[5] = {}; // the skin's bands, as eBand orders them
};

// Every flower model, the animated ones and their swap variants.
std::vector<cFlowerModel> FlowerModels();
// The seconds into a flower's bloom at which its nectar appears (the flower's own rule).
float FlowerNectarMoment(const std::string& name);
cCanvas PaintFlowerSkin(const cFlowerModel& model);
