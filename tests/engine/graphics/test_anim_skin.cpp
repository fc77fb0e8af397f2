// Skinned meshes: the choice of influence slots, the skinning arithmetic, when a mesh is skinned
// (interval, animating deformers, the last pose after they stop) and its colour rebuilds.
#include "test_anim_support.h"

#include "engine/graphics/cRenderer.h"
#include "tests/support/MatrixBits.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace
{
class cSkinTest : public cHeapCheckedTest
{
protected:
    cSkinTest() { display.Open(320, 240); }

    int SkinnedUpdates() { return display.Renderer().GetStatistics().skinnedUpdates; }

    cLogCapture log;
    cHeadlessDisplay display;
};

using Slots = std::array<cSkinInfluence, 4>;

struct cSlotCase
{
    const char* name;
    std::vector<std::pair<int, float>> assignments;  // deformer index, weight
    Slots expected;
};

constexpr cSkinInfluence kEmpty = {-1, 0.0f};

TEST_F(cSkinTest, WeightsFindTheirSlots)
{
    const cSlotCase cases[] = {
        {"the first deformers fill the slots from the last",
         {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}},
         {{{3, 0.4f}, {2, 0.3f}, {1, 0.2f}, {0, 0.1f}}}},
        {"a fifth deformer heavier than the lightest takes its slot",
         {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {4, 0.15f}},
         {{{3, 0.4f}, {2, 0.3f}, {1, 0.2f}, {4, 0.15f}}}},
        {"a fifth deformer lighter than every slot is dropped",
         {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {4, 0.05f}},
         {{{3, 0.4f}, {2, 0.3f}, {1, 0.2f}, {0, 0.1f}}}},
        {"of equal lightest weights the earlier slot goes",
         {{0, 0.2f}, {1, 0.2f}, {2, 0.2f}, {3, 0.2f}, {4, 0.5f}},
         {{{4, 0.5f}, {2, 0.2f}, {1, 0.2f}, {0, 0.2f}}}},
        {"a deformer keeps its slot and the greater of its weights (lighter second)",
         {{0, 0.3f}, {1, 0.1f}, {0, 0.2f}},
         {{kEmpty, kEmpty, {1, 0.1f}, {0, 0.3f}}}},
        {"a deformer keeps its slot and the greater of its weights (heavier second)",
         {{0, 0.2f}, {1, 0.1f}, {0, 0.3f}},
         {{kEmpty, kEmpty, {1, 0.1f}, {0, 0.3f}}}},
        {"a weight of 0 is no influence", {{0, 0.0f}}, {{kEmpty, kEmpty, kEmpty, kEmpty}}},
    };
    for (const cSlotCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        cSkin skin;
        skin.AddVertex(cVector{});
        for (const auto& [deformer, weight] : test.assignments)
        {
            skin.SetVertexWeight(0, deformer, weight);
        }
        skin.SetVertexWeight(1, 0, 1.0f);  // no such vertex
        const cSkinVertex& vertex = skin.GetSkinVertex(0);
        for (int slot = 0; slot < 4; ++slot)
        {
            EXPECT_EQ(vertex.influences[slot].deformer, test.expected[size_t(slot)].deformer) << slot;
            EXPECT_EQ(vertex.influences[slot].weight, test.expected[size_t(slot)].weight) << slot;
        }
    }
}

TEST_F(cSkinTest, AssignWeightFilesTheBoneAmongTheDeformers)
{
    cBone first;
    cBone second;
    cSkin skin;
    log.Clear();
    skin.AddVertex(cVector{});
    skin.AddVertex(cVector{});
    skin.AssignWeight(0, &first, 0.5f);
    skin.AssignWeight(1, &second, 0.25f);
    skin.AssignWeight(1, &first, 0.75f);
    skin.AssignWeight(0, &second, 0.0f);
    ASSERT_EQ(skin.GetDeformerCount(), 2);
    EXPECT_EQ(skin.GetDeformer(0), &first);
    EXPECT_EQ(skin.GetDeformer(1), &second);
    EXPECT_EQ(skin.GetSkinVertex(1).influences[2].deformer, 0);
    EXPECT_EQ(skin.GetSkinVertex(1).influences[3].deformer, 1);
    EXPECT_TRUE(log.Texts().empty());
    skin.AssignWeight(0, nullptr, 1.0f);
    EXPECT_EQ(skin.GetDeformerCount(), 2);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Warning! Weight assigned to null!");
    EXPECT_EQ(log.Lines()[0].level, 0);
    EXPECT_EQ(log.Lines()[0].name, "");
}

struct cSkinningCase
{
    const char* name;
    std::vector<cSkinInfluence> influences;  // deformer 0: first bone, 1: none, 2: second bone
    cVector firstMove;
    cVector secondMove;
    float secondTurn;  // about z, radians
    cVector position;
    cVector normal;
};

TEST_F(cSkinTest, SkinningBlendsTheBonesMovesSinceBindTime)
{
    const cVector rest{5, 5, 5};
    const cVector restNormal{1, 0, 0};
    const cSkinningCase cases[] = {
        {"halves on two bones moved alike", {{0, 0.5f}, {2, 0.5f}}, {1, 0, 0}, {1, 0, 0}, 0, {6, 5, 5}, restNormal},
        {"weights need not add up to 1", {{0, 1.0f}, {2, 1.0f}}, {1, 0, 0}, {1, 0, 0}, 0, {6, 5, 5}, restNormal},
        {"weights 0 stay at rest", {}, {1, 0, 0}, {1, 0, 0}, 0, rest, restNormal},
        {"a share without bone stays at rest", {{1, 0.5f}, {2, 0.5f}}, {}, {2, 0, 0}, 0, {6, 5, 5}, restNormal},
        {"a deformer past the list counts as no bone", {{7, 0.5f}, {2, 0.5f}}, {}, {2, 0, 0}, 0, {6, 5, 5},
         restNormal},
        {"normals turn with the bone and stay unit long", {{2, 2.0f}}, {}, {}, 1.5707964f, {-5, 5, 5}, {0, 1, 0}},
    };
    for (const cSkinningCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        cBone first;
        cBone second;
        cMatrix identity;
        first.UpdateRootTransform(identity, false);  // bind pose: where they stand now
        second.UpdateRootTransform(identity, false);
        first.SetPosition(test.firstMove);
        second.SetPosition(test.secondMove);
        second.GetLocalMatrix().SetRotation(0, 0, test.secondTurn);
        first.UpdateRootTransform(identity, false);
        second.UpdateRootTransform(identity, false);

        cSkin skin;
        skin.AddVertex(rest);
        skin.SetVertexNormal(0, restNormal);
        skin.AddDeformer(&first);
        skin.AddDeformer(nullptr);
        skin.AddDeformer(&second);
        for (size_t i = 0; i < test.influences.size(); ++i)
        {
            skin.GetSkinVertices()[0].influences[i] = test.influences[i];
        }
        skin.Skin();
        std::vector<cNormalColorUvVertex> drawn = DrawnVertices(skin);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0].x, test.position.x, 1e-5f);
        EXPECT_NEAR(drawn[0].y, test.position.y, 1e-5f);
        EXPECT_NEAR(drawn[0].z, test.position.z, 1e-5f);
        EXPECT_NEAR(drawn[0].nx, test.normal.x, 1e-6f);
        EXPECT_NEAR(drawn[0].ny, test.normal.y, 1e-6f);
        EXPECT_NEAR(drawn[0].nz, test.normal.z, 1e-6f);
    }
}

// A bone with a looping track moving x from 0 to 10 over a second and a skinned mesh it owns and
// moves; its first transform update bakes and skins.
class cSkinnedBoneTest : public cSkinTest
{
protected:
    cSkinnedBoneTest() { skin = Rig(bone); }
    static cSkin* Rig(cBone& bone)
    {
        cAnimTrack* track = bone.GetTrack(0);
        track->SetPositionKey(0, cVector{0, 0, 0});
        track->SetRotationKey(0, cVector{0, 0, 0});
        track->SetPositionKey(1, cVector{10, 0, 0});
        track->SetRotationKey(1, cVector{0, 0, 0});
        track->SetLoop(true);
        cSkin* skin = QNEW cSkin;
        skin->AddVertex(cVector{0, 0, 0});
        skin->AssignWeight(0, &bone, 1.0f);
        skin->MarkSkinned();
        bone.AddModel(skin);
        bone.UpdateTransform(cMatrix(), false);
        return skin;
    }
    float DrawnX() { return DrawnVertices(*skin)[0].x; }
    void Frame(float dt, bool marked = true)
    {
        bone.Update(dt, dt);
        bone.UpdateTransform(cMatrix(), marked);
    }

    cBone bone;
    cSkin* skin = nullptr;
};

TEST_F(cSkinnedBoneTest, AnIntervalSkinsEveryNthDrawnUpdate)
{
    EXPECT_TRUE(skin->IsBindBaked());
    bone.SetAnimation(0);
    const struct
    {
        int interval;
        std::vector<int> skinned;  // per marked update, whether it skinned
    } cases[] = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1}}, {3, {1, 0, 0, 1, 0, 0, 1}}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.interval);
        skin->SetSkinInterval(test.interval);
        for (size_t frame = 0; frame < test.skinned.size(); ++frame)
        {
            int before = SkinnedUpdates();
            float x = DrawnX();
            Frame(0.01f, false);  // unmarked updates never skin
            EXPECT_EQ(SkinnedUpdates(), before) << frame;
            EXPECT_EQ(DrawnX(), x) << frame;
            bone.UpdateTransform(cMatrix(), true);
            EXPECT_EQ(SkinnedUpdates() - before, test.skinned[frame]) << frame;
            EXPECT_EQ(DrawnX() != x, test.skinned[frame] == 1) << frame;
        }
    }
}

// A mesh writes its vertices only when they are read: one read only now and then shows, bit for
// bit, what one read after every update shows, through skipped updates, colours given between
// them and a stop.
TEST_F(cSkinnedBoneTest, AMeshReadNowAndThenShowsWhatOneReadAtEveryUpdateShows)
{
    cBone eagerBone;
    cSkin* eager = Rig(eagerBone);
    const struct
    {
        float dt;
        bool marked;
        uint32_t colour;  // given before the frame; 0: none
        bool read;        // the lazy mesh is read after the frame
    } frames[] = {
        {0.05f, true, 0, false},           {0.025f, true, 0, false}, {0.1f, false, 0, false},
        {0.05f, true, 0xFF112233u, false}, {0.15f, true, 0, true},   {0.05f, true, 0, false},
        {0.075f, true, 0, true},           {0.05f, false, 0xFF445566u, false}, {0.05f, true, 0, false},
        {0.7f, true, 0, false},  // stops at the end on an update that does not skin
    };
    auto bytes = [](cSkin& mesh) {
        std::vector<cNormalColorUvVertex> vertices = DrawnVertices(mesh);
        const auto* first = reinterpret_cast<const uint8_t*>(vertices.data());
        return std::vector<uint8_t>(first, first + vertices.size() * sizeof(cNormalColorUvVertex));
    };
    for (cBone* each : {&bone, &eagerBone})
    {
        each->SetAnimation(0);
        each->GetTrack(0)->SetLoop(false);
    }
    skin->SetSkinInterval(3);
    eager->SetSkinInterval(3);
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        SCOPED_TRACE(i);
        if (frames[i].colour != 0)
        {
            skin->SetColor(frames[i].colour);
            eager->SetColor(frames[i].colour);
        }
        for (cBone* each : {&bone, &eagerBone})
        {
            each->Update(frames[i].dt, frames[i].dt);
            each->UpdateTransform(cMatrix(), frames[i].marked);
        }
        const std::vector<uint8_t> shown = bytes(*eager);
        if (frames[i].read)
        {
            EXPECT_EQ(bytes(*skin), shown);
        }
    }
    // A colour given after the last update waits for the next marked one on both.
    skin->SetColor(0xFF778899u);
    eager->SetColor(0xFF778899u);
    EXPECT_EQ(bytes(*skin), bytes(*eager));
    EXPECT_FALSE(bone.IsAnimating());
}

TEST_F(cSkinnedBoneTest, TheLastPoseIsSkinnedAfterTheBonesStop)
{
    bone.GetTrack(0)->SetLoop(false);
    bone.SetAnimation(0);
    Frame(0.6f);
    EXPECT_FLOAT_EQ(DrawnX(), 6.0f);
    Frame(0.6f);  // passes the end: the track stops at its last key
    EXPECT_FALSE(bone.IsAnimating());
    EXPECT_FLOAT_EQ(DrawnX(), 10.0f);
    int skinned = SkinnedUpdates();
    Frame(0.1f);
    EXPECT_EQ(SkinnedUpdates(), skinned);  // once, not for ever

    // Stopped by hand, the pose it stopped in stays.
    bone.SetAnimation(0);
    Frame(0.3f);
    bone.StopAnimation();
    Frame(0.3f);
    EXPECT_FLOAT_EQ(DrawnX(), 3.0f);
}

TEST_F(cSkinnedBoneTest, ColourRebuildsWaitForAMarkedUpdate)
{
    for (const cNormalColorUvVertex& vertex : DrawnVertices(*skin))
    {
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);  // colour 0 draws white
    }
    skin->SetColor(0xFF336699);
    bone.UpdateTransform(cMatrix(), false);
    EXPECT_EQ(DrawnVertices(*skin)[0].color, 0xFFFFFFFFu);
    EXPECT_TRUE(skin->IsMarkedForRebuild());
    bone.UpdateTransform(cMatrix(), true);
    EXPECT_EQ(DrawnVertices(*skin)[0].color, 0xFF336699u);
    EXPECT_FALSE(skin->IsMarkedForRebuild());
    EXPECT_EQ(SkinnedUpdates(), 0);  // no bone moved: recoloured, not skinned
}

TEST_F(cSkinnedBoneTest, WithoutStorageSkinningWritesNothing)
{
    display.Renderer().ReleaseDevice();
    cSkin orphan;
    for (int i = 0; i < 3; ++i)
    {
        orphan.AddVertex(cVector{1, 2, 3});
    }
    orphan.Skin();
    orphan.Rebuild();
    EXPECT_EQ(orphan.GetVertexCount(), 0);
    EXPECT_EQ(orphan.GetVertexData(), nullptr);
}

// A skeleton of parts with meshes, twice: one with a plain body hung on a part, which the
// transform update places at once, at every update; and one of plain bones, which it places
// only when something reads or changes a part. Read now and then, through skipped updates,
// fades, parts hidden, matrices replaced and more steps than are kept, the second shows, bit for
// bit, the bone and world matrices and the vertices the first shows.
class cOwedPlacementTest : public cSkinTest
{
protected:
    struct cRig
    {
        cAnimatedObject object;
        std::vector<cBone*> bones;   // A, A1, A1x, A2, B, B1
        std::vector<cSkin*> meshes;  // on A1 and B skinned, on A2 rigid
    };

    static void Keys(cBone& bone, int slot, float length, float seed, bool loop)
    {
        cAnimTrack* track = bone.GetTrack(slot);
        track->SetRotationKey(0.0f, cVector{0, seed * 0.1f, 0});
        track->SetPositionKey(0.0f, cVector{seed, 0, 1});
        track->SetRotationKey(length * 0.5f, cVector{seed * 0.05f, 0, 0.3f});
        track->SetPositionKey(length, cVector{0, seed, 2});
        track->SetLoop(loop);
    }

    static cSkin* Mesh(cBone& part, std::initializer_list<cBone*> deformers, bool skinned)
    {
        cSkin* mesh = QNEW cSkin;
        for (int i = 0; i < 3; i++)
        {
            mesh->AddVertex(cVector{float(i), float(i * i), 1.0f});
            int d = 0;
            for (cBone* bone : deformers)
            {
                mesh->AssignWeight(i, bone, 0.25f + 0.5f * float((i + d++) % 2));
            }
        }
        if (skinned)
        {
            mesh->MarkSkinned();
        }
        part.AddModel(mesh);
        return mesh;
    }

    static void Build(cRig& rig, bool placedAtOnce)
    {
        auto add = [&rig](cModule& parent, const char* name) {
            auto* bone = new cBone;
            bone->Attach(&parent, name);
            rig.bones.push_back(bone);
            return bone;
        };
        cBone* a = add(rig.object, "A");
        cBone* a1 = add(*a, "A1");
        cBone* a1x = add(*a1, "A1x");
        cBone* a2 = add(*a, "A2");
        cBone* b = add(rig.object, "B");
        cBone* b1 = add(*b, "B1");
        for (size_t i = 0; i < rig.bones.size(); i++)
        {
            Keys(*rig.bones[i], 0, 0.3f + 0.11f * float(i), 1.0f + float(i), true);
            Keys(*rig.bones[i], 1, 0.2f + 0.07f * float(i), -2.0f - float(i), i != 2);
        }
        rig.meshes = {Mesh(*a1, {a1, a1x}, true), Mesh(*b, {b, b1}, true), Mesh(*a2, {a2}, false)};
        if (placedAtOnce)
        {
            (new cBody)->Attach(a1x, "label");
        }
        rig.object.SetAnimation(0);
        rig.object.UpdateTransform(Moved(1, 2, 3), true);
    }

    static cMatrix Moved(float x, float y, float z)
    {
        cMatrix matrix;
        matrix.SetTranslation({x, y, z});
        return matrix;
    }

    // What a reader may ask, each part's bone and world matrices first, then each mesh's world
    // matrix and drawn vertices.
    static std::vector<std::string> Look(cRig& rig)
    {
        std::vector<std::string> look;
        for (cBone* bone : rig.bones)
        {
            look.push_back(bone->GetName().GetText() + Bits(bone->GetBoneMatrix()) + Bits(bone->GetWorldMatrix()));
        }
        for (cSkin* mesh : rig.meshes)
        {
            std::string seen = "mesh" + Bits(mesh->GetWorldMatrix());
            for (const cNormalColorUvVertex& v : DrawnVertices(*mesh))
            {
                const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
                seen += " " + std::string(bytes, bytes + sizeof(v));
            }
            look.push_back(seen);
        }
        return look;
    }

    // The rig was built by hand: the object knows no parts to pass a mesh setting to.
    template <typename tSetter, typename tValue> static void Meshes(cRig& rig, tSetter set, tValue value)
    {
        for (cSkin* mesh : rig.meshes)
        {
            (mesh->*set)(value);
        }
    }

    // A battle's frames: one or two steps, the frame's time on the first only, then a marked
    // transform update.
    static void Frames(cRig& rig, int frames, float speed)
    {
        for (int frame = 0; frame < frames; frame++)
        {
            for (int step = 0; step < (frame % 3 == 0 ? 1 : 2); step++)
            {
                rig.object.SetAnimationSpeed(0, speed + 0.01f * float(frame));
                rig.object.Update(0.01f, step == 0 ? 1.0f / 60.0f : 0.0f);
            }
            rig.object.UpdateTransform(Moved(1.0f + float(frame), 2, 3), true);
        }
    }
};

TEST_F(cOwedPlacementTest, PartsPlacedWhenReadShowWhatPartsPlacedAtEveryUpdateShow)
{
    cRig owing;
    cRig atOnce;
    Build(owing, false);
    Build(atOnce, true);
    using tChange = void (*)(cRig&);
    const struct
    {
        const char* what;
        int frames;
        tChange change;  // before the frames; then both are looked at
    } steps[] = {
        {"frames", 3, [](cRig&) {}},
        {"one part's place read between", 2, [](cRig& r) { (void)r.bones[5]->GetWorldPosition(); }},
        {"an interval of 3", 5, [](cRig& r) { Meshes(r, &cSkin::SetSkinInterval, 3); }},
        {"a colour between", 4, [](cRig& r) { Meshes(r, &cSkin::SetColor, 0xFF336699u); }},
        {"an interval of 2", 7, [](cRig& r) { Meshes(r, &cSkin::SetSkinInterval, 2); }},
        {"a part hidden", 3, [](cRig& r) { r.bones[1]->SetHidden(true); }},
        {"shown again", 2, [](cRig& r) { r.bones[1]->SetHidden(false); }},
        {"an interval of 4 on one mesh", 6, [](cRig& r) { r.meshes[1]->SetSkinInterval(4); }},
        // Read at each frame of an interval: a pose kept from an earlier frame shows.
        {"an interval of 3 everywhere", 2, [](cRig& r) { Meshes(r, &cSkin::SetSkinInterval, 3); }},
        {"three frames on", 3, [](cRig&) {}},
        {"four frames on", 4, [](cRig&) {}},
        {"five frames on", 5, [](cRig&) {}},
        {"a speed between", 4, [](cRig& r) { r.object.SetAnimationSpeed(0, 0.5f); }},
        {"a part's pose read between", 3,
         [](cRig& r) {
             r.object.UpdateTransform(Moved(2, 2, 2), true);
             r.object.Update(0.01f, 1.0f / 60.0f);
             r.object.UpdateTransform(Moved(3, 2, 2), true);
             (void)r.bones[3]->GetLocalMatrix();
         }},
        {"a colour while a pose is kept", 2,
         [](cRig& r) {
             r.object.UpdateTransform(Moved(2, 2, 2), true);
             r.object.Update(0.01f, 1.0f / 60.0f);
             r.object.UpdateTransform(Moved(3, 2, 2), true);
             Meshes(r, &cSkin::SetColor, 0xFF996633u);
         }},
        // A paused world updates the transform without a step between.
        {"updates without a step between", 1,
         [](cRig& r) {
             for (int frame = 0; frame < 4; frame++)
             {
                 r.object.UpdateTransform(Moved(2.0f + float(frame), 2, 2), true);
             }
             r.object.Update(0.01f, 1.0f / 60.0f);
         }},
        {"intervals of 2 and 3", 5,
         [](cRig& r) {
             r.meshes[0]->SetSkinInterval(2);
             r.meshes[1]->SetSkinInterval(3);
         }},
        {"six frames on", 6, [](cRig&) {}},
        {"seven frames on", 7, [](cRig&) {}},
        {"an interval of 4 everywhere", 3, [](cRig& r) { Meshes(r, &cSkin::SetSkinInterval, 4); }},
        {"two frames on", 2, [](cRig&) {}},
        {"a part hidden while a pose is kept", 2,
         [](cRig& r) {
             r.object.UpdateTransform(Moved(2, 2, 2), true);
             r.object.Update(0.01f, 1.0f / 60.0f);
             r.object.UpdateTransform(Moved(3, 2, 2), true);
             r.bones[4]->SetHidden(true);
         }},
        {"shown again while a pose is kept", 3,
         [](cRig& r) {
             r.object.UpdateTransform(Moved(2, 2, 2), true);
             r.object.Update(0.01f, 1.0f / 60.0f);
             r.object.UpdateTransform(Moved(3, 2, 2), true);
             r.bones[4]->SetHidden(false);
         }},
        {"no interval", 2, [](cRig& r) { Meshes(r, &cSkin::SetSkinInterval, 0); }},
        {"a part's matrix replaced", 1, [](cRig& r) { r.bones[3]->SetLocalMatrix(Moved(5, 6, 7)); }},
        {"more steps than are kept", 40, [](cRig&) {}},
        {"an unmarked update", 2, [](cRig& r) { r.object.UpdateTransform(Moved(9, 9, 9), false); }},
        {"the object moved", 1,
         [](cRig& r) {
             r.object.UpdateTransform(Moved(-4, 0, 8), true);
             r.object.Update(0.01f, 0.02f);
         }},
        // A2's slot 1 does not loop: its mesh is no longer sure to animate.
        {"a fade to the other slot", 6, [](cRig& r) { r.object.PlayAnimation(1, 0.1f); }},
        {"the fade done", 30, [](cRig&) {}},
        {"a track stopped", 4, [](cRig& r) { r.bones[0]->StopAnimation(); }},
        {"back to the first", 12, [](cRig& r) { r.object.SetAnimation(0); }},
        // Handed out, the tracks of A1's mesh stop looping: it stops once their ends pass.
        {"a mesh's tracks no longer looping", 40,
         [](cRig& r) {
             r.bones[1]->FindTrack(0)->SetLoop(false);
             r.bones[2]->FindTrack(0)->SetLoop(false);
         }},
        {"a part killed", 3, [](cRig& r) { r.bones[4]->Kill(); }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        for (cRig* rig : {&owing, &atOnce})
        {
            step.change(*rig);
            Frames(*rig, step.frames, 1.25f);
        }
        const std::vector<std::string> seen = Look(owing);
        const std::vector<std::string> shown = Look(atOnce);
        for (size_t i = 0; i < shown.size(); i++)
        {
            EXPECT_EQ(seen[i], shown[i]) << i;
        }
    }
}
}  // namespace
