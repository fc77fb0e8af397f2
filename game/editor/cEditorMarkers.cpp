// The editor's helper entities: the two grids and the picking ray it spawns into a begun
// world in edit mode, and one marker per edited entity, kept in line with the world's
// entities by RefreshHelpers and the world's forget pass.
#include <algorithm>
#include <vector>

#include "engine/graphics/cLayer.h"
#include "engine/physics/cPhysicsSpace.h"
#include "game/editor/cEditor.h"
#include "game/editor/cEditorObject.h"
#include "game/entities/ceGrid.h"
#include "game/entities/ceMouseRayCast.h"

void cEditor::RefreshHelpers()
{
    // The values are kept; the world is refreshed once loaded (its entity list changed then).
    if (world != nullptr && IsLoadOwningWorld())
    {
        return;
    }
    if (world != nullptr)
    {
        world->ClearEntityListChanged();
    }
    // Markers the forget pass took since the last refresh change the tree too.
    changed = markersForgotten;
    markersForgotten = false;
    if (world == nullptr || editMode == 0)
    {
        ShowGrids(false);
        ClearEditorObjects();
        changed = true;
    }
    else if (IsWorldBegun())
    {
        SpawnHelpers();
        ShowGrids(true);
        RemoveStaleMarkers();
        AddMarkersForWorld();
    }
    if (changed)
    {
        SendTreeData();
    }
}

void cEditor::SpawnHelpers()
{
    if (mainGrid == nullptr)
    {
        mainGrid = static_cast<ceGrid*>(world->SpawnEntity(kMainGridName, "GRID"));
        changed = true;
    }
    if (supportGrid == nullptr)
    {
        supportGrid = static_cast<ceGrid*>(world->SpawnEntity(kSupportGridName, "GRID"));
        if (supportGrid != nullptr)
        {
            supportGrid->SetProperty("Spacing", 1.0f);
            supportGrid->SetProperty("Size", 50.0f);
            supportGrid->SetStringProperty("Color", "FF202050");
            supportGrid->SetStringProperty("ColorHighlight", "FF404060");
        }
        changed = true;
    }
    if (selectRay == nullptr)
    {
        selectRay = static_cast<ceMouseRayCast*>(world->SpawnEntity(kRayName, "MOUSERAYCAST"));
        if (selectRay != nullptr)
        {
            selectRay->SetLayer(world->GetLayer());
            selectRay->AddCollisionGroup("EOs");
            selectRay->AddCollisionGroup("Helpers");
            selectRay->AddPickGroup("EOs");
        }
        changed = true;
    }
}

void cEditor::ShowGrids(bool shown)
{
    for (ceGrid* grid : {mainGrid, supportGrid})
    {
        if (grid != nullptr)
        {
            grid->SetHidden(!shown);
        }
    }
}

void cEditor::RemoveStaleMarkers()
{
    // A snapshot, so that a removal never makes the walk skip the next marker.
    cArray<cEditorObject*> snapshot;
    snapshot.SetCount(markers.GetCount());
    std::copy(markers.begin(), markers.end(), snapshot.begin());
    const bool subObjects = IsViewOn(kViewSubObjects);
    for (cEditorObject* marker : snapshot)
    {
        cBody* entity = marker->GetEntity();
        bool keep = entity != nullptr &&
                    (subObjects ? cModule::IsDescendant(world, entity) : entity->GetParent() == world);
        if (!keep)
        {
            RemoveEditorObject(marker);
            changed = true;
        }
    }
    snapshot.Free();
}

void cEditor::AddMarkersForWorld()
{
    if (IsViewOn(kViewSubObjects))
    {
        AddMarkersBelow(world);
        return;
    }
    for (int i = 0; i < world->GetChildCount(); ++i)
    {
        if (cBody* child = cBody::FromModule(world->GetChild(i)))
        {
            AddEditorObject(child);
        }
    }
}

void cEditor::AddMarkersBelow(cBody* parent)
{
    // Depth first, parents before their children.
    for (int i = 0; i < parent->GetChildCount(); ++i)
    {
        if (cBody* child = cBody::FromModule(parent->GetChild(i)))
        {
            AddEditorObject(child);
            AddMarkersBelow(child);
        }
    }
}

cEditorObject* cEditor::AddEditorObject(cBody* entity)
{
    if (entity == nullptr || world == nullptr || entity == selectRay || HasEditorObject(entity) ||
        entity->GetTag() == "PARTICLEHOLDER" || entity->GetTag() == "CAMERA")
    {
        return nullptr;
    }
    cEditorObject* marker = QNEW cEditorObject(entity);
    marker->SetName(MarkerNameOf(entity));
    marker->Init();
    // Binned where it will stand: thousands of new markers at the origin would share one cell.
    marker->SetPosition(entity->GetWorldPosition());
    if (cLayer* worldLayer = world->GetLayer())
    {
        worldLayer->AddBody(marker);
        worldLayer->AddBody(&marker->GetLabel());
    }
    markers.Add(marker);
    marked.Insert(entity, marker);
    if (cPhysicsSpace* space = world->GetPhysicsSpace())
    {
        space->AddEntity(marker);
    }
    changed = true;
    return marker;
}

void cEditor::DetachMarker(cEditorObject* marker)
{
    // Mended: a marker left the world only while it had begun; now always, so nothing in
    // the layer or the space ever names a deleted marker. The label goes before its marker.
    if (world != nullptr)
    {
        if (cLayer* worldLayer = world->GetLayer())
        {
            worldLayer->RemoveBody(&marker->GetLabel());
            worldLayer->RemoveBody(marker);
        }
        cPhysicsSpace* space = world->GetPhysicsSpace();
        if (space != nullptr && space->Contains(marker))
        {
            space->RemoveEntity(marker);
        }
    }
}

void cEditor::PrefetchListing(const cEditorObject* marker) const
{
    // Tables of thousands of markers outgrow the cache; each removal looks the marker up in all.
    markers.PrefetchPlace(marker);
    selection.PrefetchPlace(marker);
    marked.Prefetch(marker->GetEntity());
    if (world != nullptr)
    {
        if (const cLayer* worldLayer = world->GetLayer())
        {
            worldLayer->PrefetchRemoval(marker);
            worldLayer->PrefetchRemoval(&marker->GetLabel());
        }
    }
}

void cEditor::RemoveEditorObject(cEditorObject* marker)
{
    if (marker == nullptr)
    {
        return;
    }
    const int count = markers.GetCount();
    if (count > 0 && markers[count - 1] == marker)
    {
        // Removals from the end (a clear, one by one last first) take the markers before this
        // one next: they are asked for ahead, step by step, one marker further off per step,
        // so their blocks arrive while this one goes.
        for (int step = 0; step < cEditorObject::kRemovalPrefetchSteps; ++step)
        {
            const int ahead = count - 1 - (cEditorObject::kRemovalPrefetchSteps - step);
            if (ahead >= 0)
            {
                markers[ahead]->PrefetchRemoval(step);
                if (step == 1)
                {
                    PrefetchListing(markers[ahead]);
                }
            }
        }
    }
    DetachMarker(marker);
    markers.RemoveValue(marker);
    marked.Erase(marker->GetEntity());
    selection.RemoveValue(marker);
    if (primary == marker)
    {
        primary = nullptr;
    }
    if (pressed == marker)
    {
        pressed = nullptr;
    }
    delete marker;
}

void cEditor::RemoveHelper(cBody*& helper)
{
    cBody* gone = helper;
    helper = nullptr;
    if (gone != nullptr && world != nullptr)
    {
        world->RemoveEntity(gone);
    }
}

void cEditor::ClearEditorObjects()
{
    // Every marker goes at once: each list that holds them is swept once for all of them, in the
    // order they were made (the order they joined it), instead of marker by marker.
    const std::vector<cEditorObject*> doomed(markers.begin(), markers.end());
    if (world != nullptr)
    {
        // Out of the space in one batch, last first as one-by-one removals take them, so the
        // sensors hear of them in that order.
        if (cPhysicsSpace* space = world->GetPhysicsSpace())
        {
            std::vector<cPhysicsEntity*> leaving;
            for (auto marker = doomed.rbegin(); marker != doomed.rend(); ++marker)
            {
                if (space->Contains(*marker))
                {
                    leaving.push_back(*marker);
                }
            }
            space->RemoveEntities(leaving);
        }
        if (cLayer* worldLayer = world->GetLayer())
        {
            // Each marker was added with its label right after it.
            std::vector<cBody*> bodies;
            bodies.reserve(doomed.size() * 2);
            for (cEditorObject* marker : doomed)
            {
                bodies.push_back(marker);
                bodies.push_back(&marker->GetLabel());
            }
            worldLayer->RemoveBodies(bodies);
        }
    }
    cModule::LeaveGroupsTogether(std::vector<cModule*>(doomed.begin(), doomed.end()));
    markers.Clear();
    marked.Clear();
    selection.Clear();
    primary = nullptr;
    pressed = nullptr;
    DeleteMarkers(doomed);
    cBody* helper = supportGrid;
    supportGrid = nullptr;
    RemoveHelper(helper);
    helper = mainGrid;
    mainGrid = nullptr;
    RemoveHelper(helper);
    helper = selectRay;
    selectRay = nullptr;
    RemoveHelper(helper);
}

void cEditor::DeleteMarkers(const std::vector<cEditorObject*>& doomed)
{
    // In the order they were made, which is the order their blocks lie in on the heap; what
    // deleting one reads is asked for a few markers ahead (cEditorObject::PrefetchRemoval).
    const int count = int(doomed.size());
    for (int i = 0; i < count; ++i)
    {
        for (int step = 0; step < cEditorObject::kRemovalPrefetchSteps; ++step)
        {
            const int ahead = i + (cEditorObject::kRemovalPrefetchSteps - step);
            if (ahead < count)
            {
                doomed[size_t(ahead)]->PrefetchRemoval(step);
            }
        }
        delete doomed[size_t(i)];
    }
}

void cEditor::CollectMarkersOf(const cModule* entity, cArray<cEditorObject*>& found) const
{
    const cBody* body = cBody::FromModule(const_cast<cModule*>(entity));
    if (cEditorObject* const* mark = marked.Find(body))
    {
        found.Add(*mark);
    }
    for (int i = 0; i < entity->GetChildCount(); ++i)
    {
        CollectMarkersOf(entity->GetChild(i), found);
    }
}

void cEditor::ForgetEntity(const cBody* gone)
{
    if (gone == nullptr)
    {
        return;
    }
    // The markers of the entity's whole subtree: its children go with it. Found through the
    // subtree, so a death costs what the entity holds, not the number of markers.
    cArray<cEditorObject*> doomed;
    CollectMarkersOf(gone, doomed);
    for (cEditorObject* marker : doomed)
    {
        RemoveEditorObject(marker);
    }
    // The world marks its entity list changed, so the next frame's refresh sends the new tree.
    markersForgotten = markersForgotten || doomed.GetCount() > 0;
    doomed.Free();
    if (gone == mainGrid)
    {
        mainGrid = nullptr;
    }
    if (gone == supportGrid)
    {
        supportGrid = nullptr;
    }
    if (gone == selectRay)
    {
        selectRay = nullptr;
    }
}
