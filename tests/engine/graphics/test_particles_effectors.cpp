// Particle effectors: the emitter's accumulator and its targets, the point emitter's spread
// shapes, draws and lives, and the field's acceleration and drag.
#include "engine/graphics/cParticleSystem.h"
#include "engine/graphics/cpeEmitter.h"
#include "engine/graphics/cpeField.h"
#include "engine/graphics/cpeSimplePointEmitter.h"
#include "engine/graphics/cpsDynamic.h"
#include "source/base/cRandom.h"
#include "tests/support/cHeapLeakCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

class EffectorTest : public cHeapCheckedTest
{
};

// An emitter that only records what it was asked to emit.
class cRecordingEmitter : public cpeEmitter
{
public:
    // Stores the pointer without using it, so the target systems need neither capacity nor
    // particles.
    void Emit(cParticleSystem* system, int count) override { calls.emplace_back(system, count); }
    std::vector<std::pair<cParticleSystem*, int>> calls;
};

// Collects pointers to the system's own particles in slot order. They are good only while the
// system lives and its storage stays in place.
std::vector<const cParticle*> LiveParticles(cpsDynamic& system)
{
    std::vector<const cParticle*> live;
    for (const cParticle& particle : system.GetParticles())
    {
        if (particle.alive)
        {
            live.push_back(&particle);
        }
    }
    return live;
}

// ---- Emitter ---------------------------------------------------------------------------------

struct AccumulatorCase
{
    const char* name;
    float rate;
    std::vector<float> frameTimes;
    // Runs parallel to frameTimes and must be as long, because the test reads counts[i] for every
    // frame time.
    std::vector<int> counts;  // emitted into each target per update
    float accumulatorAfter;
};
// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const AccumulatorCase& c, std::ostream* os) { *os << c.name; }

class AccumulatorTest : public EffectorTest, public ::testing::WithParamInterface<AccumulatorCase>
{
};

TEST_P(AccumulatorTest, EveryTargetReceivesTheWholeCount)
{
    const AccumulatorCase& c = GetParam();
    cParticleSystem first, second;
    cRecordingEmitter emitter;
    emitter.AddSystem(&first);
    emitter.AddSystem(&second);
    emitter.SetRate(c.rate);
    for (size_t i = 0; i < c.frameTimes.size(); ++i)
    {
        emitter.calls.clear();
        emitter.Apply(c.frameTimes[i]);
        std::vector<std::pair<cParticleSystem*, int>> expected;
        // An update that yields no particles must not call Emit at all; a call with a count of 0
        // would fail the comparison too.
        if (c.counts[i] != 0)
        {
            expected = {{&first, c.counts[i]}, {&second, c.counts[i]}};
        }
        EXPECT_EQ(emitter.calls, expected) << "update " << i;
    }
    // Compared with a tolerance, since products such as 10 x 0.05 are rounded before they are
    // added up.
    EXPECT_NEAR(emitter.GetAccumulator(), c.accumulatorAfter, 1e-5f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The accumulator grows by rate x time, emits its whole part and keeps the rest. At 25 per second
// and 0.1 s, the first update reaches 2.5, emits 2 and keeps 0.5; the second reaches 3.0 and emits
// 3; the third emits 2 and keeps 0.5 again.
INSTANTIATE_TEST_SUITE_P(
    Apply, AccumulatorTest,
    ::testing::Values(AccumulatorCase{"OneEverySecondUpdate", 10.0f, {0.05f, 0.05f, 0.05f, 0.05f}, {0, 1, 0, 1}, 0.0f},
                      AccumulatorCase{"FractionsCarryOver", 25.0f, {0.1f, 0.1f, 0.1f}, {2, 3, 2}, 0.5f},
                      AccumulatorCase{"Burst", 1000.0f, {0.016f}, {16}, 0.0f},
                      AccumulatorCase{"ZeroRate", 0.0f, {0.1f, 1.0f}, {0, 0}, 0.0f},
                      // A time that is not a number emits nothing and leaves nothing behind.
                      AccumulatorCase{"NotANumber", 10.0f, {kNaN, 0.1f}, {0, 1}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The inline check in front of Apply changes nothing: the same emissions and the same carried
// fraction as Apply itself, whatever the rate, the fraction carried over and the time.
TEST_F(EffectorTest, ApplyIfEmittingEmitsAndCarriesExactlyAsApply)
{
    struct cCase
    {
        const char* name;
        // A rate of 15 gives 1.5 in that update, so one particle is emitted and 0.5 is carried
        // into the frames under test.
        float firstRate;  // for one update of 0.1 s, which leaves its fraction behind
        float rate;
        std::vector<float> frameTimes;
    };
    // Infinity matters even at a rate of 0, because 0 x infinity is not a number.
    const float infinity = std::numeric_limits<float>::infinity();
    const cCase cases[] = {
        {"idle", 0.0f, 0.0f, {0.1f, 1.0f, -0.5f}},
        {"idle at times that are not numbers", 0.0f, 0.0f, {kNaN, infinity, 0.1f}},
        {"a carried fraction, then no rate", 15.0f, 0.0f, {0.1f, 0.1f}},
        {"a negative carried fraction", -15.0f, 0.0f, {0.1f}},
        {"emitting", 0.0f, 25.0f, {0.1f, 0.1f, 0.1f}},
        {"a burst beyond the largest, then no rate", 1e9f, 0.0f, {0.1f, 0.1f}},
    };
    for (const cCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        cParticleSystem target;
        cRecordingEmitter plain;
        cRecordingEmitter checked;
        // Both emitters are prepared through Apply itself, so they start with the same carried
        // fraction and the same recorded calls. The two differ only in the loop below.
        for (cRecordingEmitter* emitter : {&plain, &checked})
        {
            emitter->AddSystem(&target);
            emitter->SetRate(test.firstRate);
            emitter->Apply(0.1f);
            emitter->SetRate(test.rate);
        }
        for (float frameTime : test.frameTimes)
        {
            plain.Apply(frameTime);
            checked.ApplyIfEmitting(frameTime);
            EXPECT_EQ(checked.calls, plain.calls);
            // Exact equality is meant, not closeness, since the quick check must not change even
            // the last bit. A value that is not a number never equals itself, so this also fails
            // if one stayed in the accumulators.
            EXPECT_EQ(checked.GetAccumulator(), plain.GetAccumulator());
        }
    }
}

TEST_F(EffectorTest, TargetsAreKeptInOrderWithDuplicatesAndWithoutNull)
{
    cParticleSystem first, second;
    cRecordingEmitter emitter;
    emitter.AddSystem(&first);
    emitter.AddSystem(nullptr);
    emitter.AddSystem(&second);
    emitter.AddSystem(&first);
    // The null was dropped and the repeated system kept, which leaves three entries.
    ASSERT_EQ(emitter.GetSystemCount(), 3);
    emitter.EmitToAll(5);
    EXPECT_EQ(emitter.calls,
              (std::vector<std::pair<cParticleSystem*, int>>{{&first, 5}, {&second, 5}, {&first, 5}}));

    // Removes both entries of this system, not just the first one found.
    emitter.RemoveSystem(&first);
    ASSERT_EQ(emitter.GetSystemCount(), 1);
    EXPECT_EQ(emitter.GetSystem(0), &second);
    emitter.ClearSystems();
    emitter.calls.clear();
    emitter.EmitToAll(5);
    // With no targets left, neither a direct emission nor a full update at 100 per second may call
    // Emit.
    emitter.SetRate(100.0f);
    emitter.Apply(1.0f);
    EXPECT_TRUE(emitter.calls.empty());
}

TEST_F(EffectorTest, TheSameSystemTwiceReceivesEveryEmissionTwice)
{
    cpsDynamic system;
    system.SetCapacity(10);
    cpeSimplePointEmitter emitter;
    emitter.AddSystem(&system);
    emitter.AddSystem(&system);
    emitter.SetRate(2.0f);
    emitter.Apply(1.0f);
    // Two particles per second for one second makes 2 per entry, and the system is entered twice.
    // The capacity of 10 leaves room for all 4.
    EXPECT_EQ(LiveParticles(system).size(), 4u);
}

// ---- Point emitter ---------------------------------------------------------------------------

struct SpreadCase
{
    const char* name;
    bool velocity;  // spread the velocity instead of the position
    float spread;
    // 0 spreads through a sphere, 1 over a disc and 2 along a circle, as the case names below say.
    int mode;
    bool flat;         // every offset lies in the XY plane
    bool fullLength;   // every offset has the spread's length
    // Counts the random numbers used for one particle. A sphere takes length, elevation, azimuth
    // and life, so 4; a disc needs no elevation, so 3; a circle has a fixed length as well, so 2;
    // without a spread the life alone is left, so 1.
    int drawsPerParticle;
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class SpreadTest : public EffectorTest, public ::testing::WithParamInterface<SpreadCase>
{
};

TEST_P(SpreadTest, OffsetsHaveThisShape)
{
    const SpreadCase& c = GetParam();
    constexpr int kCount = 200;
    cpsDynamic system;
    system.SetCapacity(kCount);
    // A base away from the origin shows that the spread is added to the given vector and does not
    // replace it.
    const cVector base{10.0f, 20.0f, 30.0f};
    cpeSimplePointEmitter emitter;
    if (c.velocity)
    {
        emitter.SetVelocity(base, c.spread, c.mode);
    }
    else
    {
        emitter.SetPosition(base, c.spread, c.mode);
    }
    emitter.Emit(&system, kCount);

    // Each starts at the end opposite to what it looks for, so the first particle replaces the
    // shortest, and any larger offset replaces the others.
    float shortest = 1e9f, longest = 0.0f, highest = 0.0f;
    for (int i = 0; i < kCount; ++i)
    {
        ASSERT_TRUE(system.GetParticles()[i].alive);
        const cVector value = c.velocity ? system.GetMotions()[i].velocity : system.GetParticles()[i].position;
        const cVector offset = value - base;
        shortest = std::min(shortest, offset.Length());
        longest = std::max(longest, offset.Length());
        highest = std::max(highest, std::fabs(offset.z));
        const cVector other = c.velocity ? system.GetParticles()[i].position : system.GetMotions()[i].velocity;
        EXPECT_TRUE(other.IsZero()) << "the other vector is not spread";
    }
    EXPECT_LE(longest, c.spread + 1e-4f);
    if (c.flat)
    {
        // Exact, because a flat spread must leave z alone: the base's own 30 minus 30 is 0 without
        // rounding.
        EXPECT_EQ(highest, 0.0f);
    }
    else
    {
        // With 200 particles, some must rise or sink by more than half the spread, which tells a
        // sphere from a disc.
        EXPECT_GT(highest, c.spread / 2.0f);
    }
    if (c.fullLength)
    {
        // Together with the upper limit on the longest offset, this pins every offset to the
        // spread's length. It also holds without a spread, where every offset is 0, so that case
        // counts as flat and of full length.
        EXPECT_NEAR(shortest, c.spread, 1e-4f);
    }
    else
    {
        // Some offsets must fall close to the base, which shows that the inside is filled and not
        // just the rim.
        EXPECT_LT(shortest, c.spread / 4.0f);
    }

    // The draws are fixed: lengths (unless full), elevations (sphere), azimuths, and a life each.
    cRandom replay;
    for (int i = 0; i < kCount * c.drawsPerParticle; ++i)
    {
        replay.Next();
    }
    EXPECT_EQ(emitter.GetRandom().state, replay.state);
}

INSTANTIATE_TEST_SUITE_P(
    Emit, SpreadTest,
    ::testing::Values(SpreadCase{"PositionSphere", false, 5.0f, 0, false, false, 4},
                      SpreadCase{"PositionDisc", false, 5.0f, 1, true, false, 3},
                      SpreadCase{"PositionCircle", false, 5.0f, 2, true, true, 2},
                      SpreadCase{"VelocitySphere", true, 3.0f, 0, false, false, 4},
                      SpreadCase{"VelocityDisc", true, 3.0f, 1, true, false, 3},
                      SpreadCase{"VelocityCircle", true, 3.0f, 2, true, true, 2},
                      // No spread: the base itself, and only the life is drawn.
                      SpreadCase{"NoSpread", false, 0.0f, 2, true, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectorTest, TheFirstSphereParticleFromTheSeed)
{
    cpsDynamic system;
    system.SetCapacity(1);
    system.SetTemplateLife(2.0f);
    cpeSimplePointEmitter emitter;
    emitter.AddSystem(&system);
    emitter.SetPosition({1.0f, 2.0f, 3.0f}, 5.0f, cpeSimplePointEmitter::kSpreadSphere);
    emitter.EmitToAll(1);
    // Length 0.34973446, elevation -1.0628606, azimuth -2.2420566; then the life in [1, 2).
    const cVector& position = system.GetParticles()[0].position;
    // The part in the XY plane is 0.3497 x cos(1.0629), about 0.1701, which the azimuth splits
    // into -0.1058 for x and -0.1332 for y. The z offset is +0.3056, so a negative elevation
    // points upwards.
    EXPECT_NEAR(position.x, 1.0f - 0.10579888f, 1e-5f);
    EXPECT_NEAR(position.y, 2.0f - 0.13319637f, 1e-5f);
    EXPECT_NEAR(position.z, 3.0f + 0.30558061f, 1e-5f);
    EXPECT_NEAR(system.GetMotions()[0].life, 1.3061948f, 1e-6f);
}

TEST_F(EffectorTest, ParticlesCopyTheTemplatesWithTheEmittersColourScaleAndALifeSpread)
{
    constexpr int kCount = 300;
    cpsDynamic system;
    system.SetCapacity(kCount);
    system.GetParticleTemplate().color = 0xFF00FF00;
    system.GetParticleTemplate().frame = 3;
    system.SetTemplateLife(2.0f);
    system.SetTemplateSpin(1.5f);
    cpeSimplePointEmitter emitter;
    // The base colour and the scale come from the emitter, while colour, frame and spin come from
    // the system's templates. All of them are set to distinct values, so a mix-up of the two
    // sources would show.
    emitter.SetParticleBaseColor(0x80FF0000);
    emitter.SetParticleScale(0.4f);
    emitter.Emit(&system, kCount);

    float shortest = 10.0f, longest = 0.0f;
    for (int i = 0; i < kCount; ++i)
    {
        const cParticle& particle = system.GetParticles()[i];
        const cParticleMotion& motion = system.GetMotions()[i];
        EXPECT_EQ(particle.baseColor, 0x80FF0000u);
        EXPECT_EQ(particle.scale, 0.4f);
        EXPECT_EQ(particle.color, 0xFF00FF00u);
        EXPECT_EQ(particle.frame, 3);
        EXPECT_EQ(motion.spin, 1.5f);
        EXPECT_EQ(motion.age, 0.0f);
        shortest = std::min(shortest, motion.life);
        longest = std::max(longest, motion.life);
    }
    // Lives are spread from half the template's life up to, but not including, the whole: [1, 2)
    // for a life of 2. The narrower limits demand that 300 draws come near both ends, so a
    // constant life would fail.
    EXPECT_GE(shortest, 1.0f);
    EXPECT_LT(shortest, 1.1f);
    EXPECT_LT(longest, 2.0f);
    EXPECT_GT(longest, 1.9f);

    // A template life of 0 stays 0: such particles never die of age.
    cpsDynamic endless;
    endless.SetCapacity(3);
    emitter.Emit(&endless, 3);
    for (const cParticleMotion& motion : endless.GetMotions())
    {
        EXPECT_EQ(motion.life, 0.0f);
    }
}

TEST_F(EffectorTest, SystemsWithoutMotionsReceiveNothing)
{
    // A plain system keeps particles but no motions, so the emitter has nowhere to put a velocity
    // or a life and must pass it over.
    cParticleSystem plain;
    plain.SetCapacity(4);
    cpsDynamic dynamic;
    dynamic.SetCapacity(4);
    cpeSimplePointEmitter emitter;
    emitter.AddSystem(&plain);
    emitter.AddSystem(&dynamic);
    emitter.EmitToAll(2);
    for (const cParticle& particle : plain.GetParticles())
    {
        EXPECT_FALSE(particle.alive);
    }
    // The plain system comes first in the list, so this also shows that passing over one target
    // does not stop the emission for the next.
    EXPECT_EQ(LiveParticles(dynamic).size(), 2u);

    cpeField field;
    field.AddSystem(&plain);
    field.Apply(1.0f);  // nothing to move
}

// ---- Field -----------------------------------------------------------------------------------

struct FieldCase
{
    const char* name;
    cVector acceleration, wind;
    float drag;
    cVector start, expected;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldTest : public EffectorTest, public ::testing::WithParamInterface<FieldCase>
{
};

TEST_P(FieldTest, VelocityAfterOneUpdate)
{
    const FieldCase& c = GetParam();
    cpsDynamic system;
    system.SetCapacity(2);
    // Takes slot 0 with the start velocity; age, life and spin are 0, so the velocity is the one
    // thing that the field can change.
    system.AddParticle(cParticle{}, cParticleMotion{0.0f, c.start, 0.0f, 0.0f});
    system.GetMotions()[1].velocity = c.start;  // slot 1 stays dead
    cpeField field;
    field.SetAcceleration(c.acceleration);
    field.SetWind(c.wind, c.drag);
    field.AddSystem(&system);
    field.Apply(0.1f);
    const cVector& velocity = system.GetMotions()[0].velocity;
    EXPECT_NEAR(velocity.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(velocity.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(velocity.z, c.expected.z, 1e-5f);
    // Slot 1 has the same start velocity but is not alive. The field must skip dead slots even
    // though they hold values.
    EXPECT_EQ(system.GetMotions()[1].velocity, c.start);
}

// Acceleration x time is added first; the result then moves towards the wind by drag x time of the
// difference. In "AccelerationThenDrag", z becomes 15 x 0.1 = 1.5 and loses 0.5 x 0.1 of it, which
// leaves 1.425, while x gains 10 x 0.05 = 0.5. In "FasterThanTheWindSlowsDown", 30 + (10 - 30) x
// 0.09 gives 28.2.
INSTANTIATE_TEST_SUITE_P(
    Apply, FieldTest,
    ::testing::Values(FieldCase{"NoDragOnlyAccelerates", {0, 0, 15}, {10, 0, 0}, 0.0f, {1, 2, 3}, {1, 2, 4.5f}},
                      // At rest: w x d x time towards the wind.
                      FieldCase{"RestMovesTowardsTheWind", {0, 0, 0}, {10, -20, 0}, 0.5f, {0, 0, 0}, {0.5f, -1, 0}},
                      // The acceleration comes first and is dragged too.
                      FieldCase{"AccelerationThenDrag", {0, 0, 15}, {10, 0, 0}, 0.5f, {0, 0, 0}, {0.5f, 0, 1.425f}},
                      FieldCase{"FasterThanTheWindSlowsDown", {0, 0, 0}, {10, 0, 0}, 0.9f, {30, 0, 0}, {28.2f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectorTest, ANewFieldLiftsAndDragsByItsDefaults)
{
    cpeField field;
    EXPECT_EQ(field.GetAcceleration(), (cVector{0.0f, 0.0f, 15.0f}));
    // With no wind, the default drag pulls velocities towards rest, against the default upward
    // acceleration.
    EXPECT_TRUE(field.GetWind().IsZero());
    EXPECT_EQ(field.GetDrag(), 0.5f);
}

}  // namespace
