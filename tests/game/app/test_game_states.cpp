// The top-level state machine with the GUI root's real faders and time stepped
// by hand: how long each switch stays covered, what the loading screen and the
// faders show after it, the quit behind the fade to black, requests made during
// a fade, what the frame drives in each state, and the frame-rate measure.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/cRenderer.h"
#include "engine/gui/cFader.h"
#include "game/app/cEditorModule.h"
#include "game/app/cGame.h"
#include "game/app/cLoadScreen.h"
#include "game/app/cMenuInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"
#include "tests/game/app/GameTestSupport.h"

namespace
{
constexpr int kStepMs = 10;

std::vector<std::string>& FrameTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

std::string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    return text;
}

class cFrameEditor : public cEditorModule
{
public:
    void Update(float dt) override { FrameTrace().push_back("editor " + Seconds(dt)); }
    static cEditorModule* Make() { return QNEW cFrameEditor(); }
};

class cFrameLevel : public cLevel
{
public:
    void Update(float dt) override { FrameTrace().push_back("level " + Seconds(dt)); }
};

// An entity of the world: its update and transform show the world's own.
class cFrameEntity : public cBody
{
public:
    void Update(float step, float frameTime) override
    {
        FrameTrace().push_back("world " + Seconds(step) + " " + Seconds(frameTime));
    }
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override
    {
        FrameTrace().push_back("transform");
        cBody::UpdateTransform(parentWorld, markForDrawing);
    }
};

class cGameStateTest : public cGameTest
{
protected:
    cGameStateTest() { FrameTrace().clear(); }

    void StartGame(cGame& game)
    {
        Prepare(game);
        game.Start();
    }

    // Ticks of kStepMs until the state is reached; the ticks taken (-1: never).
    int TicksUntilState(cGame& game, int state, int limit = 400)
    {
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            Tick(game, kStepMs);
            if (game.GetState() == state)
            {
                return ticks;
            }
        }
        return -1;
    }

    int TicksUntilClear(cGame& game, cFader* fader, int limit = 400)
    {
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            if (fader->GetState() == cFader::kClear)
            {
                return ticks - 1;
            }
            Tick(game, kStepMs);
        }
        return -1;
    }

    // The state reached and its uncover finished.
    void Reach(cGame& game, int state)
    {
        game.SetState(state);
        ASSERT_GT(TicksUntilState(game, state), 0);
        ASSERT_GE(TicksUntilClear(game, Middle()), 0);
    }
};

struct cSwitchCase
{
    const char* name;
    int from;
    int to;
    bool editorMode;
    int coverTicks;    // ticks from the request to the switch
    int uncoverTicks;  // ticks from the switch until the middle fader is clear
};

TEST_F(cGameStateTest, SwitchesAreCoveredAndUncoveredByTheMiddleFader)
{
    const cSwitchCase cases[] = {
        // From the start no cover: the switch comes at the second step, and the first
        // uncover starts from the middle fader's own full level.
        {"start to loading", 0, 3, false, 2, 70},
        {"start to world", 0, 1, false, 2, 70},
        {"world to loading", 1, 3, false, 71, 70},
        {"loading to world", 3, 1, false, 71, 70},
        {"world to loading in editor mode", 1, 3, true, 2, 1},
        {"loading to world in editor mode", 3, 1, true, 2, 1},
    };
    for (const cSwitchCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        cGame game;
        StartGame(game);
        game.GetWorld()->SetEditorMode(testCase.editorMode);
        if (testCase.from != cGame::kStateStart)
        {
            Reach(game, testCase.from);
        }
        game.SetState(testCase.to);
        EXPECT_TRUE(game.IsLoadPending());
        int ticks = TicksUntilState(game, testCase.to);
        // Float steps may need one more tick to reach a full cover.
        EXPECT_GE(ticks, testCase.coverTicks);
        EXPECT_LE(ticks, testCase.coverTicks + 1);
        EXPECT_FALSE(game.IsLoadPending());
        EXPECT_FALSE(game.IsFadeStarted());
        EXPECT_EQ(game.GetLoadScreen()->IsShown(), testCase.to == cGame::kStateLoading);
        EXPECT_EQ(Middle()->GetColor(), cGame::kSwitchColor);
        // A 0.01 s uncover is over within the frame of the switch.
        if (testCase.uncoverTicks > 1)
        {
            EXPECT_EQ(Middle()->GetState(), cFader::kFadingOut);
            EXPECT_TRUE(Middle()->IsActive());
        }
        int uncover = TicksUntilClear(game, Middle());
        EXPECT_GE(uncover, testCase.uncoverTicks - 1);
        EXPECT_LE(uncover, testCase.uncoverTicks + 1);
        EXPECT_FALSE(Middle()->IsActive());
        EXPECT_EQ(game.GetState(), testCase.to);
    }
}

TEST_F(cGameStateTest, FromTheStartTheFirstStepStartsNoCover)
{
    cGame game;
    StartGame(game);
    game.SetState(cGame::kStateLoading);
    Tick(game, kStepMs);
    EXPECT_EQ(game.GetState(), cGame::kStateStart);
    EXPECT_TRUE(game.IsFadeStarted());
    EXPECT_EQ(Middle()->GetState(), cFader::kClear);
    EXPECT_FALSE(Middle()->IsActive());
    EXPECT_FALSE(game.GetLoadScreen()->IsShown());
    Tick(game, kStepMs);
    EXPECT_EQ(game.GetState(), cGame::kStateLoading);
    EXPECT_TRUE(game.GetLoadScreen()->IsShown());
}

TEST_F(cGameStateTest, QuitHidesTheMenuAtOnceAndEndsAfterOneSecondOfFadeFromAnyState)
{
    for (int from : {cGame::kStateStart, cGame::kStateWorldRunning, cGame::kStateLoading})
    {
        SCOPED_TRACE(from);
        cGame game;
        StartGame(game);
        if (from != cGame::kStateStart)
        {
            Reach(game, from);
        }
        // Wait out the start's fade from black: the quit fade then starts from clear.
        ASSERT_GE(TicksUntilClear(game, Top(), 300), 0);
        game.Execute("quit");
        EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kHiddenPage);
        EXPECT_EQ(game.GetRequestedState(), cGame::kStateQuitting);
        int ticks = 0;
        while (!Tick(game, kStepMs) && ticks < 300)
        {
            ticks++;
        }
        EXPECT_GE(ticks, 100);
        EXPECT_LE(ticks, 102);
        EXPECT_EQ(game.GetState(), cGame::kStateQuitting);
        EXPECT_EQ(Top()->GetColor(), cGame::kBlack);
        EXPECT_EQ(Top()->GetLevel(), 1.0f);
    }
}

TEST_F(cGameStateTest, ASecondQuitEndsAtOnce)
{
    for (bool windowClose : {false, true})
    {
        SCOPED_TRACE(windowClose);
        cGame game;
        StartGame(game);
        game.Execute("quit");
        Tick(game, kStepMs);
        EXPECT_FALSE(game.IsQuitRequested());
        if (windowClose)
        {
            game.RequestQuit();
        }
        else
        {
            game.Execute("quit");
        }
        EXPECT_TRUE(game.IsQuitRequested());
        EXPECT_NE(game.GetState(), cGame::kStateQuitting);
    }
}

TEST_F(cGameStateTest, OnlyTheReachableStatesCanBeRequested)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    for (int state : {0, 2, 5, -1})
    {
        SCOPED_TRACE(state);
        game.SetState(state);
        EXPECT_EQ(game.GetRequestedState(), cGame::kStateStart);
        EXPECT_FALSE(game.IsLoadPending());
        EXPECT_TRUE(ConsoleHas(game, "Game[GAME]: Warning: Cannot request state " + std::to_string(state) +
                                         ". No such state."));
    }
}

// Without a device the engine runs no frame of the application, so nothing could fade.
TEST_F(cGameStateTest, WithoutADeviceAQuitEndsAtOnce)
{
    display.failWindows = true;
    cGame game;
    StartGame(game);
    ASSERT_FALSE(game.GetRenderer()->IsDeviceCreated());
    game.Execute("quit");
    EXPECT_TRUE(game.IsQuitRequested());
    EXPECT_EQ(game.GetMenu()->GetPage(), cMenuInterface::kHiddenPage);
    EXPECT_TRUE(Tick(game, kStepMs));
}

// A request made while a fade runs starts its own fade from the fader's present level.
TEST_F(cGameStateTest, ANewRequestDuringAFadeStartsFromThePresentLevel)
{
    cGame game;
    StartGame(game);
    game.SetState(cGame::kStateLoading);
    ASSERT_EQ(TicksUntilState(game, cGame::kStateLoading), 2);
    // Half of the first uncover.
    for (int tick = 0; tick < 35; ++tick)
    {
        Tick(game, kStepMs);
    }
    float level = Middle()->GetLevel();
    ASSERT_NEAR(level, 0.5f, 0.02f);
    game.SetState(cGame::kStateWorldRunning);
    Tick(game, kStepMs);
    EXPECT_EQ(Middle()->GetState(), cFader::kFadingIn);
    EXPECT_GT(Middle()->GetLevel(), level);
    int ticks = TicksUntilState(game, cGame::kStateWorldRunning);
    // About half a cover is left (35 ticks), not a whole one.
    EXPECT_GE(ticks, 34);
    EXPECT_LE(ticks, 37);
    EXPECT_FALSE(game.GetLoadScreen()->IsShown());
}

// Mended: a request taken back during its cover (back to the present state) used to
// leave the screen covered for good.
TEST_F(cGameStateTest, ARequestTakenBackDuringItsCoverUncoversAgain)
{
    cGame game;
    StartGame(game);
    Reach(game, cGame::kStateWorldRunning);
    game.SetState(cGame::kStateLoading);
    for (int tick = 0; tick < 35; ++tick)
    {
        Tick(game, kStepMs);
    }
    ASSERT_EQ(Middle()->GetState(), cFader::kFadingIn);
    game.SetState(cGame::kStateWorldRunning);
    EXPECT_FALSE(game.IsLoadPending());
    Tick(game, kStepMs);
    EXPECT_EQ(Middle()->GetState(), cFader::kFadingOut);
    int uncover = TicksUntilClear(game, Middle());
    EXPECT_GE(uncover, 32);
    EXPECT_LE(uncover, 36);
    EXPECT_EQ(game.GetState(), cGame::kStateWorldRunning);
    EXPECT_FALSE(game.GetLoadScreen()->IsShown());
}

struct cGateCase
{
    const char* name;
    int state;
    bool paused;
    bool withLevel;
    std::vector<std::string> expected;
    int frameMs = kStepMs;
};

TEST_F(cGameStateTest, TheFrameDrivesEditorLevelAndWorldOnlyWhileAWorldRuns)
{
    const std::vector<cGateCase> cases = {
        {"running", 1, false, true, {"editor 0.010", "level 0.010", "world 0.010 0.010", "transform"}},
        // A paused battle refreshes its entities with zero times.
        {"running, paused", 1, true, true, {"editor 0.010", "world 0.000 0.000", "transform"}},
        {"running, no level", 1, false, false, {"editor 0.010", "world 0.010 0.010", "transform"}},
        // A stall steps no battle: the level's clock and waves stand with it.
        {"running, a stalled frame", 1, false, true, {"editor 0.500", "level 0.000", "world 0.000 0.500", "transform"}, 500},
        {"loading", 3, false, true, {}},
        {"loading, paused", 3, true, true, {}},
        {"start", 0, false, true, {}},
        {"start, no level", 0, false, false, {}},
    };
    for (const cGateCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        cGame game;
        Prepare(game);
        game.SetEditorFactory(&cFrameEditor::Make);
        game.Start();
        if (testCase.state != cGame::kStateStart)
        {
            Reach(game, testCase.state);
        }
        if (testCase.withLevel)
        {
            game.AdoptLevel(QNEW cFrameLevel());
        }
        // The world steps only a set-up, begun battle.
        game.GetWorld()->Setup();
        game.GetWorld()->Begin();
        auto* entity = QNEW cFrameEntity();
        entity->AddToParent(game.GetWorld());
        game.GetWorld()->SetPaused(testCase.paused);
        FrameTrace().clear();
        Tick(game, testCase.frameMs);
        EXPECT_EQ(FrameTrace(), testCase.expected);
        EXPECT_FALSE(game.IsInUpdate());
    }
}

TEST_F(cGameStateTest, FrameRateIsZeroUntilMoreThanOneSecondOfFramesWasSummed)
{
    cGame game;
    Prepare(game, false);
    game.Start();
    for (int tick = 0; tick < 3; ++tick)
    {
        Tick(game, 300);
        EXPECT_EQ(game.GetFramesPerSecond(), 0.0f);
    }
    Tick(game, 300);
    EXPECT_NEAR(game.GetFramesPerSecond(), 4.0f / 1.2f, 1e-3f);
    // Then measured afresh: the rate holds until the next second is full.
    Tick(game, 500);
    Tick(game, 500);
    EXPECT_NEAR(game.GetFramesPerSecond(), 4.0f / 1.2f, 1e-3f);
    Tick(game, 100);
    EXPECT_NEAR(game.GetFramesPerSecond(), 3.0f / 1.1f, 1e-3f);
}

TEST_F(cGameStateTest, TheWorldIsSeededFromTheTickCount)
{
    time.tick = 123456u;
    cGame game;
    StartGame(game);
    EXPECT_EQ(game.GetWorld()->GetRandom().state, 123456u);
}

// What the world and the entities ask of the application.
TEST_F(cGameStateTest, MenuLevelAndMedalRuleFollowTheLevelTypeStateAndPlayers)
{
    const struct
    {
        const char* type;
        int state;
        bool twoPlayer;
        bool menuLevel;
        bool medals;
    } cases[] = {
        {"menu", 1, false, true, false},      {"menu", 3, false, false, false},
        {"battle", 1, false, false, true},    {"battle", 1, true, false, false},
        {"battle", 3, false, false, false},   {"Menu", 1, false, false, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::string(testCase.type) + " " + std::to_string(testCase.state));
        cGame game;
        StartGame(game);
        EXPECT_FALSE(game.IsMenuLevel());
        Reach(game, testCase.state);
        auto* level = QNEW cLevel();
        level->SetStringProperty("Type", testCase.type);
        game.AdoptLevel(level);
        game.SetTwoPlayer(testCase.twoPlayer);
        cGameContext* context = cGameContext::Get();
        ASSERT_EQ(context, &game);
        EXPECT_EQ(context->GetLevelModule(), level);
        EXPECT_EQ(context->IsMenuLevel(), testCase.menuLevel);
        EXPECT_EQ(context->CanAwardMedal(), testCase.medals);
        EXPECT_EQ(context->IsTwoPlayer(), testCase.twoPlayer);
        EXPECT_EQ(context->GetUnlockedBugs(0).GetCount(), 0);
        EXPECT_EQ(context->GetUnlockedBugs(1).GetCount(), 0);
    }
}

// The level values the battle rules read, with and without a level; the type follows every
// change of the level's "Type" text.
TEST_F(cGameStateTest, LevelTypeAndHintComeFromTheCurrentLevelAndAreEmptyWithoutOne)
{
    cGame game;
    StartGame(game);
    const cGameContext& context = game;
    EXPECT_EQ(context.GetLevelType(), eLevelType::kNone);
    EXPECT_EQ(context.GetLevelObjectiveHint(), "");
    EXPECT_FALSE(context.IsCreditsRunning());

    auto* level = QNEW cLevel();
    level->SetStringProperty("Type", "rescue");
    level->SetStringProperty("ObjectiveHint", "HINT_RESCUE");
    game.AdoptLevel(level);
    EXPECT_EQ(context.GetLevelType(), eLevelType::kRescue);
    EXPECT_EQ(context.GetLevelObjectiveHint(), "HINT_RESCUE");
    const struct
    {
        const char* text;
        eLevelType type;
    } renames[] = {
        {"menu", eLevelType::kMenu},           {"multirandom", eLevelType::kMultiRandom},
        {"Rescue", eLevelType::kOther},        {"picnic", eLevelType::kOther},
        {"", eLevelType::kNone},               {"challenge", eLevelType::kChallenge},
    };
    for (const auto& rename : renames)
    {
        level->SetStringProperty("Type", rename.text);
        EXPECT_EQ(context.GetLevelType(), rename.type) << rename.text;
        EXPECT_EQ(level->GetStringProperty("Type"), rename.text);
    }
    level->SetStringProperty("Type", "rescue");

    // Menu mode is the level's own flag, whatever its type.
    EXPECT_FALSE(context.IsLevelMenuMode());
    level->SetMenuMode(true);
    EXPECT_TRUE(context.IsLevelMenuMode());
    EXPECT_FALSE(context.IsMenuLevel());
}

// The level values a start gate asks for its side swap.
TEST_F(cGameStateTest, ReversedAndSavedGameFollowTheCurrentLevel)
{
    cGame game;
    StartGame(game);
    const cGameContext& context = game;
    EXPECT_FALSE(context.IsLevelReversed());
    EXPECT_FALSE(context.IsLevelSavedGame());

    // A level with IsReversed 0 is not reversed.
    auto* plain = QNEW cLevel();
    game.AdoptLevel(plain);
    EXPECT_FALSE(context.IsLevelReversed());

    auto* reversed = QNEW cLevel();
    reversed->SetProperty("IsReversed", 1.0f);
    game.AdoptLevel(reversed);
    EXPECT_TRUE(context.IsLevelReversed());
    EXPECT_FALSE(context.IsLevelSavedGame());

    auto* saved = QNEW cLevel();
    saved->Load("profile1_level", true);
    game.AdoptLevel(saved);
    EXPECT_TRUE(context.IsLevelSavedGame());
    EXPECT_FALSE(context.IsLevelReversed());
}
}  // namespace
