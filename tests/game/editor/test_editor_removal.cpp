// Markers leaving one at a time, in any order, or all at once in a clear: the world layer keeps
// the rest (marker, then its label) in the order they came, and neither the layer, the physics
// space and its hash, the groups, the selection nor the marker list names one that left.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cLayer.h"
#include "engine/physics/cPhysicsSpace.h"
#include "engine/physics/cHashSection.h"
#include "engine/physics/cpSphere.h"
#include "source/base/cMemHeap.h"
#include "source/base/cRandom.h"
#include "tests/game/editor/EditorTestSupport.h"

namespace
{
using cEditorRemovalTest = cEditorTest;

std::vector<const cBody*> LayerBodies(const cLayer& layer)
{
    std::vector<const cBody*> bodies;
    for (int i = 0; i < layer.GetBodyCount(); ++i)
    {
        bodies.push_back(layer.GetBody(i));
    }
    return bodies;
}

std::vector<const cModule*> Members(const cGroup& group)
{
    return std::vector<const cModule*>(group.GetMembers().begin(), group.GetMembers().end());
}

TEST_F(cEditorRemovalTest, MarkersLeavingInAnyOrderLeaveTheRestInOrderAndNothingNamingThem)
{
    for (int i = 0; i < 12; ++i)
    {
        Run("GameWorld/SpawnEntity Post WAYPOINT");
    }
    StartEditing();
    cLayer* layer = world->GetLayer();
    cPhysicsSpace* space = world->GetPhysicsSpace();
    const cGroup* markersGroup = cInterpreter::Get()->GetGroup("EOs");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(space, nullptr);
    struct cCase
    {
        const char* name;
        int order;  // 0 last first, 1 first first, 2 every other from the front, 3 shuffled
    };
    const cCase cases[] = {{"last first", 0}, {"first first", 1}, {"every other", 2}, {"shuffled", 3}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor->RefreshHelpers();
        const std::vector<cEditorObject*> before(editor->GetMarkers().begin(), editor->GetMarkers().end());
        ASSERT_GE(before.size(), 15u);
        std::vector<cEditorObject*> leaving = before;
        if (c.order == 0)
        {
            std::reverse(leaving.begin(), leaving.end());
        }
        else if (c.order == 2)
        {
            leaving.clear();
            for (size_t i = 0; i < before.size(); i += 2)
            {
                leaving.push_back(before[i]);
            }
        }
        else if (c.order == 3)
        {
            cRandom random;
            random.state = 7;
            for (size_t i = leaving.size() - 1; i > 0; --i)
            {
                std::swap(leaving[i], leaving[size_t(random.Index(int(i + 1)))]);
            }
            leaving.resize(leaving.size() / 2);
        }
        std::vector<const cBody*> layerLeft = LayerBodies(*layer);
        std::vector<const cModule*> groupLeft = Members(*markersGroup);
        std::vector<cEditorObject*> markersLeft = before;
        for (cEditorObject* marker : leaving)
        {
            std::erase(layerLeft, marker);
            std::erase(layerLeft, &marker->GetLabel());
            std::erase(groupLeft, marker);
            std::erase(markersLeft, marker);
            ASSERT_TRUE(space->Contains(marker));
            editor->RemoveEditorObject(marker);
            // Read after every removal: the list closes its holes with the order kept.
            ASSERT_EQ(LayerBodies(*layer), layerLeft);
        }
        EXPECT_EQ(Members(*markersGroup), groupLeft);
        EXPECT_EQ(std::vector<cEditorObject*>(editor->GetMarkers().begin(), editor->GetMarkers().end()), markersLeft);
        for (int i = 0; i < space->GetEntityCount(); ++i)
        {
            // Compared as addresses only: the markers that left are deleted.
            const void* entity = space->GetEntity(i);
            EXPECT_EQ(std::count(leaving.begin(), leaving.end(), entity), 0);
        }
        // The world goes on with the markers that stay.
        Frames(2);
    }
    editor->ClearEditorObjects();
    EXPECT_EQ(editor->GetMarkers().GetCount(), 0);
    EXPECT_EQ(markersGroup->GetMemberCount(), 0);
    for (const cBody* body : LayerBodies(*layer))
    {
        EXPECT_NE(body->GetTag(), "EDITOROBJECT");
    }
}

std::vector<const void*> Addresses(const cArray<cEditorObject*>& markers)
{
    return std::vector<const void*>(markers.begin(), markers.end());
}

// A sphere in the world's space that keeps contacts and writes down every entity it is told
// to forget, as addresses (those it hears of are deleted soon after).
class cListeningSphere : public cpSphere
{
public:
    void ForgetEntity(const cBody* gone) override
    {
        heard.push_back(gone);
        cpSphere::ForgetEntity(gone);
    }
    std::vector<const void*> heard;
};

void PlaceSphereAt(cpSphere& sphere, const cVector& at)
{
    sphere.SetRadius(20.0f);
    sphere.SetPosition(at);
    sphere.Update(0.0f, 0.0f);
}

// What of a body the world layer holds: taken out again when the test ends, however it ends.
struct cLayerGuest
{
    cLayer* layer;
    cBody* body;
    ~cLayerGuest() { layer->RemoveBody(body); }
};

// Whether an object the hash holds is named by its own lists and its neighbours' as the hash
// keeps them: a record at its slot, a back entry in each neighbour's list, a place in each cell.
void ExpectHeldConsistently(cHashSpace& hash, const cBoundedObject* object)
{
    ASSERT_GE(object->GetHashSlot(), 0);
    EXPECT_EQ(hash.GetRecords()[object->GetHashSlot()].object, object);
    for (const cBoundedObject* neighbour : object->GetNeighbours())
    {
        EXPECT_EQ(neighbour->GetNeighbours().FindLast(const_cast<cBoundedObject*>(object)) >= 0, true);
    }
    for (const cHashSection* section : object->GetSections())
    {
        EXPECT_TRUE(section->GetObjects().FindLast(const_cast<cBoundedObject*>(object)) >= 0);
    }
}

// A clear while markers are selected and one of them is pressed under the mouse (a drag begun):
// nothing names a marker afterwards, the release that follows finds none, and the markers made
// anew are picked and selected as the first ones were.
TEST_F(cEditorRemovalTest, AClearInTheMiddleOfASelectionAndAPressLeavesNothingNamingAMarker)
{
    StartEditing();
    Run("Editor/FunctionMode fm_select");
    Send(kWidgetKeyDown, float(cEditor::kKeyLeftShift));
    for (const char* path : {"Start1", "Way1"})
    {
        MoveMouseOver(Marker(path));
        ASSERT_EQ(editor->GetSelectRay()->GetHit(), Marker(path));
        Click(0);
    }
    Send(kWidgetKeyUp, float(cEditor::kKeyLeftShift));
    MoveMouseOver(Marker("Way1"));
    Send(kWidgetMouseDown, 0.0f);
    ASSERT_EQ(editor->GetSelection().GetCount(), 2);
    ASSERT_NE(editor->GetPrimary(), nullptr);
    ASSERT_EQ(editor->GetPressedMarker(), Marker("Way1"));
    cBody* way = world->FindEntity("Way1");

    editor->ClearEditorObjects();
    EXPECT_EQ(editor->GetMarkers().GetCount(), 0);
    EXPECT_EQ(editor->GetSelection().GetCount(), 0);
    EXPECT_EQ(editor->GetPrimary(), nullptr);
    EXPECT_EQ(editor->GetPressedMarker(), nullptr);
    EXPECT_FALSE(editor->HasEditorObject(way));
    EXPECT_EQ(editor->FindMarkerOf(way), nullptr);
    EXPECT_EQ(Marker("Way1"), nullptr);
    // The rest of the drag and its release find no marker.
    MoveMouse(ScreenPointOf(cVector{40.0f, 40.0f, 0.0f}));
    Send(kWidgetMouseUp, 0.0f);
    Frames(2);

    // Edit mode is still on: the next refresh makes the markers and helpers again.
    editor->RefreshHelpers();
    Frames(2);
    ASSERT_NE(Marker("Way1"), nullptr);
    EXPECT_EQ(editor->FindMarkerOf(way), Marker("Way1"));
    MoveMouseOver(Marker("Way1"));
    ASSERT_EQ(editor->GetSelectRay()->GetHit(), Marker("Way1"));
    Click(0);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"EO_Way1"});
    EXPECT_EQ(editor->GetPrimary(), Marker("Way1"));
}

// Markers of parented entities and of a bug, one of them in a group of a script's own, with a
// body and a physics entity that stay between them in the layer, the groups and the space: a
// clear takes every marker (and the editor's helpers) out of every list and leaves the rest in
// their order, and a sensor of the space hears of each marker, last first, as it would of
// one-by-one removals, then of the helpers.
TEST_F(cEditorRemovalTest, AClearTakesParentedAndGroupedMarkersOutOfEveryListAndLeavesTheRestInOrder)
{
    Run("GameWorld/SpawnEntity Beetle BUG");
    Run("Editor/sp View_SubObjects 1");
    StartEditing();
    cLayer* layer = world->GetLayer();
    cPhysicsSpace* space = world->GetPhysicsSpace();
    cInterpreter* interpreter = cInterpreter::Get();
    ASSERT_NE(Marker("Level|Gate"), nullptr);
    // Between the first markers and the last: a body in the layer, a sensor in the space and its
    // group, then a bug whose marker comes with the next refresh.
    cBody stranger;
    layer->AddBody(&stranger);
    cLayerGuest guest{layer, &stranger};
    cListeningSphere sensor;
    sensor.SetKeepsContacts(true);
    sensor.Init();
    PlaceSphereAt(sensor, world->FindEntity("Way1")->GetWorldPosition());
    space->AddEntity(&sensor);
    Run("GameWorld/SpawnEntity Drop BUG");
    Frames(2);
    ASSERT_NE(Marker("Drop"), nullptr);
    Marker("Way1")->AddToGroup("Picked");
    sensor.AddToGroup("Picked");
    Frames(1);

    const std::vector<const void*> markers = Addresses(editor->GetMarkers());
    auto isMarker = [&markers](const void* body) { return std::count(markers.begin(), markers.end(), body) > 0; };
    // The grids and the ray leave the space with the markers.
    const std::vector<const void*> helpers = {editor->GetSupportGrid(), editor->GetMainGrid(), editor->GetSelectRay()};
    auto isHelper = [&helpers](const void* body) { return std::count(helpers.begin(), helpers.end(), body) > 0; };
    std::vector<const cBody*> layerLeft = LayerBodies(*layer);
    std::erase_if(layerLeft, [&](const cBody* body) { return isMarker(body) || body->GetTag() == "EDITOROBJECT"; });
    for (cEditorObject* marker : editor->GetMarkers())
    {
        std::erase(layerLeft, &marker->GetLabel());
    }
    cGroup* physicsGroup = interpreter->GetGroup("PhysicsEntities");
    std::vector<const cModule*> physicsLeft = Members(*physicsGroup);
    std::erase_if(physicsLeft, [&](const void* member) { return isMarker(member) || isHelper(member); });
    ASSERT_GT(physicsLeft.size(), 2u);
    std::vector<const void*> spaceLeft;
    for (int i = 0; i < space->GetEntityCount(); ++i)
    {
        if (!isMarker(space->GetEntity(i)) && !isHelper(space->GetEntity(i)))
        {
            spaceLeft.push_back(space->GetEntity(i));
        }
    }
    const cBoundedObject::cNeighbourList sensorNeighbours = sensor.GetNeighbours();
    ASSERT_TRUE(std::any_of(sensorNeighbours.begin(), sensorNeighbours.end(), isMarker))
        << "the sensor should neighbour markers in the hash";
    sensor.heard.clear();

    editor->ClearEditorObjects();
    EXPECT_EQ(LayerBodies(*layer), layerLeft);
    EXPECT_EQ(Members(*physicsGroup), physicsLeft);
    EXPECT_EQ(interpreter->GetGroup("EOs")->GetMemberCount(), 0);
    EXPECT_EQ(Members(*interpreter->GetGroup("Picked")), std::vector<const cModule*>{&sensor});
    std::vector<const void*> spaceNow;
    for (int i = 0; i < space->GetEntityCount(); ++i)
    {
        spaceNow.push_back(space->GetEntity(i));
    }
    EXPECT_EQ(spaceNow, spaceLeft);
    std::vector<const void*> heard(markers.rbegin(), markers.rend());
    for (const void* helper : helpers)
    {
        if (std::count(sensor.heard.begin(), sensor.heard.end(), helper) > 0)
        {
            heard.push_back(helper);
        }
    }
    EXPECT_EQ(sensor.heard, heard);
    for (const cBoundedObject* neighbour : sensor.GetNeighbours())
    {
        EXPECT_FALSE(isMarker(neighbour));
    }
    for (const cHashSection* section : sensor.GetSections())
    {
        for (const cBoundedObject* object : section->GetObjects())
        {
            EXPECT_FALSE(isMarker(object));
        }
    }
    ExpectHeldConsistently(space->GetHashSpace(), &sensor);
    // The world and the bugs go on.
    Frames(3);
    ASSERT_NE(world->FindEntity("Drop"), nullptr);
    ExpectHeldConsistently(space->GetHashSpace(), &sensor);
    space->RemoveEntity(&sensor);
}

// A clear, then markers made anew on the heap's freed blocks, the hash's freed slots and the
// same names: each is held once by every list, the hash knows it where it stands, and each
// leaves again one by one, twice over.
TEST_F(cEditorRemovalTest, MarkersMadeAfterAClearReusingItsBlocksAndSlotsAreEachHeldOnce)
{
    for (int i = 0; i < 8; ++i)
    {
        Run("GameWorld/SpawnEntity Post WAYPOINT");
    }
    StartEditing();
    cLayer* layer = world->GetLayer();
    cPhysicsSpace* space = world->GetPhysicsSpace();
    const cGroup* markersGroup = cInterpreter::Get()->GetGroup("EOs");
    const cGroup* physicsGroup = cInterpreter::Get()->GetGroup("PhysicsEntities");
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        const std::vector<const void*> before = Addresses(editor->GetMarkers());
        std::vector<std::string> names;
        for (cEditorObject* marker : editor->GetMarkers())
        {
            names.push_back(marker->GetName().GetText());
        }
        const std::vector<const cModule*> beforeModules(editor->GetMarkers().begin(), editor->GetMarkers().end());
        editor->ClearEditorObjects();
        for (const cModule* gone : beforeModules)
        {
            // Compared as addresses only: a group that still knew one would take a newcomer
            // on its block for a second copy.
            EXPECT_FALSE(markersGroup->HasMember(gone));
            EXPECT_FALSE(physicsGroup->HasMember(gone));
        }
        editor->RefreshHelpers();
        ASSERT_EQ(editor->GetMarkers().GetCount(), int(before.size()));
        int reused = 0;
        const std::vector<const cBody*> bodies = LayerBodies(*layer);
        const std::vector<const cModule*> physicsMembers = Members(*physicsGroup);
        for (int i = 0; i < editor->GetMarkers().GetCount(); ++i)
        {
            cEditorObject* marker = editor->GetMarkers()[i];
            SCOPED_TRACE(marker->GetName().GetText());
            reused += std::count(before.begin(), before.end(), marker) > 0 ? 1 : 0;
            EXPECT_EQ(marker->GetName().GetText(), names[size_t(i)]);
            EXPECT_EQ(std::count(bodies.begin(), bodies.end(), marker), 1);
            EXPECT_EQ(std::count(bodies.begin(), bodies.end(), &marker->GetLabel()), 1);
            EXPECT_EQ(std::count(physicsMembers.begin(), physicsMembers.end(), marker), 1);
            EXPECT_TRUE(markersGroup->HasMember(marker));
            EXPECT_TRUE(space->Contains(marker));
            EXPECT_EQ(editor->FindMarkerOf(marker->GetEntity()), marker);
            ExpectHeldConsistently(space->GetHashSpace(), marker);
        }
        EXPECT_GT(reused, 0) << "the new markers should take blocks the clear freed";
        EXPECT_EQ(markersGroup->GetMemberCount(), editor->GetMarkers().GetCount());
        Frames(2);
    }
    while (editor->GetMarkers().GetCount() > 0)
    {
        cEditorObject* marker = editor->GetMarkers()[0];
        ASSERT_TRUE(markersGroup->HasMember(marker));
        editor->RemoveEditorObject(marker);
        EXPECT_FALSE(markersGroup->HasMember(marker));
    }
    EXPECT_EQ(markersGroup->GetMemberCount(), 0);
    for (const cBody* body : LayerBodies(*layer))
    {
        EXPECT_NE(body->GetTag(), "EDITOROBJECT");
    }
    for (const cModule* member : physicsGroup->GetMembers())
    {
        EXPECT_NE(member->GetTag(), "EDITOROBJECT");
    }

}
// Taking markers away, one at a time from the end or all at once, gives blocks back and makes
// hardly any: a list of the space's may grow now and then, but a clear of thousands that made a
// block (a text to look a group up by, a list) for each marker would pay for it twice.
TEST_F(cEditorRemovalTest, TakingMarkersAwayMakesNoBlockForEachMarker)
{
    for (int i = 0; i < 40; ++i)
    {
        Run("GameWorld/SpawnEntity Post WAYPOINT");
    }
    StartEditing();
    for (const char* way : {"one by one", "clear"})
    {
        SCOPED_TRACE(way);
        editor->RefreshHelpers();
        Frames(1);
        const int count = editor->GetMarkers().GetCount();
        ASSERT_GE(count, 40);
        const uint32_t mark = MemGlobalHeap().Mark();
        if (std::string(way) == "clear")
        {
            editor->ClearEditorObjects();
        }
        else
        {
            while (editor->GetMarkers().GetCount() > 0)
            {
                editor->RemoveEditorObject(editor->GetMarkers()[editor->GetMarkers().GetCount() - 1]);
            }
        }
        const uint32_t made = MemGlobalHeap().Mark() - mark;
        EXPECT_LT(made, uint32_t(count / 4)) << count << " markers";
        EXPECT_EQ(editor->GetMarkers().GetCount(), 0);
    }
}
}  // namespace
