// The editor's command lines on the fixture world: property setting over the selection,
// renaming with the markers' new paths, the editor's own name beside its view switches,
// selecting by path, the type list of create mode, and the values it refuses.
#include "tests/game/editor/EditorTestSupport.h"

namespace
{
using cEditorCommandTest = cEditorTest;

// Three shift-clicks build the selection, one command writes to all three entities, then the same
// command runs with nothing selected. The values are absolute and not offsets, so the three end on
// the same point.
TEST_F(cEditorCommandTest, SepPositionMovesAllThreeSelectedEntitiesAndLeavesTheLockedWorldAlone)
{
    StartEditing();
    Run("Editor/FunctionMode fm_select");
    cEditorObject* start = Marker("Start1");
    cEditorObject* way = Marker("Way1");
    cEditorObject* level = Marker("Level");
    ASSERT_TRUE(start != nullptr && way != nullptr && level != nullptr);
    // Shift goes down as its own event and stays down until the release after the loop; without it
    // a click would replace the selection and just one entity would be left.
    Send(kWidgetKeyDown, float(cEditor::kKeyLeftShift));
    // Start1 comes last because the marker added last becomes the primary, which is checked below.
    for (cEditorObject* marker : {way, level, start})
    {
        MoveMouseOver(marker);
        ASSERT_EQ(editor->GetSelectRay()->GetHit(), marker);
        Click(0);
    }
    Send(kWidgetKeyUp, float(cEditor::kKeyLeftShift));
    ASSERT_EQ(editor->GetSelection().GetCount(), 3);
    ASSERT_EQ(editor->GetPrimary(), start);

    Run("Editor/sep Position 1 2 3");
    for (const char* name : {"Start1", "Way1", "Level"})
    {
        SCOPED_TRACE(name);
        cVector p = world->FindEntity(name)->GetPosition();
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.y, 2.0f);
        EXPECT_EQ(p.z, 3.0f);
    }

    // Nothing selected: the world is the target; its Position is locked, its fog is not.
    Run("Editor/SelectEntity null");
    // Read after the deselect and before the locked write, so the comparison below covers just
    // that write.
    const cVector before = world->GetPosition();
    Run("Editor/sep Position 7 8 9");
    Run("Editor/sep FogStart 12");
    EXPECT_EQ(world->GetPosition().x, before.x);
    // The fog write shows that the command did reach the world, so the unchanged Position comes
    // from its lock and not from a missing target.
    EXPECT_EQ(world->GetProperty("FogStart"), 12.0f);
    // Still 1 and not 7: an entity that has left the selection no longer takes the values.
    EXPECT_EQ(world->FindEntity("Way1")->GetPosition().x, 1.0f);
}

TEST_F(cEditorCommandTest, SepNameRenamesTheEntityAndItsMarkerSendsThePropertiesAndDeletesCleanly)
{
    StartEditing();
    Run("Editor/SelectEntity Way1");
    cEditorObject* marker = Marker("Way1");
    ASSERT_NE(marker, nullptr);
    // Held by pointer, because the renames below make a lookup by the old name fail.
    cBody* entity = marker->GetEntity();
    // The fixture's other Gate sits under Level, so the name is free among the world's direct
    // children and is taken unchanged.
    Run("Editor/sep Name Gate");
    EXPECT_EQ(entity->GetName(), "Gate");
    EXPECT_EQ(marker->GetName(), "EO_Gate");
    EXPECT_EQ(editor->FindMarkerOf(entity), marker);
    ASSERT_FALSE(SentNamed("entityproperties").empty());
    // rfind from position 0 matches at the very start or nowhere, so a result of 0 means that the
    // message begins with the path and the tag, each ended by CR LF.
    EXPECT_EQ(SentNamed("entityproperties").back().data.rfind("Gate\r\nWAYPOINT\r\n", 0), 0u);

    // A name taken by a sibling gets the module's unique number; the marker follows it.
    Run("Editor/sep Name Level");
    EXPECT_NE(entity->GetName(), "Level");
    EXPECT_EQ(marker->GetName(), "EO_" + entity->GetName());

    Key(cEditor::kKeyDelete);
    EXPECT_EQ(editor->FindMarkerOf(entity), nullptr);
    EXPECT_EQ(world->FindEntity("Gate"), nullptr);
    Frames(3);
    Run("Editor/EditMode 0");
    EXPECT_EQ(editor->GetMarkers().GetCount(), 0);
    EXPECT_EQ(world->FindEntity("MainGrid"), nullptr);
    EXPECT_EQ(world->FindEntity("SupportGrid"), nullptr);
    EXPECT_EQ(world->FindEntity("SelectRayCast"), nullptr);
    // The world runs on with the markers, grids and ray gone, so a pointer left to one of them
    // could get used here.
    Frames(3);
}

TEST_F(cEditorCommandTest, TheEditorsNameLeavesEveryViewSwitchAloneAndASwitchAnswersToItsOwnName)
{
    StartEditing();
    std::vector<float> before;
    for (int id = 0; id < cEditor::kPropertyCount; ++id)
    {
        before.push_back(editor->GetViewValue(id));
    }
    // The name is written by command and by a direct call, so that neither route may take it for a
    // switch.
    Run("Editor/sp Name Bob");
    editor->SetStringProperty("Name", "Eve");
    Frames(2);
    for (int id = 0; id < cEditor::kPropertyCount; ++id)
    {
        EXPECT_EQ(editor->GetViewValue(id), before[size_t(id)]) << "switch " << id;
    }
    EXPECT_EQ(editor->GetName(), "Editor");
    cEditorObject* level = Marker("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->IsHidden());
    EXPECT_FALSE(level->GetLabel().IsHidden());

    // The switch itself, written and read by its name.
    Run("Editor/sp View_Entities 0");
    Frames(1);
    // Read by name here and by id once the switch is back at 1, so both ways must reach the same
    // value.
    EXPECT_EQ(editor->GetProperty("View_Entities"), 0.0f);
    EXPECT_TRUE(level->IsHidden());
    EXPECT_TRUE(level->GetLabel().IsHidden());
    Run("Editor/sp View_Entities 1");
    Frames(1);
    EXPECT_EQ(editor->GetViewValue(cEditor::kViewEntities), 1.0f);
    EXPECT_FALSE(level->IsHidden());
}

TEST_F(cEditorCommandTest, SelectEntityFindsAMarkerByItsPathAndNullDeselects)
{
    StartEditing();
    // Gate is a grandchild of the world and has a marker only while sub-objects are shown.
    Run("Editor/sp View_SubObjects 1");
    Run("Editor/SelectEntity Level|Gate");
    ASSERT_NE(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetPrimary()->GetEntity(), gate);
    EXPECT_EQ(editor->GetSelection().GetCount(), 1);
    ASSERT_EQ(SentNamed("entityproperties").size(), 1u);
    // The command separates the path with | while the message writes the same path with /.
    EXPECT_EQ(SentNamed("entityproperties")[0].data.rfind("Level/Gate\r\nWAYPOINT\r\n", 0), 0u);

    Run("Editor/SelectEntity null");
    EXPECT_EQ(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetSelection().GetCount(), 0);
    // Deselecting sends a properties message too, which makes two with the one from selecting.
    EXPECT_EQ(SentNamed("entityproperties").size(), 2u);
}

TEST_F(cEditorCommandTest, CreateModeByNameSendsTheTypeListInPrototypeOrder)
{
    StartEditing();
    Run("Editor/FunctionMode fm_create");
    EXPECT_EQ(editor->GetFunctionMode(), cEditor::kModeCreate);
    ASSERT_EQ(SentNamed("entitytypelist").size(), 1u);
    EXPECT_EQ(SentNamed("entitytypelist")[0].data,
              "BUG\r\nESSENCE\r\nFLOWER\r\nGAMEGIZMO\r\nLIGHT\r\nNECTAR\r\nPLAYER\r\nPROJECTILE\r\nSTART\r\n"
              "STATIC\r\nWAYPOINT\r\n");
    // Mode 3 is move, as the next test reads back; entering it must not send the type list again.
    Run("Editor/FunctionMode 3");
    EXPECT_EQ(SentNamed("entitytypelist").size(), 1u);
}

// Values the link may send that would break world files, paths or the editor's state.
TEST_F(cEditorCommandTest, UnusableNamesNumbersAndModesAreRefusedAndChangeNothing)
{
    StartEditing();
    Run("Editor/SelectEntity Way1");
    Run("Editor/FunctionMode 3");
    const cVector before = world->FindEntity("Way1")->GetPosition();
    // 1e39 is beyond the largest float, about 3.4e38, and 1e400 is beyond a double as well. The |
    // and / separate the parts of a path, so a name holding one could not be told from a path.
    const char* refused[] = {
        "Editor/sep Name",           "Editor/sep Name \"\"",     "Editor/sep Name a|b",
        "Editor/sep Name a/b",       "Editor/sep Position 1e39 0 0",
        "Editor/sep Position 1 -1e400", "Editor/EditMode 2",        "Editor/FunctionMode 7",
        "Editor/FunctionMode -1",    "Editor/SetCreateParams WAYPOINT a|b",
    };
    for (const char* line : refused)
    {
        SCOPED_TRACE(line);
        Run(line);
        ASSERT_NE(world->FindEntity("Way1"), nullptr);
        // The second position line starts with a usable 1, so a vector written part by part would
        // show up in x.
        EXPECT_EQ(world->FindEntity("Way1")->GetPosition().x, before.x);
        EXPECT_EQ(editor->GetEditMode(), 1);
        EXPECT_EQ(editor->GetFunctionMode(), cEditor::kModeMove);
        EXPECT_EQ(editor->GetCreateName(), "Unnamed");
    }
    EXPECT_EQ(Marker("Way1")->GetName(), "EO_Way1");
    // The one message allowed is from selecting Way1; a refused line that sent properties would
    // exceed it.
    EXPECT_TRUE(SentNamed("entityproperties").size() <= 1u);
}
} // namespace
