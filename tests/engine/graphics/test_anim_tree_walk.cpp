// The skeleton's walks: which children the transform update places as bones, which as plain
// bodies, and where a nested animated object starts a skeleton of its own; and the playback
// steps (Update, SetAnimationSpeed) that the animated object walks over its bones in one loop,
// which must move every bone as the recursion through the tree does, whatever the tree becomes.
#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cSkin.h"
#include "tests/support/MatrixBits.h"
#include "tests/support/cHeapLeakCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
cMatrix Moved(float x, float y, float z)
{
    cMatrix matrix;
    matrix.SetTranslation({x, y, z});
    return matrix;
}

template <typename tBody> tBody* Child(cModule& parent, const char* name, const cMatrix& local)
{
    auto* body = new tBody;
    body->Attach(&parent, name);
    body->SetLocalMatrix(local);
    return body;
}

void ExpectTranslation(const cMatrix& matrix, float x, float y, float z)
{
    cVector at = matrix.GetTranslation();
    EXPECT_FLOAT_EQ(at.x, x);
    EXPECT_FLOAT_EQ(at.y, y);
    EXPECT_FLOAT_EQ(at.z, z);
}

TEST(cBoneTreeWalkTest, BonesPlainBodiesAndNestedObjectsAreEachPlacedTheirOwnWay)
{
    cAnimatedObject root;
    root.SetLocalMatrix(Moved(1000, 0, 0));
    cBone* arm = Child<cBone>(root, "Arm", Moved(10, 0, 0));
    cBone* hand = Child<cBone>(*arm, "Hand", Moved(1, 0, 0));
    cBody* label = Child<cBody>(root, "Label", Moved(0, 20, 0));
    cAnimatedObject* rider = Child<cAnimatedObject>(root, "Rider", Moved(0, 0, 100));
    cBone* riderHead = Child<cBone>(*rider, "Head", Moved(0, 0, 5));
    auto* note = new cModule;  // not a body: the walk passes over it
    note->Attach(hand, "Note");

    root.UpdateTransform(cMatrix(), false);

    ExpectTranslation(arm->GetWorldMatrix(), 1010, 0, 0);
    ExpectTranslation(arm->GetBoneMatrix(), 10, 0, 0);
    ExpectTranslation(hand->GetWorldMatrix(), 1011, 0, 0);
    ExpectTranslation(hand->GetBoneMatrix(), 11, 0, 0);
    ExpectTranslation(label->GetWorldMatrix(), 1000, 20, 0);
    ExpectTranslation(rider->GetWorldMatrix(), 1000, 0, 100);
    ExpectTranslation(riderHead->GetWorldMatrix(), 1000, 0, 105);
    // The rider's skeleton starts at the rider: its bones do not inherit the outer bone space.
    ExpectTranslation(riderHead->GetBoneMatrix(), 0, 0, 5);
    EXPECT_TRUE(hand->HasBindPose());
    EXPECT_TRUE(riderHead->HasBindPose());
}

TEST(cBoneTreeWalkTest, ModulesAnswerAsBonesAndModelsAsSkinsOnlyWhenTheyAreThose)
{
    cModule plainModule;
    cBody plainBody;
    cBone bone;
    cAnimatedObject object;
    EXPECT_EQ(cBone::FromModule(static_cast<cModule*>(nullptr)), nullptr);
    EXPECT_EQ(cBone::FromModule(&plainModule), nullptr);
    EXPECT_EQ(cBone::FromModule(&plainBody), nullptr);
    EXPECT_EQ(cBone::FromModule(&bone), &bone);
    EXPECT_EQ(cBone::FromModule(&object), &object);
    EXPECT_FALSE(bone.IsAnimatedObject());
    EXPECT_TRUE(object.IsAnimatedObject());

    cModel model;
    cSkin skin;
    EXPECT_EQ(model.AsSkin(), nullptr);
    EXPECT_EQ(skin.AsSkin(), &skin);
}

class cBoneWalkTest : public cHeapCheckedTest
{
protected:
    // Keys at 0 and length s on slot: rotation x from 0 to seed, position x from seed to 0.
    static void Keys(cBone& bone, int slot, float length, float seed, bool loop)
    {
        cAnimTrack* track = bone.GetTrack(slot);
        track->SetRotationKey(0.0f, cVector{0, seed, 0});
        track->SetPositionKey(0.0f, cVector{seed, 0, 1});
        track->SetRotationKey(length * 0.25f, cVector{seed * 0.5f, 0, 1});
        track->SetPositionKey(length, cVector{0, seed, 2});
        track->SetLoop(loop);
    }

    // object -> A (-> A1 -> A1x, A2), B (-> B1): every part has both slots but A2, which has
    // none of slot 1, and B1, whose slot 1 has no keys. Lengths differ, so ends come apart.
    static std::vector<cBone*> Skeleton(cAnimatedObject& object)
    {
        std::vector<cBone*> bones;
        auto add = [&bones](cModule& parent, const char* name) {
            auto* bone = new cBone;
            bone->Attach(&parent, name);
            bones.push_back(bone);
            return bone;
        };
        cBone* a = add(object, "A");
        cBone* a1 = add(*a, "A1");
        add(*a1, "A1x");
        add(*a, "A2");
        cBone* b = add(object, "B");
        add(*b, "B1");
        for (size_t i = 0; i < bones.size(); i++)
        {
            Keys(*bones[i], 0, 0.3f + 0.11f * float(i), 1.0f + float(i), true);
            if (i == 5)
            {
                bones[i]->GetTrack(1);
            }
            else if (i != 3)
            {
                Keys(*bones[i], 1, 0.2f + 0.07f * float(i), -2.0f - float(i), i % 2 == 0);
            }
        }
        return bones;
    }

    // Everything a bone's playback shows, bit for bit.
    static std::string State(cBone& bone)
    {
        std::string state = std::to_string(bone.GetCurrentSlot()) + " " + std::to_string(bone.GetBlendTarget()) + " " +
                            std::to_string(bone.GetBlendElapsed()) + " " + std::to_string(bone.GetLoopCount());
        for (int slot = 0; slot < bone.GetTrackCount(); slot++)
        {
            if (const cAnimTrack* track = bone.FindTrack(slot))
            {
                state += " | " + std::to_string(track->GetTime()) + " " + std::to_string(track->GetSpeed()) + " " +
                         std::to_string(track->GetKeyIndex()) + " " + std::to_string(track->GetLoopCount()) +
                         (track->IsPlaying() ? " playing" : " stopped");
            }
        }
        const cMatrix& local = bone.GetLocalMatrix();
        for (float value : local.m)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            state += " " + std::to_string(bits);
        }
        return state;
    }

    // A battle's steps: frames of one or two steps, the frame's time on the first only.
    static void Frames(cAnimatedObject& object, int frames, int slot, float speed)
    {
        for (int frame = 0; frame < frames; frame++)
        {
            for (int step = 0; step < (frame % 3 == 0 ? 1 : 2); step++)
            {
                object.SetAnimationSpeed(slot, speed + 0.01f * float(frame));
                object.Update(0.01f, step == 0 ? 1.0f / 60.0f : 0.0f);
            }
        }
    }
};

// The same skeleton twice, one walked in the loop and one, with a plain body hung on a part,
// through the recursion: every control and step leaves both alike, to the bit.
TEST_F(cBoneWalkTest, TheLoopMovesEveryBoneAsTheRecursionDoes)
{
    cAnimatedObject looped;
    cAnimatedObject recursed;
    std::vector<cBone*> loopedBones = Skeleton(looped);
    std::vector<cBone*> recursedBones = Skeleton(recursed);
    (new cBody)->Attach(recursedBones[2], "label");
    Keys(looped, 0, 0.5f, 7.0f, true);
    Keys(recursed, 0, 0.5f, 7.0f, true);

    const struct
    {
        const char* what;
        void (*drive)(cAnimatedObject&);
    } moves[] = {
        {"walk", [](cAnimatedObject& o) { o.SetAnimation(0), Frames(o, 40, 0, 1.5f); }},
        {"fade to slot 1", [](cAnimatedObject& o) { o.PlayAnimation(1, 0.2f), Frames(o, 30, 1, 2.5f); }},
        {"speed of the slot not played", [](cAnimatedObject& o) { Frames(o, 10, 0, 3.0f); }},
        {"fade back, cut short", [](cAnimatedObject& o) {
             o.PlayAnimation(0, 0.5f), Frames(o, 5, 0, 1.0f), o.PlayAnimation(1, 0.1f), Frames(o, 20, 1, 0.5f);
         }},
        {"a long step past every end", [](cAnimatedObject& o) { o.Update(3.0f, 3.0f); }},
        {"stopped", [](cAnimatedObject& o) { o.StopAnimation(), Frames(o, 5, 1, 1.0f); }},
        {"one part restarted alone", [](cAnimatedObject& o) {
             cBone::FromModule(o.GetChild(0))->SetAnimation(0), Frames(o, 12, 0, 2.0f);
         }},
        // The object's speed reaches the loop's bones in the next step: what comes between
        // sees it given, in its order.
        {"a part's own speed after the object's", [](cAnimatedObject& o) {
             o.SetAnimationSpeed(0, 4.0f);
             cBone::FromModule(o.GetChild(0))->SetAnimationSpeed(0, 0.25f);
             o.Update(0.01f, 1.0f / 60.0f);
         }},
        {"two slots' speeds before one step", [](cAnimatedObject& o) {
             o.SetAnimationSpeed(0, 1.25f), o.SetAnimationSpeed(1, 0.75f), o.Update(0.01f, 1.0f / 60.0f);
         }},
        {"a step without time keeps the speed for the next", [](cAnimatedObject& o) {
             o.SetAnimationSpeed(0, 5.0f), o.Update(0.0f, 0.0f), o.Update(0.01f, 1.0f / 60.0f);
         }},
        {"a speed saved and put back before its step", [](cAnimatedObject& o) {
             o.SetAnimationSpeed(0, 2.75f);
             const cString saved = o.GetPlaybackState();
             o.SetAnimationSpeed(0, 9.0f);
             EXPECT_TRUE(o.SetPlaybackState(saved));
             o.Update(0.01f, 1.0f / 60.0f);
         }},
        {"a speed and then the animations cleared", [](cAnimatedObject& o) {
             o.SetAnimationSpeed(0, 3.0f), o.ClearAnimations(), o.Update(0.01f, 1.0f / 60.0f);
         }},
    };
    for (const auto& move : moves)
    {
        move.drive(looped);
        move.drive(recursed);
        EXPECT_EQ(State(looped), State(recursed)) << move.what;
        // The time asked of the object runs down the loop; the recursion's answer is the same.
        EXPECT_EQ(looped.GetAnimationTime(), static_cast<const cBone&>(looped).GetAnimationTime()) << move.what;
        EXPECT_EQ(looped.GetAnimationTime(), recursed.GetAnimationTime()) << move.what;
        EXPECT_EQ(looped.GetLoopCount(), static_cast<const cBone&>(looped).GetLoopCount()) << move.what;
        EXPECT_EQ(looped.GetLoopCount(), recursed.GetLoopCount()) << move.what;
        for (size_t i = 0; i < loopedBones.size(); i++)
        {
            EXPECT_EQ(State(*loopedBones[i]), State(*recursedBones[i])) << move.what << ", bone " << i;
        }
    }
}

// The object's time and loops are the first bone's, parent first, whose played slot has keys:
// down the loop as through the recursion, wherever that bone sits, and none without one.
TEST_F(cBoneWalkTest, TheTimeComesFromTheFirstKeyedBoneInTheRecursionsOrder)
{
    cAnimatedObject object;
    auto add = [](cModule& parent, const char* name) {
        auto* bone = new cBone;
        bone->Attach(&parent, name);
        return bone;
    };
    cBone* top = add(object, "Top");       // slot 0 without keys
    cBone* middle = add(*top, "Middle");   // no tracks
    cBone* deep = add(*middle, "Deep");    // slot 0 keyed, long
    cBone* beside = add(object, "Under");  // slot 0 keyed, short: after Deep in the order (by name)
    top->GetTrack(0);
    Keys(*deep, 0, 2.0f, 1.0f, true);
    Keys(*beside, 0, 0.5f, 2.0f, true);
    auto recursion = [&object] { return static_cast<const cBone&>(object).GetAnimationTime(); };

    EXPECT_EQ(object.GetAnimationTime(), -1.0f) << "nothing played";
    object.SetAnimation(0);
    beside->FindTrack(0)->SetTime(0.25f);  // its time differs from Deep's
    Frames(object, 10, 0, 1.0f);  // the loop is made
    ASSERT_NE(deep->FindTrack(0)->GetTime(), beside->FindTrack(0)->GetTime());
    EXPECT_EQ(object.GetAnimationTime(), recursion());
    EXPECT_EQ(object.GetAnimationTime(), deep->FindTrack(0)->GetTime());
    // Deep plays another slot, one without keys: Beside answers.
    deep->GetTrack(1);
    deep->SetAnimation(1);
    Frames(object, 3, 0, 1.0f);
    EXPECT_EQ(object.GetAnimationTime(), recursion());
    EXPECT_EQ(object.GetAnimationTime(), beside->FindTrack(0)->GetTime());
    Frames(object, 30, 0, 1.0f);  // Under's short loop comes round, Deep's long one does not
    EXPECT_EQ(object.GetLoopCount(), static_cast<const cBone&>(object).GetLoopCount());
    EXPECT_EQ(object.GetLoopCount(), beside->FindTrack(0)->GetLoopCount());
    EXPECT_GT(object.GetLoopCount(), 0);
    object.StopAnimation();
    object.SetAnimation(2);
    Frames(object, 1, 0, 1.0f);
    EXPECT_EQ(object.GetAnimationTime(), -1.0f);
    EXPECT_EQ(recursion(), -1.0f);
}

// Whatever becomes of the tree after a step, the next step reaches it as it is now.
TEST_F(cBoneWalkTest, TheLoopFollowsTheTreeAsItChanges)
{
    cAnimatedObject object;
    std::vector<cBone*> bones = Skeleton(object);
    object.SetAnimation(0);
    Frames(object, 3, 0, 1.0f);  // the loop is made

    // A bone hung on a part later: set off and moved by the next steps.
    auto* late = new cBone;
    late->Attach(bones[4], "late");
    Keys(*late, 0, 1.0f, 1.0f, true);
    late->SetAnimation(0);
    Frames(object, 1, 0, 2.0f);
    EXPECT_EQ(late->FindTrack(0)->GetSpeed(), 2.0f);
    EXPECT_EQ(late->FindTrack(0)->GetTime(), 2.0f / 60.0f);

    // A plain body on a part: the recursion updates it (a dead body becomes removable).
    auto* label = new cBody;
    label->Attach(late, "label");
    label->Kill();
    Frames(object, 1, 0, 1.0f);
    EXPECT_TRUE(label->IsRemovable());
    delete label;

    // A renamed part is filed elsewhere; a deleted one is gone from the walk (the sanitizer
    // build sees a step that still reached it).
    const float before = bones[1]->FindTrack(0)->GetTime();
    bones[1]->SetName("Z");
    delete bones[4];  // B, with B1 and the late bone below it
    Frames(object, 1, 0, 1.0f);
    EXPECT_EQ(bones[1]->FindTrack(0)->GetSpeed(), 1.0f);
    EXPECT_NE(bones[1]->FindTrack(0)->GetTime(), before);

    // A part taken out of the tree is left alone by the object's steps.
    cBone* taken = bones[3];
    bones[0]->RemoveChild(taken);
    const std::string kept = State(*taken);
    Frames(object, 2, 0, 4.0f);
    EXPECT_EQ(State(*taken), kept);
    delete taken;
}

// Between two steps a part's matrix is replaced and another part gets a fading model: the next
// step poses the first again and fades the model, though both steps found their bones pending
// and their models idle.
TEST_F(cBoneWalkTest, TheNextStepSeesWhatWasDoneToAPartBetweenSteps)
{
    cAnimatedObject object;
    cAnimatedObject untouched;
    std::vector<cBone*> bones = Skeleton(object);
    std::vector<cBone*> untouchedBones = Skeleton(untouched);
    auto* fading = new cModel;
    fading->FadeColor(0xff000000u, 0xffffffffu, 1.0f);
    for (cAnimatedObject* each : {&object, &untouched})
    {
        each->SetAnimation(0);
        Frames(*each, 4, 0, 1.0f);
    }

    bones[1]->SetLocalMatrix(Moved(5, 5, 5));
    const uint32_t colour = fading->GetModelColor();
    bones[2]->AddModel(fading);
    Frames(object, 1, 0, 1.0f);
    Frames(untouched, 1, 0, 1.0f);
    EXPECT_EQ(State(*bones[1]), State(*untouchedBones[1]));
    EXPECT_NE(fading->GetModelColor(), colour);
}

// A crowd's owner asks for each object's next step lines ahead of its update: asked at every
// step, through fades, a part deleted and the model cleared, the object plays as one never
// asked (the sanitizer build sees an ask that still reads a part that went).
TEST_F(cBoneWalkTest, AskingForTheNextStepsLinesChangesNothing)
{
    cAnimatedObject asked;
    cAnimatedObject quiet;
    std::vector<cBone*> askedBones = Skeleton(asked);
    std::vector<cBone*> quietBones = Skeleton(quiet);
    auto frames = [&asked, &quiet](int count, int slot) {
        for (int frame = 0; frame < count; frame++)
        {
            for (int stage = 0; stage < 2; stage++)
            {
                asked.PrefetchStep(stage);
            }
            for (cAnimatedObject* each : {&asked, &quiet})
            {
                each->SetAnimationSpeed(slot, 1.0f + 0.01f * float(frame));
                each->Update(0.01f, frame % 2 == 0 ? 1.0f / 60.0f : 0.0f);
            }
        }
    };
    auto expectAlike = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(asked.GetAnimationTime(), quiet.GetAnimationTime());
        EXPECT_EQ(asked.GetLoopCount(), quiet.GetLoopCount());
        for (size_t i = 0; i < askedBones.size(); i++)
        {
            EXPECT_EQ(State(*askedBones[i]), State(*quietBones[i])) << "bone " << i;
        }
    };
    for (int stage = 0; stage < 2; stage++)
    {
        asked.PrefetchStep(stage);  // no walk yet
    }
    asked.SetAnimation(0);
    quiet.SetAnimation(0);
    frames(20, 0);
    expectAlike("walk");
    asked.PlayAnimation(1, 0.1f);
    quiet.PlayAnimation(1, 0.1f);
    frames(20, 1);
    expectAlike("fade");
    for (std::vector<cBone*>* bones : {&askedBones, &quietBones})
    {
        delete (*bones)[4];  // B and B1
        bones->resize(4);
    }
    frames(3, 1);
    expectAlike("a part deleted");
    asked.Clear();
    quiet.Clear();
    askedBones.clear();
    quietBones.clear();
    frames(3, 1);
    expectAlike("cleared");
}
}  // namespace

namespace
{
// A bone's playback to the bit: its slots, its fade, and each track's time, speed and loops.
std::string Exact(cBone& bone)
{
    std::string exact = std::to_string(bone.GetCurrentSlot()) + " " + std::to_string(bone.GetBlendTarget()) +
                        Bits(bone.GetBlendElapsed()) + Bits(bone.GetLocalMatrix());
    for (int slot = 0; slot < bone.GetTrackCount(); slot++)
    {
        if (const cAnimTrack* track = bone.FindTrack(slot))
        {
            exact += " |" + Bits(track->GetTime()) + Bits(track->GetSpeed()) + " " +
                     std::to_string(track->GetLoopCount()) + (track->IsPlaying() ? " playing" : " stopped");
        }
    }
    return exact;
}

// Over idle models only the first part that plays (and those before it) takes each step at
// once; the others owe it and pay when reached. Whatever reaches a part between steps, after
// any number of steps, sees what the recursion, which steps every bone at once, leaves; so do
// the steps after it.
TEST_F(cBoneWalkTest, PartsThatOweStepsShowWhatTheStepsWouldHaveLeft)
{
    cAnimatedObject owing;
    cAnimatedObject recursed;
    std::vector<cBone*> owingBones = Skeleton(owing);
    std::vector<cBone*> recursedBones = Skeleton(recursed);
    (new cBody)->Attach(recursedBones[1], "label");  // A1 stays in the tree throughout
    for (std::vector<cBone*>* bones : {&owingBones, &recursedBones})
    {
        (*bones)[4]->AddModel(new cModel);  // idle until it fades
    }
    owing.SetAnimation(0);
    recursed.SetAnimation(0);

    using tLook = std::string (*)(cAnimatedObject&, std::vector<cBone*>&);
    const struct
    {
        const char* what;
        int frames;
        tLook look;
    } looks[] = {
        {"a part's local matrix", 3, [](cAnimatedObject&, std::vector<cBone*>& b) { return Bits(b[4]->GetLocalMatrix()); }},
        {"a deep part's track", 5,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             const cAnimTrack* track = b[2]->FindTrack(0);
             return std::to_string(track->GetTime()) + " " + std::to_string(track->GetLoopCount());
         }},
        {"a transform update", 2,
         [](cAnimatedObject& o, std::vector<cBone*>& b) {
             o.UpdateTransform(Moved(3, 4, 5), false);
             return Bits(b[5]->GetBoneMatrix()) + Bits(b[2]->GetWorldMatrix());
         }},
        {"more steps than are kept", 40, [](cAnimatedObject&, std::vector<cBone*>& b) { return Exact(*b[5]); }},
        {"a part's matrix replaced", 7,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             b[3]->SetLocalMatrix(Moved(1, 2, 3));
             return Bits(b[3]->GetLocalMatrix());
         }},
        {"the playback saved", 9, [](cAnimatedObject& o, std::vector<cBone*>&) { return std::string(o.GetPlaybackState().GetText()); }},
        // A speed given, then another slot's, which gives the first to the bones at once.
        {"another slot's speed", 2,
         [](cAnimatedObject& o, std::vector<cBone*>& b) {
             o.SetAnimationSpeed(0, 9.0f);
             o.SetAnimationSpeed(1, 0.5f);
             return Exact(*b[4]);
         }},
        // A2, which owes, is taken out, and A1x, which owes, deleted: the parts left go on.
        {"a part taken out", 6,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             cBone* taken = b[3];
             b[0]->RemoveChild(taken);
             b.erase(b.begin() + 3);
             const std::string state = Exact(*taken);
             delete taken;
             return state;
         }},
        {"a part deleted", 6,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             delete b[2];
             b.erase(b.begin() + 2);
             return std::string();
         }},
        // From here on: A, A1, B, B1.
        {"a fade begun by the object", 4,
         [](cAnimatedObject& o, std::vector<cBone*>& b) {
             o.PlayAnimation(1, 0.3f);
             return std::to_string(b[1]->GetBlendElapsed()) + std::to_string(b[1]->GetAnimation());
         }},
        {"the fade under way", 6,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             return std::to_string(b[3]->GetBlendTarget()) + " " + std::to_string(b[3]->GetBlendElapsed());
         }},
        // A fade on a part's model: the next step walks every bone with its models, the steps
        // owed paid first, whatever that step does: this one
        // takes a track that does not loop past its end.
        {"a part's model fading", 4,
         [](cAnimatedObject& o, std::vector<cBone*>& b) {
             b[2]->GetModel(0)->FadeColor(0xff000000u, 0xffffffffu, 0.05f);
             o.Update(0.7f, 0.7f);
             return std::string();
         }},
        // The part the object's time came from stops playing, changed alone: the time comes
        // from one that owed, B.
        {"the first part's keys cleared", 3,
         [](cAnimatedObject& o, std::vector<cBone*>& b) {
             b[1]->FindTrack(b[1]->GetAnimation())->ClearKeys();  // B answers after A
             Frames(o, 2, 0, 1.0f);
             b[0]->FindTrack(b[0]->GetAnimation())->ClearKeys();
             o.Update(0.01f, 1.0f / 60.0f);
             return Bits(o.GetAnimationTime()) + std::to_string(o.GetLoopCount());
         }},
        {"the first parts set to a slot they have no keys of", 3,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             b[0]->SetAnimation(2);
             return std::string();
         }},
        {"whether a part animates", 5,
         [](cAnimatedObject&, std::vector<cBone*>& b) {
             return std::to_string(b[3]->IsAnimating()) + std::to_string(b[2]->GetAnimationTime());
         }},
        {"steps after", 8, [](cAnimatedObject&, std::vector<cBone*>& b) { return Exact(*b[2]); }},
    };
    for (const auto& look : looks)
    {
        Frames(owing, look.frames, 0, 1.25f);
        Frames(recursed, look.frames, 0, 1.25f);
        EXPECT_EQ(owing.GetAnimationTime(), recursed.GetAnimationTime()) << look.what;
        EXPECT_EQ(owing.GetLoopCount(), recursed.GetLoopCount()) << look.what;
        EXPECT_EQ(look.look(owing, owingBones), look.look(recursed, recursedBones)) << look.what;
        EXPECT_EQ(owing.GetAnimationTime(), static_cast<const cBone&>(owing).GetAnimationTime()) << look.what;
    }
    ASSERT_EQ(owingBones.size(), recursedBones.size());
    for (size_t i = 0; i < owingBones.size(); i++)
    {
        EXPECT_EQ(Exact(*owingBones[i]), Exact(*recursedBones[i])) << "bone " << i;
    }
}
}  // namespace
