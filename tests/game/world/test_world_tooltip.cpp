// The mouse-over through the real picking ray: with the mouse in the middle of the screen the ray
// runs through the camera's look point, the battlefield's centre. A bug there shows its type's
// name and its health in whole per cent (truncated from the float ratio); an own start arrow
// there shows its gate's condition; the hovered entity follows the ray and leaves with the
// entity.
#include <gtest/gtest.h>

#include <string>

#include "game/entities/ceBug.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/GateArrows.h"

namespace
{
const cVector kCentre{0.0f, -50.0f, 0.0f};

class cWorldTooltipTest : public cWorldTest
{
protected:
    cWorldTooltipTest()
    {
        MakeFolder("Data/Scripts/Bugs");
        MakeFolder("Data/Scripts/BugInfos");
        WriteData("Scripts/Bugs/ant.qsc", {"sp \"Radius\" 10", "sp \"InitialHealth\" 100"});
        WriteData("Scripts/BugInfos/ant.qsc", {"sp \"NameText\" \"BUG_ANT\""});
        // The language table: NUL-terminated id and text pairs.
        std::string table;
        for (const char* entry : {"BUG_ANT", "Ant", "GUI_WAIT", "Please wait", "GUI_BURNING", "Burning",
                                  "GUI_STARTHERE", "Start here"})
        {
            table += entry;
            table += '\0';
        }
        WriteTextFile("Data/Scripts/lang0.qln", table);
        interpreter->LoadLanguage();
        auto* card = QNEW ceBugInfo();
        card->Load("ant");
        card->SetName("ant");
        context.bugInfos.Add(card);
        gate = AddGate("Start_0", 0, 0, cVector{0.0f, 100.0f, 0.0f});
        AddGate("Start_1", 1, 0, cVector{0.0f, -200.0f, 0.0f});
        world->Begin();
        world->GetPlayer(0)->SetHiveHealth(10.0f);
        world->SetMousePosition(cVector{kVirtualWidth / 2.0f, 600.0f, 0.0f});
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; i++)
        {
            world->Update(0.01f, 0.01f);
        }
    }
    std::string Title() { return world->GetHUD()->GetHintText(0).GetText(); }

    ceGameGizmo* ArrowOf(const ceStart* of) { return GateArrowOf(*interpreter, of); }

    ceStart* gate = nullptr;
};

TEST_F(cWorldTooltipTest, ABugUnderTheMouseShowsItsNameAndTruncatedHealth)
{
    ceBug* bug = world->LaunchBug("ant", 0, 0, false, true);
    ASSERT_NE(bug, nullptr);
    bug->SetPosition(kCentre);
    const struct
    {
        float health;
        const char* title;
    } cases[] = {{40.0f, "Ant\n40%"}, {29.0f, "Ant\n28%"}, {100.0f, "Ant\n100%"}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.title);
        bug->SetCurrentHealth(testCase.health);
        bug->SetPosition(kCentre);
        Frames(3);
        ASSERT_EQ(world->GetHoveredEntity(), bug);
        EXPECT_EQ(Title(), testCase.title);
        EXPECT_EQ(world->GetHUD()->GetHintTopColor(0), 0xCFFFFFFFu);
        EXPECT_EQ(world->GetHUD()->GetHintBottomColor(0), 0x40C080FFu);
    }
    // An enemy bug turns the bottom colour red.
    bug->SetSide(1);
    Frames(1);
    EXPECT_EQ(world->GetHUD()->GetHintBottomColor(0), 0x40FF0000u);

    // The bug goes: nothing hovered, the title emptied.
    world->RemoveEntity(bug);
    EXPECT_EQ(world->GetHoveredEntity(), nullptr);
    EXPECT_EQ(Title(), "");
    Frames(2);
    EXPECT_EQ(world->GetHoveredEntity(), nullptr);
}

TEST_F(cWorldTooltipTest, AnOwnArrowShowsItsGatesConditionToAPlayerWithAChoice)
{
    ceGameGizmo* arrow = ArrowOf(gate);
    ASSERT_NE(arrow, nullptr);
    arrow->SetPosition(kCentre);
    // Without a choice the arrows are off and not pickable.
    Frames(3);
    EXPECT_EQ(arrow->GetState(), ceGameGizmo::kArrowSwitchedOff);

    ceBugInfo card;
    world->GetPlayer(0)->SetSelectedCard(&card);
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        int32_t state;
        const char* title;
    } cases[] = {
        {"free", [] {}, ceGameGizmo::kArrowHighlighted, "Start here"},
        {"waiting", [this] { gate->Launch(); }, ceGameGizmo::kArrowWaiting, "Please wait"},
        {"burning",
         [this] {
             gate->Update(0.0f, 2.5f);  // the launch wait runs out
             gate->SetBurning();
         },
         ceGameGizmo::kArrowBurning, "Burning"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        testCase.prepare();
        Frames(3);
        EXPECT_EQ(world->GetHoveredEntity(), arrow);
        EXPECT_EQ(arrow->GetState(), testCase.state);
        EXPECT_EQ(Title(), testCase.title);
    }
    EXPECT_EQ(world->GetHUD()->GetHintTopColor(0), 0x80FFC0C0u);
    EXPECT_EQ(world->GetHUD()->GetHintBottomColor(0), 0x40FF4040u);
    world->GetPlayer(0)->SetSelectedCard(nullptr);
}
}  // namespace
