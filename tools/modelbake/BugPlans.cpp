/*
 * Holds the fixed tables of bug and spike plans and hands them out by const reference. The bug
 * table is filled once, on the first BugPlans call: each entry starts from shared defaults, gets
 * its own proportions and extras, and then passes through BuildBug, so callers find the stride
 * already set. FindBugPlan searches that same table, while a spike plan refers to its bug by name.
 */
#include "tools/modelbake/BugPlans.h"
#include "game/entities/ContentNames.h"

#include <algorithm>
#include <cmath>

namespace
{
// Colours ARGB: body, accent, legs, eyes, wings.
cBugPlan Plan(const std::string& name, eBodyPlan body, float size, uint32_t bodyColour, uint32_t accent,
              uint32_t legColour)
{
    // Fields not set here keep the defaults of cBugPlan, so an entry below states just what
    // differs. Eyes and wings get the same two colours in every plan.
    cBugPlan plan;
    plan.name = name;
    plan.body = body;
    plan.size = size;
    plan.colours[int(eBand::Body)] = bodyColour;
    plan.colours[int(eBand::Accent)] = accent;
    plan.colours[int(eBand::Legs)] = legColour;
    plan.colours[int(eBand::Eyes)] = 0xFF151515;
    plan.colours[int(eBand::Wings)] = 0xFFD8E8F0;
    return plan;
}

std::vector<cBugPlan> MakePlans()
{
    std::vector<cBugPlan> plans;
    // The returned reference points into the vector, and a later push_back may move the elements.
    // Finish changing one plan before adding the next; the small blocks below keep each reference
    // that short-lived.
    auto add = [&](cBugPlan plan) -> cBugPlan& {
        plans.push_back(plan);
        return plans.back();
    };
    // Ants.
    add(Plan(ContentNames::kAnt, eBodyPlan::Ant, 1.0f, 0xFF7A3B1E, 0xFFB0643A, 0xFF3A1C0E)).mandibles = 0.9f;
    {
        cBugPlan& p = add(Plan(ContentNames::kMilitant, eBodyPlan::Ant, 1.2f, 0xFF4A2A1A, 0xFFC04020, 0xFF24140C));
        p.head = 1.35f;
        p.mandibles = 1.6f;
    }
    // Beetles.
    add(Plan(ContentNames::kLittleBeetle, eBodyPlan::Beetle, 0.8f, 0xFF2E7D32, 0xFF81C784, 0xFF1B3A1C));
    {
        cBugPlan& p =
            add(Plan(ContentNames::kStagBeetle, eBodyPlan::Beetle, 1.25f, 0xFF5D3A24, 0xFF9C6B40, 0xFF2A1A10));
        // Mandibles and horn default to 0, meaning none, so setting a length also switches the
        // part on.
        p.mandibles = 2.4f;
    }
    {
        cBugPlan& p =
            add(Plan(ContentNames::kRhinoBeetle, eBodyPlan::Beetle, 1.35f, 0xFF3E3E52, 0xFF8C8CA8, 0xFF1E1E28));
        p.horn = 2.6f;
        // Shortens slot 3 from the default 1.2 seconds.
        p.specialLength = 1.0f;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kStinkBug, eBodyPlan::Beetle, 1.05f, 0xFF6B8E23, 0xFFC8B432, 0xFF33441A));
        p.abdomen = 1.1f;
        p.head = 0.8f;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kToxicBug, eBodyPlan::Beetle, 1.0f, 0xFF7B3FA0, 0xFFB6E020, 0xFF3A1E4C));
        p.specialLength = 1.0f;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kBigBangBug, eBodyPlan::Beetle, 1.1f, 0xFFC62828, 0xFFFFD54F, 0xFF4A1010));
        p.abdomen = 1.25f;
        p.legs = 0.8f;
        p.spark = true;
    }
    {
        cBugPlan& p =
            add(Plan(ContentNames::kWaterBeetle, eBodyPlan::Beetle, 1.0f, 0xFF1E5A7A, 0xFF6EC6E8, 0xFF0E2C3C));
        p.legs = 1.2f;
        // Without this the default None stays and no slot 5 file is written for the class.
        p.specialMove = eSpecialMove::Swim;
    }
    {
        cBugPlan& p =
            add(Plan(ContentNames::kGiantWaterBeetle, eBodyPlan::Beetle, 1.5f, 0xFF143C5A, 0xFF48A0C8, 0xFF0A1E2C));
        p.legs = 1.25f;
        p.mandibles = 1.2f;
        p.specialMove = eSpecialMove::Swim;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kBeetleHero, eBodyPlan::Beetle, 1.8f, 0xFF1565C0, 0xFFFFC107, 0xFF0D2F5C));
        p.horn = 2.0f;
        p.mandibles = 1.6f;
        p.tickSeat = true;
        p.specialLength = 1.2f;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kToxicHero, eBodyPlan::Beetle, 1.7f, 0xFF4A148C, 0xFF76FF03, 0xFF240A44));
        p.tickSeat = true;
        p.sprayNozzles = true;
        p.stripes = 2;
        p.specialLength = 1.2f;  // at least 1 s for the toxic bomb
    }
    // Flyers.
    {
        cBugPlan& p = add(Plan(ContentNames::kBee, eBodyPlan::Flyer, 0.9f, 0xFFF2B01E, 0xFF2A1E10, 0xFF2A1E10));
        p.stripes = 2;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kWildBee, eBodyPlan::Flyer, 0.95f, 0xFFE07020, 0xFF201410, 0xFF201410));
        p.stripes = 2;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kWasp, eBodyPlan::Flyer, 1.1f, 0xFFFFD600, 0xFF101010, 0xFF101010));
        p.stripes = 3;
        p.abdomen = 1.15f;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kBomberBee, eBodyPlan::Flyer, 1.3f, 0xFF8D6E63, 0xFFFFB300, 0xFF3E2723));
        p.stripes = 2;
        p.abdomen = 1.35f;
        p.bombDrop = true;
    }
    {
        cBugPlan& p = add(Plan(ContentNames::kWaspHero, eBodyPlan::Flyer, 1.7f, 0xFFD32F2F, 0xFF111111, 0xFF111111));
        p.stripes = 3;
        p.tickSeat = true;
        // The one plan that replaces the default 0.8 second attack; 4.2 leaves 0.1 second above
        // the required minimum.
        p.attackLength = 4.2f;   // at least 4.1 s
        p.specialLength = 3.1f;  // at least 3 s
    }
    // Eight legs.
    {
        cBugPlan& p = add(Plan(ContentNames::kSpider, eBodyPlan::Spider, 1.1f, 0xFF37474F, 0xFFE0E0E0, 0xFF263238));
        p.mandibles = 0.7f;
        p.specialLength = 1.25f;  // at least 1.15 s
    }
    // The reference from add is used within this same statement, so no block is needed to limit
    // its life.
    add(Plan(ContentNames::kTick, eBodyPlan::Tick, 0.6f, 0xFF6D4C41, 0xFFA1887F, 0xFF3E2723)).specialMove =
        eSpecialMove::Ride;
    // Caterpillars.
    {
        cBugPlan& p =
            add(Plan(ContentNames::kCaterpillar, eBodyPlan::Caterpillar, 1.0f, 0xFF7CB342, 0xFFFFEB3B, 0xFF33691E));
        // Count and prefix together must yield the part names the game looks up, here "Spike1" to
        // "Spike4".
        p.spikes = 4;
        p.spikePrefix = "Spike";
        p.specialLength = 1.2f;  // at least 1.1 s
    }
    {
        cBugPlan& p =
            add(Plan(ContentNames::kPoisonPillar, eBodyPlan::Caterpillar, 1.15f, 0xFF8E24AA, 0xFF00E5FF, 0xFF4A148C));
        p.spikes = 5;
        // Lower case with an underscore, unlike the caterpillar's prefix; with five spikes the
        // names run from "spike_1" to "spike_5".
        p.spikePrefix = "spike_";
        p.specialLength = 3.7f;  // at least 3.6 s
    }
    // BuildBug writes the stride into the plan, so the loop needs a non-const reference; a copy
    // would lose the value. The geometry it returns is dropped here.
    for (cBugPlan& plan : plans)
    {
        BuildBug(plan);
    }
    return plans;
}
}

const std::vector<cBugPlan>& BugPlans()
{
    // Initialised on the first call and unchanged afterwards, so references and pointers into the
    // table stay valid until the program's static objects are destroyed.
    static const std::vector<cBugPlan> plans = MakePlans();
    return plans;
}

const std::vector<cSpikePlan>& SpikePlans()
{
    // Values follow the member order of cSpikePlan: name, bug, length, radius, barb rings.
    // Reordering those members would silently swap length and radius. The second name must match a
    // plan in BugPlans for the skin to be found.
    static const std::vector<cSpikePlan> plans = {
        {ContentNames::kCaterpillarSpike, ContentNames::kCaterpillar, 4.0f, 0.45f, 0},
        {ContentNames::kPoisonPillarSpike, ContentNames::kPoisonPillar, 4.5f, 0.5f, 2},
        {ContentNames::kWaspHeroSpike, ContentNames::kWaspHero, 6.0f, 0.55f, 3},
    };
    return plans;
}

const cBugPlan* FindBugPlan(const std::string& name)
{
    // Exact, case-sensitive match. The result points into the static table, so the caller must not
    // delete it, and an unknown name gives nullptr.
    for (const cBugPlan& plan : BugPlans())
    {
        if (plan.name == name)
        {
            return &plan;
        }
    }
    return nullptr;
}
