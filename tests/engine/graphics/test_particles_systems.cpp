// Particle systems without a device: the free-slot search, the pool's capacity, the quads a
// rebuild makes (corners, atlas cells, axes), motion and ageing, the flow's colour and size
// over life, the grains' box, and the gizmos' spin modes.
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cGizmos.h"
#include "engine/graphics/cParticleSystem.h"
#include "engine/graphics/cpeField.h"
#include "engine/graphics/cpsDynamic.h"
#include "engine/graphics/cpsFlow.h"
#include "engine/graphics/cpsGrains.h"
#include "source/base/FloatMath.h"
#include "tests/support/cHeapLeakCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

class ParticleSystemTest : public cHeapCheckedTest
{
};

cParticle Particle(cVector position = {}, float size = 2.0f, float angle = 0.0f, int8_t frame = -1)
{
    cParticle particle;
    particle.alive = true;
    particle.position = position;
    particle.color = 0xFFFFFFFF;
    particle.width = size;
    particle.height = size;
    particle.scale = 1.0f;
    particle.angle = angle;
    particle.frame = frame;
    return particle;
}

const cColorUvVertex* Vertices(cModel& model)
{
    return reinterpret_cast<const cColorUvVertex*>(model.GetVertexData());
}

const uint16_t* Indices(cModel& model)
{
    return reinterpret_cast<const uint16_t*>(model.GetSubsetIndexData(0));
}

// ---- Free slots ------------------------------------------------------------------------------

struct FreeSlotCase
{
    const char* name;
    int capacity;
    std::vector<int> alive;  // slots made alive before the requests
    bool rebuildFirst;       // count them as the last rebuild did
    std::vector<int> expected;  // the slot of each AddParticle in turn, -1 when dropped
};
void PrintTo(const FreeSlotCase& c, std::ostream* os) { *os << c.name; }


class FreeSlotTest : public ParticleSystemTest, public ::testing::WithParamInterface<FreeSlotCase>
{
};

TEST_P(FreeSlotTest, EmissionsLandInTheseSlots)
{
    const FreeSlotCase& c = GetParam();
    cpsDynamic system;
    system.SetCapacity(c.capacity);
    for (int slot : c.alive)
    {
        system.GetParticles()[slot].alive = true;
    }
    if (c.rebuildFirst)
    {
        system.Rebuild();
    }
    std::vector<int> slots;
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        slots.push_back(system.AddParticle(Particle(), cParticleMotion{}));
    }
    EXPECT_EQ(slots, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pool, FreeSlotTest,
    ::testing::Values(
        FreeSlotCase{"FullPoolOverwritesInACircle", 4, {0, 1, 2, 3}, true, {1, 2, 3, 0, 1}},
        // Two emissions between rebuilds: the first is made alive, so the second moves on.
        FreeSlotCase{"EmissionsBetweenRebuildsTakeSuccessiveSlots", 4, {}, true, {0, 1, 2}},
        FreeSlotCase{"GapsAreFoundFromTheCursor", 6, {0, 1, 3}, true, {2, 4, 5, 5}},
        // Not counted as full yet: the scan goes round once and overwrites the cursor's slot.
        FreeSlotCase{"UncountedFullPoolRescansToTheCursor", 3, {0, 1, 2}, false, {0, 0}},
        FreeSlotCase{"EmptyPoolDropsEmissions", 0, {}, true, {-1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, EmissionIntoAnEmptyPoolWritesNothing)
{
    cpsDynamic system;
    EXPECT_EQ(system.FindFreeSlot(), -1);
    EXPECT_EQ(system.AddParticle(Particle(), cParticleMotion{}), -1);
    EXPECT_EQ(system.GetParticles().GetCount(), 0);
    EXPECT_EQ(system.GetMotions().GetCount(), 0);
}

TEST_F(ParticleSystemTest, ACursorPastAShrunkPoolStartsAgainAtZero)
{
    cpsDynamic system;
    system.SetCapacity(8);
    for (int i = 0; i < 6; ++i)
    {
        system.AddParticle(Particle(), cParticleMotion{});
    }
    ASSERT_EQ(system.GetFreeCursor(), 5);
    system.SetCapacity(4);
    system.Rebuild();  // four live slots: full
    EXPECT_EQ(system.AddParticle(Particle(), cParticleMotion{}), 0);
}

// ---- Capacity --------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, ShrinkingKeepsTheStorageAndGrowingBackResetsOnlyTheNewSlots)
{
    cpsDynamic system;
    system.SetCapacity(20);
    EXPECT_EQ(system.GetParticles().GetCapacity(), int(32 * sizeof(cParticle)));  // whole steps of 16
    cParticleMotion aged{0.5f, {1.0f, 0.0f, 0.0f}, 0.25f, 3.0f};
    system.GetParticles()[2] = Particle({7.0f, 0.0f, 0.0f});
    system.GetMotions()[2] = aged;
    system.GetParticles()[6] = Particle({9.0f, 0.0f, 0.0f});
    system.GetMotions()[6] = aged;

    system.SetCapacity(4);
    EXPECT_EQ(system.GetCapacity(), 4);
    EXPECT_EQ(system.GetParticles().GetCapacity(), int(32 * sizeof(cParticle)));
    system.SetCapacity(8);

    EXPECT_TRUE(system.GetParticles()[2].alive);
    EXPECT_EQ(system.GetParticles()[2].position.x, 7.0f);
    EXPECT_EQ(system.GetMotions()[2].spin, 0.5f);
    const cParticle& reset = system.GetParticles()[6];
    EXPECT_FALSE(reset.alive);
    EXPECT_EQ(reset.position.x, 0.0f);
    EXPECT_EQ(reset.width, 0.0f);
    EXPECT_EQ(reset.frame, -1);
    // Spin and velocity are cleared; age and life stay as they were.
    EXPECT_EQ(system.GetMotions()[6].spin, 0.0f);
    EXPECT_TRUE(system.GetMotions()[6].velocity.IsZero());
    EXPECT_EQ(system.GetMotions()[6].age, 0.25f);
    EXPECT_EQ(system.GetMotions()[6].life, 3.0f);
}

TEST_F(ParticleSystemTest, SlotsNewToThePoolStartWithoutAgeOrLife)
{
    cpsDynamic system;
    system.SetCapacity(16);  // reused heap blocks may hold anything
    for (const cParticleMotion& motion : system.GetMotions())
    {
        EXPECT_EQ(motion.age, 0.0f);
        EXPECT_EQ(motion.life, 0.0f);
    }
}

TEST_F(ParticleSystemTest, AFullPoolOfTheLargestCapacityStaysWithin16BitVertexNumbers)
{
    cParticleSystem system;
    system.SetCapacity(20000);
    ASSERT_EQ(system.GetCapacity(), cParticleSystem::kMaxCapacity);
    for (cParticle& particle : system.GetParticles())
    {
        particle = Particle();
    }
    system.Rebuild();
    EXPECT_EQ(system.GetAliveCount(), 16384);
    EXPECT_EQ(system.GetVertexCount(), 65536);
    ASSERT_EQ(system.GetSubsetIndexCount(0), 6 * 16384);
    const uint16_t* last = Indices(system) + 6 * 16383;
    EXPECT_EQ(last[0], 65532);
    EXPECT_EQ(last[3], 65535);
    system.SetCapacity(-5);
    EXPECT_EQ(system.GetCapacity(), 0);
}

TEST_F(ParticleSystemTest, RebuildsSizeTheirStorageForTheWholePoolOnce)
{
    cpsDynamic system;
    system.SetCapacity(32);
    system.AddParticle(Particle(), cParticleMotion{});
    system.Rebuild();
    const uint8_t* vertices = system.GetVertexData();
    const uint8_t* indices = system.GetSubsetIndexData(0);
    EXPECT_EQ(system.GetVertexCapacityBytes(), int(32 * 4 * sizeof(cColorUvVertex)));
    for (int i = 0; i < 31; ++i)
    {
        system.AddParticle(Particle(), cParticleMotion{});
    }
    system.Rebuild();
    EXPECT_EQ(system.GetVertexCount(), 128);
    EXPECT_EQ(system.GetVertexData(), vertices);
    EXPECT_EQ(system.GetSubsetIndexData(0), indices);
}

// ---- Quads -----------------------------------------------------------------------------------

struct CornerCase
{
    const char* name;
    float width, height, angle;
    bool yDown;
    float corners[4][2];  // x, y of the four vertices in slot order
    float uvs[4][2];
};
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }


class CornerTest : public ParticleSystemTest, public ::testing::WithParamInterface<CornerCase>
{
};

TEST_P(CornerTest, QuadHasTheseVertices)
{
    const CornerCase& c = GetParam();
    cParticleSystem system;
    system.SetCapacity(1);
    system.SetYDown(c.yDown);
    cParticle particle = Particle({10.0f, 20.0f, 5.0f}, 0.0f, c.angle);
    particle.width = c.width;
    particle.height = c.height;
    particle.color = 0x80112233;
    system.GetParticles()[0] = particle;
    system.Rebuild();

    ASSERT_EQ(system.GetVertexCount(), 4);
    ASSERT_EQ(system.GetSubsetIndexCount(0), 6);
    EXPECT_EQ(system.GetVertexFormat(), kVertexColorUv);
    for (int k = 0; k < 4; ++k)
    {
        const cColorUvVertex& v = Vertices(system)[k];
        EXPECT_NEAR(v.x, 10.0f + c.corners[k][0], 1e-5f) << "vertex " << k;
        EXPECT_NEAR(v.y, 20.0f + c.corners[k][1], 1e-5f) << "vertex " << k;
        EXPECT_EQ(v.z, 5.0f);
        EXPECT_EQ(v.color, 0x80112233u);
        EXPECT_EQ(v.u, c.uvs[k][0]) << "vertex " << k;
        EXPECT_EQ(v.v, c.uvs[k][1]) << "vertex " << k;
    }
    const std::vector<uint16_t> indices(Indices(system), Indices(system) + 6);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_FALSE(system.IsMarkedForRebuild());
}

const float kHalfPi = kPi / 2.0f;

INSTANTIATE_TEST_SUITE_P(
    Rebuild, CornerTest,
    ::testing::Values(
        CornerCase{"UprightSquare", 2, 2, 0, false, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // A quarter turn anticlockwise: the top-left corner goes to the bottom-left.
        CornerCase{"QuarterTurn", 2, 2, kHalfPi, false, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}},
                   {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // y down swaps the rows: the first vertex is the bottom-left corner, uvs with it.
        CornerCase{"UprightSquareYDown", 2, 2, 0, true, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
                   {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        CornerCase{"QuarterTurnYDown", 2, 2, kHalfPi, true, {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}},
                   {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        // Each corner is the previous one turned a quarter: a 4 x 2 particle spans a square.
        CornerCase{"WideParticleSpansASquare", 4, 2, 0, false, {{-2, 1}, {1, 2}, {-1, -2}, {2, -1}},
                   {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, QuadsFollowTheScaleAndOnlyLiveParticlesInSlotOrder)
{
    cParticleSystem system;
    system.SetCapacity(3);
    system.GetParticles()[0] = Particle({1.0f, 0.0f, 0.0f});
    cParticle scaled = Particle({2.0f, 0.0f, 0.0f});
    scaled.scale = 3.0f;
    system.GetParticles()[2] = scaled;
    system.Rebuild();
    ASSERT_EQ(system.GetAliveCount(), 2);
    ASSERT_EQ(system.GetVertexCount(), 8);
    EXPECT_FLOAT_EQ(Vertices(system)[0].x, 0.0f);   // slot 0: 1 - 1
    EXPECT_FLOAT_EQ(Vertices(system)[4].x, -1.0f);  // slot 2: 2 - 1 x 3
    EXPECT_FLOAT_EQ(Vertices(system)[4].y, 3.0f);
    const std::vector<uint16_t> second(Indices(system) + 6, Indices(system) + 12);
    EXPECT_EQ(second, (std::vector<uint16_t>{4, 5, 6, 7, 6, 5}));

    system.GetParticles()[0].alive = false;
    system.GetParticles()[2].alive = false;
    system.Rebuild();
    EXPECT_EQ(system.GetVertexCount(), 0);
    EXPECT_EQ(system.GetSubsetIndexCount(0), 0);
}

struct AtlasCase
{
    const char* name;
    int systemFrame, columns;
    int8_t particleFrame;
    float s0, t0, cell;
};
void PrintTo(const AtlasCase& c, std::ostream* os) { *os << c.name; }


class AtlasTest : public ParticleSystemTest, public ::testing::WithParamInterface<AtlasCase>
{
};

TEST_P(AtlasTest, ParticleShowsThisCell)
{
    const AtlasCase& c = GetParam();
    cParticleSystem system;
    system.SetCapacity(1);
    system.SetFrame(c.systemFrame);
    system.SetColumns(c.columns);
    system.GetParticles()[0] = Particle({}, 2.0f, 0.0f, c.particleFrame);
    system.Rebuild();
    ASSERT_EQ(system.GetVertexCount(), 4);
    const cColorUvVertex* v = Vertices(system);
    EXPECT_FLOAT_EQ(v[0].u, c.s0);
    EXPECT_FLOAT_EQ(v[0].v, c.t0);
    EXPECT_FLOAT_EQ(v[3].u, c.s0 + c.cell);
    EXPECT_FLOAT_EQ(v[3].v, c.t0 + c.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Rebuild, AtlasTest,
    ::testing::Values(AtlasCase{"WholeTexture", -1, 1, -1, 0, 0, 1},
                      AtlasCase{"SystemCell", 3, 2, -1, 0.5f, 0.5f, 0.5f},
                      AtlasCase{"ParticleCellOverridesTheSystems", 0, 4, 6, 0.5f, 0.25f, 0.25f},
                      // Per-particle frames need a system frame: with -1 the cell is 1.
                      AtlasCase{"ParticleCellWithoutSystemFrame", -1, 2, 2, 0, 1, 1},
                      AtlasCase{"NoColumnsCountAsOne", 0, 0, -1, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Axes ------------------------------------------------------------------------------------

struct AxesCase
{
    const char* name;
    cVector normal, up;
    cVector expectedNormal, expectedUp, expectedRight;
};
void PrintTo(const AxesCase& c, std::ostream* os) { *os << c.name; }


class AxesTest : public ParticleSystemTest, public ::testing::WithParamInterface<AxesCase>
{
};

TEST_P(AxesTest, GivesTheseAxes)
{
    const AxesCase& c = GetParam();
    cParticleSystem system;
    system.SetAxes(c.normal, c.up);
    for (auto [got, wanted] : {std::pair{system.GetNormal(), c.expectedNormal}, std::pair{system.GetUp(), c.expectedUp},
                               std::pair{system.GetRight(), c.expectedRight}})
    {
        EXPECT_NEAR(got.x, wanted.x, 1e-6f);
        EXPECT_NEAR(got.y, wanted.y, 1e-6f);
        EXPECT_NEAR(got.z, wanted.z, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SetAxes, AxesTest,
    ::testing::Values(AxesCase{"ZeroFallsBack", {}, {}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                      AxesCase{"Normalised", {0, 0, 2}, {0, 3, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                      // Up leaning along the normal is straightened.
                      AxesCase{"UpMadePerpendicular", {0, 0, 1}, {0, 1, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                      AxesCase{"FacingX", {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, BillboardAxesAreTheRowsOfTheCamerasInverseRotation)
{
    cParticleSystem system;
    cMatrix camera;
    camera.RotateX(kHalfPi);
    camera.SetTranslation({5.0f, 6.0f, 7.0f});
    system.SetBillboardFromView(camera);
    // The inverse of a rotation is its transpose; the translation plays no part.
    const cVector right = system.GetRight(), up = system.GetUp(), normal = system.GetNormal();
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(up.z, -1.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(up.x) + std::fabs(up.y) + std::fabs(normal.x) + std::fabs(normal.z), 0.0f, 1e-6f);

    cMatrix singular;
    for (float& element : singular.m)
    {
        element = 0.0f;
    }
    system.SetBillboardFromView(singular);
    EXPECT_NEAR(system.GetUp().z, -1.0f, 1e-6f);

    system.SetCapacity(1);
    system.GetParticles()[0] = Particle();
    system.Rebuild();
    // The top-left corner of the quad lies along -right and +up.
    EXPECT_NEAR(Vertices(system)[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(Vertices(system)[0].z, -1.0f, 1e-6f);
}

// The world works out a frame's axes once and hands them to every system: the same axes, bit
// for bit, as each system working them out from the view, and none from a singular view.
TEST_F(ParticleSystemTest, ABillboardWorkedOutOnceGivesEverySystemTheAxesOfTheView)
{
    cMatrix camera;
    camera.RotateX(0.3f);
    camera.RotateZ(1.1f);
    camera.SetTranslation({5.0f, 6.0f, 7.0f});
    cParticleSystem own;
    own.SetBillboardFromView(camera);
    const cParticleSystem::cBillboard billboard = cParticleSystem::BillboardFromView(camera);
    ASSERT_TRUE(billboard.valid);
    cParticleSystem shared;
    shared.SetBillboard(billboard);
    for (auto [got, wanted] : {std::pair{shared.GetRight(), own.GetRight()}, std::pair{shared.GetUp(), own.GetUp()},
                               std::pair{shared.GetNormal(), own.GetNormal()}})
    {
        EXPECT_EQ(got.x, wanted.x);
        EXPECT_EQ(got.y, wanted.y);
        EXPECT_EQ(got.z, wanted.z);
    }

    cMatrix singular;
    for (float& element : singular.m)
    {
        element = 0.0f;
    }
    const cParticleSystem::cBillboard none = cParticleSystem::BillboardFromView(singular);
    EXPECT_FALSE(none.valid);
    shared.SetBillboard(none);
    EXPECT_EQ(shared.GetUp().z, own.GetUp().z);
}

// ---- Transform -------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, TranslationOnlyDropsTheParentsRotationAndMovesTheWorldBox)
{
    cMatrix parent;
    parent.RotateZ(kHalfPi);
    parent.SetTranslation({10.0f, 20.0f, 30.0f});
    const cBox box = cBox::FromCorners({-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f});
    for (bool translationOnly : {false, true})
    {
        SCOPED_TRACE(translationOnly ? "translation only" : "whole matrix");
        cParticleSystem system;
        system.SetBox(box);
        system.SetTranslationOnly(translationOnly);
        system.UpdateTransform(parent, true);
        const cMatrix& world = system.GetWorldMatrix();
        EXPECT_EQ(world.GetTranslation(), (cVector{10.0f, 20.0f, 30.0f}));
        EXPECT_NEAR(world.At(0, 0), translationOnly ? 1.0f : 0.0f, 1e-6f);
        EXPECT_NEAR(world.At(0, 1), translationOnly ? 0.0f : 1.0f, 1e-6f);
        const cBox& moved = system.GetWorldBox();
        EXPECT_EQ(moved.min, translationOnly ? (cVector{9.0f, 18.0f, 27.0f}) : box.min);
        EXPECT_EQ(moved.max, translationOnly ? (cVector{11.0f, 22.0f, 33.0f}) : box.max);
        EXPECT_EQ(system.GetLocalBox().min, box.min);
        EXPECT_TRUE(system.GetSubset(0)->visible);
    }
}

TEST_F(ParticleSystemTest, ASystemSwitchedOffIsNeitherUpdatedNorDrawn)
{
    cpsDynamic system;
    system.SetCapacity(1);
    system.AddParticle(Particle(), cParticleMotion{0.0f, {1.0f, 0.0f, 0.0f}, 0.0f, 5.0f});
    system.SetActive(false);
    system.Update(1.0f);
    EXPECT_EQ(system.GetMotions()[0].age, 0.0f);
    EXPECT_EQ(system.GetParticles()[0].position.x, 0.0f);
    system.UpdateTransform(cMatrix{}, true);
    EXPECT_FALSE(system.GetSubset(0)->visible);

    system.SetActive(true);
    system.Update(1.0f);
    system.UpdateTransform(cMatrix{}, true);
    EXPECT_EQ(system.GetParticles()[0].position.x, 1.0f);
    EXPECT_TRUE(system.GetSubset(0)->visible);
    EXPECT_EQ(system.GetVertexCount(), 4);  // marked by the update, rebuilt by the transform
}

// ---- Motion ----------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, ParticlesMoveSpinAndDieOfAgeUnlessTheirLifeIsZero)
{
    cpsDynamic system;
    system.SetCapacity(3);
    const float lives[3] = {0.0f, 1.0f, 0.5f};
    for (float life : lives)
    {
        system.AddParticle(Particle(), cParticleMotion{2.0f, {1.0f, -2.0f, 0.5f}, 0.0f, life});
    }
    system.Update(0.6f);
    EXPECT_TRUE(system.GetParticles()[0].alive);
    EXPECT_TRUE(system.GetParticles()[1].alive);
    EXPECT_FALSE(system.GetParticles()[2].alive);  // 0.6 > 0.5
    const cParticle& moved = system.GetParticles()[1];
    EXPECT_FLOAT_EQ(moved.position.x, 0.6f);
    EXPECT_FLOAT_EQ(moved.position.y, -1.2f);
    EXPECT_FLOAT_EQ(moved.position.z, 0.3f);
    EXPECT_FLOAT_EQ(moved.angle, 1.2f);
    EXPECT_EQ(system.GetParticles()[2].position.x, 0.0f);  // a dying particle does not move
    EXPECT_TRUE(system.IsMarkedForRebuild());

    system.Update(0.6f);
    EXPECT_TRUE(system.GetParticles()[0].alive);
    EXPECT_FALSE(system.GetParticles()[1].alive);
    EXPECT_FLOAT_EQ(system.GetMotions()[0].age, 1.2f);
}

// ---- Idle pools ------------------------------------------------------------------------------

// An empty pool is rebuilt once and then left alone while it stays empty; a particle made live
// (emitted or written by hand) is drawn at the next transform, and a pool whose last particle
// died draws nothing after it.
TEST_F(ParticleSystemTest, AnEmptyPoolIsNotRebuiltUntilAParticleComesOrGoes)
{
    const cMatrix world;
    cpsDynamic system;
    system.SetCapacity(2);
    system.UpdateTransform(world, true);
    EXPECT_EQ(system.GetVertexCount(), 0);
    system.Update(0.01f);
    EXPECT_FALSE(system.IsMarkedForRebuild());

    system.AddParticle(Particle(), cParticleMotion{0.0f, {}, 0.0f, 0.5f});
    system.Update(0.1f);
    system.UpdateTransform(world, true);
    EXPECT_EQ(system.GetVertexCount(), 4);
    system.Update(1.0f);  // dies of age
    EXPECT_TRUE(system.IsMarkedForRebuild());
    system.UpdateTransform(world, true);
    EXPECT_EQ(system.GetVertexCount(), 0);
    system.Update(0.01f);
    EXPECT_FALSE(system.IsMarkedForRebuild());

    system.GetParticles()[1] = Particle();
    system.Update(0.01f);
    system.UpdateTransform(world, true);
    EXPECT_EQ(system.GetVertexCount(), 4);
    EXPECT_EQ(system.GetAliveCount(), 1);
}

// The loops over a pool stop past its last live particle; a particle made live in a higher slot
// after the pool went idle must still age, move, feel the wind and be drawn, frame after frame.
struct WakeCase
{
    const char* name;
    bool throughEmission;  // else written into the slots by hand
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class WakeTest : public ParticleSystemTest, public ::testing::WithParamInterface<WakeCase>
{
};

TEST_P(WakeTest, AParticleInAHighSlotOfAnIdlePoolMovesAndIsDrawn)
{
    cpsDynamic system;
    system.SetCapacity(8);
    cpeField wind;
    wind.AddSystem(&system);
    wind.SetAcceleration({0.0f, 0.0f, -1.0f});
    wind.SetWind({}, 0.0f);
    // Slots 0 to 5 taken, so the emission moves the free cursor to 6; then all of them go.
    for (int slot = 0; slot < 6; ++slot)
    {
        system.GetParticles()[slot] = Particle();
    }
    ASSERT_EQ(system.AddParticle(Particle(), cParticleMotion{}), 6);
    for (int slot = 0; slot < 7; ++slot)
    {
        system.GetParticles()[slot].alive = false;
    }
    system.Rebuild();
    ASSERT_EQ(system.GetLiveEnd(), 0);

    if (GetParam().throughEmission)
    {
        ASSERT_EQ(system.AddParticle(Particle(), cParticleMotion{0.0f, {1.0f, 0.0f, 0.0f}, 0.0f, 10.0f}), 6);
    }
    else
    {
        system.GetParticles()[6] = Particle();
        system.GetMotions()[6] = cParticleMotion{0.0f, {1.0f, 0.0f, 0.0f}, 0.0f, 10.0f};
    }
    for (int frame = 0; frame < 2; ++frame)
    {
        wind.Apply(1.0f);
        system.Update(1.0f);
        system.Rebuild();
        EXPECT_EQ(system.GetAliveCount(), 1) << "frame " << frame;
    }
    const cParticle& particle = std::as_const(system).GetParticles()[6];
    EXPECT_FLOAT_EQ(particle.position.x, 2.0f);
    EXPECT_FLOAT_EQ(particle.position.z, -3.0f);  // velocity -1 after the first frame, -2 after the second
    EXPECT_FLOAT_EQ(system.GetMotions()[6].age, 2.0f);
    EXPECT_EQ(system.GetLiveEnd(), 7);
}

INSTANTIATE_TEST_SUITE_P(Ways, WakeTest,
                         ::testing::Values(WakeCase{"Emitted", true}, WakeCase{"WrittenByHand", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Flow ------------------------------------------------------------------------------------

struct FlowCase
{
    const char* name;
    uint32_t baseColor;
    float age, life;
    uint32_t expectedColor;
    float expectedSize;
};
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }


class FlowTest : public ParticleSystemTest, public ::testing::WithParamInterface<FlowCase>
{
};

TEST_P(FlowTest, ParticleHasThisColourAndSize)
{
    const FlowCase& c = GetParam();
    cpsFlow flow;
    flow.SetCapacity(1);
    cParticle particle = Particle();
    particle.baseColor = c.baseColor;
    flow.AddParticle(particle, cParticleMotion{0.0f, {}, c.age, c.life});
    flow.Update(0.0f);
    ASSERT_TRUE(flow.GetParticles()[0].alive);
    EXPECT_EQ(flow.GetParticles()[0].color, c.expectedColor)
        << std::hex << flow.GetParticles()[0].color << " instead of " << c.expectedColor;
    EXPECT_NEAR(flow.GetParticles()[0].width, c.expectedSize, 1e-5f);
    EXPECT_NEAR(flow.GetParticles()[0].height, c.expectedSize, 1e-5f);
}

// The default gradient is 0: 7FFFFFFF to 1: 3F404040; sizes 1, 2, 4 at 0, 0.5, 1.
INSTANTIATE_TEST_SUITE_P(
    Update, FlowTest,
    ::testing::Values(
        // t = 1/6 gives 74DFDFDF; halfway through the 0.5 s fade-in the alpha is halved.
        FlowCase{"FadingIn", 0, 0.25f, 1.5f, 0x3ADFDFDF, 4.0f / 3.0f},
        // t = 0.5 gives 5F9F9F9F; 0.75 s left of a 1 s fade-out.
        FlowCase{"FadingOut", 0, 0.75f, 1.5f, 0x479F9F9F, 2.0f},
        FlowCase{"BaseColourReplacesTheGradient", 0xFF102030, 1.0f, 1.5f, 0x7F102030, 4.0f * 2.0f / 3.0f},
        // A life of 0 never ends: the look of its birth, no fade-out.
        FlowCase{"EndlessLife", 0, 3.0f, 0.0f, 0x7FFFFFFF, 1.0f},
        FlowCase{"NegativeLifeAtBirth", 0, 0.0f, -1.0f, 0x00FFFFFF, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, FlowColoursFromTheAgeBeforeTheStepAndFadeTimesApply)
{
    cpsFlow flow;
    EXPECT_TRUE(flow.IsTranslationOnly());
    EXPECT_EQ(flow.GetMotionTemplate().life, 2.0f);
    flow.SetFadeTimes(0.0f, 0.5f);
    flow.SetCapacity(1);
    flow.AddParticle(Particle(), cParticleMotion{0.0f, {}, 0.0f, 1.0f});
    flow.Update(0.75f);
    // Coloured at age 0 (no fade-in), then aged to 0.75.
    EXPECT_EQ(flow.GetParticles()[0].color, 0x7FFFFFFFu);
    flow.Update(0.0f);
    // At t = 0.75: alpha 7F x 0.25 + 3F x 0.75 = 4F, faded by (1 - 0.75) / 0.5.
    EXPECT_EQ(flow.GetParticles()[0].color >> 24, uint32_t(int(79 * 0.5f)));
}

// ---- Grains ----------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, GrainsSpawnFromTheSeedInAFixedOrder)
{
    cpsGrains grains;
    EXPECT_EQ(grains.GetWorldBox().min, (cVector{-300.0f, -200.0f, -300.0f}));
    EXPECT_EQ(grains.GetWorldBox().max, (cVector{300.0f, 200.0f, 0.0f}));
    grains.SetCapacity(2);
    // Per grain: z, y, x, size, frame, then velocity z, y, x, and spin.
    struct Expected
    {
        cVector position;
        float size;
        int frame;
        cVector velocity;
        float spin;
    };
    const Expected expected[2] = {
        {{-214.10063f, -135.32761f, -279.01593f}, 10.143363f, 2, {1.3707232f, 3.0827342f, 0.7258115f}, 0.48550615f},
        {{-193.95686f, -104.67401f, -138.47353f}, 9.08795f, 1, {-2.2580957f, -0.5246096f, -3.5401196f}, 0.7039867f},
    };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE("grain " + std::to_string(i));
        const cParticle& grain = grains.GetParticles()[i];
        const cParticleMotion& motion = grains.GetMotions()[i];
        EXPECT_TRUE(grain.alive);
        EXPECT_NEAR(grain.position.x, expected[i].position.x, 1e-3f);
        EXPECT_NEAR(grain.position.y, expected[i].position.y, 1e-3f);
        EXPECT_NEAR(grain.position.z, expected[i].position.z, 1e-3f);
        EXPECT_NEAR(grain.width, expected[i].size, 1e-4f);
        EXPECT_EQ(grain.height, grain.width);
        EXPECT_EQ(grain.frame, expected[i].frame);
        EXPECT_EQ(grain.color, 0xFFFFFFFFu);
        EXPECT_EQ(grain.scale, 1.0f);
        EXPECT_NEAR(motion.velocity.x, expected[i].velocity.x, 1e-5f);
        EXPECT_NEAR(motion.velocity.y, expected[i].velocity.y, 1e-5f);
        EXPECT_NEAR(motion.velocity.z, expected[i].velocity.z, 1e-5f);
        EXPECT_NEAR(motion.spin, expected[i].spin, 1e-5f);
        EXPECT_EQ(motion.life, 0.0f);
    }
}

TEST_F(ParticleSystemTest, AGrainLeavingThroughTheTopComesBackAtTheBottomAlmostOpaque)
{
    cpsGrains grains;
    grains.SetCapacity(1);
    cParticle& grain = grains.GetParticles()[0];
    cParticleMotion& motion = grains.GetMotions()[0];
    grain.position = {-301.0f, 0.0f, -1.0f};
    motion.velocity = {0.0f, 0.0f, 20.0f};
    motion.spin = 0.0f;
    grains.Update(0.1f);
    EXPECT_FLOAT_EQ(grain.position.x, 299.0f);
    EXPECT_FLOAT_EQ(grain.position.z, -299.0f);  // -1 + 2 is above 0: one box height down
    EXPECT_EQ(grain.color >> 24, 254u);           // (1 - 1 / 300) x 255
    EXPECT_EQ(grain.color & 0xFFFFFF, 0xFFFFFFu);
    // Each axis of the velocity jitters by less than 0.4.
    EXPECT_NE(motion.velocity.x, 0.0f);
    EXPECT_LT(std::fabs(motion.velocity.x), 0.4f);
    EXPECT_LT(std::fabs(motion.velocity.z - 20.0f), 0.4f);

    grain.position.z = -150.0f;
    motion.velocity = {};
    grains.Update(0.0f);
    EXPECT_EQ(grain.color >> 24, 127u);  // halfway up
}

struct WrapCase
{
    const char* name;
    float value, lo, hi, expected;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }


class WrapTest : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapTest, WrapsTo)
{
    const WrapCase& c = GetParam();
    EXPECT_FLOAT_EQ(cpsGrains::Wrap(c.value, c.lo, c.hi), c.expected);
}

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Grains, WrapTest,
    ::testing::Values(WrapCase{"Inside", 12.0f, -300.0f, 300.0f, 12.0f},
                      WrapCase{"OnTheTopFace", 300.0f, -300.0f, 300.0f, 300.0f},
                      WrapCase{"AboveTheTop", 301.0f, -300.0f, 300.0f, -299.0f},
                      WrapCase{"BelowTheBottom", -301.0f, -300.0f, 300.0f, 299.0f},
                      WrapCase{"TwoBoxesAbove", 1500.0f, -300.0f, 300.0f, 300.0f},
                      // Far away, a step of 600 would not even change the float.
                      WrapCase{"FarAway", 1.0e12f, 0.0f, 600.0f, std::fmod(1.0e12f, 600.0f)},
                      WrapCase{"FlatBox", 5.0f, 2.0f, 2.0f, 2.0f},
                      WrapCase{"InvertedBox", 5.0f, 2.0f, -2.0f, 2.0f},
                      WrapCase{"Infinite", kInfinity, -1.0f, 1.0f, -1.0f},
                      WrapCase{"NotANumber", kNaN, -1.0f, 1.0f, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, GrainsInAFlatBoxStayOnItsFaceAndOpaque)
{
    cpsGrains grains;
    grains.SetBox(cBox::FromCorners({-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, 0.0f}));
    grains.SetCapacity(4);
    grains.Update(0.5f);
    for (const cParticle& grain : grains.GetParticles())
    {
        EXPECT_EQ(grain.position.z, 0.0f);
        EXPECT_EQ(grain.color >> 24, 255u);
    }
}

// ---- Gizmos ----------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, GizmosHoldOrTurnBySpinModeAndRebuildEveryUpdate)
{
    cGizmos gizmos;
    gizmos.SetCapacity(2);
    gizmos.GetParticles()[0] = Particle({}, 2.0f, 1.0f);
    gizmos.GetParticles()[1] = Particle({}, 2.0f, 1.0f);
    gizmos.SetSpinMode(1, cGizmos::kSpinTurning);
    gizmos.SetSpinMode(7, cGizmos::kSpinTurning);  // outside the pool: ignored
    gizmos.Update(0.25f);
    EXPECT_EQ(gizmos.GetParticles()[0].angle, 0.0f);
    EXPECT_FLOAT_EQ(gizmos.GetParticles()[1].angle, 1.0f + kHalfPi);
    EXPECT_EQ(gizmos.GetVertexCount(), 8);
    EXPECT_FALSE(gizmos.IsMarkedForRebuild());

    gizmos.ResetParticles(0, 2);
    EXPECT_EQ(gizmos.GetSpinMode(1), cGizmos::kSpinNone);
    EXPECT_FALSE(gizmos.GetParticles()[1].alive);
}

}  // namespace
