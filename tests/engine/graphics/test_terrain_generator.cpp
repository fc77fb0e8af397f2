// The terrain generator's stages through their script commands: the height map for a seed
// (fixed hashes, also for seed 0), its reuse and remaking, normalising, the mesh map, normal,
// light, colour and final maps, the curves as child modules, every missing input and every
// refused precondition, and the prototype the resource manager spawns from.
#include <gtest/gtest.h>

#include "engine/graphics/cFractalTerrain.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "tests/engine/graphics/ResourceFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

class cTerrainGeneratorTest : public cResourceTest
{
protected:
    // One script line with the generator as its module.
    void Script(const std::string& line) { interpreter->Execute(&terrain, line.c_str()); }

    cTexture* Map(const char* name) { return Manager().GetTexture(name, false); }
    float* Plane(const char* name, int plane) { return Map(name)->GetChannelPlanes()[plane]; }
    std::vector<float> Values(const char* name, int plane)
    {
        cTexture* map = Map(name);
        const float* values = map->GetChannelPlanes()[plane];
        return std::vector<float>(values, values + map->GetWidth() * map->GetHeight());
    }
    // FNV-1a over the plane's bytes.
    uint64_t Hash(const char* name, int plane)
    {
        uint64_t hash = 14695981039346656037ull;
        for (float value : Values(name, plane))
        {
            uint8_t bytes[4];
            std::memcpy(bytes, &value, 4);
            for (uint8_t byte : bytes)
            {
                hash = (hash ^ byte) * 1099511628211ull;
            }
        }
        return hash;
    }
    // A square map with every plane filled, plane by plane (one value fills the whole plane).
    cTexture* MakeMap(const char* name, int side, int format, int usage, const std::vector<std::vector<float>>& planes)
    {
        cTexture* map = cTextureGenerator::GetOrCreateTexture(side, name, format, usage);
        for (size_t p = 0; p < planes.size(); ++p)
        {
            for (int i = 0; i < side * side; ++i)
            {
                map->GetChannelPlanes()[p][i] = planes[p].size() == 1 ? planes[p][0] : planes[p][size_t(i)];
            }
        }
        return map;
    }
    Lines Warnings() { return TextsOf("FRACTALTERRAIN"); }

    cFractalTerrain terrain;  // made after the fixture's interpreter: its commands are registered
};

TEST_F(cTerrainGeneratorTest, SameSeedSameHeightsEveryRunAndSeedZeroIsASeed)
{
    struct cCase
    {
        const char* line;
        uint64_t hash;
    };
    const cCase cases[] = {
        {"GenerateHeightMap hm 64 1234 0 1 0.5 1.0", 0x5e097f782e0b3ac2ull},
        {"GenerateHeightMap hm 64 0 0 1 0.5 1.0", 0xdc4a4105d3e313d4ull},
        {"GenerateHeightMap hm 32 0 0.25 2 0.7 2.0", 0xb555c2ed2d72701full},
    };
    for (const cCase& c : cases)
    {
        Script(c.line);
        ASSERT_NE(Map("hm"), nullptr) << c.line;
        EXPECT_EQ(Hash("hm", 0), c.hash) << c.line << std::hex << " hash 0x" << Hash("hm", 0);
        for (float height : Values("hm", 0))
        {
            ASSERT_TRUE(std::isfinite(height)) << c.line;
        }
    }
    EXPECT_TRUE(Warnings().empty());

    // With low 0 and high 1 the heights span exactly [0, 1], and seeds differ.
    Script("GenerateHeightMap hm 64 1 0 1 0.5 1.0");
    std::vector<float> first = Values("hm", 0);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0.0f);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 1.0f);
    Script("GenerateHeightMap hm 64 2 0 1 0.5 1.0");
    EXPECT_NE(Values("hm", 0), first);
}

TEST_F(cTerrainGeneratorTest, RerunReusesTheMapOverwritesEveryHeightAndKeepsItThroughAPurge)
{
    Script("GenerateHeightMap hm 32 7 0 1 0.5 1.0");
    cTexture* map = Map("hm");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetFormat(), kTextureFormatA8);
    EXPECT_EQ(map->GetUsage(), kTextureMipmapped);
    EXPECT_TRUE(map->IsKept());
    EXPECT_TRUE(map->AreChannelsDirty());  // the device image follows at its next upload
    const uint64_t hash = Hash("hm", 0);
    std::fill(Plane("hm", 0), Plane("hm", 0) + 32 * 32, std::numeric_limits<float>::quiet_NaN());
    Script("GenerateHeightMap hm 32 7 0 1 0.5 1.0");
    EXPECT_EQ(Map("hm"), map);
    EXPECT_EQ(Hash("hm", 0), hash);
    Manager().PurgeUnused();
    EXPECT_EQ(Map("hm"), map);

    // A map of another size, format or usage is remade in place.
    ASSERT_NE(Manager().CreateTexture("other", 16, 16, kTextureFormatArgb32, kTextureNormal, true), nullptr);
    cTexture* other = Map("other");
    Script("GenerateHeightMap other 32 7 0 1 0.5 1.0");
    EXPECT_EQ(Map("other"), other);
    EXPECT_EQ(other->GetWidth(), 32u);
    EXPECT_EQ(other->GetFormat(), kTextureFormatA8);
    EXPECT_EQ(Hash("other", 0), hash);

    // One of the right kind but without planes gets them instead of being written through null.
    ASSERT_NE(Manager().CreateTexture("bare", 32, 32, kTextureFormatA8, kTextureMipmapped, false), nullptr);
    Script("GenerateHeightMap bare 32 7 0 1 0.5 1.0");
    EXPECT_TRUE(Map("bare")->HasChannelData());
    EXPECT_EQ(Hash("bare", 0), hash);
}

TEST_F(cTerrainGeneratorTest, DefaultCommandMakesAFlatMapAtItsLowValue)
{
    // The prototype's low and high are both 0.5: nothing to spread, a flat map.
    Script("GenerateHeightMap");
    ASSERT_NE(Map("heightmap"), nullptr);
    EXPECT_EQ(Map("heightmap")->GetWidth(), 256u);
    for (float height : Values("heightmap", 0))
    {
        ASSERT_EQ(height, 0.5f);
    }
}

TEST_F(cTerrainGeneratorTest, NormalizeRescalesAndPowersTowardsTheMinimum)
{
    struct cCase
    {
        std::vector<float> heights;
        const char* arguments;
        std::vector<float> expected;
    };
    const cCase cases[] = {
        {{1, 2, 3, 5}, "0 1 1", {0, 0.25f, 0.5f, 1}},
        {{1, 2, 3, 5}, "1 2 1", {0.25f, 0.5f, 0.75f, 1.25f}},  // low shifts by low / (max - min)
        {{1, 2, 3, 5}, "0 1 2", {0, 1.0f / 16, 4.0f / 16, 1}},  // squared: (v - 1)^2 + 1 first
        {{1, 2, 3, 5}, "0 2 0.5", {0, 2 * 1 / 2.0f, 2 * std::sqrt(2.0f) / 2, 2}},
        {{3, 3, 3, 3}, "0.2 0.8 1", {0.2f, 0.2f, 0.2f, 0.2f}},  // flat: the bottom of the range
        {{3, 3, 3, 3}, "0.2 0.8 2", {0.2f, 0.2f, 0.2f, 0.2f}},
        {{-4, 0, 4, 12}, "0 1 1", {0, 0.25f, 0.5f, 1}},
    };
    for (const cCase& c : cases)
    {
        MakeMap("hm", 2, kTextureFormatA8, kTextureMipmapped, {c.heights});
        Script(std::string("NormalizeHeightMap hm ") + c.arguments);
        std::vector<float> values = Values("hm", 0);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(values[i], c.expected[i]) << c.arguments << " " << i;
        }
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(cTerrainGeneratorTest, MeshHeightMapAveragesBlocksRoundEveryFewHeights)
{
    // 8 x 8 heights to 2 x 2: blocks of 5 x 5 round rows and columns 0 and 4, wrapping, so
    // the first block takes rows and columns 6, 7, 0, 1, 2 and the second 2 to 6.
    struct cCase
    {
        const char* what;
        int spikeRow, spikeColumn;
        std::vector<float> expected;  // mesh (0, 0), (0, 1), (1, 0), (1, 1)
    };
    const cCase cases[] = {
        {"spike on a centre", 0, 0, {1, 0, 0, 0}},
        {"spike in a column both blocks share", 1, 6, {1, 1, 0, 0}},
        {"spike wrapping into the first block", 7, 7, {1, 0, 0, 0}},
        {"spike in two blocks", 2, 2, {1, 1, 1, 1}},
        {"spike in the second block alone", 3, 3, {0, 0, 0, 1}},
    };
    for (const cCase& c : cases)
    {
        std::vector<float> heights(64, 0.0f);
        heights[size_t(c.spikeRow * 8 + c.spikeColumn)] = 25.0f;
        MakeMap("hm", 8, kTextureFormatA8, kTextureMipmapped, {heights});
        Script("ComputeMeshHeightMap mm hm 2");
        ASSERT_NE(Map("mm"), nullptr);
        EXPECT_EQ(Map("mm")->GetFormat(), kTextureFormatArgb32);
        EXPECT_EQ(Map("mm")->GetWidth(), 2u);
        EXPECT_EQ(Values("mm", 0), c.expected) << c.what;
    }
    // A mesh map of the height map's own size is a copy.
    Script("GenerateHeightMap hm 16 3 0 1 0.5 1.0");
    Script("ComputeMeshHeightMap mm hm 16");
    EXPECT_EQ(Values("mm", 0), Values("hm", 0));
    EXPECT_TRUE(Warnings().empty());
}

cVector Unit(float x, float y, float z)
{
    return Normalized(cVector{x, y, z});
}

TEST_F(cTerrainGeneratorTest, NormalMapAddsSpreadMeshNormalsToTheDetail)
{
    // Flat heights; a mesh map that rises at column 1 of 4. Its normals lean away from the
    // rise at columns 0 and 2, stand up at 1 and 3, and are spread over every 2 columns.
    MakeMap("hm", 8, kTextureFormatA8, kTextureMipmapped, {{0.0f}});
    std::vector<float> mesh(16, 0.0f);
    for (int row = 0; row < 4; ++row)
    {
        mesh[size_t(row * 4 + 1)] = 1.0f;
    }
    MakeMap("mm", 4, kTextureFormatArgb32, kTextureMipmapped, {mesh});
    Script("ComputeNormalMap nm hm mm");
    ASSERT_NE(Map("nm"), nullptr);
    EXPECT_EQ(Map("nm")->GetUsage(), kTextureNormal);
    const cVector leanLeft = Unit(-0.5f, 0, 0.25f);
    const cVector leanRight = Unit(0.5f, 0, 0.25f);
    const cVector up{0, 0, 1};
    const cVector expected[8] = {
        Normalized(leanLeft + up),
        Normalized((leanLeft + up) * 0.5f + up),
        Normalized(up + up),
        Normalized((up + leanRight) * 0.5f + up),
        Normalized(leanRight + up),
        Normalized((leanRight + up) * 0.5f + up),
        Normalized(up + up),
        Normalized((up + leanLeft) * 0.5f + up),  // wraps back to column 0
    };
    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            const int cell = row * 8 + column;
            EXPECT_NEAR(Plane("nm", 1)[cell], expected[column].x, 1e-6) << row << "," << column;
            EXPECT_NEAR(Plane("nm", 2)[cell], expected[column].y, 1e-6) << row << "," << column;
            EXPECT_NEAR(Plane("nm", 3)[cell], expected[column].z, 1e-6) << row << "," << column;
            EXPECT_EQ(Plane("nm", 0)[cell], 1.0f);
        }
    }

    // Detail: a bump's neighbours lean away from it.
    std::vector<float> bump(64, 0.0f);
    bump[4 * 8 + 4] = 1.0f;
    MakeMap("hm", 8, kTextureFormatA8, kTextureMipmapped, {bump});
    MakeMap("mm", 8, kTextureFormatArgb32, kTextureMipmapped, {{0.0f}});
    Script("ComputeNormalMap nm hm mm");
    struct cLean
    {
        int row, column;
        int signX, signY;
    };
    for (const cLean& lean : {cLean{4, 3, -1, 0}, cLean{4, 5, 1, 0}, cLean{3, 4, 0, -1}, cLean{5, 4, 0, 1},
                              cLean{4, 4, 0, 0}, cLean{0, 0, 0, 0}})
    {
        const int cell = lean.row * 8 + lean.column;
        const cVector n{Plane("nm", 1)[cell], Plane("nm", 2)[cell], Plane("nm", 3)[cell]};
        EXPECT_NEAR(n.Length(), 1.0f, 1e-6);
        EXPECT_GT(n.z, 0.0f);
        EXPECT_EQ((n.x > 0) - (n.x < 0), lean.signX) << lean.row << "," << lean.column;
        EXPECT_EQ((n.y > 0) - (n.y < 0), lean.signY) << lean.row << "," << lean.column;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(cTerrainGeneratorTest, LightMapSetsOrAddsTheLitColour)
{
    MakeMap("flat", 4, kTextureFormatArgb32, kTextureNormal, {{1.0f}, {0.0f}, {0.0f}, {1.0f}});
    const float third = 1.0f / std::sqrt(3.0f);
    struct cCase
    {
        const char* line;
        float red, green, blue;
    };
    const cCase cases[] = {
        {"ComputeLightMap lm flat 0 0 1 FFFFFFFF 1 0", 0.99609375f, 0.99609375f, 0.99609375f},
        {"ComputeLightMap lm flat 0 0 -1 FFFFFFFF 1 0", 0, 0, 0},
        {"ComputeLightMap lm flat 0 0 5 00FF8040 0.5 0", 0.498046875f, 0.25f, 0.125f},  // alpha unused
        {"ComputeLightMap lm flat 0 0 1 FF800000 1 1", 0.998046875f, 0.25f, 0.125f},    // added
        {"ComputeLightMap lm flat 0 0 -1 FFFFFFFF 1 1", 0.998046875f, 0.25f, 0.125f},   // adds nothing
        {"ComputeLightMap lm flat 0 0 0 FFFFFFFF 1 0", 0, 0, 0},                       // no direction
        {"ComputeLightMap lm flat 0 0 1 FFFFFFFF -1 0", 0, 0, 0},                      // negative: none
        {"ComputeLightMap lm flat", 255 * third / 256, 255 * third / 256, 255 * third / 256},
    };
    for (const cCase& c : cases)
    {
        Script(c.line);
        ASSERT_NE(Map("lm"), nullptr);
        for (int cell : {0, 15})
        {
            EXPECT_FLOAT_EQ(Plane("lm", 1)[cell], c.red) << c.line;
            EXPECT_FLOAT_EQ(Plane("lm", 2)[cell], c.green) << c.line;
            EXPECT_FLOAT_EQ(Plane("lm", 3)[cell], c.blue) << c.line;
            EXPECT_EQ(Plane("lm", 0)[cell], 1.0f) << c.line;
        }
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(cTerrainGeneratorTest, ColourAndFinalMapsFollowTheCurves)
{
    // The curves are children that scripts reach by path.
    EXPECT_EQ(terrain.FindChild("Gradient"), &terrain.GetGradient());
    EXPECT_EQ(terrain.FindChild("Modulation"), &terrain.GetModulation());
    EXPECT_EQ(terrain.FindChild("Burn"), &terrain.GetBurn());

    MakeMap("hm", 2, kTextureFormatA8, kTextureMipmapped, {{2, 4, 6, 10}});
    Script("ComputeHeightColorMap cm hm");  // no gradient keys: black and clear
    ASSERT_NE(Map("cm"), nullptr);
    for (int plane = 0; plane < 4; ++plane)
    {
        EXPECT_EQ(Values("cm", plane), std::vector<float>(4, 0.0f));
    }
    Script("Gradient/addcolor 0 FF000000");
    Script("Gradient/addcolor 1 80FF4020");
    Script("ComputeHeightColorMap cm hm");
    EXPECT_EQ(Values("cm", 0)[0], 255 / 256.0f);
    EXPECT_EQ(Values("cm", 1)[0], 0.0f);
    EXPECT_EQ(Values("cm", 0)[3], 128 / 256.0f);
    EXPECT_EQ(Values("cm", 1)[3], 255 / 256.0f);
    EXPECT_EQ(Values("cm", 2)[3], 64 / 256.0f);
    EXPECT_EQ(Values("cm", 3)[3], 32 / 256.0f);
    MakeMap("flat", 2, kTextureFormatA8, kTextureMipmapped, {{7.0f}});
    Script("ComputeHeightColorMap cm flat");  // a flat map takes the colour at 0
    EXPECT_EQ(Values("cm", 1), std::vector<float>(4, 0.0f));
    EXPECT_EQ(Values("cm", 0), std::vector<float>(4, 255 / 256.0f));

    // Default curves: colour x light, light held to [0, 5]; alpha from the colour map.
    MakeMap("cm", 2, kTextureFormatArgb32, kTextureMipmapped, {{0.5f}, {0.2f}, {0.4f}, {0.6f}});
    MakeMap("lm", 2, kTextureFormatArgb32, kTextureMipmapped, {{1.0f}, {0.5f}, {7.0f}, {2.0f}});
    struct cCase
    {
        std::vector<std::string> curveLines;  // run before the map, in order
        float red, green, blue;
    };
    const float burn = (7.0f + 0.5f + 2.0f) / 3.0f / 10.0f;  // brightness through 0 -> 0, 10 -> 1
    const cCase cases[] = {
        {{}, 0.1f, 2.0f, 1.2f},
        {{"Burn/addvalue 0 0", "Burn/addvalue 10 1"}, 0.1f + burn, 2.0f + burn, 1.2f + burn},
        {{"Modulation/clear"}, burn, burn, burn},  // no keys: nothing but the burn
    };
    for (const cCase& c : cases)
    {
        for (const std::string& line : c.curveLines)
        {
            Script(line);
        }
        Script("ComputeFinalMap fm cm lm");
        ASSERT_NE(Map("fm"), nullptr);
        const std::string what = c.curveLines.empty() ? "default curves" : c.curveLines.back();
        EXPECT_FLOAT_EQ(Values("fm", 1)[0], c.red) << what;
        EXPECT_FLOAT_EQ(Values("fm", 2)[0], c.green) << what;
        EXPECT_FLOAT_EQ(Values("fm", 3)[0], c.blue) << what;
        EXPECT_EQ(Values("fm", 0)[0], 0.5f) << what;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(cTerrainGeneratorTest, WholeChainOfDefaultNamesGivesAFixedFinalMap)
{
    Script("Gradient/addcolor 0 FF203010");
    Script("Gradient/addcolor 0.6 FF80A040");
    Script("Gradient/addcolor 1 FFFFFFFF");
    Script("GenerateHeightMap heightmap 64 99 0 1 0.5 2.0");
    Script("ComputeMeshHeightMap meshheightmap heightmap 16");
    Script("ComputeNormalMap");
    Script("ComputeLightMap lightmap normalmap 1 -1 2 FFFFE0C0 1.2 0");
    Script("ComputeHeightColorMap");
    Script("ComputeFinalMap");
    EXPECT_TRUE(Warnings().empty());
    ASSERT_NE(Map("finalmap"), nullptr);
    const uint64_t expected[4] = {0x0b8d8d4d4abb353cull, 0xab993d702bfed27dull, 0xe34ed02bdadf4131ull,
                                  0x145a88a37558ce9full};
    for (int plane = 0; plane < 4; ++plane)
    {
        EXPECT_EQ(Hash("finalmap", plane), expected[plane]) << plane << std::hex << " hash 0x" << Hash("finalmap", plane);
    }
}

TEST_F(cTerrainGeneratorTest, EveryMissingInputIsNamedAndNoOutputIsMade)
{
    MakeMap("hm", 4, kTextureFormatA8, kTextureMipmapped, {{0.0f}});
    MakeMap("nm", 4, kTextureFormatArgb32, kTextureNormal, {{1.0f}, {0.0f}, {0.0f}, {1.0f}});
    MakeMap("cm", 4, kTextureFormatArgb32, kTextureMipmapped, {{1.0f}});
    struct cCase
    {
        const char* line;
        const char* output;
        const char* message;
    };
    const cCase cases[] = {
        {"ComputeMeshHeightMap out missing 2", "out", "HeightMap 'missing' not found! "},
        {"NormalizeHeightMap missing", "missing", "HeightMap 'missing' not found! "},
        {"ComputeNormalMap out missing hm", "out", "HeightMap 'missing' not found! "},
        {"ComputeNormalMap out hm missing", "out", "MeshHeightMap 'missing' not found! "},
        {"ComputeLightMap out missing", "out", "NormalMap 'missing' not found! "},
        {"ComputeHeightColorMap out missing", "out", "HeightMap 'missing' not found! "},
        {"ComputeFinalMap out missing alsomissing", "out", "ColorMap 'missing' not found! "},
        {"ComputeFinalMap out cm missing", "out", "LightMap 'missing' not found! "},
    };
    for (const cCase& c : cases)
    {
        log.Clear();
        Script(c.line);
        EXPECT_EQ(Warnings(), Lines{c.message}) << c.line;
        ASSERT_EQ(log.Lines().size(), 1u) << c.line;
        EXPECT_EQ(log.Lines()[0].level, 2);
        EXPECT_EQ(log.Lines()[0].name, "FractalTerrain");
        EXPECT_EQ(Map(c.output), nullptr) << c.line;
    }
}

TEST_F(cTerrainGeneratorTest, PreconditionsAreCheckedBeforeAnythingIsWritten)
{
    MakeMap("hm", 8, kTextureFormatA8, kTextureMipmapped, {{0.0f}});
    MakeMap("mm3", 3, kTextureFormatArgb32, kTextureMipmapped, {{0.0f}});
    MakeMap("heights4", 4, kTextureFormatA8, kTextureMipmapped, {{0.0f}});
    MakeMap("cm", 8, kTextureFormatArgb32, kTextureMipmapped, {{1.0f}});
    MakeMap("lm4", 4, kTextureFormatArgb32, kTextureMipmapped, {{1.0f}});
    ASSERT_NE(Manager().CreateTexture("bare", 8, 8, kTextureFormatArgb32, kTextureNormal, false), nullptr);
    ASSERT_NE(Manager().CreateTexture("wide", 8, 4, kTextureFormatA8, kTextureNormal, true), nullptr);
    // The output that must not appear (or, for an input, stay as it was).
    struct cCase
    {
        const char* line;
        const char* output;
        const char* message;
    };
    const cCase cases[] = {
        {"GenerateHeightMap out 100", "out", "HeightMap 'out' size 100 is not a power of two! "},
        {"GenerateHeightMap out 0", "out", "HeightMap 'out' size 0 is not a power of two! "},
        {"GenerateHeightMap out -64", "out", "HeightMap 'out' size -64 is not a power of two! "},
        {"GenerateHeightMap out 1048576", "out", "Cannot create HeightMap 'out'! "},  // past the device
        {"ComputeMeshHeightMap out hm 3", "out",
         "MeshHeightMap 'out' size 3 does not divide HeightMap 'hm' size 8! "},
        {"ComputeMeshHeightMap out hm 0", "out",
         "MeshHeightMap 'out' size 0 does not divide HeightMap 'hm' size 8! "},
        {"ComputeNormalMap out hm mm3", "out",
         "MeshHeightMap 'mm3' size 3 does not divide HeightMap 'hm' size 8! "},
        {"ComputeLightMap out hm", "out", "NormalMap 'hm' has no channel planes to read! "},  // one plane only
        {"ComputeLightMap out bare", "out", "NormalMap 'bare' has no channel planes to read! "},
        {"ComputeHeightColorMap out wide", "out", "HeightMap 'wide' is not square! "},
        {"ComputeFinalMap out cm lm4", "out", "ColorMap 'cm' and LightMap 'lm4' differ in size! "},
        {"ComputeMeshHeightMap hm hm 4", "hm", "MeshHeightMap 'hm' is also an input! "},
        {"ComputeNormalMap heights4 hm heights4", "heights4", "NormalMap 'heights4' is also an input! "},
        {"ComputeFinalMap lm4 lm4 lm4", "lm4", "FinalMap 'lm4' is also an input! "},
    };
    for (const cCase& c : cases)
    {
        cTexture* before = Map(c.output);
        const uint32_t width = before != nullptr ? before->GetWidth() : 0;
        const int format = before != nullptr ? before->GetFormat() : 0;
        log.Clear();
        Script(c.line);
        EXPECT_EQ(Warnings(), Lines{c.message}) << c.line;
        EXPECT_EQ(Map(c.output), before) << c.line;
        if (before != nullptr)
        {
            EXPECT_EQ(before->GetWidth(), width) << c.line;
            EXPECT_EQ(before->GetFormat(), format) << c.line;
            EXPECT_TRUE(before->HasChannelData()) << c.line;
        }
    }
    // Normalising in place is what the command is for.
    log.Clear();
    Script("NormalizeHeightMap hm 0 1 1");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(cTerrainGeneratorTest, RegisteredPrototypeSpawnsGeneratorsThatDespawnCleanly)
{
    ASSERT_TRUE(cFractalTerrain::RegisterPrototype(Manager()));
    EXPECT_FALSE(cFractalTerrain::RegisterPrototype(Manager()));
    Run("Spawn land FractalTerrain");
    auto* spawned = dynamic_cast<cFractalTerrain*>(Manager().FindGenerator("land"));
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetTag(), cString("FRACTALTERRAIN"));
    EXPECT_EQ(spawned->GetClassName(), cString("FractalTerrain"));
    EXPECT_EQ(spawned->GetChildCount(), 3);
    // Reached by path from the resource manager, curves included.
    Run("land/Gradient/addcolor 0 FFFFFFFF");
    EXPECT_EQ(spawned->GetGradient().GetKeyCount(), 1);
    Run("land/GenerateHeightMap spawned 16 5 0 1 0.5 1.0");
    EXPECT_NE(Map("spawned"), nullptr);
    // The modulation starts as the identity on [0, 5], held outside.
    const cCharacteristic& modulation = spawned->GetModulation();
    EXPECT_EQ(modulation.GetValue(2.5f), 2.5f);
    EXPECT_EQ(modulation.GetValue(9.0f), 5.0f);
    EXPECT_EQ(modulation.GetValue(-1.0f), 0.0f);
    EXPECT_EQ(spawned->GetBurn().GetKeyCount(), 0);
    Run("Despawn land");
    EXPECT_EQ(Manager().FindGenerator("land"), nullptr);
    EXPECT_TRUE(ManagerLines().empty());
}
}  // namespace
