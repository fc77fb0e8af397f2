// The worlds' part of the content check: every shipped world runs into a real battle world
// without a warning and reads back as exactly what the world's own writer would save (so it
// sets every property), its gates are unique per side and lane, and every gate's path is a
// chain of waypoints that reaches the other side without cycles or zero-length steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/cAnimatedObject.h"
#include "game/entities/ContentNames.h"
#include "tests/engine/graphics/PixelTestSupport.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tools/worldbake/FlowerModels.h"
#include "tools/worldbake/MapPlans.h"
#include "tools/worldbake/cMapBaker.h"
#include "tools/worldbake/cMissionBaker.h"

namespace fs = std::filesystem;

namespace
{
const fs::path kData = fs::path(QORRIN_SOURCE_DIR) / "Data";
const fs::path kOutput = fs::path(QORRIN_TEST_OUTPUT_DIR) / "content";

// The baked folders, seen from the scratch working folder.
void LinkBakedFolders()
{
    for (const char* name : {"Models", "Materials", "Textures", "Worlds"})
    {
        std::error_code ignored;
        fs::remove_all(fs::path("Data") / name, ignored);
        fs::create_directory_symlink(kData / name, fs::path("Data") / name);
    }
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The world's file as the world's writer lays it out: its own lines, an empty line, the
// SpawnEntity lines, then each entity's block (the world holds only the script's entities).
// An entity's own lines only: a prop's model body is rebuilt from its Model property.
std::string SavedForm(cGameWorld& world)
{
    std::string out = world.Save("", false).GetText();
    out += "\r\n";
    for (int i = 0; i < world.GetChildCount(); ++i)
    {
        const cModule* child = world.GetChild(i);
        out += "SpawnEntity \"" + std::string(child->GetName().GetText()) + "\" \"" + child->GetTag().GetText() + "\"\r\n";
    }
    for (int i = 0; i < world.GetChildCount(); ++i)
    {
        cModule* child = world.GetChild(i);
        out += "> \"" + std::string(child->GetName().GetText()) + "\"\r\n";
        out += child->Save("\t", false).GetText();
        out += "\t<\r\n\r\n";
    }
    return out;
}

std::vector<ceStart*> Gates(cGameWorld& world)
{
    std::vector<ceStart*> gates;
    for (int i = 0; i < world.GetChildCount(); ++i)
    {
        if (world.GetChild(i)->GetTag() == "START")
        {
            gates.push_back(static_cast<ceStart*>(world.GetChild(i)));
        }
    }
    return gates;
}

class ShippedWorlds : public cWorldTest
{
protected:
    ShippedWorlds() { LinkBakedFolders(); }

    // Runs the world's script as the loader does; the warnings it logged.
    std::vector<std::string> Load(const std::string& name)
    {
        world->Clear();
        world->ResetFog();
        const size_t before = log.Lines().size();
        interpreter->RunScript(cString(("Worlds/" + name).c_str()), world);
        std::vector<std::string> warnings;
        const std::vector<cLoggedLine> lines = log.Lines();
        for (size_t i = before; i < lines.size(); ++i)
        {
            if (lines[i].level >= 1)
            {
                warnings.push_back(lines[i].tag + ": " + lines[i].text);
            }
        }
        return warnings;
    }
};

std::vector<std::string> ShippedNames()
{
    std::vector<std::string> names;
    for (const cMapPlan& plan : MapPlans())
    {
        names.push_back(plan.name);
    }
    return names;
}
}  // namespace

TEST_F(ShippedWorlds, RunWithoutAWarningAndReadBackAsTheWorldsWriterSavesThem)
{
    for (const std::string& name : ShippedNames())
    {
        SCOPED_TRACE(name);
        const fs::path file = kData / "Worlds" / (name + ".qsc");
        ASSERT_TRUE(fs::exists(file));
        const std::vector<std::string> warnings = Load(name);
        for (const std::string& warning : warnings)
        {
            ADD_FAILURE() << warning;
        }
        EXPECT_GT(world->GetChildCount(), 20);
        // The level lights the battle through this sun.
        ASSERT_NE(world->FindEntity("Light"), nullptr);
        EXPECT_EQ(world->FindEntity("Light")->GetTag(), "LIGHT");
        const std::string text = ReadText(file);
        // Byte for byte: every entity's every property is in the file with the value it holds.
        EXPECT_EQ(SavedForm(*world), text);
        // The props draw something: their models were found and compiled.
        for (int i = 0; i < world->GetChildCount(); ++i)
        {
            auto* prop = cBody::FromModule(world->GetChild(i));
            if (prop->GetTag() == "STATIC")
            {
                ASSERT_EQ(prop->GetChildCount(), 1) << prop->GetName().GetText();
                EXPECT_GT(static_cast<cAnimatedObject*>(prop->GetChild(0))->GetPartCount(), 0)
                    << prop->GetName().GetText();
            }
        }
    }
}

TEST_F(ShippedWorlds, KeepTheNamesTheWorldMakesForItself)
{
    const std::set<std::string> reserved = {"GameWorld", "Camera", "ExplosionLight", "ProjectileLight", "Player0",
                                            "Player1", "GameRayCast", "StartArrow"};
    for (const std::string& name : ShippedNames())
    {
        Load(name);
        for (int i = 0; i < world->GetChildCount(); ++i)
        {
            const std::string entity = world->GetChild(i)->GetName().GetText();
            EXPECT_EQ(reserved.count(entity), 0u) << name << ": " << entity;
            EXPECT_NE(entity.rfind("ps_", 0), 0u) << name << ": " << entity;
        }
    }
}

TEST_F(ShippedWorlds, GatesAreUniquePerSideAndLaneAndEveryLaneHasBothEnds)
{
    // The lanes each level's waves and the menu's battle use (menu 0-2, the story's enemy 0-2,
    // the duels' keyboard player A-D): every lane of the plan, numbered from 0.
    std::map<std::string, int> lanes;
    for (const cMapPlan& plan : MapPlans())
    {
        lanes[plan.name] = int(plan.lanes.size());
        EXPECT_GE(plan.lanes.size(), 3u) << plan.name;
    }
    for (const std::string& name : ShippedNames())
    {
        SCOPED_TRACE(name);
        Load(name);
        std::set<std::pair<int, int>> seen;
        for (ceStart* gate : Gates(*world))
        {
            EXPECT_TRUE(seen.insert({gate->GetSideID(), gate->GetIndex()}).second)
                << gate->GetName().GetText() << " repeats side " << gate->GetSideID() << " lane " << gate->GetIndex();
            EXPECT_TRUE(gate->GetSideID() == 0 || gate->GetSideID() == 1) << gate->GetName().GetText();
            EXPECT_GT(gate->GetConnectedToCount() + gate->GetConnectedFromCount(), 0) << gate->GetName().GetText();
        }
        ASSERT_TRUE(lanes.count(name));
        for (int side = 0; side < 2; ++side)
        {
            for (int lane = 0; lane < lanes.at(name); ++lane)
            {
                EXPECT_NE(world->FindStart(side, lane), nullptr) << "side " << side << " lane " << lane;
            }
        }
    }
}

// From every side-0 gate, every walk along the outgoing links ends at a side-1 gate, and from
// every side-1 gate every walk back along the incoming links ends at a side-0 gate: no cycle,
// no dead end, no step of length 0, at least three waypoints on the way. Somewhere a water
// branch and a dry branch leave a lane and join it again.
TEST_F(ShippedWorlds, EveryGatesPathIsAChainOfWaypointsThatReachesTheOtherSide)
{
    for (const std::string& name : ShippedNames())
    {
        SCOPED_TRACE(name);
        Load(name);
        int forks = 0;
        int water = 0;
        int nectarPlaces = 0;
        for (int i = 0; i < world->GetChildCount(); ++i)
        {
            auto* body = cBody::FromModule(world->GetChild(i));
            if (body->GetTag() != "WAYPOINT" && body->GetTag() != "START")
            {
                continue;
            }
            forks += body->GetConnectedToCount() > 1 ? 1 : 0;
            const bool wet = body->GetProperty("Water") != 0.0f;
            water += wet ? 1 : 0;
            // The level scatters its path nectar on dry waypoints that have links both ways.
            nectarPlaces += !wet && body->GetConnectedToCount() > 0 && body->GetConnectedFromCount() > 0 ? 1 : 0;
        }
        EXPECT_GT(forks, 1);
        EXPECT_GT(water, 0);
        EXPECT_GE(nectarPlaces, 20);
        for (ceStart* gate : Gates(*world))
        {
            const bool forward = gate->GetSideID() == 0;
            // Depth-first over every walk; the path so far guards against cycles.
            std::vector<std::pair<cBody*, std::vector<cBody*>>> open = {{gate, {gate}}};
            int ends = 0;
            while (!open.empty() && ends < 10000)
            {
                auto [at, path] = open.back();
                open.pop_back();
                const int count = forward ? at->GetConnectedToCount() : at->GetConnectedFromCount();
                if (count == 0)
                {
                    ++ends;
                    ASSERT_EQ(at->GetTag(), "START") << gate->GetName().GetText() << " dead-ends at " << at->GetName().GetText();
                    EXPECT_EQ(static_cast<ceStart*>(at)->GetSideID(), forward ? 1 : 0) << at->GetName().GetText();
                    EXPECT_GE(path.size(), 5u) << gate->GetName().GetText();
                    continue;
                }
                for (int k = 0; k < count; ++k)
                {
                    cBody* next = forward ? at->GetConnectedTo(k) : at->GetConnectedFrom(k);
                    ASSERT_NE(next, nullptr);
                    ASSERT_EQ(std::find(path.begin(), path.end(), next), path.end())
                        << "cycle through " << next->GetName().GetText();
                    const cVector step = next->GetPosition() - at->GetPosition();
                    EXPECT_GT(step.x * step.x + step.y * step.y + step.z * step.z, 1.0f)
                        << at->GetName().GetText() << " -> " << next->GetName().GetText();
                    std::vector<cBody*> longer = path;
                    longer.push_back(next);
                    open.push_back({next, longer});
                }
            }
            EXPECT_GT(ends, 0) << gate->GetName().GetText();
        }
    }
}

// Every flower the worlds plant has its "nektar" bone, and its bloom plays once, without
// looping, past the moment at which the flower grows its nectar.
TEST_F(ShippedWorlds, EveryFlowerHasItsNectarBoneAndABloomLongerThanItsMoment)
{
    for (const cFlowerModel& flower : FlowerModels())
    {
        SCOPED_TRACE(flower.name);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, flower.name.c_str());
        ASSERT_GT(object.GetPartCount(), 0);
        ASSERT_NE(object.FindPart("nektar"), nullptr);
        if (!flower.animated)
        {
            continue;
        }
        const float moment = FlowerNectarMoment(flower.name);
        ASSERT_GT(moment, 0.0f);
        object.LoadAnimation(0, false, 1.0f, flower.name.c_str());
        object.SetAnimation(0);
        float previous = object.GetAnimationTime();
        float latest = previous;
        bool crossed = false;
        for (int frame = 0; frame < 200; ++frame)
        {
            object.Update(0.0f, 0.05f);
            latest = object.GetAnimationTime();
            // A looping bloom would start again and cross its moment once more.
            ASSERT_GE(latest, previous) << "at frame " << frame;
            crossed = crossed || (previous < moment && latest >= moment);
            previous = latest;
        }
        EXPECT_TRUE(crossed);
        EXPECT_GT(latest, moment + 0.5f);
    }
    // Each of the three kinds is planted somewhere.
    std::set<int> planted;
    for (const cMapPlan& plan : MapPlans())
    {
        for (const cMapFlower& flower : plan.flowers)
        {
            planted.insert(flower.type);
        }
    }
    EXPECT_EQ(planted, (std::set<int>{1, 2, 3}));
}

// Every model and animation that code loads by a fixed name is baked, compiled, and loads.
TEST_F(ShippedWorlds, EveryFixedModelAndAnimationIsBaked)
{
    for (std::string_view name : ContentNames::kModels)
    {
        EXPECT_TRUE(fs::exists(kData / "Models" / (std::string(name) + ".q3d"))) << "Data/Models/" << name << ".q3d";
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, cString(std::string(name).c_str()));
        EXPECT_GT(object.GetPartCount(), 0) << name;
    }
    for (std::string_view name : ContentNames::kAnimations)
    {
        EXPECT_TRUE(fs::exists(kData / "Models" / (std::string(name) + ".qan"))) << "Data/Models/" << name << ".qan";
    }
}

// The bake is deterministic: the plans give the same world text every time, and the shipped
// file is that text.
TEST(WorldBake, TheSamePlansGiveTheSameWorldFiles)
{
    for (const cMapPlan& plan : MapPlans())
    {
        EXPECT_EQ(cMapBaker::WorldText(plan), cMapBaker::WorldText(plan)) << plan.name;
        EXPECT_EQ(cMapBaker::WorldText(plan), ReadText(kData / "Worlds" / (plan.name + ".qsc"))) << plan.name;
    }
}

namespace
{
// A begun world on a real OpenGL screen: each shipped world drawn from its own camera, as the
// battle opens, into test-output/content/world_<name>.png.
class ShippedWorldPictures : public cWorkFolderTest
{
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override
    {
        MakeFolder("Data/Scripts");
        LinkBakedFolders();
        files.Init();
        if (!OpenRenderer(renderer, "worlds", kWidth, kHeight))
        {
            SkipWithoutOpenGl("no OpenGL device with a back buffer", "world pictures");
            return;
        }
        capture = AddCaptureLayer(*renderer, captureLayer, kWidth, kHeight);
        ASSERT_NE(capture, nullptr);
        context.level = &level;
        world = QNEW cGameWorld();
        world->Setup();
    }
    void TearDown() override
    {
        delete world;
        world = nullptr;
        if (renderer != nullptr)
        {
            renderer->GetLayers().SetCount(0);
        }
        delete renderer;
        files.Shutdown();
    }
    ~ShippedWorldPictures() override { delete interpreter; }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
    cRenderer* renderer = nullptr;
    cLayer captureLayer;
    cTexture* capture = nullptr;
    cFakeGameContext context;
    cLevel level;
    cGameWorld* world = nullptr;
};

// Pixels far from the fog colour: what the world drew over its clear colour.
int DrawnPixels(const cTestImage& image, uint32_t fog)
{
    int count = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
    {
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
        {
            count += ColorDistance(image.GetPixel(x, y), fog) > 40 ? 1 : 0;
        }
    }
    return count;
}
}  // namespace

TEST_F(ShippedWorldPictures, EachWorldDrawsItsGroundAndPropsFromItsCamera)
{
    fs::create_directories(kOutput);
    for (const cMapPlan& plan : MapPlans())
    {
        SCOPED_TRACE(plan.name);
        world->Clear();
        world->ResetFog();
        world->CreateParticleSystems();
        interpreter->RunScript(cString(("Worlds/" + plan.name).c_str()), world);
        // The meadow level's opening light.
        level.Execute("setlight 0 ff405060 80808080 ffffffff 1 60 0 30 300");
        world->Begin();
        for (int frame = 0; frame < 3; ++frame)
        {
            // As the game's frame: the world steps, then marks its bodies for drawing.
            world->Update(0.01f, 0.01f);
            world->UpdateTransform(cMatrix(), true);
            renderer->Frame(0.01f);
        }
        const cTestImage picture = ReadBack(capture->GetLevelSurface(), kWidth, kHeight);
        EXPECT_TRUE(picture.WritePng((kOutput / ("world_" + plan.name + ".png")).string()));
        // Most of the screen is ground, not the fog behind it.
        EXPECT_GT(DrawnPixels(picture, plan.fogColor), kWidth * kHeight / 2);
    }
}

// Every shipped level names a world that is baked (the menu's level included, which has no
// lanes of its own for the level check to follow).
TEST(WorldBake, EveryShippedLevelsWorldIsBaked)
{
    std::set<std::string> planned;
    for (const cMapPlan& plan : MapPlans())
    {
        planned.insert(plan.name);
    }
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(kData / "Scripts" / "Levels"))
    {
        if (entry.path().extension() != ".qsc")
        {
            continue;
        }
        ++levels;
        const std::string text = ReadText(entry.path());
        const std::string key = "sp \"World\" \"";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << entry.path() << " names no world";
        const std::string world = text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
        EXPECT_EQ(planned.count(world), 1u) << entry.path() << " names " << world;
        EXPECT_TRUE(fs::exists(kData / "Worlds" / (world + ".qsc"))) << entry.path() << " names " << world;
    }
    EXPECT_GE(levels, 3);
}

// The campaign's variety: at least twenty worlds of their own (each ground and each layout of
// paths differs from every other), and no world serves more than three missions.
TEST(WorldBake, TwentyDistinctWorldsAndNoneServesMoreThanThreeMissions)
{
    std::set<std::string> layouts;
    std::set<std::string> grounds;
    for (const cMapPlan& plan : MapPlans())
    {
        std::string layout;
        for (const cMapWaypoint& waypoint : cMapBaker::LayOut(plan))
        {
            layout += waypoint.name + " " + std::to_string(int(waypoint.x)) + " " + std::to_string(int(waypoint.y)) + ";";
        }
        EXPECT_TRUE(layouts.insert(layout).second) << plan.name << " repeats another world's paths";
        EXPECT_TRUE(grounds.insert(ReadText(kData / "Models" / (cMapBaker::GroundModelName(plan) + ".q3d"))).second)
            << plan.name << " repeats another world's ground";
    }
    EXPECT_GE(layouts.size(), 20u);
    std::map<std::string, std::vector<std::string>> users;
    for (const auto& entry : fs::directory_iterator(kData / "Scripts" / "Levels"))
    {
        const std::string text = ReadText(entry.path());
        const std::string key = "sp \"World\" \"";
        const size_t at = text.find(key);
        if (entry.path().extension() != ".qsc" || at == std::string::npos)
        {
            continue;
        }
        users[text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size())].push_back(
            entry.path().stem().string());
    }
    for (const auto& [world, levels] : users)
    {
        std::string names;
        for (const std::string& level : levels)
        {
            names += " " + level;
        }
        EXPECT_LE(levels.size(), 3u) << world << " serves" << names;
    }
}

// The missions the baker writes are the shipped ones, byte for byte, each on a world of the
// plans, and the same rows give the same text.
TEST(WorldBake, TheMissionRowsGiveTheShippedLevelScripts)
{
    std::set<std::string> planned;
    for (const cMapPlan& plan : MapPlans())
    {
        planned.insert(plan.name);
    }
    ASSERT_FALSE(MissionPlans().empty());
    for (const cMissionPlan& mission : MissionPlans())
    {
        SCOPED_TRACE(mission.name);
        const std::string text = cMissionBaker::LevelText(mission);
        EXPECT_EQ(text, cMissionBaker::LevelText(mission));
        EXPECT_EQ(text, ReadText(kData / "Scripts" / "Levels" / (mission.name + ".qsc")));
        EXPECT_EQ(planned.count(mission.world), 1u) << mission.world;
        EXPECT_NE(text.find("UnlockLevel \"" + mission.unlock + "\""), std::string::npos);
    }
}
