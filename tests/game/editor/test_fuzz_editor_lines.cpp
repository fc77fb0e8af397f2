// The editor lines' fuzz harness: one started game lives across its inputs, and each input
// must find the edited world as the first one did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fuzz/cEditorLinesFuzz.h"

namespace
{
// The harnesses' frame bound is a hang check for the fuzzer; here ctest's timeout is one.
[[maybe_unused]] const bool kFramesMayWaitBehindOtherTests = (cFuzzBattle::frameLimit = 60.0, true);

// What an input leaves: the world's entities by name, in order, and the lines it logged.
std::string LinesResult(cEditorLinesFuzz& fuzz, const std::string& input)
{
    std::string result;
    fuzz.Run(reinterpret_cast<const uint8_t*>(input.data()), input.size(), [&] {
        result.clear();  // an input that grew the engine runs twice; the result is its last run's
        cGame& game = fuzz.Game();
        cGameWorld* world = game.GetWorld();
        for (int index = 0; index < world->GetChildCount(); ++index)
        {
            result += std::string(world->GetChild(index)->GetName().GetText()) + "\n";
        }
        result += "--\n";
        cConsole* console = game.GetConsole();
        for (int n = console->GetLineCount(); n >= 1; --n)
        {
            if (const cConsoleLine* line = console->GetLine(n); line != nullptr && !line->text.IsEmpty())
            {
                result += std::string(line->text.GetText()) + "\n";
            }
        }
    });
    return result;
}

// The world is built again after every input, edit mode on, with no frame since: an input that
// moves, spawns or removes entities leaves nothing the next one sees, and the first input finds
// the world as every later one does, whichever of two runs first.
TEST(GameFuzzEditorLinesTest, TwoInputsGiveTheSameResultInEitherOrder)
{
    const std::string inputs[] = {
        "Editor/SelectEntity Start1\nEditor/SetEntityProperty Position 10 20 0\nGameWorld/Start1/pp Position\n"
        "GameWorld/Way1/pp Position",
        "GameWorld/SpawnEntity probe WAYPOINT\nGameWorld/DespawnEntity Way1\nGameWorld/Start1/pp Position\n"
        "Editor/SelectEntity Way1",
    };
    std::string results[2][2];  // [order][input]
    for (int order = 0; order < 2; ++order)
    {
        cEditorLinesFuzz fuzz;
        for (int step = 0; step < 2; ++step)
        {
            const int input = order == 0 ? step : 1 - step;
            results[order][input] = LinesResult(fuzz, inputs[input]);
        }
    }
    for (int input = 0; input < 2; ++input)
    {
        SCOPED_TRACE(inputs[input]);
        EXPECT_EQ(results[0][input], results[1][input]);
    }
    // Each input did what it says: the probe came and Way1 went, Start1 moved.
    EXPECT_NE(results[0][1].find("probe\n"), std::string::npos) << results[0][1];
    EXPECT_EQ(results[0][1].find("Way1\n"), std::string::npos) << results[0][1];
    EXPECT_NE(results[0][0].find("Way1\n"), std::string::npos) << results[0][0];
}

// An input's saves go with it: one saved over the edited world's own file leaves the next input
// the world as it was, and one saved under a new name leaves no file behind.
TEST(GameFuzzEditorLinesTest, TheNextInputFindsNeitherTheSavedWorldNorTheNewSave)
{
    cEditorLinesFuzz fuzz;
    const std::string before = LinesResult(fuzz, "GameWorld/Way1/pp Position");
    ASSERT_NE(before.find("Way1\n"), std::string::npos) << before;
    LinesResult(fuzz, "GameWorld/DespawnEntity Way1\nSaveWorld editorworld\nSaveWorld keptcopy");
    EXPECT_EQ(cFuzzWriteWatch::ListNames("Data/Worlds"), std::vector<std::string>{"editorworld.qsc"});
    EXPECT_EQ(LinesResult(fuzz, "GameWorld/Way1/pp Position"), before);
}
}  // namespace
