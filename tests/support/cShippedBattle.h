#pragma once
// A battle of the classes the game ships, for tests and benchmarks alike (no GoogleTest inside):
// the battle core's scratch "Data" is made of links to the project's real, baked Data/ (class
// scripts, models, animations, materials), so bugs load as the game loads them, headless. Ants,
// little beetles, stag beetles, bees and militants take turns at the gates of a few lanes, half
// of the crowd on each side; at the start the crowd is set down along the lanes as a running
// battle spreads it, and every loss is replaced before the next frame. Each frame tallies what
// shows the crowd fights: bugs hurt (their health fell), bugs killed, bugs launched again and the
// projectiles in flight at its end.
//
//   cShippedBattle battle(500, 3);
//   battle.Frame();  // 1/60 s
//   battle.tally.hits;
#include <cstdint>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <functional>
#include <utility>
#include <vector>

#include "engine/graphics/cAnimatedObject.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceStart.h"
#include "source/base/cRandom.h"
#include "tests/support/cBattleCore.h"

// What the frames since the tally was cleared did.
struct cBattleTally
{
    int64_t hits = 0;
    int64_t deaths = 0;
    int64_t relaunches = 0;
    int64_t projectileFrames = 0;  // projectiles in flight, summed over the frames
    int peakProjectiles = 0;
};

// Tallies a frame of any battle's entities (the children of its world): hurt, killed, in flight.
class cFightWatch
{
public:
    void Before(const cModule& world)
    {
        healthBefore.clear();
        for (int i = 0; i < world.GetChildCount(); i++)
        {
            if (const ceBug* bug = LivingBug(world.GetChild(i)))
            {
                healthBefore.push_back({bug, bug->GetCurrentHealth()});
            }
        }
        // Looked up by the bug, as a map would, without a node for each bug every frame.
        std::sort(healthBefore.begin(), healthBefore.end(), ByBug);
    }
    void After(const cModule& world, cBattleTally& tally) const
    {
        int flying = 0;
        for (int i = 0; i < world.GetChildCount(); i++)
        {
            const cBody* body = cBody::FromModule(const_cast<cModule*>(world.GetChild(i)));
            if (body == nullptr)
            {
                continue;
            }
            flying += body->GetTag().Equals("PROJECTILE") && !body->IsDead() ? 1 : 0;
            auto before = body->GetTag().Equals("BUG") ? Find(static_cast<const ceBug*>(body)) : healthBefore.end();
            if (before == healthBefore.end())
            {
                continue;
            }
            auto* bug = static_cast<const ceBug*>(body);
            // Killed this frame: its health reached nothing (a dying bug stays a while).
            const bool killed = bug->IsDead() || bug->GetCurrentHealth() <= 0.0f;
            tally.deaths += before->second > 0.0f && killed ? 1 : 0;
            tally.hits += bug->GetCurrentHealth() < before->second ? 1 : 0;
        }
        tally.projectileFrames += flying;
        tally.peakProjectiles = std::max(tally.peakProjectiles, flying);
    }

private:
    using cHealth = std::pair<const ceBug*, float>;

    static bool ByBug(const cHealth& a, const cHealth& b) { return std::less<const ceBug*>()(a.first, b.first); }

    std::vector<cHealth>::const_iterator Find(const ceBug* bug) const
    {
        auto found = std::lower_bound(healthBefore.begin(), healthBefore.end(), cHealth{bug, 0.0f}, ByBug);
        return found != healthBefore.end() && found->first == bug ? found : healthBefore.end();
    }

    static const ceBug* LivingBug(const cModule* child)
    {
        const cBody* body = cBody::FromModule(const_cast<cModule*>(child));
        if (body == nullptr || body->IsDead() || !body->GetTag().Equals("BUG"))
        {
            return nullptr;
        }
        return static_cast<const ceBug*>(body);
    }

    std::vector<cHealth> healthBefore;  // sorted by the bug
};

class cShippedBattle
{
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr const char* kClasses[] = {"ant", "littlebeetle", "stagbeetle", "bee", "militant"};

    // count bugs on lanes lanes of laneLength units; seed places the first crowd.
    cShippedBattle(int count, int lanes, float laneLength = 1200.0f, uint32_t seed = 20261220u)
        : count(count), lanes(lanes), laneLength(laneLength)
    {
        random.state = seed;
        ready = core.scratch.IsReady() && LinkShippedData();
        if (!ready)
        {
            return;
        }
        BuildMap();
        Refill(true);
        relaunches = 0;
    }

    bool IsReady() const { return ready; }

    // Losses replaced, then one frame of the battle core, tallied.
    void Frame()
    {
        Refill(false);
        tally.relaunches += relaunches;
        relaunches = 0;
        watch.Before(core.host.world);
        core.Frame(kFrame);
        watch.After(core.host.world, tally);
    }

    // The living bugs in child order.
    std::vector<ceBug*> LivingBugs()
    {
        std::vector<ceBug*> bugs;
        for (cBody* child : core.host.SnapshotChildren())
        {
            if (ceBug* bug = AsLivingBug(child))
            {
                bugs.push_back(bug);
            }
        }
        return bugs;
    }

    // FNV-1a over the bytes of the floats given, in order.
    struct cHash
    {
        uint64_t value = 1469598103934665603ull;
        void Add(float f)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof(bits));
            for (int i = 0; i < 4; i++)
            {
                value = (value ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
            }
        }
        void Add(const cVector& v)
        {
            Add(v.x);
            Add(v.y);
            Add(v.z);
        }
        void Add(const cMatrix& matrix)
        {
            for (float f : matrix.m)
            {
                Add(f);
            }
        }
    };

    // Every living bug's position and health.
    uint64_t StateHash()
    {
        cHash hash;
        for (ceBug* bug : LivingBugs())
        {
            hash.Add(bug->GetPosition());
            hash.Add(bug->GetCurrentHealth());
        }
        return hash.value;
    }

    // Every part's bone matrix and world matrix, of every living bug's model.
    uint64_t BoneHash()
    {
        cHash hash;
        for (ceBug* bug : LivingBugs())
        {
            if (cAnimatedObject* model = bug->GetModel())
            {
                for (int i = 0; i < model->GetPartCount(); i++)
                {
                    hash.Add(model->GetPart(i)->GetBoneMatrix());
                    hash.Add(model->GetPart(i)->GetWorldMatrix());
                }
            }
        }
        return hash.value;
    }

    cBattleCore core;
    cBattleTally tally;

private:
    static ceBug* AsLivingBug(cBody* child)
    {
        if (!child->GetTag().Equals("BUG") || child->IsDead())
        {
            return nullptr;
        }
        return static_cast<ceBug*>(child);
    }

    bool LinkShippedData()
    {
        const std::filesystem::path shipped = std::filesystem::path(QORRIN_SOURCE_DIR) / "Data";
        if (!std::filesystem::exists(shipped / "Scripts/Bugs/ant.qsc"))
        {
            return false;
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(shipped, error))
        {
            std::filesystem::create_symlink(entry.path(), core.scratch.Path() / "Data" / entry.path().filename(),
                                            error);
            if (error)
            {
                return false;
            }
        }
        return !error;
    }

    float LaneX(int lane) const { return 300.0f * (float(lane) - float(lanes - 1) / 2.0f); }

    // Gates at y = -length/2 (side 0) and length/2 (side 1), three waypoints between, on each lane.
    void BuildMap()
    {
        for (int lane = 0; lane < lanes; lane++)
        {
            const float x = LaneX(lane);
            const std::string name = std::to_string(lane);
            ceStart* home = core.AddStart("Home" + name, 0, lane, {x, -laneLength / 2.0f, 0.0f});
            ceStart* enemy = core.AddStart("Enemy" + name, 1, lane, {x, laneLength / 2.0f, 0.0f});
            enemy->SetDirection(cVector{0.0f, -1.0f, 0.0f});
            std::vector<cBody*> points = {home};
            for (int point = 1; point < 4; point++)
            {
                points.push_back(core.AddWaypoint("Lane" + name + "_" + std::to_string(point),
                                                  {x, -laneLength / 2.0f + laneLength / 4.0f * float(point), 0.0f}));
            }
            points.push_back(enemy);
            for (size_t i = 1; i < points.size(); i++)
            {
                points[i - 1]->Connect(points[i], false);
            }
        }
        core.host.UpdateTransforms();
    }

    // The living bugs of each side, in one walk.
    std::array<int, 2> CountBugs()
    {
        std::array<int, 2> bugs{0, 0};
        for (int i = 0; i < core.host.world.GetChildCount(); i++)
        {
            cBody* child = cBody::FromModule(core.host.world.GetChild(i));
            ceBug* bug = child != nullptr ? AsLivingBug(child) : nullptr;
            if (bug != nullptr && (bug->GetSide() == 0 || bug->GetSide() == 1))
            {
                bugs[bug->GetSide()]++;
            }
        }
        return bugs;
    }

    // Each side back to its half, the classes and lanes in turn. A side's launches leave the
    // other's count as it was, so both are counted before either launches.
    void Refill(bool spread)
    {
        const int classCount = int(sizeof(kClasses) / sizeof(kClasses[0]));
        const std::array<int, 2> living = CountBugs();
        for (int side = 0; side < 2; side++)
        {
            for (int live = living[side]; live < count / 2; live++, turn++)
            {
                const int lane = turn % lanes;
                ceBug* bug = core.host.LaunchBug(kClasses[(turn / lanes) % classCount], side, lane, false, false);
                relaunches += bug != nullptr ? 1 : 0;
                if (bug != nullptr && spread)
                {
                    const float halfWidth = 60.0f;
                    bug->SetPosition(cVector{LaneX(lane) + random.Range(-halfWidth, halfWidth),
                                             random.Range(-laneLength / 2.0f, laneLength / 2.0f), 0.0f});
                }
            }
        }
    }

    int count;
    int lanes;
    float laneLength;
    bool ready = false;
    int turn = 0;
    int64_t relaunches = 0;
    cRandom random;
    cFightWatch watch;
};
