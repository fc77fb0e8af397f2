#pragma once
// The bug classes the baker makes, each a few numbers on one of six body plans: ants (three
// segments, elbowed antennae, mandibles), beetles (a domed shell), flyers (striped abdomen,
// four wings, a stinger), spiders and ticks (eight legs), caterpillars (a chain of segments with
// stubby legs). Classes of one plan differ in proportions, colours and extras: horns, spikes,
// the named parts the game looks up ("blow", "blow_1", "blow_2", "Tick", "BombDrop", "spark",
// "Spike1".."Spike4", "spike_1".."spike_5").
#include <cstdint>
#include <string>
#include <vector>

#include "tools/modelbake/BugGeometry.h"

enum class eBodyPlan
{
    Ant,
    Beetle,
    Flyer,
    Spider,
    Tick,
    Caterpillar,
};

// What slot 5 ("special move") shows; None writes no file for it.
enum class eSpecialMove
{
    None,
    Swim,
    Ride,
};

struct cBugPlan
{
    std::string name;  // the class: model "Bugs/<name>", animations "Bugs/<name>_<slot>"
    eBodyPlan body = eBodyPlan::Ant;
    float size = 1.0f;     // every length of the plan
    float head = 1.0f;     // head size against the plan's
    float abdomen = 1.0f;  // abdomen (or shell) size against the plan's
    float legs = 1.0f;     // leg length against the plan's
    float mandibles = 0.0f;  // mandible length; 0: none
    float horn = 0.0f;       // horn length (beetles); 0: none
    int stripes = 0;         // accent rings at the back of the abdomen
    uint32_t colours[int(eBand::Count)] = {};  // body, accent, legs, eyes, wings (ARGB)
    int spikes = 0;
    std::string spikePrefix;  // "Spike" or "spike_"
    bool tickSeat = false;    // the heroes carry a "Tick" part for their rider
    bool bombDrop = false;
    bool spark = false;
    bool sprayNozzles = false;  // "blow_1" and "blow_2"
    float attackLength = 0.8f;   // slot 2, seconds
    float specialLength = 1.2f;  // slot 3, seconds
    eSpecialMove specialMove = eSpecialMove::None;
    // Filled by BuildBug: body length forward and the distance walked in one gait cycle.
    float stride = 0.0f;
};

const std::vector<cBugPlan>& BugPlans();

// The spikes the spike throwers hold and fire: static models in the skin of the bug that
// throws them, pointing forward (+z) with their tip.
struct cSpikePlan
{
    std::string name;    // the model: "Props/caterpillar_spike"
    std::string bug;     // whose skin it wears
    float length = 4.0f;
    float radius = 0.5f;
    int barbs = 0;       // rings of small barbs along the shaft
};

const std::vector<cSpikePlan>& SpikePlans();
cBugGeometry BuildSpike(const cSpikePlan& plan);
const cBugPlan* FindBugPlan(const std::string& name);

// The skeleton and skin of a plan, in model units; sets the plan's stride.
cBugGeometry BuildBug(cBugPlan& plan);

// The walk cycle in seconds (slot 0 loops it), and the swing of each hip to either side in
// degrees: together with a leg's reach they give the plan's stride.
constexpr float kGaitCycle = 1.0f;
constexpr float kHipSwingDegrees = 22.0f;
