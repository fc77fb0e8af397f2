// The GUI root's life: what Init builds (projection, layer order, faders,
// pointer, fonts), what Shutdown deletes, the font table and its records read
// from ".qfm" files, and the pointer following the custom-cursors setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cQorrin.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/cFader.h"
#include "engine/gui/cFont.h"
#include "engine/gui/cMousePointer.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace
{

class cGuiRootTest : public cGuiTest
{
protected:
    std::vector<std::string> TopLevelNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < root->GetBodyCount(); ++i)
        {
            names.push_back(root->GetBody(i)->GetName().GetText());
        }
        return names;
    }

    // Little-endian 16-bit widths, 64 to a full cell.
    static std::vector<uint8_t> Metrics(const std::vector<uint16_t>& values)
    {
        std::vector<uint8_t> bytes;
        for (uint16_t value : values)
        {
            bytes.push_back(uint8_t(value));
            bytes.push_back(uint8_t(value >> 8));
        }
        return bytes;
    }
};

TEST_F(cGuiRootTest, InitBuildsTheLayerFadersPointerAndFonts)
{
    EXPECT_EQ(std::string(root->GetTag().GetText()), "INTERFACE");
    EXPECT_EQ(std::string(root->GetName().GetText()), "Interface");
    EXPECT_EQ(root->GetPriority(), 5000);
    EXPECT_TRUE(root->IsBodyTree());
    EXPECT_TRUE(root->UpdatesBodies());
    EXPECT_EQ(cInterface::GetCurrent(), root);
    EXPECT_TRUE(display.Renderer().GetLayers().Contains(root));

    // Top-left origin, y down: (x, y, z) -> (2x / W - 1, 1 - 2y / H, 0.0005 z + 0.5).
    const cMatrix& projection = root->GetProjection();
    EXPECT_FLOAT_EQ(projection.At(0, 0), 2.0f / kVirtualWidth);
    EXPECT_FLOAT_EQ(projection.At(1, 1), -2.0f / 1200.0f);
    EXPECT_FLOAT_EQ(projection.At(2, 2), 0.0005f);
    EXPECT_FLOAT_EQ(projection.At(3, 0), -1.0f);
    EXPECT_FLOAT_EQ(projection.At(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(projection.At(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(projection.At(3, 3), 1.0f);
    EXPECT_EQ(root->GetProjectionMode(), int(cLayer::kProjectionFixed));

    // Sorted by ascending priority: the drawing order and the key broadcast follow it.
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"BottomFader", "MiddleFader", "MousePointer", "TopFader"}));
    EXPECT_EQ(root->GetBottomFader()->GetPriority(), 0);
    EXPECT_EQ(root->GetMiddleFader()->GetPriority(), 3000);
    EXPECT_EQ(root->GetMousePointer()->GetPriority(), 4000);
    EXPECT_EQ(root->GetTopFader()->GetPriority(), 6000);
    EXPECT_EQ(root->GetMousePointer()->GetParent(), root);

    // Every start opens from black, clearing over two seconds.
    cFader* top = root->GetTopFader();
    EXPECT_EQ(top->GetState(), int(cFader::kFadingOut));
    EXPECT_EQ(top->GetLevel(), 1.0f);
    EXPECT_FLOAT_EQ(top->GetSpeed(), 0.5f);
    EXPECT_TRUE(top->IsActive());
    EXPECT_FALSE(root->GetMiddleFader()->IsActive());
    EXPECT_EQ(root->GetMousePointer()->GetLook(), int(cMousePointer::kLookImage));

    EXPECT_EQ(root->GetFontCount(), 2);
    EXPECT_EQ(std::string(root->GetFont(false, "system")->GetName().GetText()), "system");
    EXPECT_EQ(std::string(root->GetFont(false, "menufont_01")->GetName().GetText()), "menufont_01");

    // A second Init builds nothing more.
    root->Init();
    EXPECT_EQ(root->GetBodyCount(), 4);
    EXPECT_EQ(root->GetFontCount(), 2);
}

TEST_F(cGuiRootTest, ShutdownDeletesTheTopLevelWidgetsAndLeavesTheRenderer)
{
    cInterfaceObject* panel = Widget("Panel", 0, 0, 100, 100);
    Widget("Child", 0, 0, 10, 10, panel);
    // Listed twice, and a child also listed at the top: each is deleted once.
    root->AddWidget(panel);
    cInterfaceObject* both = Widget("Both", 0, 0, 10, 10, panel);
    root->AddBody(both);
    // A model the loading screen adds to the GUI layer stays the layer's.
    auto* rectangle = QNEW cRectangle();
    root->AddModel(rectangle);
    // Another root came and went: this one is no longer the current root, yet it deletes its
    // widgets as the current one.
    {
        cInterface other;
    }
    ASSERT_EQ(cInterface::GetCurrent(), nullptr);

    root->Shutdown();
    EXPECT_TRUE(root->IsShutDown());
    EXPECT_FALSE(root->IsInitialised());
    EXPECT_EQ(root->GetFontCount(), 0);
    EXPECT_EQ(root->GetMousePointer(), nullptr);
    EXPECT_EQ(root->GetTopFader(), nullptr);
    EXPECT_EQ(root->GetBodyCount(), 1) << "only the layer's own body is left";

    cLayer* layer = root;
    delete root;
    root = nullptr;
    EXPECT_FALSE(display.Renderer().GetLayers().Contains(layer)) << "a deleted GUI root leaves the renderer's list";
    // The heap check at the end shows that every widget, model and font went.
}

// Mended: Shutdown takes the layer out of the renderer's list that Init put it in, so a root
// initialised again is updated and drawn once a frame, not once per Init.
TEST_F(cGuiRootTest, ShutdownAndInitAgainLeaveTheLayerInTheRendererOnce)
{
    struct cCountingWidget : cInterfaceObject
    {
        void Update(float step, float frameTime) override
        {
            updates++;
            cInterfaceObject::Update(step, frameTime);
        }
        int updates = 0;
    };
    auto listed = [&] {
        int count = 0;
        for (cLayer* layer : display.Renderer().GetLayers())
        {
            count += layer == root ? 1 : 0;
        }
        return count;
    };
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        root->Shutdown();
        EXPECT_EQ(listed(), 0) << "a shut-down root is not drawn";
        root->Init();
        EXPECT_TRUE(root->IsInitialised());
        EXPECT_EQ(listed(), 1);
        EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"BottomFader", "MiddleFader", "MousePointer", "TopFader"}));
        EXPECT_EQ(root->GetFontCount(), 2);

        auto* counting = QNEW cCountingWidget;
        root->AddWidget(counting);
        display.Renderer().Frame(0.02f);
        EXPECT_EQ(counting->updates, 1) << "one update a frame";
    }
}

TEST_F(cGuiRootTest, FontTableLoadsOnDemandAndFallsBackToTheFirst)
{
    EXPECT_EQ(root->GetFont(false, "SYSTEM"), root->GetFont(false, "system")) << "no exact match: the first font";
    EXPECT_EQ(root->GetFontCount(), 2);

    cFont* loaded = root->GetFont(true, "title");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(loaded->GetName().GetText()), "title");
    EXPECT_EQ(root->GetFontCount(), 3);
    EXPECT_EQ(root->GetFont(true, "title"), loaded) << "loaded once";

    cInterface empty;
    EXPECT_EQ(empty.GetFont(false, "system"), nullptr);
}

TEST_F(cGuiRootTest, FontRecordsReadTheirWidthsAndKeepTheirAtlas)
{
    // 512 bytes for glyphs 0-255 and more bytes after them that are ignored.
    std::vector<uint16_t> values(256, 64);
    values[65] = 32;
    values[255] = 128;
    values.push_back(16);
    WriteDataFile("Data/FontMetrics/full.qfm", Metrics(values));
    WriteDataFile("Data/FontMetrics/short.qfm", Metrics({32, 48, 16}));
    WriteDataFile("Data/Textures/Fonts/full.qtx", QtxBytes(16, 16, 16, 16));

    cFont* full = root->LoadFont("full");
    cFont* shortFile = root->LoadFont("short");
    cFont* missing = root->LoadFont("missing");

    struct cCase
    {
        cFont* font;
        int glyph;
        float width;
    };
    const cCase cases[] = {
        {full, 0, 1.0f},         {full, 65, 0.5f},       {full, 255, 2.0f},     {full, 256, 1.0f},
        {full, 1023, 1.0f},      {full, 1024, 1.0f},     {full, -1, 1.0f},      {shortFile, 0, 0.5f},
        {shortFile, 1, 0.75f},   {shortFile, 2, 0.25f},  {shortFile, 3, 1.0f},  {missing, 65, 1.0f},
    };
    for (const cCase& test : cases)
    {
        EXPECT_EQ(test.font->GetWidth(test.glyph), test.width)
            << test.font->GetName().GetText() << " glyph " << test.glyph;
    }

    cResourceManager* resources = cResourceManager::Get();
    ASSERT_NE(full->GetTexture(), nullptr);
    EXPECT_EQ(full->GetTexture(), resources->GetTexture("Fonts/full", false));
    EXPECT_EQ(full->GetTexture()->GetUsedWidth(), 16u);
    EXPECT_TRUE(full->GetTexture()->IsKept());
    ASSERT_NE(missing->GetTexture(), nullptr) << "a missing atlas still gives a registered texture";
    EXPECT_TRUE(missing->GetTexture()->IsKept());

    // A second record of the same font shares the atlas instead of destroying it.
    cFont* again = root->LoadFont("full");
    EXPECT_EQ(again->GetTexture(), full->GetTexture());
    EXPECT_EQ(full->GetTexture()->GetUsedWidth(), 16u);
    resources->PurgeUnused();
    EXPECT_EQ(resources->GetTexture("Fonts/full", false), full->GetTexture()) << "kept textures survive a purge";
}

TEST_F(cGuiRootTest, PointerIsDrawnOnlyWithCustomCursors)
{
    cMousePointer* pointer = root->GetMousePointer();
    Frame();
    EXPECT_TRUE(pointer->IsActive()) << "no application: the engine draws its own pointer";

    cQorrin application;
    application.customCursors = false;
    Mouse(300, 200);
    Frame();
    EXPECT_FALSE(pointer->IsActive());
    EXPECT_EQ(pointer->GetX(), 300.0f) << "it still follows the mouse";
    application.customCursors = true;
    Frame();
    EXPECT_TRUE(pointer->IsActive());
}

TEST_F(cGuiRootTest, RemovedWidgetIsNeitherDeletedNorPicked)
{
    cInterfaceObject* widget = Widget("W", 100, 100, 100, 100);
    root->AddWidget(widget);  // listed twice
    root->RemoveWidget(widget);
    EXPECT_EQ(widget->GetParent(), nullptr);
    EXPECT_EQ(root->GetBodyCount(), 4) << "only the faders and the pointer are listed";
    root->SetMousePosition(150, 150);
    EXPECT_EQ(root->Pick(true), nullptr);
    delete widget;
}
}  // namespace
