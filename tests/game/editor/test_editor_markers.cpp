// Markers and grids on the fixture world: one marker per direct child (sub-objects on
// request), none for the camera, particle holders or the ray; removal in one refresh and
// through the world's forget pass; markers never push what they sit on; labels over their
// entities, showing their names and tags; grid properties; no contact warnings from the helpers;
// and a marker's shapes, its outline held inside the marker, through every way a marker goes.
#include "tests/game/editor/EditorTestSupport.h"

namespace
{
using cEditorMarkerTest = cEditorTest;

TEST_F(cEditorMarkerTest, EditModeMarksEveryDirectChildButTheCameraParticleHoldersAndTheRayAndSendsOneTree)
{
    game.sent.clear();
    Run("Editor/EditMode 1");
    Frames(2);
    EXPECT_EQ(SentNamed("treedata").size(), 1u);
    int expected = 0;
    for (int i = 0; i < world->GetChildCount(); ++i)
    {
        cBody* child = cBody::FromModule(world->GetChild(i));
        const bool unmarked = child->GetTag() == "CAMERA" || child->GetTag() == "PARTICLEHOLDER" ||
                              child == editor->GetSelectRay();
        SCOPED_TRACE(child->GetName().GetText());
        cEditorObject* marker = editor->FindMarkerOf(child);
        EXPECT_EQ(marker == nullptr, unmarked);
        if (marker != nullptr)
        {
            EXPECT_EQ(marker->GetName(), "EO_" + child->GetName());
            expected++;
        }
    }
    EXPECT_EQ(editor->GetMarkers().GetCount(), expected);
    EXPECT_NE(Marker("Sun"), nullptr);
    EXPECT_NE(Marker("MainGrid"), nullptr);
    EXPECT_EQ(editor->FindMarkerOf(world->GetCamera()), nullptr);
    EXPECT_EQ(editor->FindMarkerOf(gate), nullptr);

    // A particle holder made later gets none either.
    Run("GameWorld/SpawnEntity Smoke PARTICLEHOLDER");
    Frames(2);
    ASSERT_NE(world->FindEntity("Smoke"), nullptr);
    EXPECT_EQ(editor->FindMarkerOf(world->FindEntity("Smoke")), nullptr);
}

TEST_F(cEditorMarkerTest, EachLabelStandsOverItsEntityAndFollowsItWhenItMoves)
{
    StartEditing();
    const auto expectOver = [](cEditorObject* marker) {
        const cVector at = marker->GetEntity()->GetWorldPosition();
        const cVector label = marker->GetLabel().GetWorldMatrix().GetTranslation();
        EXPECT_FLOAT_EQ(label.x, at.x - cEditorObject::kLabelWidth * 0.5f);
        EXPECT_FLOAT_EQ(label.y, at.y - marker->GetRadius());
        EXPECT_FLOAT_EQ(label.z, at.z);
    };
    for (const char* name : {"Level", "Start1", "Way1"})
    {
        SCOPED_TRACE(name);
        ASSERT_NE(Marker(name), nullptr);
        expectOver(Marker(name));
    }
    Run("Editor/SelectEntity Way1");
    Run("Editor/sep Position 70 -20 5");
    Frames(2);
    SCOPED_TRACE("moved");
    expectOver(Marker("Way1"));
    EXPECT_FLOAT_EQ(Marker("Way1")->GetLabel().GetWorldMatrix().GetTranslation().x, 70.0f - 64.0f);
}

// The label is checked against the entity every frame without making its text: a rename of
// any length, and names with the label's own brackets, show as name + "[" + tag + "]".
TEST_F(cEditorMarkerTest, EachLabelShowsItsEntitysNameAndTagThroughEveryRename)
{
    StartEditing();
    cEditorObject* marker = Marker("Way1");
    ASSERT_NE(marker, nullptr);
    cBody* way = marker->GetEntity();
    const cString tag = way->GetTag();
    EXPECT_EQ(marker->GetLabel().GetText(), "Way1[" + tag + "]");
    for (const char* renamed : {"Way2", "W", "AMuchLongerWaypointName", "Way1[", "Way", "[Way]", "Way1"})
    {
        SCOPED_TRACE(renamed);
        way->SetName(renamed);
        Frames(1);
        EXPECT_EQ(marker->GetLabel().GetText(), cString(renamed) + "[" + tag + "]");
    }
}

TEST_F(cEditorMarkerTest, SubObjectsAddTheGrandchildsMarkerAndTakeItAwayAgain)
{
    StartEditing();
    EXPECT_EQ(Marker("Level|Gate"), nullptr);
    Run("Editor/sp View_SubObjects 1");
    ASSERT_NE(Marker("Level|Gate"), nullptr);
    EXPECT_EQ(Marker("Level|Gate")->GetEntity(), gate);
    ASSERT_EQ(SentNamed("treedata").size(), 1u);
    EXPECT_NE(SentNamed("treedata")[0].data.find("\r\nLevel|Gate\r\n"), std::string::npos);
    Run("Editor/sp View_SubObjects 0");
    EXPECT_EQ(Marker("Level|Gate"), nullptr);
    EXPECT_NE(Marker("Level"), nullptr);
    EXPECT_EQ(SentNamed("treedata").size(), 2u);
}

TEST_F(cEditorMarkerTest, TwoNeighbouringMarkersWhoseEntitiesLeftTheWorldGoInOneRefresh)
{
    StartEditing();
    const cArray<cEditorObject*>& markers = editor->GetMarkers();
    ASSERT_GE(markers.GetCount(), 3);
    // Two entities next to each other in the markers list leave the world alive.
    cBody* first = markers[0]->GetEntity();
    cBody* second = markers[1]->GetEntity();
    ASSERT_EQ(first->GetTag(), "LIGHT");
    world->RemoveChild(first);
    world->RemoveChild(second);
    editor->RefreshHelpers();
    EXPECT_EQ(editor->FindMarkerOf(first), nullptr);
    EXPECT_EQ(editor->FindMarkerOf(second), nullptr);
    // Back in, as the world owned them; the next refresh marks them again.
    first->AddToParent(world);
    second->AddToParent(world);
    editor->RefreshHelpers();
    EXPECT_NE(editor->FindMarkerOf(first), nullptr);
    EXPECT_NE(editor->FindMarkerOf(second), nullptr);
}

TEST_F(cEditorMarkerTest, EntitiesDeletedBehindTheEditorTakeTheirMarkersAndSelectionWithThem)
{
    StartEditing();
    Run("Editor/sp View_SubObjects 1");
    Run("Editor/SelectEntity Level|Gate");
    ASSERT_NE(Marker("Level|Gate"), nullptr);
    // The parent goes by script: the child's marker, the primary and the selection go too.
    Run("GameWorld/DespawnEntity Level");
    EXPECT_EQ(Marker("Level"), nullptr);
    EXPECT_EQ(Marker("Level|Gate"), nullptr);
    EXPECT_EQ(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetSelection().GetCount(), 0);
    game.sent.clear();
    Frames(2);
    // The next refresh tells the external editor once.
    ASSERT_EQ(SentNamed("treedata").size(), 1u);
    EXPECT_EQ(SentNamed("treedata")[0].data.find("Level"), std::string::npos);
    Run("GameWorld/DespawnEntity Way1");
    EXPECT_EQ(Marker("Way1"), nullptr);
    Frames(2);
    // Editor helpers removed by script are forgotten too.
    Run("GameWorld/DespawnEntity SupportGrid");
    EXPECT_EQ(editor->GetSupportGrid(), nullptr);
    Frames(2);
    EXPECT_NE(editor->GetSupportGrid(), nullptr);
}

TEST_F(cEditorMarkerTest, AnEntityMovedBySepStaysPutForAHundredStepsUnderItsMarker)
{
    StartEditing();
    Run("GameWorld/SpawnEntity Beetle BUG");
    Frames(2);
    ASSERT_NE(Marker("Beetle"), nullptr);
    Run("Editor/SelectEntity Beetle");
    Run("Editor/sep Position 5 6 0");
    cBody* rock = world->FindEntity("Beetle");
    Frames(100);
    EXPECT_EQ(rock->GetPosition().x, 5.0f);
    EXPECT_EQ(rock->GetPosition().y, 6.0f);
    EXPECT_EQ(rock->GetPosition().z, 0.0f);
    EXPECT_EQ(Marker("Beetle")->GetPosition().x, 5.0f);
    EXPECT_EQ(CountConsoleLinesContaining("TestContact not implemented"), 0);
}

TEST_F(cEditorMarkerTest, GridPropertiesAreKeptInTheModelClampedAndReadBackAsText)
{
    StartEditing();
    ceGrid* grid = editor->GetSupportGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetStringProperty("Color"), "ff202050");
    EXPECT_EQ(grid->GetStringProperty("ColorHighlight"), "ff404060");
    EXPECT_EQ(grid->GetProperty("Spacing"), 1.0f);
    EXPECT_EQ(grid->GetProperty("Size"), 50.0f);
    ceGrid* main = editor->GetMainGrid();
    EXPECT_EQ(main->GetProperty("Spacing"), 10.0f);
    EXPECT_EQ(main->GetProperty("Size"), 25.0f);
    EXPECT_EQ(main->GetProperty("HighlightEvery"), 5.0f);

    struct
    {
        const char* name;
        float written;
        float read;
    } cases[] = {{"Size", 5000.0f, 1000.0f}, {"Size", -3.0f, 0.0f},          {"Size", 12.7f, 12.0f},
                 {"HighlightEvery", 0.0f, 1.0f}, {"HighlightEvery", -4.0f, 1.0f}, {"Spacing", 2.5f, 2.5f}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::string(each.name) + " " + std::to_string(each.written));
        main->SetProperty(each.name, each.written);
        EXPECT_EQ(main->GetProperty(each.name), each.read);
    }
    main->SetStringProperty("Color", "not a colour");
    EXPECT_EQ(main->GetStringProperty("Color"), "0");
    Frames(2);
}

TEST_F(cEditorMarkerTest, HelpersShowAsBlueFourCorneredMarkersWhenAskedAndNothingWarnsAboutContacts)
{
    StartEditing();
    Run("GameWorld/SpawnEntity Drop BUG");
    Frames(3);
    cEditorObject* grid = Marker("MainGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsHidden());
    EXPECT_FALSE(grid->IsCollidable());
    Run("Editor/sp View_HelperObjects 1");
    Frames(2);
    EXPECT_FALSE(grid->IsHidden());
    EXPECT_TRUE(grid->IsCollidable());
    EXPECT_EQ(grid->GetMarkerShape()->GetPointsPerRing(), 4);
    EXPECT_EQ(grid->GetOutlineShape()->GetCenterColor(), 0xFF0000FFu);
    Run("Editor/sp View_Helpers 0");
    Frames(2);
    EXPECT_TRUE(editor->GetMainGrid()->IsHidden());
    Frames(50);
    EXPECT_EQ(CountConsoleLinesContaining("TestContact not implemented"), 0);
}

TEST_F(cEditorMarkerTest, AMarkersShapesDrawInOrderWithTheOutlineHeldInTheMarkerThroughEveryWayItGoes)
{
    StartEditing();
    Run("GameWorld/SpawnEntity Drop BUG");
    Run("GameWorld/SpawnEntity Stay BUG");
    Frames(2);
    for (const char* name : {"Drop", "Stay"})
    {
        SCOPED_TRACE(name);
        cEditorObject* marker = Marker(name);
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(marker->GetVelocityArrow(), nullptr);
        ASSERT_EQ(marker->GetModelCount(), 3 + marker->GetConnectionArrowCount());
        EXPECT_EQ(marker->GetModel(0), marker->GetMarkerShape());
        EXPECT_EQ(marker->GetModel(1), marker->GetOutlineShape());
        EXPECT_EQ(marker->GetModel(2), marker->GetVelocityArrow());
        EXPECT_EQ(marker->GetOutlineShape()->GetOwner(), marker);
        // Read with the marker's own lines when thousands are cleared.
        const auto* begin = reinterpret_cast<const char*>(marker);
        const auto* outline = reinterpret_cast<const char*>(marker->GetOutlineShape());
        EXPECT_TRUE(outline >= begin && outline + sizeof(cRadialPoly) <= begin + sizeof(cEditorObject));
    }
    // One marker goes with its entity, the rest with edit mode; the sanitizer builds see that
    // the outline is never freed as a block of its own.
    Run("GameWorld/DespawnEntity Drop");
    Frames(2);
    EXPECT_EQ(Marker("Drop"), nullptr);
    ASSERT_NE(Marker("Stay"), nullptr);
    Run("Editor/EditMode 0");
    Frames(2);
    EXPECT_EQ(editor->GetMarkers().GetCount(), 0);
}
} // namespace
