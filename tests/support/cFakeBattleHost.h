#pragma once
// A battle host for tests and benchmarks (no GoogleTest inside): a world body whose children
// are the battle's entities, a real physics space, class prototypes, the class-load inbox, two
// players' counters, the bug grid of its bodies pass, and recorders for what the entities ask of the HUD, the camera follow and
// the explosion light. Installed while it lives, like the world. Answers come from public
// fields the test sets; calls are recorded in order.
//
//   cFakeBattleHost host;
//   host.AddPrototype(QNEW ceBug());                 // owned
//   cBody* bug = host.SpawnEntity("ant", "BUG");     // a child of host.world, Init-ed
//   host.RemoveKilled();                             // as the world's frame begins
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cParticleSystem.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cBugGrid.h"
#include "game/entities/cClassLoadInbox.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceStart.h"
#include "source/base/cMatrix.h"

class cFakeBattleHost : public cBattleHost
{
public:
    struct cFlash
    {
        cVector position;
        uint32_t color;
        float intensity;
        float range;
        float duration;
    };
    struct cLaunch
    {
        std::string bugClass;
        int32_t side;
        int32_t gateIndex;
        bool captive;
        bool immediate;
    };
    struct cPlayer
    {
        bool exists = false;
        int32_t counters[int(ePlayerCounter::kCount)] = {};
        int32_t collectedNectar = 0;
        float hiveHealth = 25.0f;
    };

    cFakeBattleHost()
    {
        world.SetName("GameWorld");
        players[0].exists = true;
    }
    // Every entity goes first (a bug leaves the inbox as it goes), then the prototypes and the
    // particle systems.
    ~cFakeBattleHost() override
    {
        RemoveAllEntities();
        for (cBody* prototype : prototypes)
        {
            delete prototype;
        }
        for (auto& [name, system] : particleSystems)
        {
            delete system;
        }
    }

    // --- Set-up ---
    // Owned; SpawnEntity makes entities of its class tag through its Spawn.
    void AddPrototype(cBody* prototype) { prototypes.push_back(prototype); }
    // Owned; found by FindParticleHolder under that name.
    void AddParticleSystem(const std::string& name, cParticleSystem* system) { particleSystems[name] = system; }

    // --- The world's frame pieces ---
    // Every killed child: the entities that refer to it forget it (as the world's removal
    // does), it leaves the space, and it is deleted.
    int RemoveKilled()
    {
        std::vector<cBody*> killed;
        for (int i = 0; i < world.GetChildCount(); i++)
        {
            cBody* child = cBody::FromModule(world.GetChild(i));
            if (child != nullptr && child->IsDead())
            {
                killed.push_back(child);
            }
        }
        for (cBody* gone : killed)
        {
            RemoveEntity(gone);
        }
        return int(killed.size());
    }
    void RemoveEntity(cBody* gone)
    {
        gone->TellReferrers();
        if (followedBug == gone)
        {
            followedBug = nullptr;
        }
        if (auto* entity = dynamic_cast<cPhysicsEntity*>(gone); entity != nullptr && space.Contains(entity))
        {
            space.RemoveEntity(entity);
        }
        delete gone;
    }
    void RemoveAllEntities()
    {
        while (world.GetChildCount() > 0)
        {
            cModule* child = world.GetChild(world.GetChildCount() - 1);
            if (cBody* body = cBody::FromModule(child))
            {
                RemoveEntity(body);
            }
            else
            {
                world.RemoveChild(child);
            }
        }
    }
    // The children as they are now, so an update that spawns or kills does not disturb the walk.
    std::vector<cBody*> SnapshotChildren() const
    {
        std::vector<cBody*> children;
        for (int i = 0; i < world.GetChildCount(); i++)
        {
            if (cBody* child = cBody::FromModule(world.GetChild(i)))
            {
                children.push_back(child);
            }
        }
        return children;
    }
    // The bodies pass, as the world runs it: the grid is rebuilt from "Bugs" at the start and
    // each child is refreshed after its own update. Without the grid every search walks the group.
    void BeginBodiesPass()
    {
        cInterpreter* interpreter = cInterpreter::Get();
        if (withBugGrid)
        {
            bugGrid.BeginPass(interpreter != nullptr ? interpreter->GetGroup("Bugs") : nullptr);
        }
    }
    void UpdateInPass(cBody* child, float step, float frameTime)
    {
        child->Update(step, frameTime);
        if (withBugGrid)
        {
            bugGrid.Refresh(child);
        }
    }
    void EndBodiesPass()
    {
        if (withBugGrid)
        {
            bugGrid.EndPass();
        }
    }
    void UpdateTransforms()
    {
        cMatrix identity;
        identity.SetIdentity();
        world.UpdateTransform(identity, true);
    }

    // --- HUD ---
    int32_t GetHudState() const override { return hudState; }
    bool IsMedalWon(int32_t medal) const override
    {
        return std::find(medalsWon.begin(), medalsWon.end(), medal) != medalsWon.end();
    }
    void SetMedalWon(int32_t medal) override
    {
        medalsSet.push_back(medal);
        medalsWon.push_back(medal);
    }
    void AwardMedal(int32_t medal) override
    {
        medalsAwarded.push_back(medal);
        if (!IsMedalWon(medal))
        {
            medalsWon.push_back(medal);
        }
    }
    void ShowVictory(const cString& reason) override { victories.push_back(reason.GetText()); }
    void HideSaveQuitButton() override { saveQuitHidden++; }

    // --- Entities ---
    cBody* SpawnEntity(const cString& name, const cString& classTag) override
    {
        for (cBody* prototype : prototypes)
        {
            if (prototype->GetTag().Equals(classTag))
            {
                cBody* spawned = prototype->Spawn(name);
                spawned->AddToParent(&world);
                spawned->Init();
                if (spawned->IsInGroup("PhysicsEntities") != nullptr)
                {
                    space.AddEntity(static_cast<cPhysicsEntity*>(spawned));
                }
                return spawned;
            }
        }
        return nullptr;
    }
    // The world's launcher, short of its sound and medal: the gate, the side, the place and
    // facing, the first waypoint, the gate's launch, captives, then the class.
    ceBug* LaunchBug(const cString& bugClass, int32_t side, int32_t gateIndex, bool captive, bool immediate) override
    {
        launches.push_back({bugClass.GetText(), side, gateIndex, captive, immediate});
        ceStart* gate = FindStart(side, gateIndex);
        if (gate == nullptr || gate->IsBurning())
        {
            return nullptr;
        }
        auto* bug = static_cast<ceBug*>(SpawnEntity(bugClass, "BUG"));
        if (bug == nullptr)
        {
            return nullptr;
        }
        bug->LeaveGate(*gate, side, captive);
        bug->SetBugClass(bugClass, !immediate);
        return bug;
    }
    cBody* FindEntity(const cString& name) const override { return cBody::FromModule(world.FindChild(name)); }
    void SetFollowedBug(ceBug* bug) override { followedBug = bug; }
    cClassLoadInbox* GetClassLoadInbox() override { return withInbox ? &inbox : nullptr; }

    ceStart* FindStart(int32_t side, int32_t index) const
    {
        for (int i = 0; i < world.GetChildCount(); i++)
        {
            cModule* child = world.GetChild(i);
            if (child->GetTag().Equals("START"))
            {
                auto* gate = static_cast<ceStart*>(child);
                if (gate->GetSideID() == side && gate->GetIndex() == index)
                {
                    return gate;
                }
            }
        }
        return nullptr;
    }

    // --- Map and effects ---
    float GetFlyHeight() const override { return flyHeight; }
    cVector GetOffset() const override { return offset; }
    float GetWidth() const override { return width; }
    float GetHeight() const override { return height; }
    uint32_t GetDustColor() const override { return dustColor; }
    cParticleSystem* FindParticleHolder(const cString& name) const override
    {
        auto found = particleSystems.find(name.GetText());
        return found != particleSystems.end() ? found->second : nullptr;
    }
    ceCamera* GetCamera() const override { return withCamera ? &camera : nullptr; }
    void FlashLight(const cVector& position, uint32_t color, float intensity, float range, float duration) override
    {
        flashes.push_back({position, color, intensity, range, duration});
    }

    // --- Players ---
    bool HasPlayer(int32_t player) const override { return Player(player) != nullptr; }
    int32_t GetPlayerCounter(int32_t player, ePlayerCounter counter) const override
    {
        const cPlayer* found = Player(player);
        return found != nullptr ? found->counters[int(counter)] : 0;
    }
    void SetPlayerCounter(int32_t player, ePlayerCounter counter, int32_t value) override
    {
        if (cPlayer* found = Player(player))
        {
            found->counters[int(counter)] = value;
        }
    }
    int32_t AddPlayerCounter(int32_t player, ePlayerCounter counter, int32_t amount) override
    {
        cPlayer* found = Player(player);
        return found != nullptr ? (found->counters[int(counter)] += amount) : 0;
    }
    void AddCollectedNectar(int32_t player, int32_t amount) override
    {
        if (cPlayer* found = Player(player))
        {
            found->collectedNectar += amount;
        }
    }
    void DamageHive(int32_t player, float amount) override
    {
        if (cPlayer* found = Player(player))
        {
            found->hiveHealth = std::max(0.0f, found->hiveHealth - amount);
        }
    }

    // --- Start gates ---
    void BurnGate(ceStart& gate) override
    {
        burnedGates.push_back(&gate);
        gate.SetBurning();
    }
    int32_t CountGateHit(ceStart& gate) override
    {
        gate.AddHit();
        return gate.GetHitCount();
    }

    // The battle world's body: its children are the entities.
    class cWorldBody : public cBody
    {
    public:
        cWorldBody() { SetTag("GAMEWORLD"); }
    } world;
    cPhysicsSpace space;
    cClassLoadInbox inbox;
    cBugGrid bugGrid;
    // Off: the bodies pass leaves the grid idle (the plain scan of a cross-check).
    bool withBugGrid = true;
    // Off: the host has no inbox, and deferred class loads run at once.
    bool withInbox = true;
    mutable ceCamera camera;
    bool withCamera = true;

    int32_t hudState = kHudBattle;
    std::vector<int32_t> medalsWon;
    std::vector<int32_t> medalsSet;      // every SetMedalWon, in order
    std::vector<int32_t> medalsAwarded;  // every AwardMedal, in order
    std::vector<std::string> victories;
    int saveQuitHidden = 0;
    std::vector<cLaunch> launches;
    ceBug* followedBug = nullptr;
    std::vector<cFlash> flashes;
    std::vector<ceStart*> burnedGates;
    cPlayer players[2];

    float flyHeight = 60.0f;
    cVector offset{0.0f, -50.0f, 0.0f};
    float width = 280.0f;
    float height = 200.0f;
    uint32_t dustColor = 0;

private:
    cPlayer* Player(int32_t index)
    {
        return index >= 0 && index < 2 && players[index].exists ? &players[index] : nullptr;
    }
    const cPlayer* Player(int32_t index) const
    {
        return index >= 0 && index < 2 && players[index].exists ? &players[index] : nullptr;
    }

    std::vector<cBody*> prototypes;
    std::map<std::string, cParticleSystem*> particleSystems;
};
