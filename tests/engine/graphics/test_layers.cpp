/*
 * Checks layers: their defaults, the perspective that follows the screen and the fixed
 * orthographic one, the updating of their bodies, and which bodies they delete. A layer updates
 * its bodies when asked to and visible, and a pause passes them a frame time of zero rather than
 * skipping them. Bodies a caller adds stay the caller's, while those AddModel makes belong to the
 * layer until RemoveBody hands them back. The last test runs a world body with its own layer
 * through the renderer and a headless device, where layers and lights must be unhooked before
 * their owners go.
 */
#include <gtest/gtest.h>

#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cTexture.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <algorithm>
#include <vector>

namespace
{
class cLayerTest : public cHeapCheckedTest
{
protected:
    cLogCapture log;
};

// Points are row vectors, so w comes from the matrix's fourth column; the division by it is done
// here, after TransformPoint. An orthographic matrix gives w = 1, and the division then changes
// nothing.
cVector Project(const cMatrix& projection, const cVector& point)
{
    float w = point.x * projection.At(0, 3) + point.y * projection.At(1, 3) + point.z * projection.At(2, 3) +
              projection.At(3, 3);
    cVector p = TransformPoint(point, projection);
    return {p.x / w, p.y / w, p.z / w};
}

void ExpectNear(const cVector& got, const cVector& wanted, const char* what)
{
    EXPECT_NEAR(got.x, wanted.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, wanted.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, wanted.z, 1e-5f) << what;
}

TEST_F(cLayerTest, NewLayerDefaults)
{
    cLayer layer;
    EXPECT_EQ(layer.GetPriority(), 1000);
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_FALSE(layer.IsPaused() || layer.IsBodyTree() || layer.UpdatesBodies() || layer.IsGrabbing());
    EXPECT_EQ(layer.GetProjectionMode(), cLayer::kProjectionFollowScreen);
    EXPECT_EQ(layer.GetFogType(), cLayer::kFogNone);
    EXPECT_EQ(layer.GetFogColor(), 0xFFFFFFFFu);
    EXPECT_EQ(layer.GetClearColor(), 0u);
    EXPECT_EQ(layer.GetLights(), nullptr);
    cMatrix expected;
    ASSERT_TRUE(expected.SetPerspective(1.0471976f, 1.6f, 1.0f, 1000.0f));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(layer.GetProjection().m[i], expected.m[i]) << i;
        EXPECT_EQ(layer.GetView().m[i], cMatrix().m[i]) << i;
    }
}

// The top-left corner shows (-offsetX, -offsetY), y grows downwards, z from -1000 to 1000
// fills the depth range.
TEST_F(cLayerTest, OrthographicCornersMapToTheScreenCorners)
{
    struct cCase
    {
        float offsetX, width, height, offsetY;
    };
    const cCase cases[] = {{0, 1600, 1200, 0}, {100, 1920, 1200, -50}, {-30, 800, 600, 20}};
    for (const cCase& c : cases)
    {
        cLayer layer;
        // The view is moved off the origin first, so that the zero translation checked below
        // proves SetOrthographic resets it.
        layer.GetView().SetTranslation(cVector{5, 5, 5});
        layer.SetOrthographic(c.offsetX, c.width, c.height, c.offsetY);
        const cMatrix& projection = layer.GetProjection();
        // For offsets 100 and -50 at 1920 x 1200 the top-left corner is the point (-100, 50) and
        // the bottom-right one (1820, 1250).
        ExpectNear(Project(projection, {-c.offsetX, -c.offsetY, -1000}), {-1, 1, 0}, "top left, near");
        ExpectNear(Project(projection, {c.width - c.offsetX, c.height - c.offsetY, 1000}), {1, -1, 1},
                   "bottom right, far");
        // Depth 0 is halfway from -1000 to 1000: (0 + 1000) / 2000 = 0.5.
        ExpectNear(Project(projection, {c.width / 2 - c.offsetX, c.height / 2 - c.offsetY, 0}), {0, 0, 0.5f},
                   "centre");
        EXPECT_EQ(layer.GetProjectionMode(), cLayer::kProjectionFixed);
        EXPECT_EQ(layer.GetView().GetTranslation(), (cVector{0, 0, 0}));
    }
}

// Keeps the frame time of each update it gets, so a test sees both how often and with what it was
// called. The flag set in the constructor asks for an update every frame.
class cCountingModel : public cModel
{
public:
    cCountingModel() { updatesEveryFrame = true; }
    void Update(float frameTime) override { frameTimes.push_back(frameTime); }
    std::vector<float> frameTimes;
};

TEST_F(cLayerTest, PausedLayerStillTransformsItsBodies)
{
    cLayer layer;
    // A new layer leaves its bodies alone; without this call neither half of the test would move
    // anything.
    layer.EnableBodyUpdates();
    layer.SetPaused(true);
    cBody body;
    auto* model = QNEW cCountingModel;
    body.AddModel(model);
    body.SetPositionXYZ(3, 4, 5);
    cBody dying;
    dying.Kill();
    layer.AddBody(&body);
    layer.AddBody(&dying);

    // Paused, the layer hands its bodies 0 in place of 0.02: transforms are still worked out, so
    // the world position is right, but models are not advanced and a killed body does not become
    // removable.
    layer.Update(0.02f);
    EXPECT_TRUE(model->frameTimes.empty());  // a zero frame time updates no model
    EXPECT_FALSE(dying.IsRemovable());
    EXPECT_EQ(body.GetWorldPosition(), (cVector{3, 4, 5}));
    EXPECT_TRUE(model->GetSubset(0)->visible);

    layer.SetPaused(false);
    layer.Update(0.02f);
    EXPECT_EQ(model->frameTimes, (std::vector<float>{0.02f}));
    EXPECT_TRUE(dying.IsRemovable());
}

TEST_F(cLayerTest, LayerUpdatesBodiesOnlyWhenAskedAndVisible)
{
    struct cCase
    {
        bool updates;
        bool visible;
        bool moved;
    };
    const cCase cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const cCase& c : cases)
    {
        cLayer layer;
        if (c.updates)
        {
            layer.EnableBodyUpdates();
        }
        layer.SetVisible(c.visible);
        cBody body;
        body.SetPositionXYZ(1, 0, 0);
        layer.AddBody(&body);
        layer.Update(0.1f);
        // The world position stays 0 until an update works it out from the local one, so x tells
        // whether the layer updated the body.
        EXPECT_EQ(body.GetWorldPosition().x, c.moved ? 1.0f : 0.0f) << c.updates << c.visible;
    }
}

// Mended: a body whose update took an earlier body out of the layer made the walk skip the body
// after it; now every body still listed when its turn comes is updated once.
TEST_F(cLayerTest, BodiesTakenOutByAnotherBodysUpdateSkipNoOther)
{
    // Counts its updates and, on its first one, takes the listed bodies out of the layer while the
    // layer is still walking its list.
    class cRemover : public cBody
    {
    public:
        void Update(float step, float frameTime) override
        {
            updates++;
            if (layer != nullptr)
            {
                for (cBody* gone : leaving)
                {
                    layer->RemoveBody(gone);
                }
                layer = nullptr;
            }
            cBody::Update(step, frameTime);
        }
        cLayer* layer = nullptr;
        std::vector<cBody*> leaving;
        int updates = 0;
    };
    struct cCase
    {
        const char* name;
        int remover;
        std::vector<int> leaving;
    };
    // Body 2 of five is the remover each time. With 0 and 4 leaving, 0 has had its turn and counts
    // one update, 4 has not and counts none; 1 and 3 must still count one each.
    const cCase cases[] = {
        {"the one before", 2, {1}},
        {"itself", 2, {2}},
        {"the one after", 2, {3}},
        {"the first and the last", 2, {0, 4}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cLayer layer;
        layer.EnableBodyUpdates();
        cRemover bodies[5];
        for (cRemover& body : bodies)
        {
            layer.AddBody(&body);
        }
        bodies[c.remover].layer = &layer;
        for (int index : c.leaving)
        {
            bodies[c.remover].leaving.push_back(&bodies[index]);
        }
        layer.Update(0.1f);
        std::vector<cBody*> left;
        for (int i = 0; i < 5; ++i)
        {
            const bool taken = std::find(c.leaving.begin(), c.leaving.end(), i) != c.leaving.end();
            // Taken after its turn: updated; taken before it: not.
            EXPECT_EQ(bodies[i].updates, taken && i > c.remover ? 0 : 1) << i;
            if (!taken)
            {
                left.push_back(&bodies[i]);
            }
        }
        std::vector<cBody*> listed;
        for (int i = 0; i < layer.GetBodyCount(); ++i)
        {
            listed.push_back(layer.GetBody(i));
        }
        EXPECT_EQ(listed, left);
    }
}

TEST_F(cLayerTest, BodyListAndRenderTarget)
{
    cLayer layer;
    cBody a, b;
    layer.AddBody(&a);
    layer.AddBody(&b);
    layer.AddBody(&a);
    layer.RemoveBody(&a);  // both entries
    ASSERT_EQ(layer.GetBodyCount(), 1);
    EXPECT_EQ(layer.GetBody(0), &b);
    layer.ClearBodies();
    EXPECT_EQ(layer.GetBodyCount(), 0);

    cTexture texture;
    layer.SetRenderTarget(&texture);
    EXPECT_TRUE(layer.IsGrabbing());
    EXPECT_EQ(layer.GetRenderTarget(), &texture);
    layer.SetRenderTarget(nullptr);
    EXPECT_FALSE(layer.IsGrabbing());

    layer.SetLinearFog(100, 400, 0xFF302000);
    EXPECT_EQ(layer.GetFogType(), cLayer::kFogLinear);
    EXPECT_EQ(layer.GetFogEnd(), 400.0f);
    layer.DisableFog();
    EXPECT_EQ(layer.GetFogType(), cLayer::kFogNone);
}

// Mended: a body that AddModel made is deleted with the layer (the heap check sees it go);
// one handed back by RemoveBody is the caller's.
TEST_F(cLayerTest, BodiesMadeForModelsGoWithTheLayer)
{
    cBody* handedBack = nullptr;
    {
        cLayer layer;
        auto* model = QNEW cModel;
        // AddModel makes a body round the model and lists it; the model goes with the body, and
        // the body with the layer.
        cBody* body = layer.AddModel(model);
        ASSERT_EQ(layer.GetBodyCount(), 1);
        EXPECT_EQ(body->GetModel(0), model);
        EXPECT_EQ(model->GetOwner(), body);
        EXPECT_TRUE(body->IsSaveable());
        handedBack = layer.AddModel(QNEW cModel);
        // Removal passes ownership to the caller, which must then delete the body itself.
        layer.RemoveBody(handedBack);
    }
    // Deleted after the layer is gone: had the layer still owned the body, this would be a second
    // delete.
    delete handedBack;
}

// A model that says when it is deleted (a body deletes its models with it).
class cWatchedModel : public cModel
{
public:
    // The flag is held by reference and written in the destructor, so it must outlive the model.
    explicit cWatchedModel(bool& deleted) : deleted(deleted) {}
    ~cWatchedModel() override { deleted = true; }

private:
    bool& deleted;
};

// Mended: clearing the list deletes the bodies the layer made (they leaked before) and forgets
// them, so the layer's destructor touches nothing a caller added after the clear.
TEST_F(cLayerTest, ClearBodiesDeletesTheBodiesTheLayerMadeAndNoOthers)
{
    // Declared before own, so the flags are still there when own and its model are destroyed at
    // the end.
    bool madeGone = false;
    bool ownGone = false;
    bool laterGone = false;
    cBody own;
    own.AddModel(QNEW cWatchedModel(ownGone));
    auto* later = QNEW cBody;
    later->AddModel(QNEW cWatchedModel(laterGone));
    {
        cLayer layer;
        layer.AddBody(&own);
        cBody* made = layer.AddModel(QNEW cWatchedModel(madeGone));
        layer.AddBody(made);  // listed twice, deleted once
        layer.ClearBodies();
        EXPECT_EQ(layer.GetBodyCount(), 0);
        EXPECT_TRUE(madeGone) << "the body AddModel made goes with the clear";
        EXPECT_FALSE(ownGone);
        // Made after the clear, this body may well sit where the made one was.
        layer.AddBody(later);
    }
    EXPECT_FALSE(laterGone) << "a body the caller added stays the caller's";
    EXPECT_FALSE(ownGone);
    delete later;
}

TEST_F(cLayerTest, ProjectionFollowsTheScreenOnlyWhenThereIsOne)
{
    // Three stages: no renderer, a renderer without a screen, and a screen of 800 x 600. Only the
    // last may change the projection, from aspect 1.6 to 1.333.
    cLayer layer;
    cMatrix before = layer.GetProjection();
    layer.Update(0.0f);  // no renderer at all
    EXPECT_EQ(layer.GetProjection().m[0], before.m[0]);

    cHeadlessDisplay display;
    display.Renderer();  // a renderer without a screen
    layer.Update(0.0f);
    EXPECT_EQ(layer.GetProjection().m[0], before.m[0]);

    display.Open(800, 600);
    ASSERT_EQ(display.Renderer().GetScreenHeight(), 600);
    layer.Update(0.0f);
    cMatrix expected;
    expected.SetPerspective(1.0471976f, 800.0f / 600.0f, 1.0f, 1000.0f);
    EXPECT_FLOAT_EQ(layer.GetProjection().m[0], expected.m[0]);
    EXPECT_FLOAT_EQ(layer.GetProjection().m[5], expected.m[5]);

    // A fixed projection stays.
    layer.SetOrthographic(0, 100, 100, 0);
    cMatrix orthographic = layer.GetProjection();
    layer.Update(0.0f);
    EXPECT_EQ(layer.GetProjection().m[0], orthographic.m[0]);
}

// What the battle world does with its layer, played by a stand-in: a layer at 128 among the
// others, its light list, fog, clear colour and camera; removable entities go during the
// world's own update, out of the light list too.
class cWorldDouble : public cBody
{
public:
    explicit cWorldDouble(cRenderer& renderer)
    {
        SetName("World");
        layer.SetPriority(128);
        renderer.AddLayer(&layer);
        layer.SetLights(&lights);
        layer.SetLinearFog(50.0f, 300.0f, 0xFF406080);
        layer.SetClearColor(0xFF102030);
        // The world is a body in its own layer, listed by AddBody, so the layer does not delete
        // it. Body updates are not switched on for this layer: Step drives them.
        layer.AddBody(this);
    }
    ~cWorldDouble() override { lights.Free(); }

    cBody* AddEntity(const char* entityName, cLight* light)
    {
        auto* entity = QNEW cBody;
        entity->Attach(this, entityName);
        if (light != nullptr)
        {
            lights.Add(light);
            // The entity does not know its light, so the pair is kept for RemoveEntities to find
            // it by.
            entityLights.push_back({entity, light});
        }
        return entity;
    }
    // Order matters: Update with a non-zero frame time makes a killed entity removable, and
    // RemoveEntities comes last, when no walk over the children is running.
    void Step(float frameTime)
    {
        Update(0.01f, frameTime);
        UpdateTransform(cMatrix(), true);
        RemoveEntities();
    }
    void RemoveEntities()
    {
        // Backwards, since taking out child i moves only the ones after it, which have been seen.
        for (int i = GetChildCount() - 1; i >= 0; --i)
        {
            auto* entity = dynamic_cast<cBody*>(GetChild(i));
            if (entity == nullptr || !entity->IsRemovable())
            {
                continue;
            }
            for (auto& [owner, light] : entityLights)
            {
                if (owner == entity)
                {
                    lights.RemoveValue(light);
                    // A later entity may get the freed address; a cleared owner cannot match it by
                    // mistake.
                    owner = nullptr;
                }
            }
            RemoveChild(entity);
            delete entity;
        }
    }

    cLayer layer;
    cArray<cLight*> lights;
    std::vector<std::pair<cBody*, cLight*>> entityLights;
};

TEST_F(cLayerTest, BattleWorldLayerSide)
{
    cHeadlessDisplay display;
    display.Open(640, 480);
    cRenderer& renderer = display.Renderer();
    // plain keeps the default priority 1000, so the list comes out as 128, 192, 1000, 5000,
    // although gui is added first.
    cLayer gui, loading, plain;
    gui.SetPriority(5000);
    loading.SetPriority(192);
    renderer.AddLayer(&gui);
    renderer.AddLayer(&loading);
    renderer.AddLayer(&plain);

    cLight sun, flash, spare[8];
    sun.SetDirectional(cVector{0, 0, 1}, 0xFFFFFFFF, 1.0f);
    flash.SetPoint(cVector{1, 2, 3}, 2.0f, 0.0f, 0xFFFF8000);
    {
        cWorldDouble world(renderer);
        ASSERT_EQ(renderer.GetLayers().GetCount(), 4);
        EXPECT_EQ(renderer.GetLayers()[0], &world.layer);
        EXPECT_EQ(renderer.GetLayers()[1], &loading);
        EXPECT_EQ(renderer.GetLayers()[2], &plain);
        EXPECT_EQ(renderer.GetLayers()[3], &gui);

        world.AddEntity("Sun", &sun);
        cBody* flashing = world.AddEntity("Flash", &flash);
        for (cLight& light : spare)
        {
            light.SetDirectional(cVector{1, 0, 0}, 0xFF808080, 0.5f);
            world.AddEntity("Spare", &light);  // ten lights: only eight reach the device
        }
        world.layer.GetView().SetTranslation(cVector{0, 0, 50});
        // The device then keeps what the world's layer set.
        gui.SetVisible(false);
        loading.SetVisible(false);
        plain.SetVisible(false);

        cHeadlessDevice* device = display.Device();
        // Earlier calls are dropped so that the SetLight count covers one frame.
        device->ClearCalls();
        renderer.Frame(0.02f);
        EXPECT_EQ(device->GetRenderState(RenderState::FogEnable), 1u);
        EXPECT_EQ(device->GetRenderState(RenderState::FogColor), 0xFF406080u);
        EXPECT_EQ(device->GetTransform(TransformType::View).m[3][2], 50.0f);
        EXPECT_EQ(device->CountCalls(DeviceCallKind::SetLight), 8u);

        flashing->Kill();
        world.Step(0.02f);
        EXPECT_EQ(world.lights.GetCount(), 9);
        EXPECT_FALSE(world.lights.Contains(&flash));
        EXPECT_EQ(world.FindChild("Flash"), nullptr);
        world.layer.DisableFog();
        renderer.Frame(0.02f);
        // The frame has to write the off state too, since the device would otherwise keep the fog
        // of the frame before.
        EXPECT_EQ(device->GetRenderState(RenderState::FogEnable), 0u);
        // The layer is a member of world, so the renderer must let go of it before world is
        // destroyed; the entities left were made on the heap and go with DeleteChildren.
        renderer.GetLayers().RemoveValue(&world.layer);
        world.layer.ClearBodies();
        world.DeleteChildren();
    }
    // The other layers are locals destroyed before the display, so the renderer must not keep
    // pointers to them.
    renderer.GetLayers().SetCount(0);
}
}  // namespace
