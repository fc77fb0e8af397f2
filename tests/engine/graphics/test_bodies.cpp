#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cBody.h"
#include "engine/graphics/cBone.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cpsDynamic.h"
#include "source/base/Color.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace
{
// Counts what its body asks of it.
class cCountingModel : public cModel
{
public:
    cCountingModel() { updatesEveryFrame = true; }
    void Update(float frameTime) override
    {
        updates++;
        lastFrameTime = frameTime;
    }
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override
    {
        transforms++;
        cModel::UpdateTransform(parentWorld, markForDrawing);
    }
    int updates = 0;
    int transforms = 0;
    float lastFrameTime = -1.0f;
};

// Counts its updates and says it is idle when told to; onUpdate runs inside its update.
class cIdleBody : public cBody
{
public:
    void Update(float, float) override
    {
        updates++;
        if (onUpdate)
        {
            onUpdate();
        }
    }
    bool IsUpdateIdle() const override { return idle; }
    int updates = 0;
    bool idle = false;
    std::function<void()> onUpdate;
};

cIdleBody* MakeIdleBody(const char* name, cModule* parent, bool idle)
{
    auto* body = QNEW cIdleBody;
    body->SetName(name);
    body->AddToParent(parent);
    body->idle = idle;
    return body;
}

cBody* MakeBody(const char* name, cModule* parent, cCountingModel** model = nullptr)
{
    auto* body = QNEW cBody;
    body->SetName(name);
    if (parent != nullptr)
    {
        body->AddToParent(parent);
    }
    if (model != nullptr)
    {
        *model = QNEW cCountingModel;
        body->AddModel(*model);
    }
    return body;
}

cMatrix Translation(float x, float y, float z)
{
    cMatrix matrix;
    matrix.SetTranslation(cVector{x, y, z});
    return matrix;
}

std::vector<std::string> Names(const cBody& body, bool outgoing)
{
    std::vector<std::string> names;
    int count = outgoing ? body.GetConnectedToCount() : body.GetConnectedFromCount();
    for (int i = 0; i < count; ++i)
    {
        cBody* other = outgoing ? body.GetConnectedTo(i) : body.GetConnectedFrom(i);
        names.push_back(other->GetName().GetText());
    }
    return names;
}

void RunLines(cInterpreter* interpreter, cModule* context, const cString& text)
{
    const char* data = text.GetText();
    while (*data != '\0')
    {
        const char* end = std::strstr(data, "\r\n");
        ASSERT_NE(end, nullptr) << "every saved line ends with CR LF";
        interpreter->Execute(context, data, int(end - data));
        data = end + 2;
    }
}

class cBodyTest : public cHeapCheckedTest
{
protected:
    ~cBodyTest() override { delete interpreter; }
    void SetUp() override { log.Clear(); }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
};

TEST_F(cBodyTest, NewBodyHasItsTagPropertiesAndCommands)
{
    cBody body;
    EXPECT_STREQ(body.GetTag().GetText(), "BODY");
    EXPECT_EQ(body.FindProperty("Position")->GetId(), 1);
    EXPECT_EQ(body.FindProperty("Direction")->GetId(), 2);
    EXPECT_TRUE(interpreter->HasCommands("BODY"));
    EXPECT_TRUE(body.IsActive());
    EXPECT_FALSE(body.IsDead() || body.IsRemovable() || body.IsHidden() || body.IsAlwaysSolid());
    EXPECT_EQ(body.Spawn("Copy"), nullptr);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Cannot spawn Body 'Copy'. Spawn function not implemented."}));
    EXPECT_EQ(log.Lines()[0].level, 3);
}

// A paused layer passes 0 and 0; the battle world passes its step with a frame time of 0
// when it takes a step without a frame. Only a real frame time marks the dead body removable.
TEST_F(cBodyTest, DeadBodyBecomesRemovableOnTheFirstPositiveFrameTime)
{
    struct cCase
    {
        float step;
        float frameTime;
        bool removable;
    };
    const cCase cases[] = {{0.0f, 0.0f, false}, {0.01f, 0.0f, false}, {0.0f, 0.016f, true}, {0.01f, 0.02f, true}};
    for (const cCase& c : cases)
    {
        cBody parent;
        cCountingModel* model = nullptr;
        cCountingModel* childModel = nullptr;
        cBody* body = MakeBody("Bug", &parent, &model);
        MakeBody("Leg", body, &childModel);
        body->Kill();
        EXPECT_TRUE(body->IsDead());
        EXPECT_FALSE(body->IsActive());
        body->Update(c.step, c.frameTime);
        EXPECT_EQ(body->IsRemovable(), c.removable) << c.step << " " << c.frameTime;
        // A dead body updates nothing below it and is not transformed.
        body->UpdateTransform(Translation(1, 2, 3), true);
        EXPECT_EQ(model->updates + model->transforms + childModel->updates + childModel->transforms, 0);
        EXPECT_EQ(body->GetWorldPosition(), (cVector{0, 0, 0}));
        parent.DeleteChildren();
    }
}

// An inactive body keeps its models still but its children live on; a hidden body stops its
// whole subtree, whose world matrices keep their last values.
TEST_F(cBodyTest, InactiveAndHiddenSubtreesDifferBelowTheBody)
{
    struct cCase
    {
        const char* what;
        bool hide;
        int childModelCalls;
        int grandchildModelCalls;
        bool childMoved;
        bool grandchildMoved;
    };
    const cCase cases[] = {
        {"inactive", false, 0, 1, true, true},
        {"hidden", true, 0, 0, false, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cBody root;
        root.SetName("Root");
        cCountingModel* childModel = nullptr;
        cCountingModel* grandchildModel = nullptr;
        cBody* child = MakeBody("Child", &root, &childModel);
        cBody* grandchild = MakeBody("Grandchild", child, &grandchildModel);
        child->SetPositionXYZ(1, 0, 0);
        root.UpdateTransform(Translation(10, 0, 0), true);
        ASSERT_EQ(grandchild->GetWorldPosition(), (cVector{11, 0, 0}));
        childModel->updates = childModel->transforms = 0;
        grandchildModel->updates = grandchildModel->transforms = 0;

        if (c.hide)
        {
            child->SetHidden(true);
        }
        else
        {
            child->SetActive(false);
        }
        root.Update(0.01f, 0.02f);
        root.UpdateTransform(Translation(20, 0, 0), true);
        EXPECT_EQ(childModel->updates, c.childModelCalls);
        EXPECT_EQ(childModel->transforms, c.childModelCalls);
        EXPECT_EQ(grandchildModel->updates, c.grandchildModelCalls);
        EXPECT_EQ(grandchildModel->transforms, c.grandchildModelCalls);
        EXPECT_EQ(child->GetWorldPosition().x, c.childMoved ? 21.0f : 11.0f);
        EXPECT_EQ(grandchild->GetWorldPosition().x, c.grandchildMoved ? 21.0f : 11.0f);
        // The drawing walk sees nothing of either subtree.
        EXPECT_FALSE(child->IsVisible());
        EXPECT_EQ(root.NextVisibleChild(true), nullptr);
        EXPECT_EQ(child->NextVisibleChild(true), nullptr);
        root.DeleteChildren();
    }
}

TEST_F(cBodyTest, ModelsAreUpdatedOnlyWithAFrameTime)
{
    cBody body;
    cCountingModel* model = QNEW cCountingModel;
    body.AddModel(model);
    EXPECT_EQ(model->GetOwner(), &body);
    body.Update(0.01f, 0.0f);
    EXPECT_EQ(model->updates, 0);
    body.Update(0.0f, 0.25f);
    EXPECT_EQ(model->updates, 1);
    EXPECT_EQ(model->lastFrameTime, 0.25f);
}

// A child that said after its update that it is idle is passed over until a body is woken or
// the child list changes. The updates of a pass that change the list or wake a body end the
// skipping at once, so every child the plain walk would update is updated in that pass.
TEST_F(cBodyTest, IdleChildrenArePassedOverUntilWokenOrTheListChanges)
{
    cBody parent;
    cIdleBody* a = MakeIdleBody("a", &parent, true);
    cIdleBody* b = MakeIdleBody("b", &parent, false);
    cIdleBody* c = MakeIdleBody("c", &parent, true);
    auto updates = [&] { return std::vector<int>{a->updates, b->updates, c->updates}; };
    parent.Update(0.01f, 0.01f);
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{1, 2, 1}));

    cBody::Wake();
    parent.Update(0.01f, 0.01f);
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{2, 4, 2}));

    // A newcomer sorts first and shifts every index.
    cIdleBody* first = MakeIdleBody("0", &parent, false);
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(first->updates, 1);
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{3, 6, 3}));

    // A rename files the child again.
    c->SetName("bb");
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{4, 7, 4}));

    // Woken inside the pass: the idle child after the waker is updated in the same pass.
    b->onUpdate = [] { cBody::Wake(); };
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{4, 8, 5}));
    b->onUpdate = nullptr;
    parent.Update(0.01f, 0.01f);
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(updates(), (std::vector<int>{5, 10, 6}));

    // A child that deletes itself in its update is not asked afterwards (the sanitizer sees
    // any read); the next pass updates every child again.
    b->onUpdate = [b] { delete b; };
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(a->updates, 5);
    parent.Update(0.01f, 0.01f);
    EXPECT_EQ(a->updates, 6);
    EXPECT_EQ(c->updates, 7);
    parent.DeleteChildren();
}

// Bodies stop calling the Update of models that have nothing to do. A fade begun later, on a
// model already there or on one added since, must still run, and a particle system beside idle
// models must still move every frame, in plain bodies and bones alike.
TEST_F(cBodyTest, FadesBegunAfterTheModelsWentIdleStillRun)
{
    cBody body;
    cBone bone;
    for (cBody* holder : {&body, static_cast<cBody*>(&bone)})
    {
        SCOPED_TRACE(holder->GetTag().GetText());
        auto* still = QNEW cModel;
        auto* faded = QNEW cModel;
        holder->AddModel(still);
        holder->AddModel(faded);
        holder->Update(0.0f, 0.1f);
        holder->Update(0.0f, 0.1f);
        faded->FadeColor(0xFF000000, 0xFFFFFFFF, 1.0f);
        holder->Update(0.0f, 0.25f);
        EXPECT_EQ(faded->GetModelColor(), LerpColor(0xFF000000, 0xFFFFFFFF, 0.25f));
        holder->Update(0.0f, 0.75f);
        EXPECT_EQ(faded->GetModelColor(), 0xFFFFFFFFu);
        EXPECT_FALSE(faded->IsFading());

        // Its fade began before the body last looked at its models; it joins after.
        auto* late = QNEW cModel;
        late->FadeColor(0xFF000000, 0xFF0000FF, 0.5f);
        holder->Update(0.0f, 0.1f);
        holder->AddModel(late);
        holder->Update(0.0f, 0.25f);
        EXPECT_EQ(late->GetModelColor(), LerpColor(0xFF000000, 0xFF0000FF, 0.5f));

        auto* system = QNEW cpsDynamic;
        system->SetCapacity(1);
        cParticle particle;
        particle.alive = true;
        system->AddParticle(particle, cParticleMotion{0.0f, {1.0f, 0.0f, 0.0f}, 0.0f, 100.0f});
        holder->AddModel(system);
        for (int frame = 0; frame < 3; ++frame)
        {
            holder->Update(0.0f, 0.5f);
        }
        EXPECT_FLOAT_EQ(system->GetParticles()[0].position.x, 1.5f);
        EXPECT_EQ(late->GetModelColor(), 0xFF0000FFu);
    }
}

TEST_F(cBodyTest, NextVisibleChildSkipsInactiveHiddenAndPlainModules)
{
    cBody root;
    cBody* a = MakeBody("A", &root);
    cBody* b = MakeBody("B", &root);
    cModule plain;
    plain.Attach(&root, "C");
    cBody* d = MakeBody("D", &root);
    cBody* e = MakeBody("E", &root);
    b->SetActive(false);
    d->SetHidden(true);
    EXPECT_EQ(root.NextVisibleChild(true), a);
    EXPECT_EQ(root.NextVisibleChild(false), e);
    EXPECT_EQ(root.NextVisibleChild(false), nullptr);
    EXPECT_EQ(root.NextVisibleChild(true), a);  // restart
    root.RemoveChild(&plain);
    root.DeleteChildren();
    EXPECT_EQ(root.GetChildCount(), 0);
}

TEST_F(cBodyTest, FromModuleKnowsBodiesAndTheirSubclasses)
{
    cModule plain;
    cBody body;
    cBone bone;
    struct
    {
        cModule* module;
        cBody* expected;
    } cases[] = {{nullptr, nullptr}, {&plain, nullptr}, {&body, &body}, {&bone, &bone}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(cBody::FromModule(c.module), c.expected);
    }
}

// The per-frame walks go down through bodies (bones included) and stop at a module that is none.
TEST_F(cBodyTest, FrameWalksReachBodiesUnderBodiesAndBonesOnly)
{
    cBody root;
    cCountingModel* direct = nullptr;
    MakeBody("A", &root, &direct);
    cModule plain;
    plain.Attach(&root, "P");
    cCountingModel* underPlain = nullptr;
    cBody* hidden = MakeBody("Q", &plain, &underPlain);
    auto* bone = QNEW cBone;
    bone->SetName("Bone");
    bone->AddToParent(&root);
    cCountingModel* underBone = nullptr;
    MakeBody("B", bone, &underBone);

    root.Update(0.01f, 0.016f);
    root.UpdateTransform(Translation(1, 2, 3), true);
    for (cCountingModel* reached : {direct, underBone})
    {
        EXPECT_EQ(reached->updates, 1);
        EXPECT_EQ(reached->transforms, 1);
    }
    EXPECT_EQ(underPlain->updates, 0);
    EXPECT_EQ(underPlain->transforms, 0);

    root.RemoveChild(&plain);
    plain.RemoveChild(hidden);
    delete hidden;
    root.DeleteChildren();
}

TEST_F(cBodyTest, WorldMatrixIgnoresTheLocalFourthColumn)
{
    cBody parent;
    cBody* child = MakeBody("Child", &parent);
    cMatrix local;
    local.SetTranslation(cVector{1, 2, 3});
    local.m[3] = 5.0f;  // garbage in the fourth column
    local.m[15] = 7.0f;
    child->SetLocalMatrix(local);
    cMatrix parentWorld;
    parentWorld.SetRotation(0, 0, 1.5707964f);  // a quarter turn about z
    parentWorld.SetTranslation(cVector{10, 0, 0});
    parent.SetLocalMatrix(parentWorld);
    parent.UpdateTransform(cMatrix(), false);
    const cMatrix& world = child->GetWorldMatrix();
    cVector expected = TransformPoint(cVector{1, 2, 3}, parentWorld);
    EXPECT_NEAR(world.At(3, 0), expected.x, 1e-5f);
    EXPECT_NEAR(world.At(3, 1), expected.y, 1e-5f);
    EXPECT_NEAR(world.At(3, 2), expected.z, 1e-5f);
    EXPECT_EQ(world.At(0, 3), 0.0f);
    EXPECT_EQ(world.At(3, 3), 1.0f);
    parent.DeleteChildren();
}

// The textbook product of a local matrix (fourth column read as 0, 0, 0, 1) and the parent's
// world matrix, each element summed in k order from 0.
cMatrix WorldOf(const cMatrix& local, const cMatrix& parentWorld)
{
    cMatrix world;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float weight = k < 3 ? local.At(row, k) : (row == 3 ? 1.0f : 0.0f);
                sum += weight * parentWorld.At(k, column);
            }
            world.At(row, column) = column < 3 ? sum : (row == 3 ? 1.0f : 0.0f);
        }
    }
    return world;
}

void ScaleRows(cMatrix& matrix, float scale)
{
    for (int i = 0; i < 12; ++i)
    {
        matrix.m[i] *= scale;
    }
}

// Adds siblings behind itself in its first transform update: the walk over its parent's
// children meets a list that grew (and may have moved) under it.
class cSiblingMaker : public cBody
{
public:
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override
    {
        cBody::UpdateTransform(parentWorld, markForDrawing);
        // Enough of them that the list's storage grows.
        for (int i = 0; made == nullptr && i < 40; ++i)
        {
            cBody* sibling = MakeBody(("zz_" + std::to_string(i)).c_str(), GetParent());
            made = i == 39 ? sibling : nullptr;
        }
    }
    cBody* made = nullptr;
};

// Frame after frame, every body of a tree gets the product of its own matrix and its parent's
// world matrix, bit for bit, whatever changed since the last frame.
TEST_F(cBodyTest, EveryBodyTakesItsMatrixTimesItsParentsAtEveryTransformUpdate)
{
    cBody root;
    cBody* parent = MakeBody("Parent", &root);
    cBody* other = MakeBody("Other", &root);
    cBody* child = MakeBody("Child", parent);
    cBody* grandchild = MakeBody("Grandchild", child);
    parent->SetLocalMatrix(Translation(10, 0, 0));
    other->SetLocalMatrix(Translation(0, -4, 2));
    child->SetLocalMatrix(Translation(1, 2, 3));
    grandchild->SetLocalMatrix(Translation(0, 0, -1));
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"the parent moved", [&] { parent->SetPosition(cVector{-3, 7, 0.5f}); }},
        {"the child moved", [&] { child->GetLocalMatrix().SetTranslation(cVector{0.25f, -2, 9}); }},
        {"the parent turned", [&] { parent->SetDirection(cVector{1, 1, 0}); }},
        {"the parent scaled", [&] { ScaleRows(parent->GetLocalMatrix(), 2.5f); }},
        {"the child went to another parent", [&] { child->AddToParent(other); }},
        {"the root moved", [&] { root.SetPosition(cVector{100, 0, -50}); }},
    };
    const cMatrix top = Translation(0, 0, 1000);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        root.UpdateTransform(top, true);
        const cMatrix rootWorld = WorldOf(root.GetLocalMatrix(), top);
        for (const cBody* body : {parent, other, child, grandchild})
        {
            SCOPED_TRACE(body->GetName().GetText());
            const cBody* above = cBody::FromModule(body->GetParent());
            const cMatrix aboveWorld = above == &root ? rootWorld : above->GetWorldMatrix();
            const cMatrix expected = WorldOf(body->GetLocalMatrix(), aboveWorld);
            for (int i = 0; i < 16; ++i)
            {
                EXPECT_EQ(body->GetWorldMatrix().m[i], expected.m[i]) << "element " << i;
            }
        }
    }
    EXPECT_EQ(child->GetParent(), other);
    root.DeleteChildren();
}

// A body that adds siblings in its transform update (growing the list its parent walks) leaves
// the walk on the list as it is now: the earlier siblings keep their matrices, the new ones are
// reached in their turn.
TEST_F(cBodyTest, TheTransformWalkFollowsAChildListThatGrowsUnderIt)
{
    cBody root;
    root.SetLocalMatrix(Translation(5, 0, 0));
    auto* maker = QNEW cSiblingMaker;
    maker->SetName("a_maker");
    maker->AddToParent(&root);
    cBody* sibling = MakeBody("b_sibling", &root);
    sibling->SetLocalMatrix(Translation(0, 1, 0));
    root.UpdateTransform(cMatrix(), true);
    ASSERT_NE(maker->made, nullptr);
    EXPECT_EQ(root.GetChildCount(), 42);
    EXPECT_EQ(sibling->GetWorldMatrix().GetTranslation(), (cVector{5, 1, 0}));
    // Named after both, so filed behind them and reached in this walk.
    EXPECT_EQ(maker->made->GetWorldMatrix().GetTranslation(), (cVector{5, 0, 0}));
    root.DeleteChildren();
}

TEST_F(cBodyTest, SetDirectionTurnsTheYAxisKeepingThePosition)
{
    struct cCase
    {
        cVector direction;
        cVector x, y, z;
    };
    const cCase cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // zero faces +y: the identity
        {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 3, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // normalised
        {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},   // along up: X and Z stay zero
        {{1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const cCase& c : cases)
    {
        cBody body;
        body.SetPositionXYZ(4, 5, 6);
        body.SetDirection(c.direction);
        const cMatrix& m = body.GetLocalMatrix();
        for (int row = 0; row < 3; ++row)
        {
            const cVector& wanted = row == 0 ? c.x : row == 1 ? c.y : c.z;
            cVector got = m.GetRow(row);
            EXPECT_NEAR(got.x, wanted.x, 1e-6f) << "row " << row << " for " << c.direction.x << c.direction.y << c.direction.z;
            EXPECT_NEAR(got.y, wanted.y, 1e-6f) << "row " << row;
            EXPECT_NEAR(got.z, wanted.z, 1e-6f) << "row " << row;
        }
        EXPECT_EQ(body.GetPosition(), (cVector{4, 5, 6}));
    }
}

TEST_F(cBodyTest, PositionAndDirectionPropertiesGoThroughTheVirtuals)
{
    cBody body;
    body.SetProperty("Position", 3.0f, 1);
    EXPECT_EQ(body.GetPosition(), (cVector{0, 3, 0}));
    body.SetProperty("Direction", 2.0f, 0);  // (2, 0, 0) after a zero direction
    EXPECT_NEAR(body.GetDirection().x, 1.0f, 1e-6f);
    body.SetPositionXYZ(7, 8, 9);
    EXPECT_EQ(body.GetProperty("Position", 2), 9.0f);
    EXPECT_NEAR(body.GetProperty("Direction", 0), 1.0f, 1e-6f);
    EXPECT_TRUE(log.Texts().empty());
}

// Mended: a direction read back from a file was normalised again, which moved it by a rounding
// step; a turn that is of unit length already is taken as it stands.
TEST_F(cBodyTest, ASavedDirectionReadsBackToTheSameRows)
{
    const cVector turns[] = {{0.2686783373f, -0.9632299542f, 0.0000241339f},
                             {-0.0547635f, -0.998499f, 0.0f},
                             {0.3f, 0.4f, 0.1f},
                             {-5.0f, 2.0f, 0.5f}};
    for (const cVector& turn : turns)
    {
        cBody original;
        original.SetDirection(turn);
        cBody copy;
        const cVector saved = original.GetDirection();
        char line[160];
        std::snprintf(line, sizeof line, "sp Direction %.10f %.10f %.10f", double(saved.x), double(saved.y),
                      double(saved.z));
        copy.Execute(line);
        for (int row = 0; row < 3; ++row)
        {
            EXPECT_EQ(copy.GetLocalMatrix().GetRow(row), original.GetLocalMatrix().GetRow(row))
                << line << " row " << row;
        }
    }
}

TEST_F(cBodyTest, ConnectBothWaysAddsOnlyTheMissingDirection)
{
    cBody a, b;
    a.SetName("A");
    b.SetName("B");
    b.Connect(&a, false);
    a.Connect(&b, true);
    EXPECT_EQ(Names(a, true), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Names(a, false), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Names(b, true), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Names(b, false), (std::vector<std::string>{"A"}));
    a.Connect(&b, true);  // nothing new
    EXPECT_EQ(a.GetConnectedToCount() + a.GetConnectedFromCount(), 2);
    EXPECT_EQ(a.GetConnectedTo(1), nullptr);
    EXPECT_EQ(a.GetConnectedFrom(-1), nullptr);

    a.Disconnect(&b, false);
    EXPECT_EQ(Names(a, true), (std::vector<std::string>{}));
    EXPECT_EQ(Names(b, false), (std::vector<std::string>{}));
    EXPECT_EQ(Names(b, true), (std::vector<std::string>{"A"}));
    b.Disconnect(&a, true);  // the missing direction is no error
    EXPECT_EQ(b.GetConnectedToCount() + a.GetConnectedFromCount(), 0);
}

TEST_F(cBodyTest, DeletedBodyLeavesNoReferenceInOtherBodies)
{
    cBody left, right;
    left.SetName("Left");
    right.SetName("Right");
    auto* middle = QNEW cBody;
    middle->SetName("Middle");
    left.Connect(middle, true);
    middle->Connect(&right, false);
    right.Connect(middle, false);
    middle->Connect(middle, false);  // a loop onto itself
    delete middle;
    EXPECT_EQ(left.GetConnectedToCount() + left.GetConnectedFromCount(), 0);
    EXPECT_EQ(right.GetConnectedToCount() + right.GetConnectedFromCount(), 0);
}

// Connection lists keep name order but never rename a body: bodies under different parents may
// share a name, and renaming one would break its parent's sorted child list.
TEST_F(cBodyTest, ConnectionsKeepNameOrderWithoutRenaming)
{
    cBody gate, pathA, pathB;
    gate.SetName("Gate");
    cBody* second = MakeBody("Waypoint2", &pathA);
    cBody* first = MakeBody("Waypoint1", &pathA);
    cBody* twin = MakeBody("Waypoint1", &pathB);
    gate.Connect(second, false);
    gate.Connect(first, false);
    gate.Connect(twin, false);
    EXPECT_EQ(Names(gate, true), (std::vector<std::string>{"Waypoint1", "Waypoint1", "Waypoint2"}));
    EXPECT_EQ(gate.GetConnectedTo(0), first);
    EXPECT_EQ(gate.GetConnectedTo(1), twin);
    EXPECT_EQ(pathB.FindChild("Waypoint1"), twin);
    gate.Disconnect(twin, false);
    EXPECT_EQ(Names(gate, true), (std::vector<std::string>{"Waypoint1", "Waypoint2"}));
    EXPECT_EQ(gate.GetConnectedTo(0), first);
    gate.DisconnectAll();
    EXPECT_EQ(first->GetConnectedFromCount() + second->GetConnectedFromCount(), 0);
    pathA.DeleteChildren();
    pathB.DeleteChildren();
}

TEST_F(cBodyTest, ConnectCommandsFindSiblingsByName)
{
    cBody world;
    world.SetName("World");
    cBody* start = MakeBody("Start", &world);
    cBody* end = MakeBody("End", &world);
    cBody* elsewhere = MakeBody("Elsewhere", end);
    cBody orphan;
    orphan.SetName("Orphan");

    interpreter->Execute(start, "ConnectTo End");
    interpreter->Execute(start, "ConnectTo Elsewhere");  // not a sibling
    interpreter->Execute(start, "ConnectTo Nobody");
    interpreter->Execute(&orphan, "ConnectTo End");  // no parent
    EXPECT_EQ(Names(*start, true), (std::vector<std::string>{"End"}));
    EXPECT_EQ(Names(*end, false), (std::vector<std::string>{"Start"}));
    EXPECT_EQ(elsewhere->GetConnectedFromCount() + orphan.GetConnectedToCount(), 0);
    interpreter->Execute(start, "DisconnectFrom End");
    EXPECT_EQ(start->GetConnectedToCount() + end->GetConnectedFromCount(), 0);
    EXPECT_TRUE(log.Texts().empty()) << log.Texts()[0];
    world.DeleteChildren();
}

TEST_F(cBodyTest, SaveWritesConnectToLinesFirstAndReadsBack)
{
    cBody world;
    cBody* start = MakeBody("Start", &world);
    cBody* north = MakeBody("North", &world);
    cBody* east = MakeBody("East", &world);
    start->Connect(north, false);
    start->Connect(east, false);
    start->SetPositionXYZ(1, 2, 3);

    cString saved = start->Save("\t", true);
    std::string expected = "\tConnectTo \"East\"\r\n\tConnectTo \"North\"\r\n";
    expected += start->cModule::Save("\t", true).GetText();
    EXPECT_EQ(std::string(saved.GetText()), expected);
    start->SetNotSaveable();
    EXPECT_STREQ(start->Save("\t", true).GetText(), "");

    cBody copyWorld;
    cBody* copy = MakeBody("Start", &copyWorld);
    cBody* copyNorth = MakeBody("North", &copyWorld);
    cBody* copyEast = MakeBody("East", &copyWorld);
    RunLines(interpreter, copy, saved);
    EXPECT_EQ(copy->GetConnectedTo(0), copyEast);
    EXPECT_EQ(copy->GetConnectedTo(1), copyNorth);
    EXPECT_EQ(copy->GetPosition(), (cVector{1, 2, 3}));
    EXPECT_TRUE(log.Texts().empty()) << log.Texts()[0];
    world.DeleteChildren();
    copyWorld.DeleteChildren();
}

TEST_F(cBodyTest, ReadingAMaterialPropertyGrowsTheFirstModel)
{
    cBody body;
    auto* model = QNEW cModel;
    model->EnsureSubsets(2);
    body.AddModel(model);
    body.RegisterMaterialProperties();
    EXPECT_STREQ(body.FindProperty("Material0")->GetText().GetText(), "SYSTEM/lighted");
    EXPECT_EQ(body.FindProperty("Material1")->GetId(), 4);
    EXPECT_FALSE(body.HasProperty("Material2"));

    body.RegisterStringProperty("Material3", 6, "", 0);
    EXPECT_STREQ(body.GetStringProperty("Material3").GetText(), "");
    EXPECT_EQ(model->GetSubsetCount(), 4);
    EXPECT_EQ(model->GetSubsetMaterial(2), nullptr);

    // Two models: no material properties at all.
    cBody twoModels;
    twoModels.AddModel(QNEW cModel);
    twoModels.AddModel(QNEW cModel);
    twoModels.RegisterMaterialProperties();
    EXPECT_FALSE(twoModels.HasProperty("Material0"));
}

TEST_F(cBodyTest, DeleteChildrenDeletesTheWholeTreeAndTheModels)
{
    cBody root;
    cBody* child = MakeBody("Child", &root);
    MakeBody("Grandchild", child)->AddModel(QNEW cModel);
    child->AddModel(QNEW cModel);
    MakeBody("Second", &root);
    root.AddModel(QNEW cModel);
    auto* kept = QNEW cModel;
    root.AddModel(kept);
    root.AddModel(kept);
    root.RemoveModel(kept);  // every occurrence, not deleted
    EXPECT_EQ(root.GetModelCount(), 1);
    root.DeleteChildren();
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.GetModelCount(), 0);
    delete kept;
}
// Mended: a body that lets a model go stops being its owner (the wireframe view reads the owner
// of every model it draws), unless another body has taken the model since.
TEST_F(cBodyTest, RemoveModelClearsTheOwnerOnlyWhenTheBodyWasIt)
{
    cBody first;
    cBody second;
    struct Case
    {
        const char* name;
        std::vector<cBody*> holders;  // AddModel in this order
        cBody* remover;
        cBody* owner;  // afterwards
    };
    const Case cases[] = {
        {"its only body", {&first}, &first, nullptr},
        {"held twice by it", {&first, &first}, &first, nullptr},
        {"taken by another body since", {&first, &second}, &first, &second},
        {"never held by the remover", {&second}, &first, &second},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cModel model;
        for (cBody* holder : c.holders)
        {
            holder->AddModel(&model);
        }
        c.remover->RemoveModel(&model);
        EXPECT_EQ(model.GetOwner(), c.owner);
        EXPECT_EQ(c.remover->GetModelCount(), 0);
        first.RemoveModel(&model);
        second.RemoveModel(&model);
    }
    first.RemoveModel(nullptr);  // nothing to let go
}

}  // namespace

// Found by the level fuzzer: a prop whose model file is missing keeps an empty model, with no
// vertices. The transform pass, reading ahead of its children, stepped 64 bytes from that null
// address (undefined: clang's sanitizer stops there, gcc's does not see it). Children past the
// sixth are the ones read ahead.
TEST_F(cBodyTest, ChildrenWithModelsWithoutVerticesTakeTheTransformPass)
{
    cBody root;
    for (int i = 0; i < 12; ++i)
    {
        MakeBody(("Prop" + std::to_string(i)).c_str(), &root)->AddModel(QNEW cModel);
    }
    EXPECT_EQ(static_cast<cBody*>(root.GetChild(7))->GetModel(0)->GetVertexData(), nullptr);
    root.UpdateTransform(cMatrix(), true);
    EXPECT_EQ(root.GetChildCount(), 12);
    root.DeleteChildren();
}
