// The bugs' part of the content check: every baked model and animation loads back through the
// engine's own loaders (a format mistake fails here), carries the parts and lengths the game
// relies on, and the ant drawn by the renderer reads as an ant (test-output/content/*.png).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cSkin.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/engine/graphics/ResourceFixture.h"
#include "tools/modelbake/BugAnimator.h"
#include "tools/modelbake/BugPlans.h"
#include "tools/modelbake/cModelBaker.h"

namespace fs = std::filesystem;

namespace
{
const fs::path kData = fs::path(QORRIN_SOURCE_DIR) / "Data";
const fs::path kOutput = fs::path(QORRIN_TEST_OUTPUT_DIR) / "content";

// The baked folders, seen from a scratch working folder: the loaders read them in place.
void LinkBakedFolders()
{
    for (const char* folder : {"Models", "Materials", "Textures"})
    {
        std::error_code ignored;
        fs::remove_all(fs::path("Data") / folder, ignored);
        fs::create_directory_symlink(kData / folder, fs::path("Data") / folder);
    }
}

// The slots a plan has, by file name: every plan has 0-4, some a slot 5.
std::vector<std::string> SlotNames(const cBugPlan& plan)
{
    std::vector<std::string> names = {"walk", "idle", "attack", "special", "death"};
    if (plan.specialMove == eSpecialMove::Swim)
        names.push_back("swim");
    if (plan.specialMove == eSpecialMove::Ride)
        names.push_back("ride");
    return names;
}

class BakedBugs : public cResourceTest
{
protected:
    BakedBugs() { LinkBakedFolders(); }

    std::vector<std::string> ObjectLogs()
    {
        std::vector<std::string> texts = TextsOf("ANIMATEDOBJECT");
        for (const std::string& text : TextsOf("RESOURCEMANAGER"))
        {
            texts.push_back(text);
        }
        return texts;
    }
};

// The longest track of a slot over the parts: the animation's length.
float SlotLength(cAnimatedObject& object, int slot)
{
    float length = 0.0f;
    for (int p = 0; p < object.GetPartCount(); ++p)
    {
        if (cAnimTrack* track = object.GetPart(p)->FindTrack(slot))
        {
            length = std::max(length, track->GetLength());
        }
    }
    return length;
}
}

TEST_F(BakedBugs, EveryModelLoadsBackSkinnedInItsSkinWithEveryBoneOfItsPlan)
{
    for (const cBugPlan& plan : BugPlans())
    {
        SCOPED_TRACE(plan.name);
        cBugPlan copy = plan;
        const cBugGeometry geometry = BuildBug(copy);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, cModelBaker::ModelName(plan.name).c_str());
        ASSERT_EQ(object.GetPartCount(), int(geometry.Bones().size()) + 1);  // the bones and the skin
        for (const cBoneDef& bone : geometry.Bones())
        {
            cBone* part = object.FindPart(bone.name.c_str());
            ASSERT_NE(part, nullptr) << bone.name;
            EXPECT_EQ(cAnimatedObject::GetMesh(part), nullptr) << bone.name;
            const std::string parent = bone.parent < 0 ? object.GetName().GetText()
                                                       : geometry.Bones()[size_t(bone.parent)].name;
            ASSERT_NE(part->GetParent(), nullptr) << bone.name;
            EXPECT_EQ(std::string(part->GetParent()->GetName().GetText()), parent) << bone.name;
        }
        cSkin* skin = cAnimatedObject::GetMesh(object.FindPart("Skin"));
        ASSERT_NE(skin, nullptr);
        EXPECT_TRUE(skin->IsSkinned());
        EXPECT_EQ(skin->GetVertexCount(), int(geometry.Triangles().size()) * 3);
        ASSERT_EQ(skin->GetSubsetCount(), 1);
        ASSERT_NE(skin->GetSubsetTexture(0, 0), nullptr);
        EXPECT_EQ(std::string(skin->GetSubsetTexture(0, 0)->GetName().GetText()), cModelBaker::SkinName(plan.name));
        EXPECT_GT(skin->GetSubsetTexture(0, 0)->GetWidth(), 0u) << "the skin texture is not baked";
        // Every vertex follows one bone, fully.
        for (int v = 0; v < skin->GetSkinVertexCount(); ++v)
        {
            int influences = 0;
            float weight = 0.0f;
            for (const cSkinInfluence& influence : skin->GetSkinVertex(v).influences)
            {
                influences += influence.deformer != -1 ? 1 : 0;
                weight += influence.weight;
            }
            ASSERT_EQ(influences, 1) << "vertex " << v;
            ASSERT_FLOAT_EQ(weight, 1.0f) << "vertex " << v;
        }
        // The bug's material and its side-1 twin run from their scripts onto every subset.
        for (const std::string& material : {cModelBaker::MaterialName(plan.name), cModelBaker::MaterialName(plan.name) + "_red"})
        {
            object.SetMaterialByName(material.c_str());
            ASSERT_NE(Manager().GetMaterial(material.c_str(), false), nullptr) << material;
            EXPECT_EQ(std::string(skin->GetSubsetMaterialName(0).GetText()), material);
        }
        EXPECT_EQ(ObjectLogs(), std::vector<std::string>{});
        log.Clear();
    }
}

TEST_F(BakedBugs, EveryAnimationKeysEveryBoneAndTheLoopingOnesCloseTheirLoop)
{
    for (const cBugPlan& plan : BugPlans())
    {
        SCOPED_TRACE(plan.name);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, cModelBaker::ModelName(plan.name).c_str());
        const std::vector<std::string> slots = SlotNames(plan);
        for (size_t slot = 0; slot < slots.size(); ++slot)
        {
            SCOPED_TRACE(slots[slot]);
            object.LoadAnimation(int(slot), true, 1.0f, cModelBaker::AnimationName(plan.name, slots[slot]).c_str());
            const bool loops = slots[slot] == "walk" || slots[slot] == "idle" || slot == 5;
            for (int p = 0; p < object.GetPartCount(); ++p)
            {
                cBone* part = object.GetPart(p);
                if (cAnimatedObject::GetMesh(part) != nullptr)
                {
                    continue;
                }
                cAnimTrack* track = part->FindTrack(int(slot));
                ASSERT_NE(track, nullptr) << part->GetName().GetText();
                ASSERT_GE(track->GetKeyCount(), 3) << part->GetName().GetText();
                if (loops)
                {
                    const cAnimKey& first = track->GetKey(0);
                    const cAnimKey& last = track->GetKey(track->GetKeyCount() - 1);
                    EXPECT_NEAR(first.rotation.x, last.rotation.x, 1e-3f) << part->GetName().GetText();
                    EXPECT_NEAR(first.rotation.y, last.rotation.y, 1e-3f) << part->GetName().GetText();
                    EXPECT_NEAR(first.rotation.z, last.rotation.z, 1e-3f) << part->GetName().GetText();
                    EXPECT_NEAR(first.position.y, last.position.y, 1e-3f) << part->GetName().GetText();
                }
            }
        }
        // No slot beyond the plan's: the bug class names "0" for the missing special move.
        EXPECT_FALSE(fs::exists(kData / "Models" / (cModelBaker::AnimationName(plan.name, "swim") + ".qan")) &&
                     plan.specialMove != eSpecialMove::Swim);
        EXPECT_EQ(ObjectLogs(), std::vector<std::string>{});
        log.Clear();
    }
}

// The held spikes are projectiles that load these models; each wears its thrower's skin.
TEST_F(BakedBugs, TheSpikeModelsLoadBackInTheirThrowersSkins)
{
    ASSERT_EQ(SpikePlans().size(), 3u);
    for (const cSpikePlan& spike : SpikePlans())
    {
        SCOPED_TRACE(spike.name);
        cAnimatedObject object;
        object.LoadModel(1.5f, 0xFFFFFFFF, spike.name.c_str());
        cSkin* skin = cAnimatedObject::GetMesh(object.FindPart("Skin"));
        ASSERT_NE(skin, nullptr);
        EXPECT_GT(skin->GetVertexCount(), 0);
        ASSERT_NE(skin->GetSubsetTexture(0, 0), nullptr);
        EXPECT_EQ(std::string(skin->GetSubsetTexture(0, 0)->GetName().GetText()), cModelBaker::SkinName(spike.bug));
        EXPECT_EQ(ObjectLogs(), std::vector<std::string>{});
        log.Clear();
    }
    // The names the spike throwers' projectiles ask for.
    for (const char* name : {"Props/caterpillar_spike", "Props/poisonpillar_spike", "Props/wasphero_spike"})
    {
        EXPECT_TRUE(fs::is_regular_file(kData / "Models" / (std::string(name) + ".q3d"))) << name;
    }
}

// The special attacks wait for their animation: these must last at least as long as the
// attack they carry.
TEST_F(BakedBugs, AttacksLastAsLongAsTheGameWaitsForThem)
{
    struct cCase
    {
        const char* bug;
        int slot;
        const char* name;
        float atLeast;
    };
    const cCase cases[] = {
        {"spider", 3, "special", 1.15f},     {"caterpillar", 3, "special", 1.1f},
        {"poisonpillar", 3, "special", 3.6f}, {"wasphero", 3, "special", 3.0f},
        {"wasphero", 2, "attack", 4.1f},      {"toxichero", 3, "special", 1.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.bug) + " " + c.name);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, cModelBaker::ModelName(c.bug).c_str());
        object.LoadAnimation(c.slot, false, 1.0f, cModelBaker::AnimationName(c.bug, c.name).c_str());
        EXPECT_GE(SlotLength(object, c.slot), c.atLeast);
    }
}

// The parts the game looks up by name, where they must be for the class's special handling.
TEST_F(BakedBugs, ModelsCarryThePartsTheirClassesLookUp)
{
    const std::map<std::string, std::vector<std::string>> parts = {
        {"spider", {"blow"}},
        {"toxicbug", {"blow"}},
        {"caterpillar", {"Spike1", "Spike2", "Spike3", "Spike4"}},
        {"poisonpillar", {"spike_1", "spike_2", "spike_3", "spike_4", "spike_5"}},
        {"wasphero", {"blow", "Tick"}},
        {"beetlehero", {"Tick"}},
        {"toxichero", {"blow_1", "blow_2", "Tick"}},
        {"bomberbee", {"BombDrop"}},
        {"bigbangbug", {"spark"}},
    };
    for (const auto& [bug, names] : parts)
    {
        SCOPED_TRACE(bug);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, cModelBaker::ModelName(bug).c_str());
        for (const std::string& name : names)
        {
            EXPECT_NE(object.FindPart(name.c_str()), nullptr) << name;
        }
    }
}

// The walk cycle moves the feet backwards under the body by about the stride the bug class's
// AnimRatio is worked out from, so the legs do not slide on the ground.
TEST_F(BakedBugs, TheWalkCycleStepsTheStrideOfThePlan)
{
    for (const cBugPlan& plan : BugPlans())
    {
        if (plan.body == eBodyPlan::Flyer || plan.body == eBodyPlan::Caterpillar)
        {
            continue;
        }
        SCOPED_TRACE(plan.name);
        cBugPlan copy = plan;
        const cBugGeometry geometry = BuildBug(copy);
        const std::vector<cBugAnimation> animations = cBugAnimator::Animate(copy, geometry);
        ASSERT_FALSE(animations.empty());
        EXPECT_FLOAT_EQ(animations[0].length, kGaitCycle);
        // Each hip swings its leg through twice the swing angle, so its foot travels about
        // half the stride during the half cycle it stands.
        const int hip = geometry.FindBone("LegL1");
        ASSERT_GE(hip, 0);
        float lowest = 1e9f;
        float highest = -1e9f;
        for (const cBoneKey& key : animations[0].tracks[size_t(hip)])
        {
            lowest = std::min(lowest, key.rotation.y);
            highest = std::max(highest, key.rotation.y);
        }
        const float reach = copy.stride / (4.0f * std::sin(kHipSwingDegrees * 3.14159265f / 180.0f));
        const float travel = 2.0f * reach * std::sin((highest - lowest) * 0.5f * 3.14159265f / 180.0f);
        EXPECT_NEAR(travel * 2.0f, copy.stride, copy.stride * 0.1f);
    }
}

// The bake writes the same bytes on every run, and what the build baked is what the baker
// makes now.
class ModelBake : public cHeapCheckedTest
{
};

TEST_F(ModelBake, TwoBakesGiveTheBytesOfTheBuildsBake)
{
    cScratchFolder first;
    cScratchFolder second;
    int count = 0;
    std::string error;
    ASSERT_TRUE(cModelBaker::BakeAll(first.Path(), "", count, error)) << error;
    EXPECT_EQ(count, int(BugPlans().size()));
    ASSERT_TRUE(cModelBaker::BakeAll(second.Path(), "", count, error)) << error;
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(first.Path()) / "Data"))
    {
        if (!entry.is_regular_file())
        {
            continue;
        }
        const fs::path relative = fs::relative(entry.path(), fs::path(first.Path()) / "Data");
        SCOPED_TRACE(relative.string());
        const std::string bytes = ReadTextFile(entry.path().string());
        EXPECT_EQ(bytes, ReadTextFile((fs::path(second.Path()) / "Data" / relative).string()));
        EXPECT_EQ(bytes, ReadTextFile((kData / relative).string())) << "the build's bake is stale";
        ++files;
    }
    // A model, its skin, two materials and at least five animations a bug.
    EXPECT_GE(files, int(BugPlans().size()) * 9);
}

// ---- The ant on screen --------------------------------------------------------------------------

namespace
{
constexpr int kPicture = 256;

class BakedBugPixels : public cHeapCheckedTest
{
protected:
    void SetUp() override
    {
        MakeFolder("Data");
        LinkBakedFolders();
        previousSink = cMessageBox::SetSink(&boxes);
        files.Init();
        if (const char* why = OpenSquareRenderer(renderer, "bug pixels", kPicture))
        {
            SkipWithoutOpenGl(why, "bug pixel tests");
        }
    }
    void TearDown() override
    {
        delete renderer;
        cMessageBox::SetSink(previousSink);
    }

    // A layer looking at a point from front left above, as the battle camera does.
    void Look(cLayer& layer, const cVector& target, const cVector& eye)
    {
        layer.SetPriority(128);
        layer.SetBodyTree(true);
        layer.EnableBodyUpdates();
        layer.SetClearColor(0xFF5A7A3A);
        layer.GetProjection().SetPerspective(0.8f, 1.0f, 1.0f, 1000.0f);
        const cVector forward = Normalise(target - eye);
        const cVector right = Normalise(Cross(cVector{0.0f, 0.0f, -1.0f}, forward));
        const cVector up = Cross(forward, right);
        cMatrix camera;
        camera.SetRow(0, right);
        camera.SetRow(1, up);
        camera.SetRow(2, forward);
        camera.SetRow(3, eye);
        layer.GetView().InverseRigid(camera);
        // The battle's sun, for what keeps the loader's lit material (the spikes).
        sun.SetDirectional(Normalise(cVector{0.3f, 0.5f, 1.0f}), 0xFFFFFFFF, 1.0f);
        lights.SetCount(0);
        lights.Add(&sun);
        layer.SetLights(&lights);
    }
    static cVector Cross(const cVector& a, const cVector& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static cVector Normalise(const cVector& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return {v.x / length, v.y / length, v.z / length};
    }

    cScratchFolder folder{true};
    cLogCapture log;
    cRecordingMessageSink boxes;
    cMessageSink* previousSink = nullptr;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
    cRecordingRoot root;
    cRenderer* renderer = nullptr;
    cLight sun;
    cArray<cLight*> lights;

public:
    ~BakedBugPixels() override { delete interpreter; }
};

int CountDiffering(const cTestImage& image, uint32_t background)
{
    int count = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
    {
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
        {
            count += ColorDistance(image.GetPixel(x, y), background) > 24 ? 1 : 0;
        }
    }
    return count;
}

int CountChanged(const cTestImage& a, const cTestImage& b)
{
    int count = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
    {
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
        {
            count += ColorDistance(a.GetPixel(x, y), b.GetPixel(x, y)) > 24 ? 1 : 0;
        }
    }
    return count;
}
}

TEST_F(BakedBugPixels, TheAntWalksInItsSkinAndBothSidesShowTheirColour)
{
    cAnimatedObject ant;
    ant.LoadModel(1.0f, 0xFFFFFFFF, "Bugs/ant");
    ant.LoadAnimation(0, true, 1.0f, "Bugs/ant_walk");
    ant.SetMaterialByName("Bugs/ant");
    ant.SetAnimation(0);
    cAnimatedObject red;
    red.LoadModel(1.0f, 0xFFFF7060, "Bugs/ant");
    red.LoadAnimation(0, true, 1.0f, "Bugs/ant_walk");
    red.SetMaterialByName("Bugs/ant_red");
    red.SetAnimation(0);
    red.GetLocalMatrix().SetTranslation(cVector{7.0f, -2.0f, 0.0f});  // beside the first, facing the same way

    cLayer layer;
    Look(layer, cVector{3.5f, -1.0f, -2.0f}, cVector{-13.0f, 12.0f, -12.0f});
    layer.AddBody(&ant);
    layer.AddBody(&red);
    renderer->AddLayer(&layer);
    renderer->Frame(0.0f);
    const cTestImage standing = ReadBack(nullptr, kPicture, kPicture);
    renderer->Frame(0.25f);
    const cTestImage stepping = ReadBack(nullptr, kPicture, kPicture);
    renderer->GetLayers().SetCount(0);
    layer.ClearBodies();

    fs::create_directories(kOutput);
    EXPECT_TRUE(standing.WritePng((kOutput / "bug_ant_standing.png").string()));
    EXPECT_TRUE(stepping.WritePng((kOutput / "bug_ant_stepping.png").string()));
    // The two ants fill a good part of the picture, and a quarter of a step moves their legs.
    EXPECT_GT(CountDiffering(standing, 0xFF5A7A3A), kPicture * kPicture / 20);
    EXPECT_GT(CountChanged(standing, stepping), 100);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
}

// Every bug alone, walking, side 0 then side 1 in turn, and then the spikes, on one sheet for
// people to look at; each must show.
TEST_F(BakedBugPixels, EveryBugOnParade)
{
    const std::vector<cBugPlan>& plans = BugPlans();
    constexpr int kColumns = 6;
    const size_t cells = plans.size() + SpikePlans().size();
    const int rows = int(cells + kColumns - 1) / kColumns;
    cTestImage sheet(kPicture * kColumns, uint32_t(kPicture * rows));
    auto place = [&](size_t i, const cTestImage& picture) {
        const size_t left = (i % kColumns) * kPicture;
        const size_t top = (i / kColumns) * kPicture;
        for (int y = 0; y < kPicture; ++y)
        {
            std::copy_n(&picture.Bytes()[size_t(y) * kPicture * 4], kPicture * 4,
                        &sheet.Bytes()[((top + size_t(y)) * sheet.GetWidth() + left) * 4]);
        }
    };
    for (size_t i = 0; i < SpikePlans().size(); ++i)
    {
        const cSpikePlan& spike = SpikePlans()[i];
        SCOPED_TRACE(spike.name);
        cAnimatedObject model;
        model.LoadModel(1.5f, 0xFFFFFFFF, spike.name.c_str());
        cLayer layer;
        Look(layer, cVector{0.0f, 0.0f, 0.0f}, cVector{-7.0f, 5.0f, -6.0f});
        layer.AddBody(&model);
        renderer->AddLayer(&layer);
        renderer->Frame(0.0f);
        const cTestImage picture = ReadBack(nullptr, kPicture, kPicture);
        renderer->GetLayers().SetCount(0);
        layer.ClearBodies();
        EXPECT_GT(CountDiffering(picture, 0xFF5A7A3A), kPicture * kPicture / 100);
        place(plans.size() + i, picture);
    }
    for (size_t i = 0; i < plans.size(); ++i)
    {
        const cBugPlan& plan = plans[i];
        SCOPED_TRACE(plan.name);
        const bool side1 = i % 2 == 1;
        cAnimatedObject bug;
        bug.LoadModel(1.0f, side1 ? 0xFFFF7060 : 0xFFFFFFFF, cModelBaker::ModelName(plan.name).c_str());
        bug.LoadAnimation(0, true, 1.0f, cModelBaker::AnimationName(plan.name, "walk").c_str());
        bug.SetMaterialByName((cModelBaker::MaterialName(plan.name) + (side1 ? "_red" : "")).c_str());
        bug.SetAnimation(0);
        cLayer layer;
        const float distance = 5.5f * plan.size + 2.5f;
        Look(layer, cVector{0.0f, 0.0f, -2.0f * plan.size}, cVector{-distance, distance, -distance * 0.8f});
        layer.AddBody(&bug);
        renderer->AddLayer(&layer);
        renderer->Frame(0.0f);
        renderer->Frame(0.3f);
        const cTestImage picture = ReadBack(nullptr, kPicture, kPicture);
        renderer->GetLayers().SetCount(0);
        layer.ClearBodies();
        EXPECT_GT(CountDiffering(picture, 0xFF5A7A3A), kPicture * kPicture / 100);
        place(i, picture);
    }
    fs::create_directories(kOutput);
    EXPECT_TRUE(sheet.WritePng((kOutput / "bug_parade.png").string()));
}

// Every slot of a few bugs of each body plan, at a quarter of a loop, halfway through a strike
// or at the end of the death, beside the rest pose: each animation must move the bug visibly. The sheet goes to bug_poses.png.
TEST_F(BakedBugPixels, EveryAnimationMovesTheBug)
{
    const char* const bugs[] = {"ant", "beetlehero", "wasp", "spider", "caterpillar", "tick", "giantwaterbeetle"};
    constexpr int kColumns = 7;  // rest, then slots 0-5
    cTestImage sheet(kPicture * kColumns, uint32_t(kPicture * std::size(bugs)));
    for (size_t row = 0; row < std::size(bugs); ++row)
    {
        const cBugPlan* plan = FindBugPlan(bugs[row]);
        ASSERT_NE(plan, nullptr);
        const std::vector<std::string> slots = SlotNames(*plan);
        cTestImage rest;
        for (int column = 0; column < kColumns; ++column)
        {
            const int slot = column - 1;
            if (slot >= int(slots.size()))
            {
                break;
            }
            SCOPED_TRACE(std::string(bugs[row]) + " " + (slot < 0 ? "rest" : slots[size_t(slot)]));
            cAnimatedObject bug;
            bug.LoadModel(1.0f, 0xFFFFFFFF, cModelBaker::ModelName(plan->name).c_str());
            bug.SetMaterialByName(cModelBaker::MaterialName(plan->name).c_str());
            float time = 0.0f;
            if (slot >= 0)
            {
                bug.LoadAnimation(slot, false, 1.0f, cModelBaker::AnimationName(plan->name, slots[size_t(slot)]).c_str());
                bug.SetAnimation(slot);
                const float length = SlotLength(bug, slot);
                // A loop is back at its rest pose halfway; a strike is at its height then.
                const bool loops = slot == 0 || slot == 1 || slot == 5;
                time = slots[size_t(slot)] == "death" ? length : (loops ? 0.25f : 0.5f) * length;
            }
            cLayer layer;
            const float distance = 5.5f * plan->size + 2.5f;
            Look(layer, cVector{0.0f, 0.0f, -2.0f * plan->size}, cVector{-distance, distance, -distance * 0.8f});
            layer.AddBody(&bug);
            renderer->AddLayer(&layer);
            renderer->Frame(0.0f);
            renderer->Frame(time);
            const cTestImage picture = ReadBack(nullptr, kPicture, kPicture);
            renderer->GetLayers().SetCount(0);
            layer.ClearBodies();
            if (slot < 0)
            {
                rest = picture;
            }
            else
            {
                EXPECT_GT(CountChanged(rest, picture), 150);
            }
            for (int y = 0; y < kPicture; ++y)
            {
                std::copy_n(&picture.Bytes()[size_t(y) * kPicture * 4], kPicture * 4,
                            &sheet.Bytes()[((row * kPicture + size_t(y)) * sheet.GetWidth() + size_t(column) * kPicture) * 4]);
            }
        }
    }
    fs::create_directories(kOutput);
    EXPECT_TRUE(sheet.WritePng((kOutput / "bug_poses.png").string()));
}
