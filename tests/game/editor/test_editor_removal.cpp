// Markers leaving one at a time, in any order: the world layer keeps the rest (marker, then its
// label) in the order they came, and neither the layer, the physics space, the markers' group nor
// the marker list names one that left.
#include <algorithm>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/cLayer.h"
#include "engine/physics/cPhysicsSpace.h"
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
}  // namespace
