#pragma once
// Shared by the entity tests: a scratch working folder with "Data", an interpreter (groups and
// scripts need one) and a file system, the fake game context and a fake battle host, the log
// captured, and the heap checked when the test ends.
//
//   class cMyTest : public cEntityTest {};
//   TEST_F(cMyTest, ...) { WriteData("Scripts/BugInfos/ant.qsc", {"sp \"Price\" 3"}); ... }
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/cBattleHost.h"
#include "source/base/cVector.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

// A battle host that answers from its fields and records the medals set.
class cFakeBattleHost : public cBattleHost
{
public:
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

    void AwardMedal(int32_t medal) override { SetMedalWon(medal); }
    void ShowVictory(const cString& reason) override { (void)reason; }
    void HideSaveQuitButton() override {}
    cBody* SpawnEntity(const cString& name, const cString& classTag) override
    {
        (void)name;
        (void)classTag;
        return nullptr;
    }
    ceBug* LaunchBug(const cString& bugClass, int32_t side, int32_t gateIndex, bool captive, bool immediate) override
    {
        (void)bugClass;
        (void)side;
        (void)gateIndex;
        (void)captive;
        (void)immediate;
        return nullptr;
    }
    cBody* FindEntity(const cString& name) const override
    {
        (void)name;
        return nullptr;
    }
    void SetFollowedBug(ceBug* bug) override { (void)bug; }
    cClassLoadInbox* GetClassLoadInbox() override { return nullptr; }
    float GetFlyHeight() const override { return 30.0f; }
    cVector GetOffset() const override { return cVector{0.0f, -50.0f, 0.0f}; }
    float GetWidth() const override { return 280.0f; }
    float GetHeight() const override { return 200.0f; }
    uint32_t GetDustColor() const override { return 0; }
    cParticleSystem* FindParticleHolder(const cString& name) const override
    {
        (void)name;
        return nullptr;
    }
    ceCamera* GetCamera() const override { return nullptr; }
    void FlashLight(const cVector& position, uint32_t color, float intensity, float range, float duration) override
    {
        (void)position;
        (void)color;
        (void)intensity;
        (void)range;
        (void)duration;
    }
    bool HasPlayer(int32_t player) const override { return player == 0; }
    int32_t GetPlayerCounter(int32_t player, ePlayerCounter counter) const override
    {
        (void)player;
        (void)counter;
        return 0;
    }
    void SetPlayerCounter(int32_t player, ePlayerCounter counter, int32_t value) override
    {
        (void)player;
        (void)counter;
        (void)value;
    }
    int32_t AddPlayerCounter(int32_t player, ePlayerCounter counter, int32_t amount) override
    {
        (void)player;
        (void)counter;
        (void)amount;
        return 0;
    }
    void AddCollectedNectar(int32_t player, int32_t amount) override
    {
        (void)player;
        (void)amount;
    }
    void DamageHive(int32_t player, float amount) override
    {
        (void)player;
        (void)amount;
    }
    void BurnGate(ceStart& gate) override { (void)gate; }
    int32_t CountGateHit(ceStart& gate) override
    {
        (void)gate;
        return 0;
    }

    int32_t hudState = kHudBattle;
    std::vector<int32_t> medalsWon;
    std::vector<int32_t> medalsSet;  // every call, in order
};

class cEntityTest : public cWorkFolderTest
{
protected:
    cEntityTest()
    {
        MakeFolder("Data/Scripts");
        MakeFolder("Data/Scripts/BugInfos");
        MakeFolder("Data/Models");
        files.Init();
    }
    ~cEntityTest() override
    {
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

    bool Logged(const std::string& text)
    {
        std::vector<std::string> texts = log.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static bool InGroup(const cModule& module, const char* group) { return module.IsInGroup(group) != nullptr; }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
    cFakeGameContext context;
    cFakeBattleHost host;
};

inline void ExpectNear(const cVector& actual, const cVector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
