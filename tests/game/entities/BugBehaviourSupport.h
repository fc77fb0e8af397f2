#pragma once
// Shared by the tests of the bug's frame update and behaviour states: the battle fixture with a
// language table of the texts the frame shows, a one-mesh bug model with a death animation, and
// a bug made as a class load makes it (its class script written first, loaded at once).
//
//   class ceMyTest : public cBugBehaviourTest {};
//   TEST_F(ceMyTest, ...) { ceBug* bug = MakeBug("wasp", 1, {"sp Radius 2"}); battle.Frame(0.01f); }
#include <initializer_list>
#include <string>

#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSkin.h"
#include "tests/support/cBattleFixture.h"

class cBugBehaviourTest : public cBattleFixture
{
protected:
    static constexpr float kStep = 0.01f;
    // Frames of an eighth of a second: their sums are exact, so timelines land on their marks.
    static constexpr float kEighth = 0.125f;

    cBugBehaviourTest()
    {
        // Pairs of NUL-terminated id and text.
        std::string table;
        for (const char* pair : {"GUI_WILDBEE", "Wild bee", "GUI_WASP", "Wasp", "GUI_BOMBER", "Bomber", "GUI_POWERFUL",
                                 "Powerful", "GUI_WARNING", "Warning!", "GUI_CHARGE", "Charge!"})
        {
            table += pair;
            table += '\0';
        }
        battle.WriteDataText("Scripts/lang0.qln", table);
        battle.WriteDataText("Scripts/lang0_chars.qsc", "");
        battle.interpreter->LoadLanguage();
        // One mesh, and a death animation of 0.4 s (animation frames are 15 a second).
        battle.WriteData("Models/bugbody.q3dt", {"*MESH Body", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0",
                                                 "0 1 0", "*INDICES 1", "0 1 2"});
        battle.WriteData("Models/bugdeath.qant", {"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 6 1 0 0"});
    }

    // A bug of that class on that side, its class script (Mass 1 first) loaded at once. It stays
    // in state 1 with Wait 0 until its first frame.
    ceBug* MakeBug(const std::string& bugClass, int32_t side, std::initializer_list<std::string> lines = {})
    {
        std::string text = "sp Mass 1\r\n";
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        battle.WriteDataText("Scripts/Bugs/" + bugClass + ".qsc", text);
        ceBug* bug = battle.SpawnBug(bugClass);
        bug->SetSide(side);
        bug->SetBugClass(bugClass.c_str(), false);
        return bug;
    }

    // A bug that stands idle in a state without a step, so that only the frame's own rules act.
    ceBug* MakeIdleBug(const std::string& bugClass, int32_t side, std::initializer_list<std::string> lines = {})
    {
        ceBug* bug = MakeBug(bugClass, side, lines);
        bug->SetBugState(ceBug::bs_idle);
        return bug;
    }

    // An idle bug at the place; flyers in the air.
    ceBug* Place(const std::string& bugClass, int32_t side, const cVector& at, std::initializer_list<std::string> lines)
    {
        ceBug* bug = MakeIdleBug(bugClass, side, lines);
        bug->SetPosition(at);
        bug->SetFlying(bug->CanFly());
        return bug;
    }

    void Frames(int count, float frameTime)
    {
        for (int i = 0; i < count; i++)
        {
            battle.Frame(frameTime);
        }
    }

    bool Exists(const char* name) const { return battle.host.FindEntity(name) != nullptr; }

    static cSkin* Mesh(ceBug& bug)
    {
        cAnimatedObject* model = bug.GetModel();
        return model->GetPartCount() > 0 ? cAnimatedObject::GetMesh(model->GetPart(0)) : nullptr;
    }
};
