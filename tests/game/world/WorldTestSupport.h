#pragma once
// Shared by the battle world's tests: a scratch working folder with "Data", an interpreter and a
// file system, a headless renderer of 800 x 600 (a virtual screen 1600 wide), the fake game
// context with a current level, the log captured, a set-up world, and the heap checked when the
// test ends. A recording entity class ("RECORDER") notes every update it gets; "BALL" collides.
//
//   class cMyTest : public cWorldTest {};
//   TEST_F(cMyTest, ...) { cBody* gate = AddGate("Start0", 0, 0); world->Begin(); world->Update(0.01f, 0.01f); }
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/physics/cpSphere.h"
#include "game/entities/GameSound.h"
#include "game/entities/ceStart.h"
#include "game/entities/ceWayPoint.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cSoundRecorder.h"
#include "tests/support/cWorkFolderTest.h"

// Notes each (step, real time) it is updated with; an optional hook runs in its first update.
class ceRecorder : public cBody
{
public:
    ceRecorder() { SetTag("RECORDER"); }
    cBody* Spawn(const cString& spawnName) override
    {
        auto* spawned = QNEW ceRecorder();
        spawned->SetName(spawnName);
        spawned->onFirstUpdate = onFirstUpdate;
        return spawned;
    }
    void Update(float step, float frameTime) override
    {
        calls.emplace_back(step, frameTime);
        if (calls.size() == 1 && onFirstUpdate)
        {
            onFirstUpdate(*this);
        }
        cBody::Update(step, frameTime);
    }

    std::vector<std::pair<float, float>> calls;
    std::function<void(ceRecorder&)> onFirstUpdate;
};

// A plain colliding sphere of radius 10 (class "BALL").
class ceBall : public cpSphere
{
public:
    ceBall() { SetTag("BALL"); }
    cBody* Spawn(const cString& spawnName) override
    {
        auto* spawned = QNEW ceBall();
        spawned->SetName(spawnName);
        return spawned;
    }
    void Init() override
    {
        SetRadius(10.0f);
        cpSphere::Init();
    }
};

// Every game sound, in order, instead of the sound manager while it lives: the shared recorder,
// read through the accessors the world's tests use.
class cWorldSoundRecorder : public cSoundRecorder
{
public:
    const std::vector<cPlayed>& Played() const { return played; }
    void Clear() { played.clear(); }
};

class cWorldTest : public cWorkFolderTest
{
protected:
    static constexpr float kVirtualWidth = 1600.0f;

    cWorldTest()
    {
        MakeFolder("Data/Scripts");
        MakeFolder("Data/Worlds");
        files.Init();
        display.Open(800, 600);
        context.level = &level;
        world = QNEW cGameWorld();
        world->Setup();
        world->AddPrototype(QNEW ceRecorder());
        world->AddPrototype(QNEW ceBall());
    }
    ~cWorldTest() override
    {
        delete world;
        files.Shutdown();
        delete interpreter;
    }

    // CR LF lines into "Data/" + name.
    static void WriteData(const std::string& name, std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += line + "\r\n";
        }
        WriteTextFile("Data/" + name, text);
    }

    bool Logged(const std::string& text, int level)
    {
        for (const cLoggedLine& line : log.Lines())
        {
            if (line.text == text && line.level == level)
            {
                return true;
            }
        }
        return false;
    }

    // A gate of that side and lane with a waypoint to aim at, so that its arrow has a place.
    ceStart* AddGate(const char* name, int32_t side, int32_t index, const cVector& at = {})
    {
        auto* gate = static_cast<ceStart*>(world->SpawnEntity(name, "START"));
        gate->SetProperty("SideID", float(side));
        gate->SetProperty("Index", float(index));
        gate->SetPosition(at);
        cBody* waypoint = world->SpawnEntity(cString(name) + "_way", "WAYPOINT");
        waypoint->SetPosition(at + cVector{0.0f, 40.0f, 0.0f});
        gate->Connect(waypoint, true);
        return gate;
    }

    int Members(const char* group) { return interpreter->GetGroup(group)->GetMemberCount(); }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
    cHeadlessDisplay display;
    cFakeGameContext context;
    cLevel level;
    cGameWorld* world = nullptr;
};

inline void ExpectNear(const cVector& actual, const cVector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
