#pragma once
// The in-game half of the level editor (name "Editor", tag "EDITOR"). The external editor
// sends it command lines ("Editor/EditMode 1", "Editor/sep Position 1 2 3", ...); it keeps
// the editing state (edit mode, function mode, selection, what to create), answers with
// messages that describe the world ("treedata", "entitytypelist", "entityproperties",
// "image W H"), takes the mouse and keys from the world's HUD while edit mode is on, and
// keeps helper entities in the world: two grids, a picking ray and one marker per edited
// entity. The application makes one through its factory, hands it the world and calls
// Update every frame while a world runs.
//
// Identity, never names: the selection, the primary, the pressed marker and the set of
// marked entities hold objects, so renaming an entity never loses it. The editor is the
// world's entity watcher: before the world deletes an entity, the markers of its subtree
// and every helper pointer naming it are dropped. Commands store values at any time but
// touch entities only in a running world with no load pending (a load clears the markers on
// the job thread). Main thread only otherwise; nothing is logged per frame.
#include <cstdint>
#include <vector>

#include "engine/gui/cEventHandler.h"
#include "game/app/cEditorModule.h"
#include "game/world/cGameWorld.h"
#include "source/base/cArray.h"
#include "source/base/cOrderedSet.h"
#include "source/base/cPointerMap.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

class cBody;
class cEditorObject;
class cLayer;
class ceGrid;
class ceMouseRayCast;

class cEditor : public cEditorModule, public cEventHandler, public cGameWorld::cEntityWatcher
{
public:
    static constexpr int kLayerPriority = 192;

    enum eFunctionMode
    {
        kModeNone = 0,
        kModeSelect = 1,
        kModeCamera = 2,
        kModeMove = 3,
        kModeRotate = 4,
        kModeCreate = 5,
        kModeConnect = 6
    };

    enum eCommand
    {
        kGetScreen = 0,
        kEditMode = 1,
        kFunctionMode = 2,
        kSetEntityProperty = 3,
        kSendSelectInfo = 4,
        kSelectEntity = 5,
        kSetCreateParams = 6,
        kDisconnectSelected = 7
    };

    enum eProperty
    {
        kViewEntities = 0,
        kViewEntityNames = 1,
        kViewPhysics = 2,
        kViewModels = 3,
        kViewHelpers = 4,
        kViewHelperObjects = 5,
        kViewWireframe = 6,
        kViewTextures = 7,
        kViewMaterials = 8,
        kViewParticles = 9,
        kViewLighting = 10,
        kViewPostProcessing = 11,
        kViewSubObjects = 12,
        kViewNulls = 13,
        kViewConnections = 14,
        kEnableKeys = 15,
        kPropertyCount = 16
    };

    // Keys (set-1 scan codes) the editor acts on.
    static constexpr int kKeyBackspace = 14;
    static constexpr int kKeyLeftShift = 42;
    static constexpr int kKeyRightShift = 54;
    static constexpr int kKeyDelete = 211;

    // Names of the helpers and of the screen material.
    static constexpr const char* kMainGridName = "MainGrid";
    static constexpr const char* kSupportGridName = "SupportGrid";
    static constexpr const char* kRayName = "SelectRayCast";
    static constexpr const char* kScreenMaterial = "SYSTEM/RenderTarget";

    // The layer (priority 192, listed with the renderer when there is one), properties and
    // commands registered.
    cEditor();
    ~cEditor() override;

    // The application's factory.
    static cEditorModule* Create();

    void ExecuteCommand(const cCommand& command) override;
    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;

    // The application's calls.
    void Update(float time) override;
    void SetWorld(cGameWorld* newWorld) override;
    void RefreshHelpers() override;
    void ClearEditorObjects() override;

    // The HUD's events while edit mode is on (listener id 0).
    void OnEvent(cInterfaceObject* sender, int event, int listenerId, float a, float b, intptr_t c) override;
    // The world's forget pass.
    void ForgetEntity(const cBody* gone) override;

    // Markers.
    cEditorObject* AddEditorObject(cBody* entity);
    void RemoveEditorObject(cEditorObject* marker);
    bool HasEditorObject(const cBody* entity) const { return marked.Contains(entity); }
    cEditorObject* FindMarker(const cString& markerName) const;
    cEditorObject* FindMarkerOf(const cBody* entity) const;

    // Messages to the external editor.
    void SendTreeData();
    void SendEntityTypeList();
    void SendEntityProperties();
    void SendScreen();

    // State, for the application and tests.
    cGameWorld* GetWorld() const { return world; }
    cLayer* GetLayer() const { return layer; }
    int32_t GetEditMode() const { return editMode; }
    int32_t GetFunctionMode() const { return functionMode; }
    const cArray<cEditorObject*>& GetMarkers() const { return markers.GetArray(); }
    const cArray<cEditorObject*>& GetSelection() const { return selection.GetArray(); }
    cEditorObject* GetPrimary() const { return primary; }
    cEditorObject* GetPressedMarker() const { return pressed; }
    ceGrid* GetMainGrid() const { return mainGrid; }
    ceGrid* GetSupportGrid() const { return supportGrid; }
    ceMouseRayCast* GetSelectRay() const { return selectRay; }
    const cString& GetCreateClass() const { return createClass; }
    const cString& GetCreateName() const { return createName; }
    bool IsShiftHeld() const { return shiftHeld; }
    bool IsDragging() const { return dragging; }
    // A view switch's value as its property holds it; 0 for an id outside the switches.
    float GetViewValue(int id) const
    {
        return id >= 0 && id < kPropertyCount && viewProperties[id] != nullptr ? viewProperties[id]->GetValue(0) : 0.0f;
    }
    bool IsSelected(const cEditorObject* marker) const;

private:
    void RegisterEditorCommands();
    void RegisterEditorProperties();
    // A running world with no load pending: the only time commands and input touch entities.
    bool CanTouchWorld() const;
    // A load is pending or running: the job thread may be rebuilding the world.
    static bool IsLoadOwningWorld();
    bool IsWorldBegun() const;
    static bool IsFlagSet(float value) { return value != 0.0f; }
    bool IsViewOn(eProperty id) const { return IsFlagSet(GetViewValue(id)); }
    // One of the view switches' own properties (not the module's "Name", which shares id 0).
    bool IsViewProperty(const cProperty& property) const;

    // Commands.
    void SetEditMode(const cCommand& command);
    void SetFunctionMode(const cCommand& command);
    void SetEntityProperty(const cCommand& command);
    void SelectEntity(const cString& path);
    void SetCreateParams(const cCommand& command);
    void DisconnectSelected();
    // Step 2 of "sep": false when the value was refused (nothing set).
    static bool SetPropertyOf(cBody* entity, const cCommand& command);
    static bool IsAcceptableName(const cString& name);

    // Selection.
    void Select(cEditorObject* marker);
    void Deselect(cEditorObject* marker);
    void ClearSelection();
    // The selection ordered by marker name (a sorted snapshot).
    cArray<cEditorObject*> SelectionInNameOrder() const;
    cEditorObject* LastSelectedByName() const;
    void MoveSupportGridTo(const cEditorObject* marker);
    cString MarkerNameOf(const cBody* entity) const;
    void RenameMarker(cEditorObject* marker);

    // Input.
    void OnButtonDown(int button);
    void OnButtonUp(int button);
    void OnWheel(float amount);
    void OnKeyDown(int key);
    void CreateAtMouse();
    void DeleteSelected();
    bool IsProtected(const cBody* entity) const;

    // The frame.
    void HandHudTo(bool editing);
    void UpdateMarkers(float time);
    void UpdateMarkerVisibility(cEditorObject* marker);
    void MoveCamera(float time);
    void Manipulate();
    void DragMove(const cVector& point);
    void DragRotate(const cVector& point);
    void RightDragMove(float dy);
    void RightDragRotate(float dy);
    void MoveSelectionBy(const cVector& delta, cBody* pressedEntity, const cVector& target);
    void FaceSelection(const cVector& direction);
    // Where the select ray meets the support grid; false when it does not.
    bool SupportGridPoint(cVector& point) const;

    // Helpers.
    void SpawnHelpers();
    void ShowGrids(bool shown);
    void RemoveStaleMarkers();
    void AddMarkersForWorld();
    void AddMarkersBelow(cBody* parent);
    void RemoveHelper(cBody*& helper);
    void DetachMarker(cEditorObject* marker);
    // Asks for where RemoveEditorObject looks the marker up in the editor's lists and the world
    // layer, without waiting; reads the marker's own fields, so it is asked once they arrived.
    void PrefetchListing(const cEditorObject* marker) const;
    // Deletes markers that every list has let go already.
    static void DeleteMarkers(const std::vector<cEditorObject*>& doomed);
    // The markers of the entity and of everything below it.
    void CollectMarkersOf(const cModule* entity, cArray<cEditorObject*>& found) const;
    void SetupScreenMaterial();

    // Sending.
    void Send(const cString& messageName, const cString& text);
    static void AppendEntityBlock(cString& text, cModule* entity, const cModule* world);

    cLayer* layer = nullptr;
    cGameWorld* world = nullptr;
    // In the order they were made; one leaves in constant time.
    cOrderedSet<cEditorObject> markers;
    int32_t editMode = 0;
    int32_t functionMode = kModeNone;
    bool held[3] = {false, false, false};
    cVector pressPoint;
    bool shiftHeld = false;
    bool dragging = false;
    ceGrid* mainGrid = nullptr;
    ceGrid* supportGrid = nullptr;
    ceMouseRayCast* selectRay = nullptr;
    // Held like the markers: deselecting or deleting one of thousands selected costs no scan.
    cOrderedSet<cEditorObject> selection;
    cEditorObject* primary = nullptr;
    cEditorObject* pressed = nullptr;
    // The current press made an entity (create mode).
    bool pressMadeEntity = false;
    cVector pressedPosition;
    cVector pressedDirection;
    cString createClass{"WAYPOINT"};
    cString createName{"Unnamed"};
    bool changed = false;
    // The view switches' properties by id, found once at registration: the values live in the
    // property store alone.
    cProperty* viewProperties[kPropertyCount] = {};
    // The entities that have a marker (identity), each with its marker.
    cPointerMap<cBody, cEditorObject*> marked;
    // The forget pass took markers: the next refresh sends the tree.
    bool markersForgotten = false;
    // The screen material was made by this editor (and the layer grabs into it).
    bool screenMaterialMade = false;
};
