#pragma once
// Shared by the tests of the special attacks, captives, ticks and whole battles: a bug model
// that carries every part the special rules look up ("Spike1"-"Spike4", "spike_1"-"spike_5",
// "blow", "blow_2", "BombDrop", "Tick", each at its own place), a five-second animation for
// every attack and riding slot, the three spike props and the texts the ticks and
// captives show, written into a battle core; and the behaviour fixture that makes bugs of it.
//
//   ceBug* bug = MakeSpecial("caterpillar", 0, {"sp Reload 10"});
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "game/entities/ceProjectile.h"
#include "tests/game/entities/BugBehaviourSupport.h"
#include "tests/game/entities/EntityTestSupport.h"

// The parts and their neutral places in the test bug model.
struct cSpecialPart
{
    const char* name;
    float x, y, z;
};
inline constexpr cSpecialPart kSpecialParts[] = {
    {"Spike1", 1, 0, 0},  {"Spike2", 2, 0, 0},  {"Spike3", 3, 0, 0},  {"Spike4", 4, 0, 0},
    {"spike_1", 0, 1, 0}, {"spike_2", 0, 2, 0}, {"spike_3", 0, 3, 0}, {"spike_4", 0, 4, 0},
    {"spike_5", 0, 5, 0}, {"blow", 1, 1, 0},    {"blow_2", 2, 2, 0},  {"BombDrop", 0, 0, 2},
    {"Tick", 0, 4, 0},
};

// The text of a bug model with every part, each moved by shift along x from its neutral place.
inline std::string SpecialModelText(float shift)
{
    std::string model = "*MESH Body\r\n*PARENT Scene_Root\r\n*VERTICES 3\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n"
                        "*INDICES 1\r\n0 1 2\r\n";
    for (const cSpecialPart& part : kSpecialParts)
    {
        model += std::string("*BONE ") + part.name + "\r\n*PARENT Body\r\n*NEUTRALPOS " +
                 std::to_string(part.x + shift) + " " + std::to_string(part.y) + " " + std::to_string(part.z) + "\r\n";
    }
    return model;
}

// The model "specialbody" with every part, the animation "special5", the spike props and the
// language table of the texts the specials, captives and ticks show, into the core's Data.
inline void WriteSpecialContent(cBattleCore& battle)
{
    battle.WriteDataText("Models/specialbody.q3dt", SpecialModelText(0.0f));
    // Five seconds at 15 frames a second.
    battle.WriteData("Models/special5.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 75 1 0 0"});
    for (const char* prop : {"Props/caterpillar_spike", "Props/poisonpillar_spike", "Props/wasphero_spike"})
    {
        battle.WriteData(std::string("Models/") + prop + ".q3dt",
                         {"*MESH Spike", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0", "0 1 0", "*INDICES 1",
                          "0 1 2"});
    }
    std::string table;
    for (const char* pair : {"GUI_WARNING", "Warning!", "GUI_RESCUED", "Rescued!", "GUI_JUMP", "Jump!", "GUI_ENDMONO",
                             "The end.", "HINT_RESCUE", "Free the captive!", "GUI_POWERFUL", "Powerful", "GUI_CHARGE",
                             "Charge!", "GUI_DANGER", "Danger!"})
    {
        table += pair;
        table += '\0';
    }
    battle.WriteDataText("Scripts/lang0.qln", table);
    battle.WriteDataText("Scripts/lang0_chars.qsc", "");
    battle.interpreter->LoadLanguage();
}

// The class script of the test model and its animations, then the lines.
inline void WriteSpecialClass(cBattleCore& battle, const std::string& bugClass,
                              const std::vector<std::string>& lines)
{
    std::string text = "sp Mass 1\r\n";
    for (const char* line : {"sp Model specialbody", "sp AnimWalk special5", "sp AnimIdle special5",
                             "sp AnimNormalAttack special5", "sp AnimSpecialAttack special5", "sp AnimHurt special5",
                             "sp AnimSpecialMove special5"})
    {
        text += std::string(line) + "\r\n";
    }
    for (const std::string& line : lines)
    {
        text += line + "\r\n";
    }
    battle.WriteDataText("Scripts/Bugs/" + bugClass + ".qsc", text);
}

class cSpecialBugTest : public cBugBehaviourTest
{
protected:
    cSpecialBugTest() { WriteSpecialContent(battle); }

    // A bug of the class with the model, the animations and the lines; idle (state 0) at the
    // place, facing +y, flying when it can fly.
    ceBug* MakeSpecial(const std::string& bugClass, int32_t side, std::initializer_list<std::string> lines = {},
                       const cVector& at = {0.0f, 0.0f, 0.0f})
    {
        WriteSpecialClass(battle, bugClass, std::vector<std::string>(lines));
        ceBug* bug = battle.SpawnBug(bugClass);
        bug->SetSide(side);
        bug->SetBugClass(bugClass.c_str(), false);
        bug->SetBugState(ceBug::bs_idle);
        bug->SetPosition(at);
        bug->SetDirection(cVector{0.0f, 1.0f, 0.0f});
        bug->SetFlying(bug->CanFly());
        battle.host.UpdateTransforms();
        return bug;
    }

    static int HeldCount(const ceBug& bug)
    {
        int count = 0;
        for (int slot = 0; slot < ceBug::kHeldSpikes; slot++)
        {
            count += bug.GetHeldSpike(slot) != nullptr ? 1 : 0;
        }
        return count;
    }

    // The living projectiles of the world, in child order.
    std::vector<ceProjectile*> Projectiles() const
    {
        std::vector<ceProjectile*> found;
        for (int i = 0; i < battle.host.world.GetChildCount(); i++)
        {
            cModule* child = battle.host.world.GetChild(i);
            if (child->GetTag().Equals("PROJECTILE") && !static_cast<cBody*>(child)->IsDead())
            {
                found.push_back(static_cast<ceProjectile*>(child));
            }
        }
        return found;
    }

    static cVector PartPosition(const ceBug& bug, const char* part)
    {
        const cBone* bone = bug.GetModel()->FindPart(part);
        return bone != nullptr ? bone->GetWorldPosition() : cVector{1e9f, 1e9f, 1e9f};
    }

    static float AnimationTime(const ceBug& bug) { return bug.GetModel()->GetAnimationTime(); }
};
