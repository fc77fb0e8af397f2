// A crowd full of references between entities (bugs on waypoints, riding and poisoning each
// other, carrying drops; projectiles with targets and owners; drops on flowers, bugs and
// waypoints; start arrows on gates) loses a batch of them: afterwards no entity names a deleted
// one, and every reference to a survivor is as it was. The world tells only the entities that
// registered a reference, so an entity field kept without registering fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/entities/ceBug.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceGameGizmo.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceProjectile.h"
#include "source/base/cRandom.h"
#include "tests/game/world/WorldTestSupport.h"

namespace
{
// Every entity an entity names, by field.
using cReferences = std::map<std::string, const void*>;

// Picks the getters to read by the entity's tag, and a tag not listed here gives an empty map. The
// test compares only what this returns, so a new reference field on an entity goes unchecked until
// it is added here.
cReferences ReferencesOf(cModule* child)
{
    cReferences held;
    const cString& tag = child->GetTag();
    if (tag == "BUG")
    {
        // The cast is unchecked and relies on the tag alone, so each tag must stay paired with its
        // class.
        auto* bug = static_cast<ceBug*>(child);
        held["current waypoint"] = bug->GetCurrentWaypoint();
        held["next waypoint"] = bug->GetNextWaypoint();
        held["ride host"] = bug->GetRideHost();
        held["poisoner"] = bug->GetPoisoner();
        held["carried nectar"] = bug->GetCarriedNectar();
        // Each spike slot gets its own key, so losing one spike can't be hidden by another that
        // stays.
        for (int slot = 0; slot < ceBug::kHeldSpikes; slot++)
        {
            held["spike " + std::to_string(slot)] = bug->GetHeldSpike(slot);
        }
    }
    else if (tag == "PROJECTILE")
    {
        auto* projectile = static_cast<ceProjectile*>(child);
        held["target"] = projectile->GetTarget();
        held["owner"] = projectile->GetOwner();
    }
    else if (tag == "NECTAR")
    {
        auto* nectar = static_cast<ceNectar*>(child);
        held["flower"] = nectar->GetFlower();
        held["carrier"] = nectar->GetCarrier();
        held["waypoint"] = nectar->GetWaypoint();
    }
    else if (tag == "FLOWER")
    {
        held["nectar"] = static_cast<ceFlower*>(child)->GetNectar();
    }
    else if (tag == "GAMEGIZMO")
    {
        held["gate"] = static_cast<ceGameGizmo*>(child)->GetGate();
    }
    else if (tag == "MOUSERAYCAST")
    {
        held["hit"] = static_cast<ceMouseRayCast*>(child)->GetHit();
    }
    return held;
}

class cWorldReferencesTest : public cWorldTest
{
protected:
    cWorldReferencesTest()
    {
        MakeFolder("Data/Scripts/Bugs");
        WriteData("Scripts/Bugs/crowd.qsc", {"sp \"InitialHealth\" 50", "sp \"Speed\" 10"});
        // A fixed seed makes the picks and the doomed batches repeat from run to run.
        random.state = 20261220u;
    }

    // The tag must belong to class T, since the cast is not checked.
    template <typename T>
    T* Spawn(const char* name, const char* tag)
    {
        auto* entity = static_cast<T*>(world->SpawnEntity(name, tag));
        entity->SetPosition(cVector{random.Range(-500.0f, 500.0f), random.Range(-500.0f, 500.0f), 0.0f});
        return entity;
    }
    template <typename T>
    T* Pick(const std::vector<T*>& list)
    {
        // The list must not be empty, which is why Fill makes gates, waypoints, flowers and bugs
        // before anything that picks from them.
        return list[size_t(random.Index(int(list.size())))];
    }

    // The crowd, every kind of reference made many times over.
    void Fill()
    {
        for (int i = 0; i < 6; i++)
        {
            // The two numbers give six different pairs: Start0 gets 0 and 0, Start1 gets 1 and 0,
            // up to Start5 with 1 and 2.
            gates.push_back(AddGate(cString::Format("Start%d", i).GetText(), i % 2, i / 2));
        }
        for (int i = 0; i < 12; i++)
        {
            waypoints.push_back(Spawn<ceWayPoint>("WayPoint", "WAYPOINT"));
        }
        // Gates join the waypoints here, so a bug or a drop can name a gate as its waypoint, and
        // killing gates cuts those references too.
        std::vector<ceWayPoint*> pathPoints(waypoints.begin(), waypoints.end());
        pathPoints.insert(pathPoints.end(), gates.begin(), gates.end());
        for (int i = 0; i < 4; i++)
        {
            flowers.push_back(Spawn<ceFlower>("Flower", "FLOWER"));
        }
        for (int i = 0; i < 60; i++)
        {
            ceBug* bug = Spawn<ceBug>("Bug", "BUG");
            bug->SetBugClass("crowd", false);
            ASSERT_TRUE(bug->IsReady());
            bug->SetCurrentWaypoint(Pick(pathPoints));
            bug->SetNextWaypoint(Pick(pathPoints));
            bugs.push_back(bug);
        }
        // A second pass, because a bug may pick any of the sixty, including ones spawned after it.
        for (ceBug* bug : bugs)
        {
            ceBug* other = Pick(bugs);
            // A bug never rides itself, so a few may be left without a host. The poisoner below
            // has no such check and can be the bug itself.
            if (other != bug)
            {
                bug->SetRideHost(other);
            }
            bug->TakeDamage(0.0f, 0.0f, 5.0f, Pick(bugs));
        }
        for (int i = 0; i < 30; i++)
        {
            auto* projectile = Spawn<ceProjectile>("Projectile", "PROJECTILE");
            projectile->Launch(Pick(bugs), Pick(bugs), 10.0f, "", 0, 60.0f, cVector{0.0f, 0.0f, 0.0f}, 0xFFFFFFFF,
                               1.0f, false, 0.0f);
            projectiles.push_back(projectile);
        }
        for (int i = 0; i < 24; i++)
        {
            auto* nectar = Spawn<ceNectar>("Nectar", "NECTAR");
            // With 24 drops, eight go to flowers, eight to bugs and eight to waypoints.
            switch (i % 3)
            {
            case 0:
                nectar->SetFlower(Pick(flowers));
                break;
            case 1:
                nectar->GiveToBug(Pick(bugs));
                break;
            default:
                nectar->SetWaypoint(Pick(pathPoints));
                break;
            }
            nectars.push_back(nectar);
        }
        for (int i = 0; i < 4; i++)
        {
            auto* gizmo = Spawn<ceGameGizmo>("Gizmo", "GAMEGIZMO");
            gizmo->AttachToStart(Pick(gates));
            gizmos.push_back(gizmo);
        }
    }

    // The lists hold plain pointers to entities of the world just cleared. They must be emptied
    // before the next Fill, or Pick could hand out an entity of the previous case.
    void Forget()
    {
        gates.clear();
        waypoints.clear();
        flowers.clear();
        bugs.clear();
        projectiles.clear();
        nectars.clear();
        gizmos.clear();
    }

    // Each child's references, by the child.
    std::map<cModule*, cReferences> Survey() const
    {
        std::map<cModule*, cReferences> survey;
        for (int i = 0; i < world->GetChildCount(); i++)
        {
            survey[world->GetChild(i)] = ReferencesOf(world->GetChild(i));
        }
        return survey;
    }

    // One in every `every` of the list, from a seeded start.
    template <typename T>
    void Doom(const std::vector<T*>& list, int every, std::set<const void*>& doomed)
    {
        // The start lies below the step: with 60 bugs and a step of 3, twenty die whichever start
        // is drawn. A step of 1 takes the whole list. The step must be above 0, or the loop would
        // not advance.
        for (size_t i = size_t(random.Index(every)); i < list.size(); i += size_t(every))
        {
            list[i]->Kill();
            // References are compared as untyped addresses, and a base part may sit at another
            // address than the whole object. Both are stored so that a getter returning either
            // pointer type is recognised.
            doomed.insert(list[i]);
            doomed.insert(static_cast<cBody*>(list[i]));
        }
    }

    cRandom random;
    std::vector<ceStart*> gates;
    std::vector<ceWayPoint*> waypoints;
    std::vector<ceFlower*> flowers;
    std::vector<ceBug*> bugs;
    std::vector<ceProjectile*> projectiles;
    std::vector<ceNectar*> nectars;
    std::vector<ceGameGizmo*> gizmos;
};

// Each case surveys the full crowd, kills a batch, has the world remove it, then surveys the
// survivors and compares field by field with the first survey.
TEST_F(cWorldReferencesTest, ABatchOfDeathsLeavesNoReferenceToTheDeadAndEveryOtherAsItWas)
{
    struct cCase
    {
        const char* name;
        int bugs, projectiles, nectars, flowers, waypoints, gates, gizmos;  // one in every n dies; 0: none
    };
    // In the third row, for example, two of four flowers, three of twelve waypoints and three of
    // six gates die. The last row's 1 dooms all sixty bugs.
    const cCase cases[] = {
        {"bugs only", 3, 0, 0, 0, 0, 0, 0},
        {"what bugs hold", 0, 2, 2, 0, 3, 0, 0},
        {"what drops and arrows hold", 0, 0, 0, 2, 4, 2, 0},
        {"a bit of everything", 4, 3, 3, 3, 5, 3, 2},
        {"nearly all bugs", 1, 0, 0, 0, 0, 0, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The random state is not reset between cases, so each one gets a different crowd.
        world->Clear();
        Forget();
        Fill();
        // Taken before any Kill, so it records the references as Fill left them.
        const std::map<cModule*, cReferences> before = Survey();
        std::set<const void*> doomed;
        auto doom = [&](const auto& list, int every)
        {
            if (every > 0)
            {
                Doom(list, every, doomed);
            }
        };
        doom(bugs, c.bugs);
        doom(projectiles, c.projectiles);
        doom(nectars, c.nectars);
        doom(flowers, c.flowers);
        doom(waypoints, c.waypoints);
        doom(gates, c.gates);
        doom(gizmos, c.gizmos);
        ASSERT_FALSE(doomed.empty());

        // From here on the doomed addresses are only compared, never followed.
        world->RemoveKilledEntities();

        int kept = 0;
        int dropped = 0;
        for (const auto& [child, now] : Survey())
        {
            auto was = before.find(child);
            ASSERT_NE(was, before.end()) << "a child appeared: " << child->GetName().GetText();
            for (const auto& [field, target] : now)
            {
                SCOPED_TRACE(std::string(child->GetName().GetText()) + " " + field);
                // The keys depend on the tag alone, so a surviving child has the same fields in
                // both surveys and the lookup finds each.
                const void* earlier = was->second.at(field);
                // Null is never in the doomed set, so a cleared field passes.
                EXPECT_EQ(doomed.count(target), 0u);
                // A field that named a doomed entity must now be null, not moved to another one. A
                // field that was null before counts as neither dropped nor kept.
                if (doomed.count(earlier) != 0)
                {
                    EXPECT_EQ(target, nullptr);
                    dropped++;
                }
                else if (earlier != nullptr)
                {
                    EXPECT_EQ(target, earlier);
                    kept++;
                }
            }
        }
        // The batch really cut references, and left many standing.
        EXPECT_GT(dropped, 0);
        // Even when all the bugs die, drops on flowers and waypoints and arrows on gates still
        // hold theirs.
        EXPECT_GT(kept, 0);
    }
}
}  // namespace
