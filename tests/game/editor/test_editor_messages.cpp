// What the editor sends: the tree in markers order, the world's block without a selection,
// several blocks with "***", the type list without the editor's own classes, the screen
// image (never while loading), and nothing that would not fit one message.
#include "tests/game/editor/EditorTestSupport.h"

#include "game/entities/ceBug.h"

namespace
{
using cEditorMessageTest = cEditorTest;

// The expected text is rebuilt from the marker list itself, so a tree sent in another order fails
// even when it holds the same paths.
TEST_F(cEditorMessageTest, TheTreeListsEveryMarkersPathInMarkersOrderWithCrLf)
{
    StartEditing();
    Run("Editor/sp View_SubObjects 1");
    ASSERT_EQ(SentNamed("treedata").size(), 1u);
    std::string expected;
    for (cEditorObject* marker : editor->GetMarkers())
    {
        // Skips the three-character "EO_" prefix of a marker's name: "EO_Start1" is expected as
        // "Start1".
        expected += std::string(marker->GetName().GetText() + 3) + "\r\n";
    }
    EXPECT_EQ(SentNamed("treedata")[0].data, expected);
    EXPECT_NE(expected.find("Start1\r\n"), std::string::npos);
    // The leading line break ties the match to a whole line, so a longer path that merely ends in
    // "Level|Gate" would not pass.
    EXPECT_NE(expected.find("\r\nLevel|Gate\r\n"), std::string::npos);
}

TEST_F(cEditorMessageTest, PropertiesDescribeTheWorldAloneOrThePrimaryAndTheOthersBetweenStars)
{
    StartEditing();
    Run("Editor/SendSelectInfo");
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"materiallist", "entityproperties"}));
    const std::string alone = SentNamed("entityproperties")[0].data;
    // The world's own path is the module path of it from the root.
    EXPECT_EQ(alone, std::string("Game/GameWorld\r\nGAMEWORLD\r\n") + world->GetPropertiesScript().GetText());

    Run("Editor/FunctionMode fm_select");
    // With shift held each click adds to the selection, and the last one clicked, Level, becomes
    // the primary.
    Send(kWidgetKeyDown, float(cEditor::kKeyLeftShift));
    for (const char* path : {"Way1", "Start1", "Level"})
    {
        MoveMouseOver(Marker(path));
        Click(0);
    }
    Send(kWidgetKeyUp, float(cEditor::kKeyLeftShift));
    ASSERT_EQ(editor->GetPrimary(), Marker("Level"));
    // Drops whatever the selecting sent, so the single message counted below is the answer to the
    // request.
    game.sent.clear();
    Run("Editor/SendSelectInfo");
    ASSERT_EQ(SentNamed("entityproperties").size(), 1u);
    auto block = [&](const char* name) {
        cBody* entity = world->FindEntity(name);
        return std::string(name) + "\r\n" + entity->GetTag().GetText() + "\r\n" +
               entity->GetPropertiesScript().GetText();
    };
    // The primary first, then the others in name order.
    EXPECT_EQ(SentNamed("entityproperties")[0].data,
              block("Level") + "***\r\n" + block("Start1") + "***\r\n" + block("Way1"));
}

TEST_F(cEditorMessageTest, TheTypeListLeavesOutTheEditorsOwnClasses)
{
    cGameWorld other;
    other.AddPrototype(QNEW ceCamera());
    other.AddPrototype(QNEW ceBug());
    other.AddPrototype(QNEW ceGrid());
    editor->SetWorld(&other);
    game.sent.clear();
    editor->SendEntityTypeList();
    ASSERT_EQ(SentNamed("entitytypelist").size(), 1u);
    EXPECT_EQ(SentNamed("entitytypelist")[0].data, "BUG\r\n");
    // The editor gets its own world back while the local one still exists, so it is not left
    // pointing at a destroyed object.
    editor->SetWorld(world);
}

TEST_F(cEditorMessageTest, TheScreenIsATightImageOfTheEditorsTargetAndNothingWhileLoading)
{
    StartEditing();
    Frames(3);
    Run("Editor/GetScreen");
    ASSERT_EQ(SentNames(), std::vector<std::string>{"image 128 128"});
    // 128 * 128 pixels at 4 bytes each make 65,536, which leaves no room for a header or row
    // padding.
    EXPECT_EQ(game.sent[0].data.size(), 65536u);

    game.sent.clear();
    game.Execute("LoadWorld \"editorworld\"");
    ASSERT_TRUE(TickUntil([&] { return game.GetState() == cGame::kStateLoading; }));
    editor->SendScreen();
    EXPECT_TRUE(SentNamed("image 128 128").empty());
    // Lets the load finish, so the test does not end halfway through it.
    ASSERT_TRUE(TickUntil([&] { return game.GetState() == cGame::kStateWorldRunning && !game.IsLoadPending(); }));
}

TEST_F(cEditorMessageTest, ATreeLargerThanOneMessageIsRefusedAndLogged)
{
    StartEditing();
    // 1,400 names of 95 bytes: more than the 131,008 data bytes of one message.
    const std::string stem(90, 'n');
    for (int i = 0; i < 1400; ++i)
    {
        // Counting from 10000 keeps every suffix at five digits: 90 + 5 = 95 bytes, and with CR LF
        // 1,400 lines take 135,800 bytes.
        world->SpawnEntity((stem + std::to_string(10000 + i)).c_str(), "WAYPOINT");
    }
    game.sent.clear();
    Frames(1);
    EXPECT_TRUE(SentNamed("treedata").empty());
    EXPECT_EQ(CountConsoleLinesContaining("Cannot send 'treedata' to the editor."), 1);
    // Only the sending is refused: the markers of all the new entities exist, beside those the
    // world already had.
    EXPECT_GT(editor->GetMarkers().GetCount(), 1400);
}

TEST_F(cEditorMessageTest, ADespawnedEntitysMarkerIsGoneFromTheNextTree)
{
    StartEditing();
    Run("GameWorld/DespawnEntity Start1");
    Frames(2);
    ASSERT_FALSE(SentNamed("treedata").empty());
    // Takes the latest tree, as an earlier one may still list Start1.
    const std::string tree = SentNamed("treedata").back().data;
    EXPECT_EQ(tree.find("Start1\r\n"), std::string::npos);
    // Way1 must remain, or an empty tree would pass the check above.
    EXPECT_NE(tree.find("Way1\r\n"), std::string::npos);
}
} // namespace
