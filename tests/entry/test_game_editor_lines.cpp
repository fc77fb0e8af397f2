// Lines from the external editor arriving at the real game's window procedure while a world
// loads: from the request on, the load's job is queued, so every such line is dropped and none
// runs against the old world (a "SaveWorld" would write it under the new world's name).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/cJobHandler.h"
#include "engine/gui/cFader.h"
#include "engine/platform/cDiskFolder.h"
#include "entry/WindowProc.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/world/cGameWorld.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
constexpr int kStepMs = 10;
// Only catches a hang: the thread-sanitizer build runs these loads many times slower.
constexpr auto kPatience = std::chrono::seconds(300);

class cGameEditorLinesTest : public cGameTest
{
protected:
    cGameEditorLinesTest()
    {
        MakeFolder(folder / "Data/Worlds");
        MakeUserFolder();
    }

    static void SendEditorLine(const std::string& line)
    {
        cWindowMessage message;
        message.kind = eWindowMessage::CopyData;
        message.data = line;
        WindowProc(message);
    }

    template <typename Condition>
    bool TickUntil(cGame& game, Condition condition)
    {
        return TickUntilHolds(game, kStepMs, kPatience, condition);
    }

    std::string DataWorld(const std::string& name) const
    {
        return ReadTextFile(folder / ("Data/Worlds/" + name + ".qsc"));
    }
};

// Mended: the job was posted only once the 0.7 s cover had ended, and "LoadWorld w2" then
// "SaveWorld w2" over the link wrote the old world into w2.qsc and loaded that; the edited w2
// survived only in the backup.
TEST_F(cGameEditorLinesTest, ASaveSentDuringTheCoverOfALoadIsDroppedAndTheEditedWorldLoads)
{
    WriteScript("Data/Worlds/w1.qsc", {"SpawnEntity \"old\" \"WAYPOINT\""});
    WriteScript("Data/Worlds/w2.qsc", {"SpawnEntity \"edited\" \"WAYPOINT\""});
    const std::string edited = DataWorld("w2");
    cGame game;
    game.width = 320;
    game.height = 200;
    Prepare(game);
    game.Start();
    // The menu's start-up would reach the title page, which loads the menu level.
    game.GetMenu()->SetPage(cMenuInterface::kHiddenPage);
    SendEditorLine("LoadWorld \"w1\"");
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending() && Middle()->GetState() == cFader::kClear; }));
    ASSERT_NE(game.GetWorld()->FindEntity("old"), nullptr);

    SendEditorLine("LoadWorld \"w2\"");
    ASSERT_GT(cJobHandler::Get()->GetQueuedJobCount(), 0);
    // A save at once and at every step of the cover, while the old world still runs.
    SendEditorLine("SaveWorld \"w2\"");
    ASSERT_TRUE(TickUntil(game, [&] {
        SendEditorLine("SaveWorld \"w2\"");
        return game.GetState() == cGame::kStateLoading;
    }));
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));

    EXPECT_EQ(DataWorld("w2"), edited);
    EXPECT_TRUE(cDiskFolder::List((folder / "Data/Worlds/#w2*.qsc").c_str()).empty()) << "no backup was needed";
    EXPECT_NE(game.GetWorld()->FindEntity("edited"), nullptr);
    EXPECT_EQ(game.GetWorld()->FindEntity("old"), nullptr);
}
}  // namespace
