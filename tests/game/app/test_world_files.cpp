// World files and saved games on the headless display: the exact text of a
// small world, which entities a world file and a saved game keep, a world that
// survives being saved, loaded and saved again, the backup of a replaced world,
// targets that cannot be written, and what SaveGame writes before and during a
// battle, a bug whose class is still being read included. The golden text is hand-written in tests/game/app/golden/.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/gui/cFader.h"
#include "engine/physics/cPhysicsSpace.h"
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cSafeWriter.h"
#include "game/app/cGame.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/ceBug.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"
#include "tests/support/cLogCapture.h"

namespace
{
// Only catches a hang: the thread-sanitizer build runs these loads many times slower.
constexpr auto kPatience = std::chrono::seconds(300);

// A stand-in entity of any class tag (nectar, projectiles and essence orbs are not
// the world's own prototypes yet).
class cTaggedEntity : public cBody
{
public:
    explicit cTaggedEntity(const char* tag) { SetTag(cString(tag)); }
    cBody* Spawn(const cString& spawnName) override
    {
        auto* made = QNEW cTaggedEntity(GetTag().GetText());
        made->SetName(spawnName);
        return made;
    }
};

class cWorldFileTest : public cGameTest
{
protected:
    cWorldFileTest()
    {
        MakeFolder(folder / "Data/Worlds");
        MakeUserFolder();
    }

    void StartGame(cGame& game)
    {
        // A small back buffer: the loading screen's blur copies all of it every frame, and
        // nothing here depends on its size.
        game.width = 320;
        game.height = 200;
        Prepare(game);
        game.Start();
        game.GetWorld()->Setup();
        // The menu's start-up would reach the title page, which loads the menu level over
        // the mission under test.
        game.GetMenu()->SetPage(cMenuInterface::kHiddenPage);
    }

    std::string DataWorld(const std::string& name) const { return ReadTextFile(folder / ("Data/Worlds/" + name + ".qsc")); }

    template <typename Condition>
    bool TickUntil(cGame& game, Condition condition)
    {
        return TickUntilHolds(game, 10, kPatience, condition);
    }

    // The SpawnEntity lines of a world file, in order.
    static std::vector<std::string> SpawnLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find("\r\n", start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.rfind("SpawnEntity ", 0) == 0)
            {
                lines.push_back(line);
            }
            start = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
};

TEST_F(cWorldFileTest, AWaypointAndAGateAreWrittenAsTheGoldenText)
{
    cGame game;
    StartGame(game);
    cGameWorld* world = game.GetWorld();
    // Made out of name order: the file follows the world's name-sorted children.
    world->SpawnEntity("b", "START")->Execute("sp \"Index\" 2");
    world->SpawnEntity("a", "WAYPOINT")->SetPositionXYZ(10.0f, -20.5f, 0.0f);
    world->FindEntity("b")->Execute("sp \"SideID\" 1");
    ASSERT_TRUE(game.SaveWorld("golden"));
    std::string golden = ReadTextFile(std::string(QORRIN_SOURCE_DIR) + "/tests/game/app/golden/world_ab.qsc");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(DataWorld("golden"), golden);
    EXPECT_EQ(world->GetWorldName(), "golden");
}

// Names of the SpawnEntity lines.
std::vector<std::string> SpawnedNames(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines)
    {
        size_t open = line.find('"');
        names.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
    }
    return names;
}

TEST_F(cWorldFileTest, WorldFilesAndSavedGamesKeepTheEntitiesOfAWorldAndNothingTheWorldMakesItself)
{
    cGame game;
    StartGame(game);
    cGameWorld* world = game.GetWorld();
    for (const char* tag : {"NECTAR", "PROJECTILE", "ESSENCE"})
    {
        world->AddPrototype(QNEW cTaggedEntity(tag));
    }
    struct cCase
    {
        const char* name;
        const char* tag;
        const char* group;  // null: none
        bool inWorldFile;
        bool inSavedGame;
    } cases[] = {
        {"way", "WAYPOINT", nullptr, true, true},
        {"gate", "START", nullptr, true, true},
        {"prop", "STATIC", nullptr, true, true},
        {"lamp", "LIGHT", nullptr, true, true},
        {"drop", "NECTAR", nullptr, false, true},
        {"shot", "PROJECTILE", nullptr, false, false},
        {"orb", "ESSENCE", nullptr, false, false},
        {"holder", "PARTICLEHOLDER", nullptr, false, false},
        {"view", "CAMERA", nullptr, false, false},
        {"side", "PLAYER", nullptr, false, false},
        {"grid", "WAYPOINT", "Helpers", false, false},
        {"arrow", "WAYPOINT", "GameGizmos", false, false},
    };
    for (const cCase& testCase : cases)
    {
        cBody* entity = world->SpawnEntity(testCase.name, testCase.tag);
        ASSERT_NE(entity, nullptr) << testCase.name;
        if (testCase.group != nullptr)
        {
            entity->AddToGroup(testCase.group);
        }
    }
    // Mended: an entity killed in the saved frame (a bug that reached the hive) is gone from
    // the next one; saved, it came back at a continue and reached the hive once more.
    for (const char* tag : {"BUG", "NECTAR", "STATIC"})
    {
        cBody* fallen = world->SpawnEntity(cString("fallen_") + tag, tag);
        ASSERT_NE(fallen, nullptr) << tag;
        fallen->Kill();
    }
    // The camera, the flash lights, the players and the picking ray of a begun world.
    world->Begin();
    ASSERT_NE(world->GetExplosionLight(), nullptr);
    ASSERT_TRUE(game.SaveWorld("kinds"));
    ASSERT_TRUE(game.SaveWorld("kinds_world", true));
    std::vector<std::string> worldFile = SpawnedNames(SpawnLines(DataWorld("kinds")));
    std::vector<std::string> savedGame =
        SpawnedNames(SpawnLines(ReadTextFile(UserFolder() + "/kinds_world.qsc")));
    std::vector<std::string> expectedWorld;
    std::vector<std::string> expectedSaved;
    for (const cCase& testCase : cases)
    {
        if (testCase.inWorldFile)
        {
            expectedWorld.push_back(testCase.name);
        }
        if (testCase.inSavedGame)
        {
            expectedSaved.push_back(testCase.name);
        }
    }
    // An edited world in name order; a saved game in the order the world made them (the cases').
    std::sort(expectedWorld.begin(), expectedWorld.end());
    EXPECT_EQ(worldFile, expectedWorld);
    EXPECT_EQ(savedGame, expectedSaved);
}

TEST_F(cWorldFileTest, AWorldSavedLoadedAndSavedAgainGivesTheSameText)
{
    cGame game;
    StartGame(game);
    cGameWorld* world = game.GetWorld();
    world->SpawnEntity("w1", "WAYPOINT")->SetPositionXYZ(-40.0f, 12.25f, 0.0f);
    world->SpawnEntity("w2", "WAYPOINT")->Execute("sp \"Water\" 1");
    cBody* gate = world->SpawnEntity("g0", "START");
    gate->Execute("sp \"SideID\" 1");
    gate->SetPositionXYZ(100.0f, 0.0f, 5.0f);
    world->SpawnEntity("rock", "STATIC");
    world->SpawnEntity("sun", "LIGHT");
    world->Execute("sp \"Width\" 350");
    ASSERT_TRUE(game.SaveWorld("trip"));
    const std::string first = DataWorld("trip");

    game.Execute("LoadWorld \"trip\"");
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    ASSERT_NE(world->FindEntity("rock"), nullptr);
    ASSERT_TRUE(game.SaveWorld("again"));
    EXPECT_EQ(DataWorld("again"), first);
    EXPECT_EQ(world->GetWorldName(), "again");
}

TEST_F(cWorldFileTest, AReplacedWorldIsBackedUpFirstAndAFailedBackupOrWriteKeepsTheOldFile)
{
    WriteScript("Data/Worlds/edited.qsc", {"sp \"Width\" 123"});
    const std::string old = DataWorld("edited");
    cGame game;
    StartGame(game);
    game.GetWorld()->SpawnEntity("w1", "WAYPOINT");

    // The backup's write fails: nothing is replaced.
    cSafeWriter::SetFaultHook([](cSafeWriter::eStage, const std::string& path) {
        return path.find("/#edited") != std::string::npos;
    });
    cLogCapture log;
    EXPECT_FALSE(game.SaveWorld("edited"));
    EXPECT_EQ(DataWorld("edited"), old);
    EXPECT_NE(game.GetWorld()->GetWorldName(), "edited");
    // The world's own write fails: the old file stays.
    cSafeWriter::SetFaultHook([](cSafeWriter::eStage, const std::string& path) {
        return path.find("/edited.qsc") != std::string::npos;
    });
    EXPECT_FALSE(game.SaveWorld("edited"));
    EXPECT_EQ(DataWorld("edited"), old);
    cSafeWriter::SetFaultHook(nullptr);
    Boxes();

    ASSERT_TRUE(game.SaveWorld("edited"));
    EXPECT_NE(DataWorld("edited"), old);
    EXPECT_EQ(game.GetWorld()->GetWorldName(), "edited");
    // Backups named "#edited" + the UTC stamp hold the old text.
    int backups = 0;
    for (const cDiskEntry& entry : cDiskFolder::List((folder / "Data/Worlds/#edited*.qsc").c_str()))
    {
        const std::string stamp = entry.name.substr(7, entry.name.size() - 7 - 4);
        EXPECT_EQ(stamp.size(), 15u) << entry.name;
        EXPECT_EQ(stamp[8], '-') << entry.name;
        EXPECT_EQ(ReadTextFile(folder / ("Data/Worlds/" + entry.name)), old);
        backups++;
    }
    EXPECT_GE(backups, 1);
}

TEST_F(cWorldFileTest, AReadOnlyWorldIsNotTouched)
{
    WriteScript("Data/Worlds/locked.qsc", {"sp \"Width\" 123"});
    ::chmod((folder / "Data/Worlds/locked.qsc").c_str(), 0444);
    if (::access((folder / "Data/Worlds/locked.qsc").c_str(), W_OK) == 0)
    {
        GTEST_SKIP() << "root may write any file";
    }
    const std::string old = DataWorld("locked");
    cGame game;
    StartGame(game);
    cLogCapture log;
    EXPECT_FALSE(game.SaveWorld("locked"));
    EXPECT_EQ(DataWorld("locked"), old);
    EXPECT_EQ(cDiskFolder::List((folder / "Data/Worlds/#*.qsc").c_str()).size(), 0u);
    std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cannot save world. World 'locked' is read only."), texts.end());
}

class cSaveGameTest : public cWorldFileTest
{
protected:
    // A game with profile1 in slot 0, a level and a world with one waypoint.
    void StartMission(cGame& game, bool battleStarted)
    {
        StartGame(game);
        game.SetProfile(0, "profile1");
        ASSERT_NE(game.GetProfile(0), nullptr);
        auto* level = QNEW cLevel();
        level->SetStringProperty("Type", "battle");
        game.AdoptLevel(level);
        game.GetWorld()->SpawnEntity("w1", "WAYPOINT");
        game.GetWorld()->Begin();
        if (battleStarted)
        {
            ASSERT_NE(game.GetWorld()->GetHUD(), nullptr);
            game.GetWorld()->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
            level->Update(0.01f);
            ASSERT_TRUE(level->IsBattleStarted());
        }
    }

    bool UserFileExists(const std::string& name) const
    {
        struct stat info;
        return ::stat((UserFolder() + "/" + name).c_str(), &info) == 0;
    }

    static bool Logged(cLogCapture& log, const std::string& text)
    {
        std::vector<std::string> texts = log.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(cSaveGameTest, ABattleIsSavedAsLevelAndWorldAndOnlyThenFlaggedInTheProfile)
{
    cGame game;
    StartMission(game, true);
    cLogCapture log;
    game.SaveGame();
    EXPECT_TRUE(UserFileExists("profile1_level.qsc"));
    EXPECT_EQ(SpawnedNames(SpawnLines(ReadTextFile(UserFolder() + "/profile1_world.qsc"))),
              (std::vector<std::string>{"w1"}));
    EXPECT_TRUE(game.GetProfile(0)->IsMissionInProgress());
    EXPECT_TRUE(Logged(log, "Game saved."));
    // Kept: the world now goes by the saved game's name.
    EXPECT_EQ(game.GetWorld()->GetWorldName(), "profile1_world");
}

TEST_F(cSaveGameTest, BeforeTheBattleOrDuringALoadOnlyTheProfileIsWritten)
{
    {
        cGame game;
        StartMission(game, false);
        game.GetProfile(0)->SaveFile(true);
        cLogCapture log;
        game.SaveGame();
        EXPECT_FALSE(game.GetProfile(0)->IsMissionInProgress());
        EXPECT_FALSE(UserFileExists("profile1_level.qsc"));
        EXPECT_FALSE(UserFileExists("profile1_world.qsc"));
        EXPECT_FALSE(Logged(log, "Game saved."));
    }
    {
        WriteScript("Data/Worlds/next.qsc", {});
        cGame game;
        StartMission(game, true);
        game.GetProfile(0)->SaveFile(true);
        game.LoadWorld("next", false);
        ASSERT_TRUE(game.IsLoadPending());
        cLogCapture log;
        game.SaveGame();
        // The flag is kept as it was: the old saved game is still the one on disk.
        EXPECT_TRUE(game.GetProfile(0)->IsMissionInProgress());
        EXPECT_FALSE(UserFileExists("profile1_level.qsc"));
        EXPECT_FALSE(UserFileExists("profile1_world.qsc"));
        EXPECT_FALSE(Logged(log, "Game saved."));
        ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    }
}

TEST_F(cSaveGameTest, ABugWhoseClassIsStillBeingReadIsSavedWithItsClass)
{
    MakeFolder(folder / "Data/Scripts");
    MakeFolder(folder / "Data/Scripts/Bugs");
    WriteScript("Data/Scripts/Bugs/ant.qsc", {"sp Speed 33"});
    cGame game;
    StartMission(game, true);
    auto* bug = static_cast<ceBug*>(game.GetWorld()->SpawnEntity("b1", "BUG"));
    ASSERT_NE(bug, nullptr);
    // Read on the job thread; its script would run only at the world's next frame.
    bug->SetBugClass("ant", true);
    ASSERT_FALSE(bug->IsReady());
    game.SaveGame();
    EXPECT_EQ(bug->GetClassName(), "ant");
    EXPECT_FLOAT_EQ(bug->GetSpeed(), 33.0f);
    const std::string saved = ReadTextFile(UserFolder() + "/profile1_world.qsc");
    EXPECT_NE(saved.find("SetBugClass ant\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(game.GetProfile(0)->IsMissionInProgress());
}

TEST_F(cSaveGameTest, AFailedWriteKeepsTheFlagAndSaysSo)
{
    for (const char* failing : {"profile1_level.qsc", "profile1_world.qsc"})
    {
        SCOPED_TRACE(failing);
        cGame game;
        StartMission(game, true);
        std::string target = failing;
        cSafeWriter::SetFaultHook([target](cSafeWriter::eStage, const std::string& path) {
            return path.size() >= target.size() && path.compare(path.size() - target.size(), target.size(), target) == 0;
        });
        cLogCapture log;
        game.SaveGame();
        cSafeWriter::SetFaultHook(nullptr);
        EXPECT_FALSE(game.GetProfile(0)->IsMissionInProgress());
        EXPECT_FALSE(UserFileExists(failing));
        EXPECT_FALSE(Logged(log, "Game saved."));
        EXPECT_TRUE(Logged(log, "Cannot save game. The saved game of profile 'profile1' did not reach the disk."));
        Boxes();
    }
}

TEST_F(cSaveGameTest, AReadOnlySavedGameFileStillLetsTheProfileBeWrittenWithItsFlag)
{
    for (const char* locked : {"profile1_level.qsc", "profile1_world.qsc"})
    {
        SCOPED_TRACE(locked);
        WriteScript((std::string("AppData/TovrelGames/Mandibo/") + locked).c_str(), {"sp \"Old\" 1"});
        const std::string path = UserFolder() + "/" + locked;
        ::chmod(path.c_str(), 0444);
        if (::access(path.c_str(), W_OK) == 0)
        {
            GTEST_SKIP() << "root may write any file";
        }
        {
            cGame game;
            StartMission(game, true);
            game.GetProfile(0)->SaveFile(true);
            game.GetProfile(0)->UnlockBug("mantis");
            cLogCapture log;
            game.SaveGame();
            EXPECT_FALSE(Logged(log, "Game saved."));
            EXPECT_TRUE(game.GetProfile(0)->IsMissionInProgress()) << "the old saved game still stands";
        }
        const std::string profile = ReadTextFile(UserFolder() + "/profile1.qsc");
        EXPECT_NE(profile.find("mantis"), std::string::npos) << profile;
        EXPECT_EQ(ReadTextFile(path), "sp \"Old\" 1\r\n");
        ::chmod(path.c_str(), 0644);
        ::unlink(path.c_str());
    }
}

TEST_F(cSaveGameTest, ContinuingWithoutBothFilesLoadsNothingAndClearsTheFlag)
{
    cGame game;
    StartMission(game, true);
    game.SaveGame();
    ASSERT_TRUE(game.GetProfile(0)->IsMissionInProgress());
    ASSERT_EQ(::unlink((UserFolder() + "/profile1_world.qsc").c_str()), 0);
    cLogCapture log;
    game.ContinueSavedGame();
    EXPECT_FALSE(game.IsLoadPending());
    EXPECT_FALSE(game.GetProfile(0)->IsMissionInProgress());
    EXPECT_TRUE(Logged(log, "Cannot continue saved game of profile 'profile1'. Its level or world file is missing."));
}

TEST_F(cSaveGameTest, ASavedGameContinuesWithItsWorldFromTheUserFolder)
{
    cGame game;
    StartMission(game, true);
    game.GetWorld()->SpawnEntity("kept", "STATIC");
    game.SaveGame();
    game.GetWorld()->Clear();
    game.ContinueSavedGame();
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    EXPECT_EQ(game.GetState(), cGame::kStateWorldRunning);
    EXPECT_NE(game.GetWorld()->FindEntity("kept"), nullptr);
    EXPECT_NE(game.GetWorld()->FindEntity("w1"), nullptr);
    EXPECT_TRUE(game.GetLevel()->IsSavedGame());
}

// The names of the entities of that list (the physics space's or a group's) among the names
// asked for, in the list's order.
template <typename tAt>
std::vector<std::string> OrderAmong(int count, tAt at, const std::vector<std::string>& asked)
{
    std::vector<std::string> order;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = at(i)->GetName().GetText();
        if (std::find(asked.begin(), asked.end(), name) != asked.end())
        {
            order.push_back(name);
        }
    }
    return order;
}

// What a continued world holds in the order its entities were made: the physics space, whose
// order is the order contacts are resolved in, and the groups that list them.
struct cMadeOrder
{
    std::vector<std::string> spawned;
    std::vector<std::string> space;
    std::vector<std::string> bugs;
    std::vector<std::string> nectars;
    bool operator==(const cMadeOrder&) const = default;
};

std::ostream& operator<<(std::ostream& out, const cMadeOrder& order)
{
    for (const auto* list : {&order.spawned, &order.space, &order.bugs, &order.nectars})
    {
        out << "[";
        for (const std::string& name : *list)
        {
            out << name << " ";
        }
        out << "] ";
    }
    return out;
}

// fileNames: the SpawnEntity names of the saved world's file.
cMadeOrder MadeOrder(cGame& game, const std::vector<std::string>& names, const std::vector<std::string>& fileNames)
{
    cGameWorld* world = game.GetWorld();
    cPhysicsSpace* space = world->GetPhysicsSpace();
    cGroup* bugs = game.GetInterpreter()->GetGroup("Bugs");
    cGroup* nectars = game.GetInterpreter()->GetGroup("Nectars");
    cMadeOrder order;
    order.spawned = fileNames;
    order.spawned.erase(std::remove_if(order.spawned.begin(), order.spawned.end(),
                                       [&](const std::string& name) {
                                           return std::find(names.begin(), names.end(), name) == names.end();
                                       }),
                        order.spawned.end());
    order.space = OrderAmong(space->GetEntityCount(), [&](int i) { return space->GetEntity(i); }, names);
    order.bugs = OrderAmong(bugs->GetMemberCount(), [&](int i) { return bugs->GetMember(i); }, names);
    order.nectars = OrderAmong(nectars->GetMemberCount(), [&](int i) { return nectars->GetMember(i); }, names);
    return order;
}

// A saved game writes its entities in the order the world made them, and a continue makes them
// in that order again: the physics space and the groups list them as the saved world did, and
// the next save writes the same order. In name order, where a bug touched two others at once,
// their pushes added up in another order and the continued fight parted from the saved one.
TEST_F(cSaveGameTest, AContinuedWorldMakesItsEntitiesInTheOrderTheSavedWorldMadeThem)
{
    struct cSpawn
    {
        const char* name;
        const char* tag;
    };
    const std::vector<std::vector<cSpawn>> worlds = {
        {{"zed", "BUG"}, {"amy", "BUG"}, {"max", "BUG"}},
        {{"drop2", "NECTAR"}, {"gate", "START"}, {"bee", "BUG"}, {"drop1", "NECTAR"}, {"ant", "BUG"}},
    };
    for (const std::vector<cSpawn>& spawns : worlds)
    {
        cGame game;
        StartMission(game, true);
        std::vector<std::string> names;
        for (const cSpawn& spawn : spawns)
        {
            ASSERT_NE(game.GetWorld()->SpawnEntity(spawn.name, spawn.tag), nullptr) << spawn.name;
            names.push_back(spawn.name);
        }
        game.SaveGame();
        const cMadeOrder saved =
            MadeOrder(game, names, SpawnedNames(SpawnLines(ReadTextFile(UserFolder() + "/profile1_world.qsc"))));
        EXPECT_EQ(saved.spawned, names);
        ASSERT_FALSE(saved.bugs.empty());

        game.ContinueSavedGame();
        ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
        game.SaveGame();
        const std::string again = ReadTextFile(UserFolder() + "/profile1_world.qsc");
        EXPECT_EQ(MadeOrder(game, names, SpawnedNames(SpawnLines(again))), saved) << names.front();
        // An edited world is written in name order still.
        ASSERT_TRUE(game.SaveWorld("edited"));
        std::vector<std::string> edited = SpawnedNames(SpawnLines(DataWorld("edited")));
        EXPECT_TRUE(std::is_sorted(edited.begin(), edited.end())) << names.front();
    }
}

// A game saved in name order, as saves were written before, continues with every entity, made
// in the file's order; it is saved again in that order.
TEST_F(cSaveGameTest, AGameSavedInNameOrderStillContinues)
{
    cGame game;
    StartMission(game, true);
    game.SaveGame();
    WriteTextFile(UserFolder() + "/profile1_world.qsc",
                  "SpawnEntity \"amy\" \"BUG\"\r\nSpawnEntity \"w1\" \"WAYPOINT\"\r\n"
                  "SpawnEntity \"zed\" \"BUG\"\r\n\r\n"
                  "> \"amy\"\r\n\t<\r\n\r\n> \"w1\"\r\n\t<\r\n\r\n> \"zed\"\r\n\t<\r\n\r\n");
    game.ContinueSavedGame();
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    for (const char* name : {"amy", "w1", "zed"})
    {
        EXPECT_NE(game.GetWorld()->FindEntity(name), nullptr) << name;
    }
    game.SaveGame();
    const std::vector<std::string> names = {"amy", "w1", "zed"};
    const cMadeOrder order =
        MadeOrder(game, names, SpawnedNames(SpawnLines(ReadTextFile(UserFolder() + "/profile1_world.qsc"))));
    EXPECT_EQ(order.spawned, names);
    EXPECT_EQ(order.space, (std::vector<std::string>{"amy", "zed"}));
}

// Mended: a medal popup running at the save started afresh at a continue, its essence paid
// later and the next medal's popup held back. It goes on where it stood, paying once.
TEST_F(cSaveGameTest, AMedalPopupRunningAtTheSaveGoesOnWhereItStood)
{
    cGame game;
    StartMission(game, true);
    cGameInterface* hud = game.GetWorld()->GetHUD();
    hud->AwardMedal(3);
    ASSERT_TRUE(TickUntil(game, [&] { return hud->GetPopupMedal() == 3 && hud->GetPopupTimer() < 7.0f; }));
    const float left = hud->GetPopupTimer();
    const int32_t essence = game.GetWorld()->GetPlayer(0)->GetEssenceCount();
    game.SaveGame();

    game.ContinueSavedGame();
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    hud = game.GetWorld()->GetHUD();
    int ticks = 0;
    // The battle is entered (and, with no enemy here, at once decided) in one frame.
    ASSERT_TRUE(TickUntil(game, [&] { return hud->GetScreenState() >= cGameInterface::kScreenBattle || ++ticks > 1000; }));
    EXPECT_EQ(hud->GetPopupMedal(), 3);
    EXPECT_EQ(hud->GetPopupTimer(), left);
    ASSERT_TRUE(TickUntil(game, [&] { return hud->GetPopupMedal() != 3 || ++ticks > 3000; }));
    EXPECT_EQ(game.GetWorld()->GetPlayer(0)->GetEssenceCount(), essence + 10);
    EXPECT_TRUE(hud->IsMedalShown(3));
}

// Mended: the flowers draw their bloom times from the application's random, which a continue
// left as it stood, so a continued battle's flowers bloomed at other times. The saved game
// ends with its state, which holds once the flowers read back have drawn theirs.
TEST_F(cSaveGameTest, TheRandomTheFlowersBloomByIsSavedAndHoldsOnceTheWorldIsReadBack)
{
    cGame game;
    StartMission(game, true);
    game.GetWorld()->SpawnEntity("bloom", "FLOWER")->Execute("sp \"FlowerType\" 1");
    game.GetRandom()->state = 0x12345678u;
    game.SaveGame();
    const std::string world = ReadTextFile(UserFolder() + "/profile1_world.qsc");
    const std::string last = "Save_FlowerRandom 12345678\r\n";
    ASSERT_GE(world.size(), last.size());
    EXPECT_EQ(world.substr(world.size() - last.size()), last);
    // An edited world has no such line.
    ASSERT_TRUE(game.SaveWorld("edited"));
    EXPECT_EQ(DataWorld("edited").find("Save_FlowerRandom"), std::string::npos);

    game.GetRandom()->state = 1u;
    game.ContinueSavedGame();
    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    ASSERT_NE(game.GetWorld()->FindEntity("bloom"), nullptr);
    EXPECT_EQ(game.GetRandom()->state, 0x12345678u);
}

// While a continue is pending the old battle still runs under the cover, but the level already
// holds the saved mission: a bug of the old world reaching the enemy's hive, or a tick starting
// the credits, leaves it as its file says. Once the continued world runs, both reach it.
TEST_F(cSaveGameTest, TheBattleUnderTheCoverOfAContinueLeavesTheSavedLevelAsItWasSaved)
{
    cGame game;
    StartMission(game, true);
    game.GetLevel()->SetProperty("Save_CurrentEnemyHP", 9.0f);
    game.SaveGame();
    game.ContinueSavedGame();
    ASSERT_TRUE(game.IsLoadPending());
    ASSERT_EQ(game.GetLevel()->GetEnemyBase(), 9.0f);
    game.DamageEnemyBase(1.0f);
    game.StartCredits();
    Tick(game, 10);
    game.DamageEnemyBase(1.0f);
    EXPECT_EQ(game.GetLevel()->GetEnemyBase(), 9.0f);
    EXPECT_FALSE(game.GetLevel()->IsCreditsRunning());

    ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
    game.DamageEnemyBase(1.0f);
    game.StartCredits();
    EXPECT_EQ(game.GetLevel()->GetEnemyBase(), 8.0f);
    EXPECT_TRUE(game.GetLevel()->IsCreditsRunning());
}
}  // namespace

namespace
{
// A saved game edited by hand to name a level outside the data folder, or one that does not exist:
// it continues, and every later use of the name (a high score, a replay) refuses the first with
// its message and finds no file for the second; nothing is written outside the user folder.
TEST_F(cSaveGameTest, ASavedGameNamingAnOutsideOrMissingLevelContinuesContained)
{
    for (const char* named : {"../../escape", "no_such_level"})
    {
        SCOPED_TRACE(named);
        cGame game;
        StartMission(game, true);
        game.SaveGame();
        const std::string levelFile = UserFolder() + "/profile1_level.qsc";
        WriteTextFile(levelFile, ReadTextFile(levelFile) + "sp \"OriginalName\" \"" + named + "\"\r\n");
        cLogCapture log;
        game.ContinueSavedGame();
        ASSERT_TRUE(TickUntil(game, [&] { return !game.IsLoadPending(); }));
        EXPECT_EQ(game.GetState(), cGame::kStateWorldRunning);
        EXPECT_NE(game.GetWorld()->FindEntity("w1"), nullptr);
        EXPECT_EQ(game.GetLevel()->GetLevelName(), named);
        const bool outside = std::string(named).rfind("..", 0) == 0;
        EXPECT_EQ(game.AddHighScoreForProfile(12.0f), outside ? cGame::cHighScores::kRows : 0);
        game.LoadLevel(named);
        EXPECT_FALSE(game.IsLoadPending());
        if (outside)
        {
            EXPECT_TRUE(Logged(log, "Cannot use level name '../../escape'. Name not allowed."));
        }
        struct stat info;
        EXPECT_NE(::stat((UserFolder() + "/../../escape.qsc").c_str(), &info), 0);
        EXPECT_NE(::stat((UserFolder() + "/../escape.qsc").c_str(), &info), 0);
    }
}
}  // namespace
