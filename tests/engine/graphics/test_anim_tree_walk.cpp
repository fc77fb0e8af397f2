// The skeleton's transform walk: which children it places as bones, which as plain bodies, and
// where a nested animated object starts a skeleton of its own.
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cSkin.h"

#include <gtest/gtest.h>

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
}  // namespace
