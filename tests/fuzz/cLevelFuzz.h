#pragma once
// Fuzz harness of level scripts and saved games: the input is a level script
// and its world's script, cut apart at kMarker. As a level the first part is
// Data/Scripts/Levels/fuzz.qsc and the second Data/Worlds/fuzz.qsc; as a
// saved game they are the user folder's "fuzz_level.qsc" and "fuzz_world.qsc",
// continued as the story map continues a saved mission. The level loads
// with the level as its script's context, its world is built into the live
// battle world (the input's world, whatever the level names: a name from a
// file never picks which file the harness reads), the HUD shows the battle,
// and then 240 frames run the level, the world and the HUD in the
// application's order. No crash, no leak, no frame over a second, no file
// written outside the user folders (cFuzzBattle).
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/core/cQorrin.h"
#include "game/world/cGameInterface.h"
#include "tests/fuzz/cFuzzBattle.h"

class cLevelFuzz
{
public:
    enum class eForm
    {
        Level,
        SavedGame
    };
    static constexpr const char* kMarker = "\n##world##\n";
    static constexpr int kFrames = 240;

    explicit cLevelFuzz(eForm kind) : form(kind)
    {
        std::string user = "AppData";
        for (const char* part : {"/TovrelGames", "/Mandibo"})
        {
            user += part;
            ::mkdir(user.c_str(), 0700);
        }
        userFolder = user + "/";
    }

    void Run(const uint8_t* data, size_t size)
    {
        std::vector<std::string> parts = SplitFuzzInput(data, size, kMarker, 2);
        parts.resize(2);
        const bool saved = form == eForm::SavedGame;
        const std::string levelFile = saved ? userFolder + "fuzz_level.qsc" : "Data/Scripts/Levels/fuzz.qsc";
        const std::string worldFile = saved ? userFolder + "fuzz_world.qsc" : "Data/Worlds/fuzz.qsc";
        cFuzzFolder::Write(levelFile, parts[0]);
        cFuzzFolder::Write(worldFile, parts[1]);
        battle.Run({levelFile, worldFile}, [&] {
            battle.level->Load(saved ? "fuzz_level" : "fuzz", saved);
            battle.context.levelType = battle.level->GetStringProperty("Type");
            battle.context.levelSavedGame = saved;
            battle.BuildWorld(saved ? std::string(cLevel::kUserFolder) + "fuzz_world" : "Worlds/fuzz", "fuzz");
            battle.world->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
            battle.Frames(kFrames, true);
        });
    }

private:
    eForm form;
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    std::string userFolder;
    cFuzzBattle battle;
};
