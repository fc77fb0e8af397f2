#pragma once
// Shared by the tests of the level in a battle: the battle world's fixture (a set-up world, a
// headless renderer, the fake game context whose current level is the fixture's level), the
// application root for its time source so that the level's draws are reproducible, the game
// sounds recorded, and helpers that give the world its enemy gates, bugs of a class and side,
// and frames in the application's order (the level, then the world).
//
//   class cMyTest : public cLevelWorldTest {};
//   TEST_F(cMyTest, ...) { AddEnemyGates(3); StartBattle(); level.Execute("sendenemy ant 1"); Frame(0.1f); }
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/cQorrin.h"
#include "game/entities/GameSound.h"
#include "game/entities/ceBug.h"
#include "game/world/cGameInterface.h"
#include "source/base/cMatrix.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/cApplicationFakes.h"

// Notes every game sound instead of playing it.
class cRecordedSounds : public cGameSoundSink
{
public:
    void PlaySound(const cString& name, float volume, float pan, float pitch) override
    {
        played.push_back(name.GetText());
        (void)volume;
        (void)pan;
        (void)pitch;
    }
    std::vector<std::string> played;
};

class cLevelWorldTest : public cWorldTest
{
protected:
    // Gate i of a side stands at x = 1000 i (y = 500 for the enemy) and aims along y, so a
    // launched bug's x tells its lane.
    static constexpr float kLaneSpacing = 1000.0f;

    cLevelWorldTest()
    {
        application.SetTimeSource(&time);
        // Constructed before the time source was in: seeded again from the fake tick.
        level.Reset();
        MakeFolder("Data/Scripts/Bugs");
        MakeFolder("Data/Scripts/Levels");
    }

    void AddGates(int32_t side, int count)
    {
        for (int lane = 0; lane < count; lane++)
        {
            std::string name = "Start" + std::to_string(side) + "_" + std::to_string(lane);
            AddGate(name.c_str(), side, lane, cVector{kLaneSpacing * float(lane), side == 1 ? 500.0f : 0.0f, 0.0f});
        }
    }

    // The world begun and the HUD in its battle state.
    void StartBattle()
    {
        world->Begin();
        Hud()->SetScreen(cGameInterface::kScreenBattle);
    }

    cGameInterface* Hud() { return world->GetHUD(); }

    // One application frame: the level, then the world's own.
    void Frame(float dt)
    {
        level.Update(dt);
        world->Update(dt, dt);
        world->UpdateTransform(cMatrix(), true);
        NoteLaunches();
    }

    // Every bug of the world in the group's order.
    std::vector<ceBug*> Bugs()
    {
        std::vector<ceBug*> bugs;
        for (cModule* member : interpreter->GetGroup("Bugs")->GetMembers())
        {
            if (auto* bug = dynamic_cast<ceBug*>(member))
            {
                bugs.push_back(bug);
            }
        }
        return bugs;
    }

    // (class, lane) of every bug of side 1 launched since the last RemoveBugs (not those AddBug
    // placed), in launch order; noted after every frame, so a bug that has gone since counts.
    std::vector<std::pair<std::string, int>> EnemyLaunches()
    {
        NoteLaunches();
        return launches;
    }
    // A bug of that class and side placed in the world without a gate.
    ceBug* AddBug(const char* bugClass, int32_t side)
    {
        auto* bug = static_cast<ceBug*>(world->SpawnEntity(bugClass, "BUG"));
        bug->SetSide(side);
        bug->SetBugClass(bugClass, false);
        placed.push_back(bug);
        return bug;
    }

    // Every bug removed, placed or launched, and the launches forgotten.
    void RemoveBugs()
    {
        for (ceBug* bug : Bugs())
        {
            world->RemoveEntity(bug);
        }
        placed.clear();
        seen.clear();
        launches.clear();
    }

    // New side-1 bugs join the launches; gone ones leave the seen list (their memory is reused).
    void NoteLaunches()
    {
        std::vector<ceBug*> present = Bugs();
        std::erase_if(seen,
                      [&](ceBug* bug) { return std::find(present.begin(), present.end(), bug) == present.end(); });
        for (ceBug* bug : present)
        {
            if (bug->GetSide() != 1 || std::find(seen.begin(), seen.end(), bug) != seen.end() ||
                std::find(placed.begin(), placed.end(), bug) != placed.end())
            {
                continue;
            }
            seen.push_back(bug);
            launches.emplace_back(bug->GetClassName().GetText(), int(bug->GetPosition().x / kLaneSpacing + 0.5f));
        }
    }

    // The language table from (id, text) pairs, loaded into the interpreter.
    void WriteTexts(const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        std::string bytes;
        for (const auto& [id, text] : pairs)
        {
            bytes += id + '\0' + text + '\0';
        }
        WriteTextFile("Data/Scripts/lang0.qln", bytes);
        interpreter->LoadLanguage();
    }

    static uint32_t NextState(uint32_t state) { return state * 69069u + 1u; }

    cFakeTimeSource time;
    cQorrin application;  // only for its time source
    cRecordedSounds sounds;
    std::vector<ceBug*> placed;
    std::vector<ceBug*> seen;
    std::vector<std::pair<std::string, int>> launches;
};
