/*
 * Sets up the editor's layer, switches and commands, then turns command lines into changes of
 * editing state, selection and entities. ExecuteCommand routes each command to a handler, which
 * checks its arguments before storing or touching anything. Handlers that reach entities first ask
 * CanTouchWorld, and those that change a mode end in RefreshHelpers so the helpers follow the new
 * state. Selection and primary point at markers; a marker's name is derived from its entity's
 * path, and SelectEntity finds it by that name, so a rename must update both.
 */
#include "game/editor/cEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "game/editor/cEditorObject.h"
#include "game/entities/cGameContext.h"
#include "source/base/FloatMath.h"

namespace
{
// Beside ExecuteCommand, in the same order.
constexpr cInterpreter::cPrototype kEditorCommands[] = {
    {cEditor::kGetScreen, "GetScreen"},
    {cEditor::kEditMode, "EditMode 1"},
    {cEditor::kFunctionMode, "FunctionMode 0"},
    {cEditor::kSetEntityProperty, "SetEntityProperty 0"},
    {cEditor::kSetEntityProperty, "sep 0"},
    {cEditor::kSendSelectInfo, "SendSelectInfo"},
    {cEditor::kSelectEntity, "SelectEntity null"},
    {cEditor::kSetCreateParams, "SetCreateParams WAYPOINT Unnamed"},
    {cEditor::kDisconnectSelected, "DisconnectSelected"},
};

struct cModeConstant
{
    int32_t value;
    const char* name;
};
// Pairs each function mode with the name the interpreter knows it by, for example fm_move with 3.
constexpr cModeConstant kModeConstants[] = {
    {cEditor::kModeNone, "fm_none"},     {cEditor::kModeSelect, "fm_select"}, {cEditor::kModeCamera, "fm_camera"},
    {cEditor::kModeMove, "fm_move"},     {cEditor::kModeRotate, "fm_rotate"}, {cEditor::kModeCreate, "fm_create"},
    {cEditor::kModeConnect, "fm_connect"},
};

// Registered in this order (save order follows it).
struct cViewProperty
{
    // Also the index into viewProperties, so it must be unique and below kPropertyCount.
    int32_t id;
    cString::cLiteral name;
    float defaultValue;
};
// Position here is not the id: EnableKeys has id 15 but stands before View_SubObjects with id 12.
// Sorting the table by id would change the save order.
constexpr cViewProperty kViewProperties[] = {
    {cEditor::kViewEntities, "View_Entities", 1.0f},
    {cEditor::kViewEntityNames, "View_EntityNames", 1.0f},
    {cEditor::kViewPhysics, "View_Physics", 0.0f},
    {cEditor::kViewModels, "View_Models", 1.0f},
    {cEditor::kViewHelpers, "View_Helpers", 1.0f},
    {cEditor::kViewHelperObjects, "View_HelperObjects", 0.0f},
    {cEditor::kViewWireframe, "View_Wireframe", 0.0f},
    {cEditor::kViewTextures, "View_Textures", 1.0f},
    {cEditor::kViewMaterials, "View_Materials", 1.0f},
    {cEditor::kViewParticles, "View_Particles", 1.0f},
    {cEditor::kViewLighting, "View_Lighting", 1.0f},
    {cEditor::kViewPostProcessing, "View_PostProcessing", 1.0f},
    {cEditor::kEnableKeys, "EnableKeys", 1.0f},
    {cEditor::kViewSubObjects, "View_SubObjects", 0.0f},
    {cEditor::kViewNulls, "View_Nulls", 1.0f},
    {cEditor::kViewConnections, "View_Connections", 1.0f},
};

// Upper bound for SetFunctionMode. A mode added after kModeConnect must move this bound, and the
// "0 to 6" in the refusal text with it.
constexpr int32_t kLargestFunctionMode = cEditor::kModeConnect;
} // namespace

cEditor::cEditor()
{
    layer = QNEW cLayer();
    layer->SetName("Editor");
    layer->SetPriority(kLayerPriority);
    // Without a renderer the layer still exists but is listed nowhere; the destructor makes the
    // same check before unlisting it.
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->AddLayer(layer);
        // The layer was appended last, so the list is sorted again to bring it to its place by
        // priority.
        renderer->SortLayers();
    }
    RegisterEditorProperties();
    RegisterEditorCommands();
}

cEditor::~cEditor()
{
    // Must run while world is still set, since the markers belong to entities of that world.
    ClearEditorObjects();
    if (world != nullptr)
    {
        // The HUD and the watcher are given back before the pointer is dropped, so the world does
        // not go on calling an editor that is gone.
        HandHudTo(false);
        world->SetWatcher(nullptr);
        world = nullptr;
    }
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        // The renderer's list holds a bare pointer, so the layer leaves it before being deleted.
        renderer->GetLayers().RemoveValue(layer);
    }
    delete layer;
    layer = nullptr;
    markers.Free();
    selection.Free();
}

cEditorModule* cEditor::Create()
{
    return QNEW cEditor();
}

void cEditor::RegisterEditorCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    // Commands are registered per tag, not per editor: a second editor finds them present and adds
    // neither commands nor constants. With no interpreter there is nothing to register with.
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kEditorCommands);
    for (const cModeConstant& constant : kModeConstants)
    {
        interpreter->AddConstant(this, constant.value, constant.name);
    }
}

void cEditor::RegisterEditorProperties()
{
    for (const cViewProperty& entry : kViewProperties)
    {
        RegisterProperty(entry.name, entry.id, entry.defaultValue, 0);
        // Keeps the property found by name, so later reads go straight to it by id and
        // IsViewProperty can compare addresses.
        viewProperties[entry.id] = FindProperty(cString::Literal(entry.name));
    }
}

bool cEditor::IsViewProperty(const cProperty& property) const
{
    const int id = property.GetId();
    // The range test comes first because the id indexes the array. The address test then settles
    // id 0, which "Name" and View_Entities share.
    return id >= 0 && id < kPropertyCount && viewProperties[id] == &property;
}

void cEditor::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kGetScreen:
        SendScreen();
        break;
    case kEditMode:
        SetEditMode(command);
        break;
    case kFunctionMode:
        SetFunctionMode(command);
        break;
    case kSetEntityProperty:
        SetEntityProperty(command);
        break;
    case kSendSelectInfo:
        SendEntityProperties();
        break;
    case kSelectEntity:
        SelectEntity(command.GetArg(0).GetText());
        break;
    case kSetCreateParams:
        SetCreateParams(command);
        break;
    case kDisconnectSelected:
        DisconnectSelected();
        break;
    default:
        cModule::ExecuteCommand(command);
        break;
    }
}

void cEditor::UpdateProperty(cProperty& property)
{
    // The switches hold their values themselves; "Name" shares id 0 with View_Entities and
    // never reads the module's name.
    const int id = property.GetId();
    if (id >= 0 && id < kPropertyCount)
    {
        return;
    }
    cModule::UpdateProperty(property);
}

void cEditor::CommitProperty(cProperty& property)
{
    const int id = property.GetId();
    if (id < 0 || id >= kPropertyCount)
    {
        cModule::CommitProperty(property);
        return;
    }
    // Mended: "Name" (id 0 as well) is told apart by its property, so writing it neither
    // renames the editor nor switches the markers off.
    if (!IsViewProperty(property))
    {
        return;
    }
    if (id == kViewWireframe)
    {
        if (cRenderer* renderer = cRenderer::GetRenderer())
        {
            // Only exactly 1 turns wireframe on; any other value, such as 0.5 or 2, turns it off.
            renderer->SetWireframe(property.GetValue(0) == 1.0f);
        }
    }
    else if (id == kViewSubObjects)
    {
        // This switch bears on which entities have markers, so the helpers are brought up to date
        // at once. The remaining switches need no action on commit, as their values are read from
        // the property.
        RefreshHelpers();
    }
}

bool cEditor::IsWorldBegun() const
{
    return world != nullptr && world->IsSetUp() && world->IsBegun();
}

bool cEditor::IsLoadOwningWorld()
{
    const cGameContext* context = cGameContext::Get();
    // With no application there is no load to wait for, so the answer is false.
    return context != nullptr && (context->IsLoadPending() || context->GetState() == cGameContext::kStateLoading);
}

bool cEditor::CanTouchWorld() const
{
    if (!IsWorldBegun())
    {
        return false;
    }
    const cGameContext* context = cGameContext::Get();
    // Without an application (tools, benchmarks) a begun world is all there is.
    return context == nullptr || (context->GetState() == cGameContext::kStateWorldRunning && !context->IsLoadPending());
}

void cEditor::SetWorld(cGameWorld* newWorld)
{
    // Handing over the same world again keeps markers, selection and watcher, and only refreshes
    // the helpers.
    if (world == newWorld)
    {
        RefreshHelpers();
        return;
    }
    if (world != nullptr)
    {
        // The old world is released in full while world still points at it; only then is the
        // pointer replaced and the new world watched.
        ClearEditorObjects();
        HandHudTo(false);
        world->SetWatcher(nullptr);
    }
    world = newWorld;
    if (world != nullptr)
    {
        world->SetWatcher(this);
    }
    RefreshHelpers();
}

// ---- Commands ------------------------------------------------------------------------------

void cEditor::SetEditMode(const cCommand& command)
{
    const int32_t mode = TruncateToInt(command.GetArg(0).GetFloat());
    // Mended: any number was taken.
    if (mode != 0 && mode != 1)
    {
        Log("Cannot set edit mode " + command.GetArg(0).GetText() + ". It must be 0 or 1.", 2);
        return;
    }
    // Reached only with 0 or 1; a refused value leaves the previous mode standing.
    editMode = mode;
    if (editMode == 1)
    {
        // Needed only when editing is switched on, whereas the refresh below runs for both values.
        SetupScreenMaterial();
    }
    RefreshHelpers();
}

void cEditor::SetFunctionMode(const cCommand& command)
{
    const int32_t mode = TruncateToInt(command.GetArg(0).GetFloat());
    if (mode < kModeNone || mode > kLargestFunctionMode)
    {
        Log("Cannot set function mode " + command.GetArg(0).GetText() + ". It must be 0 to 6.", 2);
        return;
    }
    functionMode = mode;
    if (functionMode == kModeCreate && world != nullptr)
    {
        // Sent each time create mode is asked for, even if it was already on, so repeating the
        // command renews the list.
        SendEntityTypeList();
    }
    RefreshHelpers();
}

bool cEditor::IsAcceptableName(const cString& name)
{
    if (name.GetStoredLength() == 0)
    {
        return false;
    }
    for (const char* c = name.GetText(); *c != '\0'; ++c)
    {
        // '|' joins the parts of an entity's path in marker names, so a name holding one could be
        // mistaken for two levels.
        if (*c == '"' || *c == '\'' || *c == '\r' || *c == '\n' || *c == '|' || *c == '/')
        {
            return false;
        }
    }
    return true;
}

// Returns false only for an unknown or locked property, and then nothing is set. SetEntityProperty
// relies on this to rename just the markers whose entity took the new name.
bool cEditor::SetPropertyOf(cBody* entity, const cCommand& command)
{
    const cString& name = command.GetArg(0).GetText();
    cProperty* property = entity->FindProperty(name);
    if (property == nullptr || property->IsLocked())
    {
        return false;
    }
    if (property->IsString())
    {
        // A string property takes the first value alone; further arguments are ignored.
        entity->SetStringProperty(name, command.GetArg(1).GetText());
        return true;
    }
    for (int i = 1; i < command.GetArgCount(); ++i)
    {
        // Argument 0 is the property name, so values shift down by one: "Position 1 2 3" sets
        // index 0 to 1, index 1 to 2 and index 2 to 3.
        entity->SetProperty(name, command.GetArg(i).GetFloat(), i - 1);
    }
    return true;
}

void cEditor::SetEntityProperty(const cCommand& command)
{
    const cString& name = command.GetArg(0).GetText();
    // Mended: a name without a value read past the arguments; nothing is set then.
    if (command.GetArgCount() < 2)
    {
        Log("Cannot set property '" + name + "'. No value given.", 2);
        return;
    }
    const bool renaming = name == "Name";
    if (renaming && !IsAcceptableName(command.GetArg(1).GetText()))
    {
        Log("Cannot rename to '" + command.GetArg(1).GetText() + "'. Names must not be empty nor hold quotes, "
            "line breaks, '|' or '/'.", 2);
        return;
    }
    // Mended: non-finite numbers went into entities and then into world files.
    for (int i = 1; i < command.GetArgCount() && !renaming; ++i)
    {
        if (!std::isfinite(command.GetArg(i).GetFloat()))
        {
            Log("Cannot set property '" + name + "'. The value '" + command.GetArg(i).GetText() +
                    "' is not a finite number.", 2);
            return;
        }
    }
    if (world == nullptr)
    {
        return;
    }
    // With no primary the world itself is the target, and the selected markers are then left
    // alone.
    cBody* target = primary != nullptr ? primary->GetEntity() : world;
    if (target == world)
    {
        // Entities are touched only in a running world; the world itself takes the value.
        SetPropertyOf(world, command);
        return;
    }
    if (!CanTouchWorld() || target == nullptr)
    {
        return;
    }
    SetPropertyOf(target, command);
    if (renaming)
    {
        // The marker's name is built from the entity's path and must follow it, or SelectEntity
        // would no longer find the entity under its new name.
        RenameMarker(primary);
    }
    // A snapshot: renaming never reorders what is walked.
    cArray<cEditorObject*> others = SelectionInNameOrder();
    for (cEditorObject* marker : others)
    {
        // The target was set above, so it is skipped here when it is also part of the selection.
        if (marker->GetEntity() == nullptr || marker->GetEntity() == target)
        {
            continue;
        }
        if (SetPropertyOf(marker->GetEntity(), command) && renaming)
        {
            RenameMarker(marker);
        }
    }
    others.Free();
    if (renaming)
    {
        // Answers with the properties again, so the external editor sees the names now in force.
        SendEntityProperties();
    }
}

void cEditor::SelectEntity(const cString& path)
{
    // An unknown path gives null: the old selection is still cleared, and the message goes out
    // with nothing selected.
    cEditorObject* found = FindMarker("EO_" + path);
    ClearSelection();
    if (found != nullptr)
    {
        Select(found);
        primary = found;
    }
    SendEntityProperties();
}

void cEditor::SetCreateParams(const cCommand& command)
{
    const cString& className = command.GetArg(0).GetText();
    const cString& entityName = command.GetArg(1).GetText();
    // The class only has to be non-empty here; it is not checked against the known types. Both
    // values are stored together or not at all.
    if (!IsAcceptableName(entityName) || className.GetStoredLength() == 0)
    {
        Log("Cannot create as '" + entityName + "' of class '" + className + "'. Unusable name.", 2);
        return;
    }
    createClass = className;
    createName = entityName;
}

void cEditor::DisconnectSelected()
{
    if (!CanTouchWorld())
    {
        return;
    }
    for (cEditorObject* marker : selection)
    {
        // A marker may have no entity, so each one is tested before use.
        if (marker->GetEntity() != nullptr)
        {
            marker->GetEntity()->DisconnectAll();
        }
    }
}

// ---- Selection -----------------------------------------------------------------------------

bool cEditor::IsSelected(const cEditorObject* marker) const
{
    return selection.Contains(marker);
}

void cEditor::Select(cEditorObject* marker)
{
    // Keeps the selection free of null and duplicates, so adding a marker twice is harmless.
    if (marker != nullptr && !IsSelected(marker))
    {
        selection.Add(marker);
    }
}

void cEditor::Deselect(cEditorObject* marker)
{
    // Leaves primary as it is; a caller that deselects the primary marker has to deal with that
    // pointer itself.
    selection.RemoveValue(marker);
}

void cEditor::ClearSelection()
{
    selection.Clear();
    primary = nullptr;
}

cArray<cEditorObject*> cEditor::SelectionInNameOrder() const
{
    cArray<cEditorObject*> sorted;
    // std::copy writes into existing slots, so the array gets its full size first.
    sorted.SetCount(selection.GetCount());
    std::copy(selection.begin(), selection.end(), sorted.begin());
    std::stable_sort(sorted.begin(), sorted.end(), [](const cEditorObject* a, const cEditorObject* b) {
        // Compares bytes, so capitals sort before small letters: "EO_Zed" comes before "EO_ant".
        // Equal names keep their selection order.
        return std::strcmp(a->GetName().GetText(), b->GetName().GetText()) < 0;
    });
    return sorted;
}

cEditorObject* cEditor::LastSelectedByName() const
{
    cEditorObject* last = nullptr;
    for (cEditorObject* marker : selection)
    {
        // The strict comparison keeps the first one met among equal names. An empty selection
        // gives null.
        if (last == nullptr || std::strcmp(marker->GetName().GetText(), last->GetName().GetText()) > 0)
        {
            last = marker;
        }
    }
    return last;
}

cString cEditor::MarkerNameOf(const cBody* entity) const
{
    // The path is taken relative to the world with '|' between levels; SelectEntity puts the same
    // "EO_" before the path it is sent.
    return "EO_" + cModule::GetPath(entity, world, "|");
}

void cEditor::RenameMarker(cEditorObject* marker)
{
    if (marker != nullptr && marker->GetEntity() != nullptr)
    {
        marker->SetName(MarkerNameOf(marker->GetEntity()));
    }
}

cEditorObject* cEditor::FindMarker(const cString& markerName) const
{
    // A linear scan in the order the markers were made, so the oldest wins if two share a name.
    for (cEditorObject* marker : markers)
    {
        if (marker->GetName() == markerName)
        {
            return marker;
        }
    }
    return nullptr;
}

cEditorObject* cEditor::FindMarkerOf(const cBody* entity) const
{
    for (cEditorObject* marker : markers)
    {
        // Matches the object, not its name, so it still finds the marker after a rename.
        if (marker->GetEntity() == entity)
        {
            return marker;
        }
    }
    return nullptr;
}
