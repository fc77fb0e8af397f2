// The renderer's frame with real layers, bodies, models and materials on the headless device:
// which subsets are drawn in which order and with which states, the layers' targets and clears,
// fog, lights, billboards, clipping and the wireframe view.
#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModelSubset.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cHeadlessDevice.h"
#include "tests/engine/graphics/TestMesh.h"
#include "tests/support/DevicePrinters.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

// Most tests build a small scene, run Frame or DrawModel on it, then compare what the headless
// device recorded: the call log through DrawnCounts and CallsStarting, or the final values in
// GetState. The fixture owns its layers and loose bodies, while materials and textures are made
// through the renderer's resource manager. State checks see the last value set, so tests about
// order compare the call log instead.
class RendererFrameTest : public cHeapCheckedTest
{
protected:
    RendererFrameTest()
    {
        // 1600 by 1200 gives a virtual width of 1600, so one virtual unit is one pixel. The
        // scissor test relies on this when it compares clip sizes directly with the rectangle sent
        // to the device.
        display.System().SetWorkArea(2560, 1600);
        display.Open(1600, 1200);
    }
    ~RendererFrameTest() override
    {
        // Layers, bodies and models go before the renderer destroys the materials.
        bodies.clear();
        layers.clear();
    }

    cRenderer& Renderer() { return display.Renderer(); }
    cHeadlessDevice* Device() { return display.Device(); }
    cResourceManager* Resources() { return Renderer().GetResourceManager(); }

    // The fixture keeps ownership in `layers`; the renderer and the caller get the plain pointer.
    // Pass bodyTree as true to draw by walking the bodies instead of by material.
    cLayer* AddLayer(int priority, bool bodyTree = false)
    {
        layers.emplace_back(QNEW cLayer);
        cLayer* layer = layers.back().get();
        layer->SetPriority(priority);
        layer->SetBodyTree(bodyTree);
        layer->EnableBodyUpdates();
        Renderer().AddLayer(layer);
        return layer;
    }

    // alphaBlend picks the pass in material order: 0 is opaque, 1 is blended after the opaque
    // ones, and 2 or more is not drawn by that order.
    cMaterial* AddMaterial(const char* name, uint32_t alphaBlend = 0, bool twoSided = false)
    {
        cMaterial* material = Resources()->CreateMaterial(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. A failed creation therefore goes on to
        // the null check.
        EXPECT_NE(material, nullptr) << name;
        if (material != nullptr)
        {
            material->GetRenderStates().alphaBlend = alphaBlend;
            material->SetTwoSided(twoSided);
        }
        return material;
    }

    // A mesh of `triangles` triangles with the material, on a new body of the layer.
    cTestMesh* AddMesh(cLayer* layer, int triangles, cMaterial* material)
    {
        // Each triangle brings three vertices and three indices of its own, so 2 triangles show up
        // in a draw as 6 vertices and a primitive count of 2. Give the meshes of a test different
        // counts, or DrawnCounts cannot tell them apart.
        cTestMesh* mesh = cTestMesh::Triangles(triangles);
        mesh->SetMaterial(material);
        layer->AddModel(mesh);
        return mesh;
    }

    // A body that no layer holds, owned by the test.
    cBody* LooseBody()
    {
        // The body is deleted with the fixture, and before the layers are. A test that adds it to
        // a layer must remove it again, or the layer is left holding a deleted body.
        bodies.emplace_back(QNEW cBody);
        return bodies.back().get();
    }

    // The primitive counts of the frame's draws, in order: each test mesh is named by its count.
    std::vector<uint32_t> DrawnCounts()
    {
        std::vector<uint32_t> counts;
        for (const DeviceCall& call : Device()->GetCalls())
        {
            if (call.kind == DeviceCallKind::DrawIndexedPrimitiveUP || call.kind == DeviceCallKind::DrawIndexedPrimitive)
            {
                // Both kinds of indexed draw keep the primitive count in args[2], so meshes in
                // memory and in device buffers are counted alike.
                counts.push_back(call.args[2]);
            }
        }
        return counts;
    }

    // The calls of one frame whose text begins with one of the prefixes.
    Lines FrameCalls(const Lines& prefixes)
    {
        // Calls made during setup are dropped first. The frame's own calls stay in the log
        // afterwards, so a test can call DrawnCounts or CallsStarting on the same frame.
        Device()->ClearCalls();
        Renderer().Frame(0.02f);
        return CallsStarting(prefixes);
    }
    Lines CallsStarting(const Lines& prefixes)
    {
        Lines kept;
        for (const std::string& call : Device()->DescribeCalls())
        {
            for (const std::string& prefix : prefixes)
            {
                // Searching backwards from position 0 can match only at the very start, which
                // makes this a prefix test that does not scan the rest of the text.
                if (call.rfind(prefix, 0) == 0)
                {
                    kept.push_back(call);
                    // Leaving the loop at the first match keeps a call once even when two prefixes
                    // fit it, so the result has the same order and number as the log.
                    break;
                }
            }
        }
        return kept;
    }

    // Members are destroyed in reverse order, so the display and its renderer outlive the layers
    // and bodies declared after it. Keep that order when adding members that point into the
    // renderer.
    cLogCapture log;
    cHeadlessDisplay display;
    std::vector<std::unique_ptr<cLayer>> layers;
    std::vector<std::unique_ptr<cBody>> bodies;
};

// ---- Material order --------------------------------------------------------------------------

TEST_F(RendererFrameTest, MaterialOrderDrawsOpaqueThenBlendedInNameOrder)
{
    // Names and passes are set against each other: "a/blended" sorts first but must come after
    // both opaque materials, giving 1, 3, 2. Meshes 4, 5 and 6 each have their own reason to be
    // missing: an excluded material, alphaBlend 2, and a material taken away again.
    cLayer* layer = AddLayer(128);
    AddMesh(layer, 1, AddMaterial("b/opaque"));
    AddMesh(layer, 2, AddMaterial("a/blended", 1));
    AddMesh(layer, 3, AddMaterial("c/opaque"));
    cMaterial* excluded = AddMaterial("d/excluded");
    excluded->ExcludeFromMaterialOrder();
    AddMesh(layer, 4, excluded);
    AddMesh(layer, 5, AddMaterial("e/additive", 2));
    cTestMesh* unheld = cTestMesh::Triangles(6);
    unheld->SetMaterial(AddMaterial("f/opaque"));
    unheld->SetMaterial(nullptr);
    layer->AddModel(unheld);

    Renderer().ResetStatistics();
    Device()->ClearCalls();
    Renderer().Frame(0.02f);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1, 3, 2}))
        << "excluded materials and alpha-blend states of 2 and more are never drawn in material order";
    // The totals count just what was drawn: 1 + 3 + 2 = 6 triangles, and at three indices and
    // three vertices each, 18 of both.
    EXPECT_EQ(Renderer().GetStatistics().materials, 3);
    EXPECT_EQ(Renderer().GetStatistics().subsets, 3);
    EXPECT_EQ(Renderer().GetStatistics().triangles, 6);
    EXPECT_EQ(Renderer().GetStatistics().indices, 18);
    EXPECT_EQ(Renderer().GetStatistics().vertices, 18);
    EXPECT_EQ(Renderer().GetStatistics().bodies, 0) << "the body list is not walked";
    EXPECT_EQ(Device()->GetState().Get(RenderState::CullMode), kCullCounterClockwise);

    // Every subset waits again only after its next transform update.
    Device()->ClearCalls();
    // Drawing a subset clears its waiting flag, so the same three draws in this frame show that a
    // paused layer still has its transforms updated.
    layer->SetPaused(true);
    Renderer().Frame(0.02f);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1, 3, 2}));
}

TEST_F(RendererFrameTest, ABlendedMaterialsStatesAreSentOnceBeforeItsFirstSubset)
{
    // Two meshes share one material, so its states must appear once, ahead of both draws. Sending
    // them per subset would put a second pair of SetRenderState lines between the draws.
    cLayer* layer = AddLayer(128);
    cMaterial* blended = AddMaterial("blended", 1);
    blended->GetRenderStates().destBlend = kBlendOne;
    AddMesh(layer, 1, blended);
    AddMesh(layer, 2, blended);
    Lines calls = FrameCalls({"SetRenderState(AlphaBlendEnable", "SetRenderState(DestBlend", "DrawIndexed"});
    EXPECT_EQ(calls, (Lines{"SetRenderState(AlphaBlendEnable, 1)", "SetRenderState(DestBlend, 2)",
                            "DrawIndexedPrimitiveUP(TriangleList, 0, 3, 1, 16)",
                            "DrawIndexedPrimitiveUP(TriangleList, 0, 6, 2, 16)"}));
    EXPECT_EQ(Renderer().GetStatistics().materials, 1);
}

TEST_F(RendererFrameTest, ATwoSidedMaterialDrawsBackFacesFirst)
{
    cLayer* layer = AddLayer(128);
    AddMesh(layer, 1, AddMaterial("twosided", 0, true));
    Lines calls = FrameCalls({"SetRenderState(CullMode", "DrawIndexed"});
    // The leading 3 (cull counter-clockwise) is the default sent before the draws. Then 2 culls
    // the clockwise front faces so that the back faces are drawn, and 3 returns for the front
    // faces. The single subset is therefore drawn twice with the same arguments.
    EXPECT_EQ(calls, (Lines{"SetRenderState(CullMode, 3)", "SetRenderState(CullMode, 2)",
                            "DrawIndexedPrimitiveUP(TriangleList, 0, 3, 1, 16)", "SetRenderState(CullMode, 3)",
                            "DrawIndexedPrimitiveUP(TriangleList, 0, 3, 1, 16)"}));
}

TEST_F(RendererFrameTest, SubsetsOfAModelInNoLayerAreDrawnByTheFirstMaterialLayer)
{
    cLayer* first = AddLayer(128);
    cLayer* second = AddLayer(192);
    cTestMesh* mesh = cTestMesh::Triangles(1);
    mesh->SetMaterial(AddMaterial("loose"));
    cBody* body = LooseBody();
    body->AddModel(mesh);
    (void)first;

    // The update marks the mesh's subsets as waiting. The first layer draws them and clears the
    // mark, so the second layer finds nothing left to draw.
    body->UpdateTransform(cMatrix(), true);
    Device()->ClearCalls();
    Renderer().Frame(0.02f);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1})) << "drawn once, by the first layer";

    // With its transform updated between the two layers it is drawn by both.
    second->AddBody(body);
    // This update serves the first layer. The second layer now holds the body and updates it again
    // before its own drawing, which sets the mark a second time within the frame.
    body->UpdateTransform(cMatrix(), true);
    Device()->ClearCalls();
    Renderer().Frame(0.02f);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1, 1}));
    // The body belongs to the fixture, which deletes bodies before layers, so the layer must let
    // go of it here.
    second->RemoveBody(body);
}

TEST_F(RendererFrameTest, BillboardsFaceTheCameraAndKeepTheirPosition)
{
    cLayer* layer = AddLayer(128);
    cMatrix& view = layer->GetView();
    // Two rotations and a translation make the inverse view differ from both the identity and the
    // view itself, so a renderer using the wrong matrix cannot pass by chance.
    view.RotateZ(0.5f);
    view.RotateX(0.3f);
    view.SetTranslation(cVector{1.0f, 2.0f, 3.0f});
    cMatrix inverse;
    MatrixInverse(view, inverse);

    struct Case
    {
        const char* material;
        float angle;
        bool twoSided;
    };
    for (Case c : {Case{"upright", 0.0f, false}, Case{"rolled", 0.7f, false}, Case{"two-sided", 0.7f, true}})
    {
        SCOPED_TRACE(c.material);
        cTestMesh* mesh = AddMesh(layer, 1, AddMaterial(c.material, 0, c.twoSided));
        mesh->SetBillboard(true);
        mesh->AddBillboardAngle(c.angle);
        mesh->SetTranslation(5.0f, 6.0f, 7.0f);
        Renderer().Frame(0.02f);

        cMatrix expected = inverse;
        if (c.angle != 0.0f)
        {
            cMatrix turn;
            turn.RotateZ(c.angle);
            // The roll is applied about the quad's own z axis before the camera's orientation,
            // which turns the quad within the plane facing the camera.
            expected = turn * inverse;
        }
        // The position is written last because the inverse view carries the camera's place in its
        // translation, which would otherwise replace the mesh's own.
        expected.SetTranslation(cVector{5.0f, 6.0f, 7.0f});
        const cMatrix& world = mesh->GetWorldMatrix();
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR(world.m[i], expected.m[i], 1e-5f) << "element " << i;
        }
        // The device keeps just the last world matrix of the frame, so this check needs the mesh
        // under test to be the last one drawn. Element 1 of the flat array is row 0, column 1.
        DeviceMatrix sent = Device()->GetTransform(TransformType::World);
        EXPECT_NEAR(sent.m[0][1], expected.m[1], 1e-5f) << "the turned matrix is what was drawn with";
        // Taking the material away keeps this mesh out of later frames. "upright" sorts after
        // "rolled" and "two-sided", so it would otherwise be drawn last there and leave its own
        // matrix on the device.
        mesh->SetMaterial(nullptr);
    }
}

// ---- Model drawing ---------------------------------------------------------------------------

TEST_F(RendererFrameTest, SubsetsThatCannotBeDrawnAreSkippedAndClearedAllTheSame)
{
    cMaterial* material = AddMaterial("plain");
    // Subset 0 is the drawable one, with 2 triangles. Subsets 1, 2 and 3 lack a material, a whole
    // index, and the waiting mark, so a single draw with count 2 proves that the other three were
    // passed over.
    std::unique_ptr<cTestMesh> mesh(cTestMesh::Triangles(2));
    mesh->SetSubsetMaterial(0, material);
    mesh->SetIndices(1, {0, 1, 2});  // subset 1: no material
    mesh->SetIndices(2, {0, 1, 2});
    mesh->SetSubsetMaterial(2, material);
    mesh->GetSubset(2)->indexBytes = 1;  // shorter than one index
    mesh->SetIndices(3, {0, 1, 2});
    mesh->SetSubsetMaterial(3, material);
    mesh->UpdateTransform(cMatrix(), true);
    // This must follow UpdateTransform, which would set the mark again.
    mesh->GetSubset(3)->visible = false;

    Device()->ClearCalls();
    Renderer().DrawModel(mesh.get(), -1);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{2}));
    // Subsets 1 and 2 lose their mark although nothing was drawn for them, so they are not tried
    // again until the next transform update. Subset 3 is left out because its mark was already
    // cleared by hand.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(mesh->GetSubset(i)->visible) << "subset " << i;
    }

    // Asking for one subset draws only that one, and only while it waits.
    mesh->UpdateTransform(cMatrix(), true);
    Device()->ClearCalls();
    Renderer().DrawModel(mesh.get(), 3);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(mesh->GetSubset(0)->visible);
    // The log is not cleared between the two calls, so one entry after the second call means that
    // it drew nothing: the first had used up the mark of subset 3.
    Renderer().DrawModel(mesh.get(), 3);
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1}));
    mesh->SetMaterial(nullptr);
}

TEST_F(RendererFrameTest, LinesAndLayoutsWithoutAStride)
{
    cMaterial* material = AddMaterial("plain");
    std::unique_ptr<cTestMesh> lines(cTestMesh::Triangles(2));
    lines->SetLineList(true);
    lines->SetMaterial(material);
    lines->UpdateTransform(cMatrix(), true);
    Device()->ClearCalls();
    Renderer().DrawModel(lines.get(), -1);
    // The same six indices make three lines instead of two triangles, hence the count of 3. The
    // format 0x42 is position plus diffuse colour: three floats and a 32-bit colour, 16 bytes in
    // all.
    EXPECT_EQ(CallsStarting({"DrawIndexed", "SetFVF"}),
              (Lines{"SetFVF(0x42)", "DrawIndexedPrimitiveUP(LineList, 0, 6, 3, 16)"}));

    lines->SetVertexFormat(kVertexNormalColor);  // a layout that is never drawn
    lines->UpdateTransform(cMatrix(), true);
    Device()->ClearCalls();
    Renderer().DrawModel(lines.get(), -1);
    EXPECT_TRUE(DrawnCounts().empty());
    EXPECT_FALSE(lines->GetSubset(0)->visible);
    lines->SetMaterial(nullptr);
}

TEST_F(RendererFrameTest, DeviceBufferModelsWithoutAVertexBufferDrawNothing)
{
    cMaterial* material = AddMaterial("plain");
    // The mesh gets an index count but no vertices, so no vertex buffer is ever made. The draw
    // must stop at the missing buffer, which the assertion below confirms before anything is
    // drawn.
    std::unique_ptr<cTestMesh> mesh(QNEW cTestMesh);
    mesh->UseDeviceBuffers();
    mesh->SetSubsetIndexCount(0, 3, true);
    mesh->SetMaterial(material);
    mesh->UpdateTransform(cMatrix(), true);
    ASSERT_EQ(mesh->GetVertexBuffer(), nullptr);
    Renderer().ResetStatistics();
    Device()->ClearCalls();
    Renderer().DrawModel(mesh.get(), -1);
    EXPECT_TRUE(DrawnCounts().empty());
    // The statistics count the subset before the missing buffer ends its drawing, so they can be
    // higher than the number of draw calls.
    EXPECT_EQ(Renderer().GetStatistics().bufferedSubsets, 1);
    EXPECT_EQ(Renderer().GetStatistics().subsets, 1);
    mesh->SetMaterial(nullptr);
}

TEST_F(RendererFrameTest, ClippedModelsSetTheScissorRectangle)
{
    cMaterial* material = AddMaterial("plain");
    std::unique_ptr<cTestMesh> clipped(cTestMesh::Triangles(1));
    clipped->SetMaterial(material);
    // The clip rectangle starts at the model's translation: 600 + 600 = 1200 on the right and 300
    // + 300 = 600 at the bottom, which gives (600, 300, 1200, 600) on the device.
    clipped->SetClipSize(600.0f, 300.0f);
    clipped->SetTranslation(600.0f, 300.0f, 0.0f);
    clipped->UpdateTransform(cMatrix(), true);
    std::unique_ptr<cTestMesh> open(cTestMesh::Triangles(1));
    open->SetMaterial(material);
    open->UpdateTransform(cMatrix(), true);

    ASSERT_EQ(Renderer().GetVirtualWidth(), 1600);
    Device()->ClearCalls();
    Renderer().DrawModel(clipped.get(), -1);
    Renderer().DrawModel(open.get(), -1);
    Renderer().DrawModel(open.get(), -1);
    // The first unclipped model switches the test off and leaves the rectangle alone, since it has
    // no effect while the test is off. A further unclipped draw adds no call because the state
    // already holds.
    EXPECT_EQ(CallsStarting({"SetScissorRect", "SetRenderState(ScissorTestEnable"}),
              (Lines{"SetRenderState(ScissorTestEnable, 1)", "SetScissorRect(600, 300, 1200, 600)",
                     "SetRenderState(ScissorTestEnable, 0)"}));
    clipped->SetMaterial(nullptr);
    open->SetMaterial(nullptr);
}

TEST_F(RendererFrameTest, StageTexturesComeFromTheSubsetThenTheMaterial)
{
    cMaterial* material = AddMaterial("textured");
    cTexture* materials = Resources()->CreateTexture("materials", 16, 16, 3, 0, false);
    cTexture* override = Resources()->CreateTexture("override", 16, 16, 3, 0, false);
    ASSERT_TRUE(materials && override);
    material->SetStageTexture(0, materials);
    material->SetStageTexture(1, materials);
    material->GetStage(1).colorOp = kTopAdd;
    std::unique_ptr<cTestMesh> mesh(cTestMesh::Triangles(1));
    mesh->SetMaterial(material);
    // The subset's own texture replaces the material's on stage 0 only; stage 1 has no override
    // and falls back to the material.
    mesh->SetSubsetTexture(0, override, 0);
    mesh->UpdateTransform(cMatrix(), true);
    Renderer().DrawModel(mesh.get(), -1);

    const DeviceState& state = Device()->GetState();
    ASSERT_NE(override->GetD3DTexture(), nullptr) << "prepared on first use";
    EXPECT_EQ(state.textures[0], override->GetD3DTexture());
    EXPECT_EQ(state.textures[1], materials->GetD3DTexture());
    EXPECT_EQ(state.Get(1, TextureStageState::ColorOp), kTopAdd);
    // Stage 2 has no texture from either source, so it must be both empty and disabled. That ends
    // the chain of stages there.
    EXPECT_EQ(state.textures[2], nullptr);
    EXPECT_EQ(state.Get(2, TextureStageState::ColorOp), kTopDisable);
    EXPECT_EQ(state.Get(0, TextureStageState::ColorOp), kTopModulate);
    mesh->SetSubsetTexture(0, nullptr, 0);
    mesh->SetMaterial(nullptr);
}

// Draws skip the stages that already hold what they want: a stage the last draw used and this
// one does not must still be switched off (and its texture taken away) for this one.
TEST_F(RendererFrameTest, StagesAnEarlierDrawUsedAreSwitchedOffForTheNextDraw)
{
    cTexture* first = Resources()->CreateTexture("first", 16, 16, 3, 0, false);
    cTexture* second = Resources()->CreateTexture("second", 16, 16, 3, 0, false);
    ASSERT_TRUE(first && second);
    cMaterial* one = AddMaterial("one stage");
    one->SetStageTexture(0, first);
    cMaterial* two = AddMaterial("two stages");
    two->SetStageTexture(0, first);
    two->SetStageTexture(1, second);
    two->GetStage(1).colorOp = kTopAdd;
    cMaterial* none = AddMaterial("no stage");
    std::unique_ptr<cTestMesh> mesh(cTestMesh::Triangles(1));
    struct Step
    {
        cMaterial* material;
        cTexture* stage0;  // the texture stage 0 must hold after the draw, null: disabled
        cTexture* stage1;
    };
    // The order covers the changes that skipping could get wrong: two stages down to one, the same
    // material again, back up to two, two down to none, none up to one, and one down to none.
    const Step steps[] = {
        {two, first, second}, {one, first, nullptr}, {one, first, nullptr}, {two, first, second},
        {none, nullptr, nullptr}, {one, first, nullptr}, {none, nullptr, nullptr},
    };
    const DeviceState& state = Device()->GetState();
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE("draw " + std::to_string(i) + " with " + step.material->GetName().GetText());
        mesh->SetMaterial(step.material);
        // Each draw clears the waiting mark, so without a new update the later steps would draw
        // nothing and the states of the step before would be checked again.
        mesh->UpdateTransform(cMatrix(), true);
        Renderer().DrawModel(mesh.get(), -1);
        cTexture* wanted[2] = {step.stage0, step.stage1};
        for (uint32_t stage = 0; stage < 3; ++stage)
        {
            // Stage 2 is used by no material here and must stay empty and disabled through all
            // steps.
            cTexture* texture = stage < 2 ? wanted[stage] : nullptr;
            EXPECT_EQ(state.textures[stage], texture ? texture->GetD3DTexture() : nullptr) << "stage " << stage;
            EXPECT_EQ(state.Get(stage, TextureStageState::ColorOp) == kTopDisable, texture == nullptr)
                << "stage " << stage;
        }
    }
    mesh->SetMaterial(nullptr);
}

TEST_F(RendererFrameTest, WireframeKeepsAlwaysSolidBodiesSolid)
{
    cMaterial* material = AddMaterial("plain");
    cBody* solid = LooseBody();
    solid->SetAlwaysSolid(true);
    cBody* plain = LooseBody();
    struct Case
    {
        const char* name;
        cBody* owner;
        uint32_t fill;
    };
    // A model without an owner is treated like one on a plain body, so the lookup of the solid
    // flag has to allow for a null owner.
    const Case cases[] = {{"always solid", solid, kFillSolid}, {"plain body", plain, kFillWireframe},
                          {"no owner", nullptr, kFillWireframe}};
    Renderer().SetWireframe(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cTestMesh> mesh(cTestMesh::Triangles(1));
        mesh->SetMaterial(material);
        // Only the owner is set and the model is not added to the body, so the unique_ptr stays
        // its sole owner and may delete it at the end of each case.
        mesh->SetOwner(c.owner);
        mesh->UpdateTransform(cMatrix(), true);
        Renderer().DrawModel(mesh.get(), -1);
        EXPECT_EQ(Device()->GetState().Get(RenderState::FillMode), c.fill);
        mesh->SetMaterial(nullptr);
    }
}

// Mended: a model its body let go before the body was deleted names no owner, so the wireframe
// view reads no deleted body (an always-solid one would have kept it solid).
TEST_F(RendererFrameTest, WireframeOfAModelWhoseBodyLetItGoReadsNoBody)
{
    cMaterial* material = AddMaterial("plain");
    std::unique_ptr<cTestMesh> mesh(cTestMesh::Triangles(1));
    mesh->SetMaterial(material);
    auto* body = QNEW cBody;
    body->SetAlwaysSolid(true);
    body->AddModel(mesh.get());
    // Letting go has to clear the model's owner and leave the model alive for the unique_ptr. The
    // body was always solid, so a solid fill at the end would mean that the old owner was still
    // being consulted.
    body->RemoveModel(mesh.get());
    delete body;
    Renderer().SetWireframe(true);
    mesh->UpdateTransform(cMatrix(), true);
    Renderer().DrawModel(mesh.get(), -1);
    EXPECT_EQ(Device()->GetState().Get(RenderState::FillMode), uint32_t(kFillWireframe));
    mesh->SetMaterial(nullptr);
}

// ---- Body-tree order -------------------------------------------------------------------------

TEST_F(RendererFrameTest, BodyTreeOrderSkipsHiddenAndInactiveSubtrees)
{
    cLayer* layer = AddLayer(5000, true);
    cMaterial* material = AddMaterial("gui", 1);
    // Body-tree order ignores this exclusion, as it draws what the bodies hold and not the list of
    // materials.
    material->ExcludeFromMaterialOrder();
    cBody* top = LooseBody();
    top->SetName("Top");
    auto addModel = [&](cBody* body, int triangles) {
        cTestMesh* mesh = cTestMesh::Triangles(triangles);
        mesh->SetMaterial(material);
        body->AddModel(mesh);
    };
    addModel(top, 1);
    // Children are plain allocations that hang on their parent. The fixture owns just the top
    // body, so the test has to delete the others through DeleteChildren at its end.
    auto child = [&](cBody* parent, const char* name, int triangles) {
        auto* body = QNEW cBody;
        body->Attach(parent, name);
        addModel(body, triangles);
        return body;
    };
    cBody* a = child(top, "A", 2);
    child(a, "A1", 3);
    cBody* b = child(top, "B", 4);
    child(b, "B1", 5);
    cBody* c = child(top, "C", 6);
    child(c, "C1", 7);
    // Hiding A removes counts 2 and 3, and making C inactive removes 6 and 7. Each flag is set on
    // the parent alone, so the missing 3 and 7 show that a skipped body ends the walk into its
    // subtree.
    a->SetHidden(true);
    c->SetActive(false);
    layer->AddBody(top);

    Renderer().ResetStatistics();
    Lines culls = FrameCalls({"SetRenderState(CullMode"});
    // 1 means no culling: body-tree layers show both sides of their quads, set once for the whole
    // layer instead of per material.
    EXPECT_EQ(culls, (Lines{"SetRenderState(CullMode, 1)"}));
    EXPECT_EQ(DrawnCounts(), (std::vector<uint32_t>{1, 4, 5})) << "depth first, children in name order";
    EXPECT_EQ(Renderer().GetStatistics().bodies, 3);
    EXPECT_EQ(Renderer().GetStatistics().models, 3);
    layer->RemoveBody(top);
    top->DeleteChildren();
}

TEST_F(RendererFrameTest, DrawBodyDrawsOnlyActiveShownBodies)
{
    cMaterial* material = AddMaterial("plain");
    cBody* body = LooseBody();
    cTestMesh* first = cTestMesh::Triangles(1);
    cTestMesh* second = cTestMesh::Triangles(2);
    first->SetMaterial(material);
    second->SetMaterial(material);
    body->AddModel(first);
    body->AddModel(second);
    struct Case
    {
        const char* name;
        bool active, hidden;
        std::vector<uint32_t> drawn;
    };
    const Case cases[] = {
        {"shown", true, false, {1, 2}}, {"hidden", true, true, {}}, {"inactive", false, false, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The "shown" case uses up the waiting marks. Renewing them for each case makes sure that
        // an empty result comes from the body's flags and not from subsets that were already
        // drawn.
        first->UpdateTransform(cMatrix(), true);
        second->UpdateTransform(cMatrix(), true);
        body->SetActive(c.active);
        body->SetHidden(c.hidden);
        Device()->ClearCalls();
        Renderer().DrawBody(body);
        EXPECT_EQ(DrawnCounts(), c.drawn);
    }
}

// ---- Layers: order, targets, clears, fog, lights ---------------------------------------------

TEST_F(RendererFrameTest, LayersAreKeptInAscendingPriority)
{
    // The layers are added out of order, with the highest first, so keeping them in the order of
    // adding would fail.
    for (int priority : {5000, 128, 1000, 192})
    {
        AddLayer(priority);
    }
    std::vector<int> order;
    for (int i = 0; i < Renderer().GetLayers().GetCount(); ++i)
    {
        order.push_back(Renderer().GetLayers()[i]->GetPriority());
    }
    EXPECT_EQ(order, (std::vector<int>{128, 192, 1000, 5000}));
}

TEST_F(RendererFrameTest, ClearsFollowTheTargets)
{
    cTexture* texture = Resources()->CreateTexture("target", 64, 64, 3, 3, false);
    ASSERT_NE(texture, nullptr);
    AddLayer(1)->SetClearColor(0xFF112233);
    AddLayer(2);  // clear colour 0: depth only
    AddLayer(3)->SetClearColor(0xFF445566);
    cLayer* intoTexture = AddLayer(4);
    intoTexture->SetRenderTarget(texture);
    // Without grabbing, the layer draws into the texture itself. A grabbing layer draws to the
    // back buffer and has the result copied.
    intoTexture->SetGrab(false);
    intoTexture->SetClearColor(0xFF778899);
    AddLayer(5)->SetClearColor(0xFFAABBCC);

    Lines calls = FrameCalls({"Clear", "SetRenderTarget", "BeginScene", "EndScene"});
    // The id is read after the frame, once the device texture exists. If it were missing, "#0"
    // would go into the expected text and the comparison would fail instead of following a null
    // pointer.
    std::string id = "#" + std::to_string(texture->GetD3DTexture() ? texture->GetD3DTexture()->GetId() : 0);
    // In Clear, 1 is colour, 2 is depth and 3 both. A layer that stays on the same target clears
    // depth, then colour if it has one. A change of target ends the scene, switches, clears both
    // and begins a new scene. The texture is cleared to 0 and not to its layer's 0xFF778899, while
    // the return to the back buffer uses the next layer's colour.
    EXPECT_EQ(calls, (Lines{"SetRenderTarget(backbuffer)", "Clear(3, 0xFF000000, 1)", "BeginScene",
                            "Clear(2, 0x00000000, 1)", "Clear(1, 0xFF112233, 1)",
                            "Clear(2, 0x00000000, 1)",
                            "Clear(2, 0x00000000, 1)", "Clear(1, 0xFF445566, 1)",
                            "EndScene", "SetRenderTarget(" + id + ")", "Clear(3, 0x00000000, 1)", "BeginScene",
                            "EndScene", "SetRenderTarget(backbuffer)", "Clear(3, 0xFFAABBCC, 1)", "BeginScene",
                            "EndScene"}));
    EXPECT_EQ(Device()->GetBackBufferPixel(5, 5), 0xFFAABBCCu) << "earlier drawing on the back buffer is wiped";
}

TEST_F(RendererFrameTest, AnInvisibleGrabbingLayerStillTakesItsCopy)
{
    cTexture* texture = Resources()->CreateTexture("grab", 128, 128, 3, 3, false);
    ASSERT_NE(texture, nullptr);
    AddLayer(1)->SetClearColor(0xFF204060);
    cLayer* grabbing = AddLayer(2);
    grabbing->SetRenderTarget(texture);
    grabbing->SetVisible(false);
    AddLayer(3)->SetClearColor(0xFF000000);

    Lines calls = FrameCalls({"Clear", "StretchRect", "BeginScene", "EndScene"});
    ASSERT_NE(texture->GetD3DTexture(), nullptr);
    std::string id = "#" + std::to_string(texture->GetD3DTexture()->GetId());
    // The copy sits between EndScene and BeginScene and takes what layer 1 left, before layer 3
    // clears it to black. The invisible layer adds no clear of its own. As the target never
    // changes, layer 3 gets the usual two separate clears; the final 2 in StretchRect is linear
    // filtering.
    EXPECT_EQ(calls, (Lines{"Clear(3, 0xFF000000, 1)", "BeginScene", "Clear(2, 0x00000000, 1)",
                            "Clear(1, 0xFF204060, 1)", "EndScene", "StretchRect(backbuffer, " + id + ", 2)",
                            "BeginScene", "Clear(2, 0x00000000, 1)", "Clear(1, 0xFF000000, 1)", "EndScene"}));
}

TEST_F(RendererFrameTest, FogFollowsTheLayersFogType)
{
    struct Case
    {
        const char* name;
        void (*set)(cLayer&);
        Lines calls;
    };
    // Each fog type sends just the values it uses: start and end for linear (table mode 3),
    // density for exponential (table mode 1), and for none nothing but the switch. The lambdas
    // capture nothing, so they convert to plain function pointers.
    const Case cases[] = {
        {"none", [](cLayer&) {}, {"SetRenderState(FogEnable, 0)"}},
        {"linear", [](cLayer& l) { l.SetLinearFog(100.0f, 400.0f, 0xFF302000); },
         {"SetRenderState(FogEnable, 1)", "SetRenderState(FogStart, 100)", "SetRenderState(FogEnd, 400)",
          "SetRenderState(FogColor, 0xFF302000)", "SetRenderState(FogTableMode, 3)"}},
        {"exponential", [](cLayer& l) { l.SetExponentialFog(0.25f, 0xFF0000FF); },
         {"SetRenderState(FogEnable, 1)", "SetRenderState(FogDensity, 0.25)", "SetRenderState(FogColor, 0xFF0000FF)",
          "SetRenderState(FogTableMode, 1)"}},
    };
    cLayer* layer = AddLayer(128);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one layer, so the fog of the case before has to be removed first.
        layer->DisableFog();
        c.set(*layer);
        EXPECT_EQ(FrameCalls({"SetRenderState(Fog"}), c.calls);
    }
}

TEST_F(RendererFrameTest, LightsFillTheEightSlots)
{
    cLayer* layer = AddLayer(128);
    cLight sun, lamp, unlit, off;
    sun.SetDirectional(cVector{0.0f, 0.0f, 2.0f}, 0xFF804020, 1.0f);
    lamp.SetPoint(cVector{1.0f, 2.0f, 3.0f}, 2.0f, 0.0f, 0xFFFFFFFF);
    unlit.type = 5;  // an unknown type is switched off
    cArray<cLight*> list;
    for (cLight* light : {&sun, &lamp, &unlit, &off})
    {
        list.Add(light);
    }
    layer->SetLights(&list);

    Lines calls = FrameCalls({"SetLight", "LightEnable"});
    // Slots follow the order of the list. The unknown type and the default-constructed light are
    // disabled in slots 2 and 3 without a SetLight, and slots 4 to 7, beyond the list, are
    // disabled too so that no older light stays on.
    EXPECT_EQ(calls, (Lines{"SetLight(0, 3)", "LightEnable(0, 1)", "SetLight(1, 1)", "LightEnable(1, 1)",
                            "LightEnable(2, 0)", "LightEnable(3, 0)", "LightEnable(4, 0)", "LightEnable(5, 0)",
                            "LightEnable(6, 0)", "LightEnable(7, 0)"}));
    const DeviceState& state = Device()->GetState();
    const DeviceLight& directional = state.lights[0];
    EXPECT_EQ(directional.type, uint32_t(kLightDirectional));
    EXPECT_FLOAT_EQ(directional.direction.z, 1.0f) << "normalised by the record";
    EXPECT_FLOAT_EQ(directional.range, 1000.0f);
    // Intensity is halved on its way to the device: red 0x80 is 128, and 128 x 1.0 x 0.5 / 255 is
    // about 0.25. The lamp's intensity of 2.0 makes up for the half, so its white reaches 1.0.
    EXPECT_FLOAT_EQ(directional.diffuse.r, 128.0f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(directional.diffuse.g, 64.0f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(directional.diffuse.b, 32.0f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(directional.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(directional.specular.r, directional.diffuse.r);
    EXPECT_FLOAT_EQ(directional.ambient.r, 0.0f);
    const DeviceLight& point = state.lights[1];
    EXPECT_EQ(point.type, uint32_t(kLightPoint));
    EXPECT_FLOAT_EQ(point.position.y, 2.0f);
    EXPECT_FLOAT_EQ(point.range, 300.0f);
    EXPECT_FLOAT_EQ(point.attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(point.attenuation1, 0.0f);
    EXPECT_FLOAT_EQ(point.attenuation2, 50000.0f) << "a light without a positive range";
    EXPECT_FLOAT_EQ(point.diffuse.r, 1.0f);

    // The layer's list holds pointers, so a change to the light shows in the next frame without
    // setting the list again. A positive range gives 0.1 / 50 = 0.002 in place of the fixed 50000.
    lamp.range = 50.0f;
    Renderer().Frame(0.02f);
    EXPECT_FLOAT_EQ(Device()->GetState().lights[1].attenuation2, 0.1f / 50.0f);

    // A layer without a light list leaves the slots as they were.
    cLayer* gui = AddLayer(5000);
    (void)gui;
    // The list is local to the test while the layer lives as long as the fixture, so this also
    // ends the layer's use of it in time.
    layer->SetLights(nullptr);
    EXPECT_TRUE(FrameCalls({"SetLight", "LightEnable"}).empty());
    EXPECT_TRUE(Device()->GetState().lightEnabled[0]);
}

TEST_F(RendererFrameTest, EachLayerStartsFromTheDefaultStatesAndItsOwnCamera)
{
    // The world layer leaves behind lighting, a moved view and a hand-set projection, each of
    // which would spoil the GUI layer if it carried over.
    cLayer* world = AddLayer(128);
    cMaterial* lit = AddMaterial("lit");
    lit->GetRenderStates().lighting = 1;
    AddMesh(world, 1, lit);
    world->GetView().SetTranslation(cVector{0.0f, 0.0f, 10.0f});
    world->SetProjectionMode(cLayer::kProjectionFixed);
    world->GetProjection().m[0] = 3.0f;
    cLayer* gui = AddLayer(5000, true);
    gui->SetOrthographic(0.0f, 1600.0f, 1200.0f, 0.0f);

    Lines calls = FrameCalls({"SetRenderState(Lighting", "SetTransform(View", "SetTransform(Projection"});
    // The 0 comes before the second pair of matrices: the defaults are restored when the GUI layer
    // starts, not when the world layer ends its last material.
    EXPECT_EQ(calls, (Lines{"SetTransform(Projection)", "SetTransform(View)", "SetRenderState(Lighting, 1)",
                            "SetRenderState(Lighting, 0)", "SetTransform(Projection)", "SetTransform(View)"}));
    // A depth offset of 10 here would be the world's view. The projection likewise must be the
    // GUI's 2 / 1600 = 0.00125 and not the world's 3.
    EXPECT_FLOAT_EQ(Device()->GetState().Get(TransformType::View).m[3][2], 0.0f);
    EXPECT_FLOAT_EQ(Device()->GetState().Get(TransformType::Projection).m[0][0], 2.0f / 1600.0f);
}

}  // namespace
