// Model files: the text form compiled on its first load into the compiled form, both loads giving
// the same object; the conventions of the exporter; textures per cluster; scale and colour; a
// failed write that keeps the text; text the format cannot hold; compiled files that do not hold
// together; and skinning with the bones of the same frame.
#include "test_anim_support.h"

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/platform/cSafeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
class cModelFileTest : public cAnimTest {};

const std::initializer_list<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int32_t Argb(uint32_t value)
{
    return int32_t(value);
}

// What the round-trip fixture compiles to: x negated, triangles wound (a, c, b), v flipped,
// colours as ARGB with 0 white, the textures' names in the subset fields, nothing scaled.
std::string RoundTripBytes()
{
    cFileBytes f;
    f.Int(2);
    f.Int(4).Text("Bone").Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 2, 3, 1}).Int(1).Int(0);
    f.Int(4).Text("Body").Floats(kIdentity).Int(-1).Int(1);
    f.Int(4);
    f.Floats({-1, 0, 0, -1, 0, 0}).Int(Argb(0xFFFF0000)).Floats({0, 0.75f});
    f.Floats({-2, 1, 0, -0.0f, 1, 0}).Int(Argb(0xFFFFFFFF)).Floats({1, 1});
    f.Floats({-3, 0, 1, -0.0f, 0, 1}).Int(Argb(0x280A141E)).Floats({0.5f, 0.5f});
    f.Floats({-4, 1, 1, -0.0f, 0, -1}).Int(Argb(0x80FFFFFF)).Floats({1, 0});
    f.Int(2);
    f.Int(6).Short(0).Short(2).Short(1).Short(0).Short(3).Short(2).Field("skin", 128);
    f.Int(3).Short(1).Short(3).Short(2).Field("eyes", 128);
    f.Int(1);
    auto rest = [&](std::initializer_list<float> positionAndNormal, float weight) {
        f.Floats(positionAndNormal);
        f.Int(-1).Float(0).Int(-1).Float(0).Int(-1).Float(0);
        f.Int(weight != 0 ? 0 : -1).Float(weight);
    };
    rest({-1, 0, 0, -1, 0, 0}, 1.0f);
    rest({-2, 1, 0, -0.0f, 1, 0}, 0.5f);
    rest({-3, 0, 1, -0.0f, 0, 1}, 0.25f);
    rest({-4, 1, 1, -0.0f, 0, -1}, 0.0f);
    f.Int(0);
    f.Int(1).Int(0);
    return f.Bytes();
}

TEST_F(cModelFileTest, TextFormCompilesIntoWhatItLoadsAndIsDeleted)
{
    MakeFolder("Data/Models/Creature");
    WriteData("Models/Creature/anim.q3dt", Fixture("anim_roundtrip.q3dt"));
    cAnimatedObject fromText;
    fromText.LoadModel(1.0f, 0xFFFFFFFF, "Creature/anim");
    EXPECT_FALSE(DataExists("Models/Creature/anim.q3dt"));
    EXPECT_EQ(ReadData("Models/Creature/anim.q3d"), RoundTripBytes());
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{});

    cAnimatedObject fromFile;
    fromFile.LoadModel(1.0f, 0xFFFFFFFF, "Creature/anim");
    EXPECT_EQ(DescribeObject(fromFile), DescribeObject(fromText));
    EXPECT_EQ(ReadData("Models/Creature/anim.q3d"), RoundTripBytes());  // only ever read

    for (cAnimatedObject* object : {&fromText, &fromFile})
    {
        EXPECT_EQ(object->GetName(), "Creature.anim");
        EXPECT_TRUE(object->IsSaveable());
        ASSERT_EQ(object->GetPartCount(), 2);
        cBone* bone = object->FindPart("Bone");
        cBone* body = object->FindPart("Body");
        ASSERT_TRUE(bone != nullptr && body != nullptr);
        EXPECT_EQ(bone->GetParent(), body);  // a parent that comes later in the file
        EXPECT_EQ(body->GetParent(), object);
        EXPECT_EQ(bone->GetPriority(), 1);
        EXPECT_EQ(body->GetPriority(), 0);
        EXPECT_TRUE(body->IsSaveable());
        EXPECT_TRUE(body->HasStringProperty("Material0") && body->HasStringProperty("Material1"));
        cSkin* mesh = cAnimatedObject::GetMesh(body);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->IsSkinned());
        EXPECT_TRUE(mesh->IsBindBaked());
        ASSERT_EQ(mesh->GetDeformerCount(), 1);
        EXPECT_EQ(mesh->GetDeformer(0), bone);
        EXPECT_EQ(SubsetTextures(*mesh), (std::vector<std::string>{"skin", "eyes"}));
        EXPECT_EQ(SubsetIndices(*mesh, 0), (std::vector<int>{0, 2, 1, 0, 3, 2}));
        EXPECT_EQ(SubsetIndices(*mesh, 1), (std::vector<int>{1, 3, 2}));
        for (int subset = 0; subset < 2; ++subset)
        {
            EXPECT_EQ(mesh->GetSubsetMaterialName(subset), "SYSTEM/blendedlighted");
        }
        // The first skinning rebuilt the vertices in the model colour, still 0 then: white.
        for (const cNormalColorUvVertex& vertex : DrawnVertices(*mesh))
        {
            EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
        }
        EXPECT_EQ(mesh->GetModelColor(), 0xFFFFFFFFu);
    }
}

TEST_F(cModelFileTest, ScaleAndTintApplyToEveryLoadButNeverReachTheFile)
{
    const std::string plain = Lines({"*MESH Plain", "*PARENT Scene_Root", "*VERTICES 2", "1 2 3", "4 5 6",
                                     "*NORMALS", "0 1 0", "0 0 1", "*VERTEXCOLORS", "255 255 255 128", "1 2 3 255"});
    WriteData("Models/scaled.q3dt", Fixture("anim_roundtrip.q3dt"));
    WriteData("Models/plain.q3dt", plain);
    for (const char* form : {"text", "compiled"})
    {
        SCOPED_TRACE(form);
        cAnimatedObject skinned;
        skinned.SetPositionXYZ(5, 6, 7);
        skinned.GetLocalMatrix().SetRotation(0.3f, 0.2f, 0.1f);
        skinned.LoadModel(2.0f, 0xFF102030, "scaled");
        cSkin* mesh = cAnimatedObject::GetMesh(skinned.FindPart("Body"));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(skinned.GetScale(), 2.0f);
        EXPECT_EQ(skinned.FindPart("Bone")->GetLocalMatrix().GetTranslation(), (cVector{-2, 4, 6}));
        EXPECT_EQ(mesh->GetSkinVertex(3).position, (cVector{-8, 2, 2}));
        EXPECT_EQ(mesh->GetSkinVertex(3).normal, (cVector{0, 0, -1}));  // normals are not scaled
        EXPECT_EQ(DrawnVertices(*mesh)[3].x, -8.0f);
        // Turned upright whatever it was; the position stays.
        cMatrix upright;
        upright.SetRotation(-1.5707964f, 0, 0);
        upright.SetTranslation(cVector{5, 6, 7});
        EXPECT_EQ(DescribeMatrix(skinned.GetLocalMatrix()), DescribeMatrix(upright));
        EXPECT_EQ(DrawnVertices(*mesh)[0].color, 0xFFFFFFFFu);
        skinned.UpdateTransform(cMatrix(), true);  // the colour shows from the next drawn update
        for (const cNormalColorUvVertex& vertex : DrawnVertices(*mesh))
        {
            EXPECT_EQ(vertex.color, 0xFF102030u);
        }

        // Unskinned, the file's colours last until the first rebuild; white ones take the tint
        // and keep their alpha.
        cAnimatedObject still;
        still.LoadModel(0.5f, 0xFF102030, "plain");
        cSkin* plainMesh = cAnimatedObject::GetMesh(still.FindPart("Plain"));
        ASSERT_NE(plainMesh, nullptr);
        EXPECT_FALSE(plainMesh->IsSkinned());
        std::vector<cNormalColorUvVertex> vertices = DrawnVertices(*plainMesh);
        ASSERT_EQ(vertices.size(), 2u);
        EXPECT_EQ(vertices[0].color, 0x80102030u);
        EXPECT_EQ(vertices[1].color, 0xFF010203u);
        EXPECT_EQ(vertices[1].x, -2.0f);
        EXPECT_EQ(vertices[1].nz, 1.0f);
        still.UpdateTransform(cMatrix(), true);
        EXPECT_EQ(DrawnVertices(*plainMesh)[1].color, 0xFF102030u);
    }
    EXPECT_EQ(ReadData("Models/scaled.q3d"), RoundTripBytes());
}

TEST_F(cModelFileTest, FailedWriteKeepsTheTextForTheNextLoad)
{
    WriteData("Models/broken.q3dt", Fixture("anim_roundtrip.q3dt"));
    cSafeWriter::SetFaultHook([](cSafeWriter::eStage stage, const std::string& path) {
        return stage == cSafeWriter::eStage::Write && path.find(".q3d") != std::string::npos;
    });
    cAnimatedObject first;
    first.LoadModel(1.0f, 0xFFFFFFFF, "broken");
    EXPECT_EQ(first.GetPartCount(), 2);
    EXPECT_TRUE(DataExists("Models/broken.q3dt"));
    EXPECT_FALSE(DataExists("Models/broken.q3d"));
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{"Cannot compile model 'broken'. Writing 'Models/broken.q3d' "
                                                     "failed; the text form is kept."});
    const std::vector<std::string>& boxes = display.Boxes();  // the display's sink took over the boxes
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Fatal Error!: Write failed!"), boxes.end());

    cSafeWriter::SetFaultHook(nullptr);
    cAnimatedObject second;
    second.LoadModel(1.0f, 0xFFFFFFFF, "broken");
    EXPECT_FALSE(DataExists("Models/broken.q3dt"));
    EXPECT_EQ(ReadData("Models/broken.q3d"), RoundTripBytes());
    EXPECT_EQ(DescribeObject(second), DescribeObject(first));
}

// A text file spelled in another case is found and deleted the same way.
TEST_F(cModelFileTest, TextInAnotherCaseIsDeletedToo)
{
    WriteData("Models/CasedName.Q3DT", Fixture("anim_roundtrip.q3dt"));
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "casedname");
    EXPECT_EQ(object.GetPartCount(), 2);
    EXPECT_FALSE(DataExists("Models/CasedName.Q3DT"));
    EXPECT_EQ(ReadData("Models/casedname.q3d"), RoundTripBytes());
}

TEST_F(cModelFileTest, MissingModelLogsOnceAndLeavesTheObjectEmpty)
{
    cAnimatedObject object;
    object.SetPositionXYZ(1, 2, 3);
    object.LoadModel(1.0f, 0xFFFFFFFF, "Bugs/none");
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{"Cannot find model 'Bugs/none'."});
    EXPECT_EQ(object.GetPartCount(), 0);
    EXPECT_EQ(object.GetChildCount(), 0);
    EXPECT_FALSE(object.IsSaveable());
    EXPECT_EQ(object.GetName(), "Bugs.none");
    cMatrix upright;  // still turned upright, in place
    upright.SetRotation(-1.5707964f, 0, 0);
    upright.SetTranslation(cVector{1, 2, 3});
    EXPECT_EQ(DescribeMatrix(object.GetLocalMatrix()), DescribeMatrix(upright));
}

// ---- Textures per cluster --------------------------------------------------------------------

std::string Triangles(const std::string& mesh, std::initializer_list<std::string> extra)
{
    std::string text = Lines({"*MESH " + mesh, "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "1 0 0", "0 1 0",
                              "*INDICES 3", "0 1 2", "1 2 0", "2 0 1"});
    return text + Lines(extra);
}

struct cTextureCase
{
    const char* name;
    std::string text;
    // Per mesh, per subset: texture name and indices.
    std::vector<std::vector<std::pair<std::string, std::vector<int>>>> meshes;
};

const std::vector<int> kT0 = {0, 2, 1};
const std::vector<int> kT1 = {1, 0, 2};
const std::vector<int> kT2 = {2, 1, 0};

TEST_F(cModelFileTest, EachSubsetShowsItsOwnClustersTextureOnBothLoads)
{
    const cTextureCase cases[] = {
        {"unclaimed triangles form the first subset, textured by the texture before the first cluster",
         Triangles("M", {"*TEXTURE Textures/base.tga", "*CLUSTER c1", "1", "*TEXTURE Textures/one.tga"}),
         {{{"base", {0, 2, 1, 2, 1, 0}}, {"one", kT1}}}},
        {"a texture before the triangle block belongs to cluster 0",
         Lines({"*MESH M", "*PARENT Scene_Root", "*TEXTURE Textures/early.png", "*VERTICES 3", "0 0 0", "1 0 0",
                "0 1 0", "*INDICES 1", "0 1 2"}),
         {{{"early", kT0}}}},
        {"a cluster a mesh leaves untextured does not take the previous mesh's texture",
         Triangles("A", {"*TEXTURE Textures/base.tga", "*CLUSTER c1", "1", "*TEXTURE Textures/one.tga"}) +
             Triangles("B", {"*CLUSTER c1", "2"}),
         {{{"base", {0, 2, 1, 2, 1, 0}}, {"one", kT1}}, {{"-", {0, 2, 1, 1, 0, 2}}, {"-", kT2}}}},
        {"an empty cluster makes no subset and lends its texture to nobody",
         Triangles("M", {"*TEXTURE Textures/base.tga", "*CLUSTER empty", "*TEXTURE Textures/ghost.tga",
                         "*CLUSTER plain", "1"}),
         {{{"base", {0, 2, 1, 2, 1, 0}}, {"-", kT1}}}},
        {"an empty last cluster leaves no empty subset behind",
         Triangles("M", {"*CLUSTER c1", "1", "*TEXTURE Textures/one.tga", "*CLUSTER empty",
                         "*TEXTURE Textures/ghost.tga"}),
         {{{"-", {0, 2, 1, 2, 1, 0}}, {"one", kT1}}}},
        {"with every triangle claimed the first cluster with triangles makes the first subset",
         Triangles("M", {"*CLUSTER empty", "*TEXTURE Textures/ghost.tga", "*CLUSTER all", "0", "1", "2",
                         "*TEXTURE Textures/all.tga"}),
         {{{"all", {0, 2, 1, 1, 0, 2, 2, 1, 0}}}}},
        {"a later claim wins",
         Triangles("M", {"*CLUSTER c1", "0", "*TEXTURE Textures/one.tga", "*CLUSTER c2", "0",
                         "*TEXTURE Textures/two.tga"}),
         {{{"-", {1, 0, 2, 2, 1, 0}}, {"two", kT0}}}},
    };
    int fileNumber = 0;
    for (const cTextureCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::string name = "textures" + std::to_string(fileNumber++);
        WriteData("Models/" + name + ".q3dt", test.text);
        for (const char* form : {"text", "compiled"})
        {
            SCOPED_TRACE(form);
            cAnimatedObject object;
            object.LoadModel(1.0f, 0xFFFFFFFF, name.c_str());
            EXPECT_FALSE(DataExists("Models/" + name + ".q3dt"));
            ASSERT_EQ(size_t(object.GetPartCount()), test.meshes.size());
            for (size_t m = 0; m < test.meshes.size(); ++m)
            {
                cSkin* mesh = cAnimatedObject::GetMesh(object.GetPart(int(m)));
                ASSERT_NE(mesh, nullptr);
                ASSERT_EQ(size_t(mesh->GetSubsetCount()), test.meshes[m].size());
                for (size_t s = 0; s < test.meshes[m].size(); ++s)
                {
                    EXPECT_EQ(SubsetTextures(*mesh)[s], test.meshes[m][s].first) << "mesh " << m << " subset " << s;
                    EXPECT_EQ(SubsetIndices(*mesh, int(s)), test.meshes[m][s].second) << "mesh " << m << " subset "
                                                                                       << s;
                }
            }
        }
    }
}

// The compiled form stores texture names in 128-byte fields: a longer one keeps the text.
TEST_F(cModelFileTest, TextureNamesMustFitTheirField)
{
    for (int length : {127, 128})
    {
        SCOPED_TRACE(length);
        std::string texture(size_t(length), 't');
        std::string name = "long" + std::to_string(length);
        WriteData("Models/" + name + ".q3dt", Triangles("M", {"*TEXTURE Textures/" + texture + ".tga"}));
        log.Clear();
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, name.c_str());
        cSkin* mesh = cAnimatedObject::GetMesh(object.GetPart(0));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(SubsetTextures(*mesh)[0], texture);
        bool fits = length < 128;
        EXPECT_EQ(DataExists("Models/" + name + ".q3dt"), !fits);
        EXPECT_EQ(DataExists("Models/" + name + ".q3d"), fits);
        if (!fits)
        {
            EXPECT_EQ(ObjectLogs(), std::vector<std::string>{"Cannot compile model '" + name +
                                                             "'. In mesh 'M': the texture name '" + texture +
                                                             "' is 128 bytes or longer; the text form is kept."});
            continue;
        }
        cAnimatedObject again;
        again.LoadModel(1.0f, 0xFFFFFFFF, name.c_str());
        EXPECT_EQ(SubsetTextures(*cAnimatedObject::GetMesh(again.GetPart(0)))[0], texture);
    }
}

// ---- Text the format cannot hold -------------------------------------------------------------

struct cMalformedCase
{
    const char* name;
    std::string text;
    const char* message;  // the logged reason, after "Cannot read model 'bad'. Line n: "
};

std::string Mesh(std::initializer_list<std::string> lines)
{
    return Lines({"*MESH Body", "*PARENT Scene_Root"}) + Lines(lines);
}

std::string ManyClusters(int count)
{
    std::string text = Triangles("Body", {});
    for (int i = 0; i < count; ++i)
    {
        text += Lines({"*CLUSTER c" + std::to_string(i), "0"});
    }
    return text;
}

TEST_F(cModelFileTest, TextTheFormatCannotHoldIsReportedAndKept)
{
    const cMalformedCase cases[] = {
        {"short row", Mesh({"*VERTICES 2", "1 2 3", "4 5"}), "Line 5: the row has 2 numbers of 3."},
        {"more rows than the count", Mesh({"*VERTICES 1", "1 2 3", "4 5 6"}),
         "Line 5: the block has more rows than its 1."},
        {"fewer vertex rows than the count", Mesh({"*VERTICES 3", "1 2 3", "4 5 6"}),
         "Line 5: mesh 'Body' has rows for 2 of its 3 vertices."},
        {"a triangle names a vertex past the count", Mesh({"*VERTICES 3", "0 0 0", "1 0 0", "0 1 0", "*INDICES 1",
                                                           "0 1 5"}),
         "Line 8: triangle 0 names vertex 5 of 3."},
        {"a triangle row never comes", Mesh({"*VERTICES 3", "0 0 0", "1 0 0", "0 1 0", "*INDICES 2", "0 1 2"}),
         "Line 8: mesh 'Body' has no rows for 1 of its 2 triangles."},
        {"a cluster names a triangle past the count", Triangles("Body", {"*CLUSTER c", "7"}),
         "Line 12: the cluster names triangle 7 of 3."},
        {"more than 31 clusters", ManyClusters(32), "Line 73: mesh 'Body' has more than 31 clusters."},
        {"a texture path too short to hold a name", Triangles("Body", {"*TEXTURE a.tga"}),
         "Line 11: the texture path 'a.tga' is shorter than 13 characters."},
        {"a vertex count past 16-bit indices", Mesh({"*VERTICES 65537"}),
         "Line 3: the vertex count 65537 is not one of 0 to 65536."},
        {"a triangle count the file cannot hold", Mesh({"*INDICES 1000000"}),
         "Line 3: the triangle count 1000000 does not fit the file."},
        {"a second vertex block", Mesh({"*VERTICES 1", "0 0 0", "*VERTICES 1"}),
         "Line 5: mesh 'Body' has a second vertex block."},
        {"a block where no mesh is open", Lines({"*BONE B", "*PARENT Scene_Root", "*VERTICES 1", "0 0 0"}),
         "Line 3: '*VERTICES' comes where no mesh is open."},
        {"a short neutral position", Lines({"*BONE B", "*PARENT Scene_Root", "*NEUTRALPOS 1 2"}),
         "Line 3: '*NEUTRALPOS' has 2 numbers of 3."},
        {"a parent line before any part", Lines({"*PARENT Scene_Root", "*BONE B", "*PARENT Scene_Root"}),
         "Line 1: '*PARENT' comes before any part."},
        {"a part that is its own parent", Lines({"*BONE B", "*PARENT B"}),
         "Line 2: part 'B' cannot be its own parent."},
        {"two parts below each other", Lines({"*BONE A", "*PARENT B", "*BONE B", "*PARENT A"}),
         "Line 4: part 'B' cannot go below 'A', which lies below it."},
        {"a weight row short of the deformers",
         Lines({"*BONE A", "*PARENT Scene_Root", "*BONE B", "*PARENT Scene_Root"}) +
             Mesh({"*VERTICES 1", "0 0 0", "*DEFORMERS", "A", "B", "*WEIGHTS", "1"}),
         "Line 13: the row has 1 numbers of 2."},
        {"lines ended by LF alone", "*BONE B\n*PARENT Scene_Root\n",
         "Line 1: the line ends in LF alone; lines end in CR LF."},
    };
    for (const cMalformedCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteData("Models/bad.q3dt", test.text);
        log.Clear();
        {
            cAnimatedObject object;
            object.LoadModel(1.0f, 0xFFFFFFFF, "bad");
            std::vector<std::string> logs = ObjectLogs();
            ASSERT_FALSE(logs.empty());
            EXPECT_EQ(logs.front(), std::string("Cannot read model 'bad'. ") + test.message);
            EXPECT_EQ(logs.back(), "Cannot compile model 'bad'. The text form has errors; it is kept.");
            EXPECT_TRUE(DataExists("Models/bad.q3dt"));
            EXPECT_FALSE(DataExists("Models/bad.q3d"));
            EXPECT_GT(object.GetPartCount(), 0);  // loaded as far as it goes
            for (int p = 0; p < object.GetPartCount(); ++p)
            {
                EXPECT_NE(object.GetPart(p)->GetParent(), nullptr) << p;  // every part is in the tree
            }
        }
    }
}

TEST_F(cModelFileTest, RefusedLinesLeaveTheRestInPlace)
{
    WriteData("Models/rows.q3dt", Mesh({"*VERTICES 3", "1 1 1", "", "  ", "2 2", "3 3 3"}) +
                                       Lines({"*BONE A", "*PARENT A", "*BONE B", "*PARENT C"}));
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "rows");
    std::vector<cNormalColorUvVertex> vertices = DrawnVertices(*cAnimatedObject::GetMesh(object.GetPart(0)));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].x, -1.0f);
    EXPECT_EQ(vertices[1].x, 0.0f);  // the short row is skipped; blank lines are no rows at all
    EXPECT_EQ(vertices[2].x, -3.0f);
    EXPECT_EQ(object.FindPart("A")->GetParent(), &object);
    EXPECT_EQ(object.FindPart("B")->GetParent(), &object);
    std::vector<std::string> logs = ObjectLogs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Cannot find parent 'C' of 'B'."), logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Part 'A' has no parent. Attached to the object."), logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Part 'B' has no parent. Attached to the object."), logs.end());
}

// Blank lines are not faults: such a file compiles.
TEST_F(cModelFileTest, BlankLinesInsideBlocksCompile)
{
    WriteData("Models/blank.q3dt", Mesh({"*VERTICES 2", "1 2 3", "", "4 5 6", "*UVS", "", "0 0.25", "1 1"}));
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "blank");
    EXPECT_EQ(ObjectLogs(), std::vector<std::string>{});
    EXPECT_FALSE(DataExists("Models/blank.q3dt"));
    std::vector<cNormalColorUvVertex> vertices = DrawnVertices(*cAnimatedObject::GetMesh(object.GetPart(0)));
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices[1].x, -4.0f);
    EXPECT_EQ(vertices[0].v, 0.75f);
    EXPECT_EQ(vertices[1].v, 0.0f);
}

// Parts of one name: lookups by name find the first, the second pass links each its own.
TEST_F(cModelFileTest, PartsOfOneNameKeepTheirOwnLinks)
{
    WriteData("Models/twins.q3dt",
              Lines({"*BONE A", "*PARENT Scene_Root", "*BONE B", "*PARENT Scene_Root"}) +
                  Mesh({"*VERTICES 1", "0 0 0", "*DEFORMERS", "A", "*WEIGHTS", "1"}) +
                  Lines({"*MESH Body", "*PARENT B", "*VERTICES 1", "0 0 0", "*DEFORMERS", "B", "*WEIGHTS", "1"}));
    for (const char* form : {"text", "compiled"})
    {
        SCOPED_TRACE(form);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, "twins");
        ASSERT_EQ(object.GetPartCount(), 4);
        cSkin* first = cAnimatedObject::GetMesh(object.GetPart(2));
        cSkin* second = cAnimatedObject::GetMesh(object.GetPart(3));
        EXPECT_EQ(object.FindPart("Body"), object.GetPart(2));
        ASSERT_EQ(first->GetDeformerCount(), 1);
        ASSERT_EQ(second->GetDeformerCount(), 1);
        EXPECT_EQ(first->GetDeformer(0), object.FindPart("A"));
        EXPECT_EQ(second->GetDeformer(0), object.FindPart("B"));
        EXPECT_EQ(object.GetPart(3)->GetParent(), object.FindPart("B"));
    }
}

// Two parts named alike up to a zero byte kept both names in the text load; the compiled file
// cut them at the zero and the second part came back as "Twin1".
TEST_F(cModelFileTest, LinesEndAtAZeroByteInBothForms)
{
    using namespace std::string_literals;
    WriteData("Models/zero.q3dt", Lines({"*BONE Twin\0left"s, "*PARENT Scene_Root", "*BONE Twin\0right"s,
                                         "*PARENT Scene_Root"}));
    std::vector<std::string> names[2];
    for (std::vector<std::string>& loaded : names)
    {
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, "zero");
        ASSERT_EQ(object.GetPartCount(), 2);
        for (int part = 0; part < 2; ++part)
        {
            const cString& name = object.GetPart(part)->GetName();
            loaded.push_back(std::string(name.GetText(), size_t(name.GetStoredLength())));
            EXPECT_EQ(object.GetPart(part)->GetParent(), &object);
        }
    }
    EXPECT_FALSE(DataExists("Models/zero.q3dt"));
    EXPECT_EQ(names[0], (std::vector<std::string>{"Twin", "Twin1"}));
    EXPECT_EQ(names[1], names[0]);
}

TEST_F(cModelFileTest, ClearLeavesNothingOfTheModel)
{
    WriteData("Models/clear.q3dt", Fixture("anim_roundtrip.q3dt"));
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "clear");
    ASSERT_NE(object.FindPart("Bone"), nullptr);
    object.Clear();
    EXPECT_EQ(object.FindPart("Bone"), nullptr);
    EXPECT_EQ(object.GetPartCount(), 0);
    EXPECT_EQ(object.GetChildCount(), 0);
    EXPECT_FALSE(object.IsSaveable());
    object.LoadModel(1.0f, 0xFFFFFFFF, "clear");  // compiled this time
    EXPECT_EQ(object.GetPartCount(), 2);
    EXPECT_EQ(object.GetChildCount(), 1);
}

// Unlike a model's own lookup, the object's material lookup has no fallback: an unknown name
// leaves every subset without material, and so undrawn.
TEST_F(cModelFileTest, ObjectWideOperationsReachEveryMesh)
{
    WriteData("Models/wide.q3dt", Fixture("anim_roundtrip.q3dt") + Triangles("Second", {"*TEXTURE Textures/two.tga"}));
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "wide");
    std::vector<cSkin*> meshes = {cAnimatedObject::GetMesh(object.FindPart("Body")),
                                  cAnimatedObject::GetMesh(object.FindPart("Second"))};
    ASSERT_TRUE(meshes[0] != nullptr && meshes[1] != nullptr);
    object.SetMaterialByName("no such material");
    object.ClearTextures();
    object.SetSkinInterval(4);
    object.SetColor(0xFF00FF00);
    for (cSkin* mesh : meshes)
    {
        for (int subset = 0; subset < mesh->GetSubsetCount(); ++subset)
        {
            EXPECT_EQ(mesh->GetSubsetMaterial(subset), nullptr);
            EXPECT_EQ(mesh->GetSubsetTexture(subset, 0), nullptr);
        }
        EXPECT_EQ(mesh->GetSkinInterval(), 4);
        EXPECT_EQ(mesh->GetModelColor(), 0xFF00FF00u);
    }
    object.SetMaterialByName("SYSTEM/default");
    EXPECT_EQ(meshes[1]->GetSubsetMaterialName(0), "SYSTEM/default");
}

// The object skips a repeated interval, so meshes it has not given one yet must still get it:
// those of a later load and those after Clear.
TEST_F(cModelFileTest, ARepeatedSkinIntervalStillReachesMeshesOfALaterLoad)
{
    WriteData("Models/first.q3dt", Fixture("anim_roundtrip.q3dt"));
    WriteData("Models/second.q3dt", Fixture("anim_roundtrip.q3dt") + Triangles("Second", {}));
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "first");
    object.SetSkinInterval(3);
    object.SetSkinInterval(3);
    cSkin* body = cAnimatedObject::GetMesh(object.FindPart("Body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetSkinInterval(), 3);
    object.LoadModel(1.0f, 0xFFFFFFFF, "second");  // the parts are now the second load's
    object.SetSkinInterval(3);
    std::vector<cSkin*> meshes;
    for (int i = 0; i < object.GetPartCount(); ++i)
    {
        if (cSkin* mesh = cAnimatedObject::GetMesh(object.GetPart(i)))
        {
            meshes.push_back(mesh);
        }
    }
    ASSERT_EQ(meshes.size(), 2u);
    for (cSkin* mesh : meshes)
    {
        EXPECT_NE(mesh, body);
        EXPECT_EQ(mesh->GetSkinInterval(), 3);
    }
    object.SetSkinInterval(2);
    for (cSkin* mesh : meshes)
    {
        EXPECT_EQ(mesh->GetSkinInterval(), 2);
    }

    object.Clear();
    object.LoadModel(1.0f, 0xFFFFFFFF, "first");
    object.SetSkinInterval(2);
    cSkin* reloaded = cAnimatedObject::GetMesh(object.FindPart("Body"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetSkinInterval(), 2);
}

// The game loads models on its job thread while the main thread draws.
TEST_F(cModelFileTest, ModelsLoadOnAnotherThreadWhileFramesAreDrawn)
{
    WriteData("Models/job.q3dt", Fixture("anim_roundtrip.q3dt"));
    WriteData("Models/job_wave.qant", Lines({"*BONE Bone", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0",
                                             "*LOCALPOS 15 1 0 0", "*LOCALROT 15 0 0 90"}));
    cAnimatedObject shown;
    shown.LoadModel(1.0f, 0xFFFFFFFF, "job");
    shown.LoadAnimation(0, true, 1.0f, "job_wave");
    shown.SetAnimation(0);
    cLayer layer;
    layer.SetBodyTree(true);
    layer.EnableBodyUpdates();
    layer.AddBody(&shown);
    display.Renderer().AddLayer(&layer);

    std::vector<cAnimatedObject*> loaded(8, nullptr);
    std::thread job([&]() {
        for (cAnimatedObject*& object : loaded)
        {
            object = QNEW cAnimatedObject;
            object->LoadModel(1.0f, 0xFFFFFFFF, "job");
            object->LoadAnimation(0, true, 1.0f, "job_wave");
        }
    });
    for (int frame = 0; frame < 30; ++frame)
    {
        display.Renderer().Frame(0.01f);
    }
    job.join();
    display.Renderer().GetLayers().SetCount(0);
    layer.ClearBodies();

    cAnimatedObject reference;
    reference.LoadModel(1.0f, 0xFFFFFFFF, "job");
    reference.LoadAnimation(0, true, 1.0f, "job_wave");
    for (cAnimatedObject* object : loaded)
    {
        EXPECT_EQ(DescribeObject(*object), DescribeObject(reference));
        EXPECT_EQ(object->FindPart("Bone")->GetTrack(0)->GetKeyCount(), 2);
        delete object;
    }
    EXPECT_NE(shown.GetAnimationTime(), 0.0f);  // it was drawn and animated meanwhile
}

// ---- Compiled files that do not hold together ------------------------------------------------

void BonePart(cFileBytes& f, const std::string& name, int32_t parent)
{
    f.Int(int32_t(name.size())).Text(name).Floats(kIdentity).Int(parent).Int(0);
}

// A mesh part with three vertices and the given indices and texture field.
void MeshPart(cFileBytes& f, const std::string& name, int32_t parent, std::vector<uint16_t> indices,
              const std::string& textureField, int32_t skinned)
{
    f.Int(int32_t(name.size())).Text(name).Floats(kIdentity).Int(parent).Int(1);
    f.Int(3);
    for (int v = 0; v < 3; ++v)
    {
        f.Floats({float(v), 0, 0, 0, 0, -1}).Int(-1).Floats({0, 0});
    }
    f.Int(1).Int(int32_t(indices.size()));
    for (uint16_t index : indices)
    {
        f.Short(index);
    }
    f.Raw(textureField.data(), textureField.size());
    f.Int(skinned);
    for (int v = 0; skinned == 1 && v < 3; ++v)
    {
        f.Floats({float(v), 0, 0, 0, 0, -1}).Int(0).Float(1).Int(-1).Float(0).Int(-1).Float(0).Int(-1).Float(0);
    }
}

std::string Name128(const std::string& text)
{
    std::string field = text;
    field.resize(128, '\0');
    return field;
}

struct cDamagedCase
{
    const char* name;
    std::string bytes;
    const char* reason;
};

std::string Build(void (*fill)(cFileBytes&))
{
    cFileBytes f;
    fill(f);
    return f.Bytes();
}

TEST_F(cModelFileTest, CompiledFilesThatDoNotHoldTogetherAreRefusedWhole)
{
    const cDamagedCase cases[] = {
        {"negative part count", Build([](cFileBytes& f) { f.Int(-1); }), "the part count at byte 4 does not fit the file"},
        {"more parts than bytes", Build([](cFileBytes& f) { f.Int(1000); }),
         "the part count at byte 4 does not fit the file"},
        {"a name longer than the file", Build([](cFileBytes& f) { f.Int(1).Int(500).Raw(std::string(100, 'A').data(), 100); }),
         "the name length at byte 8 does not fit the file"},
        {"a parent past the parts", Build([](cFileBytes& f) {
             f.Int(1);
             BonePart(f, "A", 5);
             f.Int(0);
         }),
         "part 'A' names parent 5 of 1 parts"},
        {"a part that is its own parent", Build([](cFileBytes& f) {
             f.Int(1);
             BonePart(f, "A", 0);
             f.Int(0);
         }),
         "part 'A' is its own parent"},
        {"two parts below each other", Build([](cFileBytes& f) {
             f.Int(2);
             BonePart(f, "A", 1);
             BonePart(f, "B", 0);
             f.Int(0).Int(0);
         }),
         "part 'A' lies below itself"},
        {"a mesh flag that is neither 0 nor 1", Build([](cFileBytes& f) {
             f.Int(1).Int(1).Text("A").Floats(kIdentity).Int(-1).Int(2).Int(0);
         }),
         "part 'A' has a mesh flag of 2"},
        {"a vertex count past 16-bit indices", Build([](cFileBytes& f) {
             f.Int(1).Int(1).Text("M").Floats(kIdentity).Int(-1).Int(1).Int(70000);
             f.Raw(std::string(70000 * 36, '\0').data(), 70000 * 36);
         }),
         "the vertex count at byte 85 does not fit the file"},
        {"an index past the vertices", Build([](cFileBytes& f) {
             f.Int(1);
             MeshPart(f, "M", -1, {0, 1, 3}, Name128(""), 0);
             f.Int(0);
         }),
         "subset 0 of mesh 'M' names vertex 3 of 3"},
        {"a texture name without its zero", Build([](cFileBytes& f) {
             f.Int(1);
             MeshPart(f, "M", -1, {0, 1, 2}, std::string(128, 'x'), 0);
             f.Int(0);
         }),
         "a texture name of mesh 'M' has no end"},
        {"a skinned flag that is neither 0 nor 1", Build([](cFileBytes& f) {
             f.Int(1);
             MeshPart(f, "M", -1, {0, 1, 2}, Name128("t"), 7);
         }),
         "mesh 'M' has a skinned flag of 7"},
        {"a deformer past the parts", Build([](cFileBytes& f) {
             f.Int(1);
             MeshPart(f, "M", -1, {0, 1, 2}, Name128(""), 1);
             f.Int(1).Int(9);
         }),
         "mesh 'M' names deformer 9 of 1 parts"},
        {"deformers for a mesh without rest vertices", Build([](cFileBytes& f) {
             f.Int(1);
             MeshPart(f, "M", -1, {0, 1, 2}, Name128(""), 0);
             f.Int(1).Int(0);
         }),
         "mesh 'M' has deformers but no rest vertices"},
    };
    for (const cDamagedCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteData("Models/damaged.q3d", test.bytes);
        log.Clear();
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, "damaged");
        EXPECT_EQ(ObjectLogs(), std::vector<std::string>{std::string("Cannot read model 'damaged'. The compiled file "
                                                                     "is damaged: ") +
                                                         test.reason + "."});
        EXPECT_EQ(object.GetPartCount(), 0);
        EXPECT_EQ(object.GetChildCount(), 0);
        EXPECT_FALSE(object.IsSaveable());
    }
}

// Every cut of a good file is refused; none is read past its end.
TEST_F(cModelFileTest, EveryTruncationOfACompiledFileIsRefused)
{
    const std::string whole = RoundTripBytes();
    for (size_t length = 0; length < whole.size(); ++length)
    {
        WriteData("Models/cut.q3d", whole.substr(0, length));
        log.Clear();
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFF, "cut");
        ASSERT_EQ(object.GetPartCount(), 0) << length;
        ASSERT_EQ(LogsWith("The compiled file is damaged").size(), 1u) << length;
    }
    WriteData("Models/cut.q3d", whole);
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "cut");
    EXPECT_EQ(object.GetPartCount(), 2);
}

// ---- Skinning within one frame -------------------------------------------------------------

// A mesh below a bone, moved by a later sibling of itself: "Body" comes before "Tail" in the
// child list of "Root".
const std::string kLagModel = Lines({"*BONE Root", "*PARENT Scene_Root", "*MESH Body", "*PARENT Root",
                                     "*VERTICES 1", "0 0 0", "*DEFORMERS", "Tail", "*WEIGHTS", "1", "*BONE Tail",
                                     "*PARENT Root"});
const std::string kTailMoves = Lines({"*BONE Tail", "*LOCALPOS 0 0 0 0", "*LOCALROT 0 0 0 0", "*LOCALPOS 15 -10 0 0",
                                      "*LOCALROT 15 0 0 0"});

TEST_F(cModelFileTest, MeshesAreSkinnedWithTheBonesOfTheSameFrame)
{
    WriteData("Models/lag.q3dt", kLagModel);
    WriteData("Models/tail.qant", kTailMoves);
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, "lag");
    object.LoadAnimation(0, false, 1.0f, "tail");
    cSkin* mesh = cAnimatedObject::GetMesh(object.FindPart("Body"));
    ASSERT_NE(mesh, nullptr);
    object.SetAnimation(0);
    for (float expected : {2.5f, 5.0f, 7.5f})
    {
        object.Update(0.25f, 0.25f);
        object.UpdateTransform(cMatrix(), true);
        EXPECT_FLOAT_EQ(DrawnVertices(*mesh)[0].x, expected);
    }
}
}  // namespace
