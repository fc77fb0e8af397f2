// The editor's mouse and keys through the HUD's listener on the fixture world: clicks and
// shift-clicks, a click on empty ground, drags that move or lift the selection, creating on
// the support grid, deleting with its refusals, and the events it must ignore.
#include "tests/game/editor/EditorTestSupport.h"

namespace
{
// Shift is pressed and released separately so that a test can hold it over several clicks, which
// is how these tests select more than one marker.
class cEditorInputTest : public cEditorTest
{
protected:
    void ShiftDown() { Send(kWidgetKeyDown, float(cEditor::kKeyLeftShift)); }
    void ShiftUp() { Send(kWidgetKeyUp, float(cEditor::kKeyLeftShift)); }

    // Points the mouse at the marker, lets frames pass so that the ray finds it, then clicks. A
    // failed ASSERT returns from this helper alone: the click is not sent and the test goes on to
    // its own checks.
    void ClickOn(cEditorObject* marker, int button = 0)
    {
        MoveMouseOver(marker);
        ASSERT_EQ(editor->GetSelectRay()->GetHit(), marker);
        Click(button);
    }
};

TEST_F(cEditorInputTest, TheSelectionKeepsTheOrderOfItsClicksAsMarkersLeaveItAndComeBack)
{
    StartEditing();
    Run("Editor/FunctionMode fm_select");
    ShiftDown();
    ClickOn(Marker("Start1"));
    ClickOn(Marker("Way1"));
    ClickOn(Marker("Level"));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"EO_Start1", "EO_Way1", "EO_Level"}));
    // Two leave before the next read: one clicked off, one as its entity goes.
    ClickOn(Marker("Start1"));
    Run("GameWorld/DespawnEntity Way1");
    // Despawning Way1 takes its marker out of the selection as well, and the list closes up
    // without a gap.
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"EO_Level"});
    EXPECT_FALSE(editor->IsSelected(Marker("Start1")));
    ClickOn(Marker("Start1"));
    ShiftUp();
    // Start1 was first before it left; coming back puts it at the end, behind Level.
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"EO_Level", "EO_Start1"}));
    EXPECT_TRUE(editor->IsSelected(Marker("Start1")));
}

TEST_F(cEditorInputTest, ClicksSelectShiftClicksAddAndAShiftClickOnASelectedOneHandsPrimaryToTheLastByName)
{
    StartEditing();
    Run("Editor/FunctionMode fm_select");
    cEditorObject* level = Marker("Level");
    cEditorObject* start = Marker("Start1");
    cEditorObject* way = Marker("Way1");
    ClickOn(level);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"EO_Level"});
    EXPECT_EQ(editor->GetPrimary(), level);
    // Without shift the click replaces the selection, so Level drops out.
    ClickOn(way);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"EO_Way1"});

    ShiftDown();
    ClickOn(start);
    ClickOn(level);
    EXPECT_EQ(editor->GetSelection().GetCount(), 3);
    EXPECT_EQ(editor->GetPrimary(), level);
    // Off again: the alphabetically last of Start1 and Way1 leads.
    ClickOn(level);
    EXPECT_FALSE(editor->IsSelected(level));
    // The clicks came as Way1, Start1, Level, so by click order Start1 would lead now; by name
    // Way1 sorts after Start1 and wins.
    EXPECT_EQ(editor->GetPrimary(), way);
    Frames(1);
    // The mouse still rests on Level, so after a frame it shows as hovered although it is no
    // longer selected.
    EXPECT_EQ(level->GetState(), cEditorObject::kLookHovered);
    EXPECT_EQ(start->GetState(), cEditorObject::kLookSelected);
    EXPECT_EQ(way->GetLabel().GetTopColor(), 0xFFFFFF80u);

    // A right click with shift held changes nothing.
    ClickOn(start, 2);
    EXPECT_EQ(editor->GetSelection().GetCount(), 2);
    EXPECT_TRUE(editor->IsSelected(start));
    ShiftUp();
    // Every click sends the properties, the material list just before.
    const std::vector<std::string> names = SentNames();
    // The record has not been cleared since editing began, so the loop covers the clicks of the
    // whole test.
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == "entityproperties")
        {
            // i is unsigned, so at 0 the i - 1 below would wrap to a huge index.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(names[i - 1], "materiallist");
        }
    }
}

TEST_F(cEditorInputTest, AClickOnEmptyGroundEmptiesTheSelectionUnlessShiftIsHeld)
{
    StartEditing();
    Run("Editor/FunctionMode fm_select");
    const struct
    {
        const char* name;
        bool shift;
        int button;
        size_t kept;  // selected markers after the click
    } cases[] = {
        {"left", false, 0, 0},
        {"middle", false, 1, 0},
        {"right", false, 2, 0},
        {"left with shift", true, 0, 2},
        {"right with shift", true, 2, 2},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A plain click drops whatever the previous case left selected, so each case starts from
        // Level and Way1.
        ClickOn(Marker("Level"));
        ShiftDown();
        ClickOn(Marker("Way1"));
        ASSERT_EQ(editor->GetSelection().GetCount(), 2);
        // The shifted cases keep the key down through the click on empty ground; the others
        // release it first and get a second release after the click.
        if (!testCase.shift)
        {
            ShiftUp();
        }
        MoveMouse(cVector{20.0f, 20.0f, 0.0f});
        ASSERT_EQ(editor->GetSelectRay()->GetHit(), nullptr) << "no marker there";
        game.sent.clear();
        Click(testCase.button);
        ShiftUp();
        EXPECT_EQ(editor->GetSelection().GetCount(), int(testCase.kept));
        EXPECT_EQ(editor->GetPrimary() != nullptr, testCase.kept != 0);
        for (cEditorObject* marker : editor->GetSelection())
        {
            EXPECT_NE(marker, nullptr);
        }
        // The record was cleared just before the click, so this message belongs to it. It goes out
        // even when shift keeps the selection as it was.
        EXPECT_EQ(SentNamed("entityproperties").size(), 1u);
    }
}

TEST_F(cEditorInputTest, ALeftDragMovesTheSelectionTogetherAndARightDragOfAHundredLiftsItByTen)
{
    StartEditing();
    Run("Editor/FunctionMode fm_move");
    cEditorObject* way = Marker("Way1");
    cEditorObject* level = Marker("Level");
    cBody* wayEntity = way->GetEntity();
    cBody* levelEntity = level->GetEntity();
    ClickOn(way);
    ShiftDown();
    ClickOn(level);
    ShiftUp();
    // Moving together means that this offset survives the drag, whatever the distance turns out to
    // be.
    const cVector offset = levelEntity->GetPosition() - wayEntity->GetPosition();

    // The last click left the mouse on Level, and the drag has to start on Way1.
    MoveMouseOver(way);
    // Read back from the world and not taken from the aimed point, since MoveMouse rounds to whole
    // window pixels.
    const cVector press = world->GetMousePosition();
    // Press and release are sent apart, because Click would end the drag before the mouse has
    // moved.
    Send(kWidgetMouseDown, 0.0f);
    ASSERT_EQ(editor->GetPressedMarker(), way);
    MoveMouse(press + cVector{60.0f, 40.0f, 0.0f});
    Frames(3);
    EXPECT_TRUE(editor->IsDragging());
    Send(kWidgetMouseUp, 0.0f);
    const cVector moved = wayEntity->GetPosition();
    // 20 and 10 are the x and y of Way1 before the drag. The two differences are added, so 0.7 in
    // each makes 1.4 and passes.
    EXPECT_GT(std::fabs(moved.x - 20.0f) + std::fabs(moved.y - 10.0f), 1.0f) << "the drag moved nothing";
    const cVector kept = levelEntity->GetPosition() - wayEntity->GetPosition();
    EXPECT_NEAR(kept.x, offset.x, 1e-3f);
    EXPECT_NEAR(kept.y, offset.y, 1e-3f);
    EXPECT_NEAR(kept.z, offset.z, 1e-3f);

    // Right drag: 100 units lower on the screen is +10 along z for both.
    Frames(2);
    // The left drag has carried Way1 away from its old place, so the mouse is aimed at it again.
    MoveMouseOver(way);
    const cVector wayBefore = wayEntity->GetPosition();
    const cVector levelBefore = levelEntity->GetPosition();
    const cVector rightPress = world->GetMousePosition();
    Send(kWidgetMouseDown, 2.0f);
    ASSERT_EQ(editor->GetPressedMarker(), way);
    MoveMouse(rightPress + cVector{0.0f, 100.0f, 0.0f});
    Send(kWidgetMouseUp, 2.0f);
    const float dy = world->GetMousePosition().y - rightPress.y;
    // The lift is a tenth of the real mouse travel: 100 gives 10, and if pixel rounding made it
    // 99.5 the expected lift would be 9.95.
    EXPECT_NEAR(wayEntity->GetPosition().z, wayBefore.z + dy * 0.1f, 1e-3f);
    // Keeps the check above meaningful: with no mouse travel at all, dy would be 0 and an entity
    // that never rose would pass.
    EXPECT_NEAR(dy, 100.0f, 2.0f);
    EXPECT_NEAR(levelEntity->GetPosition().z - levelBefore.z, wayEntity->GetPosition().z - wayBefore.z, 1e-3f);
}

TEST_F(cEditorInputTest, ALeftPressOnEmptyGroundInCreateModeMakesTheEntityThereAndSelectsIt)
{
    StartEditing();
    Run("Editor/SetCreateParams START Made");
    Run("Editor/FunctionMode fm_create");
    MoveMouse(cVector{100.0f, 1100.0f, 0.0f});
    ASSERT_EQ(editor->GetSelectRay()->GetHit(), nullptr);
    cVector expected;
    // Taken before the press, this is the point where the ray meets the support grid, and the new
    // entity must stand exactly there in x and y.
    ASSERT_TRUE(editor->GetSelectRay()->GetContactPoint(editor->GetSupportGrid(), expected));
    game.sent.clear();
    Send(kWidgetMouseDown, 0.0f);
    // Looked up with no frame and no release in between: the entity, its marker and the selection
    // must exist once the press event returns.
    cBody* made = world->FindEntity("Made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTag(), "START");
    EXPECT_EQ(made->GetPosition().x, expected.x);
    EXPECT_EQ(made->GetPosition().y, expected.y);
    ASSERT_NE(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetPrimary()->GetEntity(), made);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"EO_Made"});
    const std::vector<std::string> names = SentNames();
    // The tree, the material list and the properties make three; the tree must come first and the
    // properties last.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "treedata");
    EXPECT_EQ(names[names.size() - 1], "entityproperties");
    Send(kWidgetMouseUp, 0.0f);

    // A class without markers is made but selects nothing (the selection stays); the tree
    // still goes out.
    Run("Editor/SetCreateParams CAMERA Eye");
    // 200 units along from the first spot, so that the marker of Made is not under the ray, as the
    // next line checks.
    MoveMouse(cVector{300.0f, 1100.0f, 0.0f});
    ASSERT_EQ(editor->GetSelectRay()->GetHit(), nullptr);
    game.sent.clear();
    Send(kWidgetMouseDown, 0.0f);
    Send(kWidgetMouseUp, 0.0f);
    ASSERT_NE(world->FindEntity("Eye"), nullptr);
    EXPECT_EQ(editor->FindMarkerOf(world->FindEntity("Eye")), nullptr);
    ASSERT_NE(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetPrimary()->GetEntity(), made);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"EO_Made"});
    EXPECT_EQ(SentNamed("treedata").size(), 1u);
    Frames(3);
}

TEST_F(cEditorInputTest, DeleteTakesOnlyEditableEntitiesAndRefusesHelpersAndTheBattlesOwn)
{
    StartEditing();
    // Helper markers are hidden and not collidable until this switch is on, so the ray could not
    // hit the one of MainGrid.
    Run("Editor/sp View_HelperObjects 1");
    Run("Editor/sp View_SubObjects 1");
    Frames(2);
    Run("Editor/FunctionMode fm_select");
    // Apart on the screen, so that each can be clicked.
    struct
    {
        const char* name;
        cVector at;
    } places[] = {{"MainGrid", {-20.0f, 30.0f, 0.0f}},
                  {"Player0", {10.0f, -20.0f, 0.0f}},
                  {"StartArrow", {-10.0f, 20.0f, 0.0f}},
                  {"ExplosionLight", {30.0f, 30.0f, 0.0f}}};
    for (const auto& place : places)
    {
        ASSERT_NE(world->FindEntity(place.name), nullptr) << place.name;
        world->FindEntity(place.name)->SetPosition(place.at);
    }
    gate->SetPosition(cVector{0.0f, -15.0f, 0.0f});
    // ClickOn aims at the markers' positions, so the markers need frames to catch up with the
    // entities just moved.
    Frames(3);
    ShiftDown();
    // Way1 is the one that may go. Level|Gate is a waypoint as well, so the tag alone does not
    // decide: it stays under its parent.
    const char* paths[] = {"Way1", "MainGrid", "Player0", "StartArrow", "ExplosionLight", "Level|Gate"};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        cEditorObject* marker = Marker(path);
        ASSERT_NE(marker, nullptr);
        ClickOn(marker);
    }
    ShiftUp();
    // With six selected, the survivors below were really offered to the delete key and not just
    // missed by a click.
    ASSERT_EQ(editor->GetSelection().GetCount(), 6);
    game.sent.clear();
    Key(cEditor::kKeyDelete);
    EXPECT_EQ(world->FindEntity("Way1"), nullptr);
    EXPECT_EQ(Marker("Way1"), nullptr);
    for (const char* kept : {"MainGrid", "Player0", "StartArrow", "ExplosionLight"})
    {
        EXPECT_NE(world->FindEntity(kept), nullptr) << kept;
    }
    EXPECT_NE(Marker("Level|Gate"), nullptr);
    EXPECT_EQ(gate->GetParent(), world->FindEntity("Level"));
    // The refused ones are deselected too, although they are still in the world.
    EXPECT_EQ(editor->GetSelection().GetCount(), 0);
    // One tree for the whole delete, not one for each selected entity.
    EXPECT_EQ(SentNamed("treedata").size(), 1u);
    Frames(3);
}

TEST_F(cEditorInputTest, KeysOffIgnoreEveryKeyAndStrayEventsChangeNothing)
{
    StartEditing();
    Run("Editor/FunctionMode fm_camera");
    Run("Editor/sp EnableKeys 0");
    // Later counts are compared with this one, because the console may already hold a matching
    // line.
    const int logged = CountConsoleLinesContaining("42.00");
    Send(kWidgetKeyDown, 42.0f);
    EXPECT_FALSE(editor->IsShiftHeld());
    EXPECT_EQ(CountConsoleLinesContaining("42.00"), logged);
    Run("Editor/sp EnableKeys 1");
    Send(kWidgetKeyDown, 42.0f);
    // The same key now counts as shift and adds one console line, so the silence before came from
    // EnableKeys.
    EXPECT_TRUE(editor->IsShiftHeld());
    EXPECT_EQ(CountConsoleLinesContaining("42.00"), logged + 1);
    // Without this release the click below would run with shift held.
    Send(kWidgetKeyUp, 42.0f);

    // A release over empty space in camera mode: no marker joins, nothing breaks.
    MoveMouse(cVector{100.0f, 1100.0f, 0.0f});
    Click(0);
    EXPECT_EQ(editor->GetSelection().GetCount(), 0);
    EXPECT_EQ(editor->GetPrimary(), nullptr);
    Run("Editor/SendSelectInfo");
    // Buttons beyond the three.
    Send(kWidgetMouseDown, 4.0f);
    Send(kWidgetMouseUp, 4.0f);
    // These tests use 0, 1 and 2 for left, middle and right; 4 and -1 lie outside on either side
    // and must not set a pressed marker.
    Send(kWidgetMouseDown, -1.0f);
    EXPECT_EQ(editor->GetPressedMarker(), nullptr);
    Frames(2);
}

TEST_F(cEditorInputTest, RotatingAtTheEntitysOwnPointLeavesItsDirectionFinite)
{
    StartEditing();
    Run("Editor/FunctionMode fm_rotate");
    cEditorObject* way = Marker("Way1");
    cBody* entity = way->GetEntity();
    MoveMouseOver(way);
    const cVector press = world->GetMousePosition();
    // The button stays down until the entity has been moved, so that the rotation is still running
    // when the two points coincide.
    Send(kWidgetMouseDown, 0.0f);
    MoveMouse(press + cVector{40.0f, 0.0f, 0.0f});
    // The pressed entity stands exactly where the ray meets the grid.
    cVector contact;
    ASSERT_TRUE(editor->GetSelectRay()->GetContactPoint(editor->GetSupportGrid(), contact));
    // A direction taken from the entity to this point would have length 0, and normalising it
    // would divide by zero and give NaN.
    entity->SetPosition(contact);
    Frames(3);
    Send(kWidgetMouseUp, 0.0f);
    const cVector d = entity->GetDirection();
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    // The properties are checked as text too, where a NaN would be printed as nan.
    const std::string saved = entity->GetPropertiesScript().GetText();
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
}

TEST_F(cEditorInputTest, EventsDuringALoadAreIgnored)
{
    StartEditing();
    Run("Editor/FunctionMode fm_select");
    cEditorObject* way = Marker("Way1");
    // The mouse rests on Way1 so that the press has a marker to take; over empty ground a null
    // pressed marker would prove nothing.
    MoveMouseOver(way);
    cGameInterface* hud = world->GetHUD();
    game.Execute("LoadWorld \"editorworld\"");
    // No tick runs between the command and the two events, so both arrive while the load is
    // pending.
    ASSERT_TRUE(game.IsLoadPending());
    // The editor is called directly, past the listener lookup in Send, so its own refusal is what
    // gets tested.
    editor->OnEvent(hud, kWidgetMouseDown, 0, 0.0f, 0.0f, 0);
    editor->OnEvent(hud, kWidgetKeyDown, 0, 42.0f, 0.0f, 0);
    EXPECT_EQ(editor->GetPressedMarker(), nullptr);
    EXPECT_FALSE(editor->IsShiftHeld());
    // The marker held in way belongs to the old world, so after the load it is looked up again by
    // name.
    ASSERT_TRUE(TickUntil([&] { return game.GetState() == cGame::kStateWorldRunning && !game.IsLoadPending(); }));
    Frames(3);
    // The new world is marked again after its load.
    EXPECT_NE(Marker("Way1"), nullptr);
}
} // namespace
