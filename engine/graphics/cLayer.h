#pragma once
// One pass of the renderer's frame: a camera (projection and view matrices), a list of
// top-level bodies, an optional light list, fog and clear settings, an optional target texture
// and the choice between the renderer's two drawing orders (material order, or the body tree).
// The renderer keeps its layers sorted by ascending priority (the cSortable integer priority,
// default 1000) and, for a visible layer, sends its matrices, calls Update and draws it. The
// layer owns neither its lights nor the bodies it is given (only those AddModel makes); its
// owner keeps them alive as long as the renderer's list holds the layer. The battle world (128), the loading screen and the editor
// (192) and the GUI root (5000, a subclass) are the program's layers.
#include "engine/core/cModule.h"
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cOrderedSet.h"
#include "source/base/cVector.h"

#include <cstdint>
#include <span>

class cBody;
class cModel;
class cTexture;
struct cLight;

class cLayer : public cModule
{
public:
    enum : int32_t { kFogNone = 0, kFogLinear = 1, kFogExponential = 2 };
    enum : int32_t { kProjectionFixed = 1, kProjectionFollowScreen = 3 };

    // Priority 1000, perspective 60 degrees at aspect 1.6 from 1 to 1000, identity view.
    cLayer();
    ~cLayer() override;

    // The renderer's per-frame call for a visible layer: follows the screen's aspect, then
    // (with body updates on) updates and transforms the bodies; a paused layer passes 0.
    virtual void Update(float dt);

    // Projection mapping (-offsetX, -offsetY) to the top-left corner, y down, z -1000..1000.
    void SetOrthographic(float offsetX, float width, float height, float offsetY);

    // Bodies (not owned; a body may be added twice), drawn in the order they were added.
    void AddBody(cBody* body);
    // Every copy of the body, in constant time: a crowd of editor markers leaving one by one
    // pays no scan of the list for each.
    void RemoveBody(cBody* body);
    // Asks for where RemoveBody looks the body up, without waiting, for a removal a few ahead.
    void PrefetchRemoval(const cBody* body) const
    {
        bodies.PrefetchPlace(body);
        madeBodies.PrefetchPlace(body);
    }
    // RemoveBody for each; given in the order they were added (a clear of bodies added in
    // order), they leave in one pass over the list.
    void RemoveBodies(std::span<cBody* const> gone);
    // Empties the list; of its bodies only those AddModel made are deleted.
    void ClearBodies();
    cBody* GetBody(int index) const { return bodies.Get(index); }
    int GetBodyCount() const { return bodies.GetCount(); }
    // Wraps the model in a new body, appended and returned. Mended: the layer owns the bodies it
    // made this way while they are in its list, and deletes them when it goes or is cleared
    // (they used to be left to nobody); RemoveBody hands such a body back to the caller.
    cBody* AddModel(cModel* model);

    // Target: rendered into (no grab) or grabbed into after drawing (grab).
    void SetRenderTarget(cTexture* texture);
    cTexture* GetRenderTarget() const { return target; }
    bool IsGrabbing() const { return grab; }
    // Draw directly into the target instead of grabbing the back buffer.
    void SetGrab(bool on) { grab = on; }

    void SetVisible(bool on) { visible = on; }
    bool IsVisible() const { return visible; }
    void SetPaused(bool on) { paused = on; }
    bool IsPaused() const { return paused; }
    void SetClearColor(uint32_t argb) { clearColor = argb; }
    uint32_t GetClearColor() const { return clearColor; }
    void SetLinearFog(float start, float end, uint32_t argb);
    void DisableFog() { fogType = kFogNone; }
    int GetFogType() const { return fogType; }
    float GetFogStart() const { return fogStart; }
    float GetFogEnd() const { return fogEnd; }
    uint32_t GetFogColor() const { return fogColor; }
    float GetFogDensity() const { return fogDensity; }
    // The exponential fog has no setter of its own in scripts; owners write it here.
    void SetExponentialFog(float density, uint32_t argb);
    // The list stays its owner's; at most the first eight lights are used.
    void SetLights(cArray<cLight*>* list) { lights = list; }
    cArray<cLight*>* GetLights() const { return lights; }
    cMatrix& GetProjection() { return projection; }
    const cMatrix& GetProjection() const { return projection; }
    cMatrix& GetView() { return view; }
    const cMatrix& GetView() const { return view; }
    int GetProjectionMode() const { return projectionMode; }
    void SetProjectionMode(int mode) { projectionMode = mode; }
    bool IsBodyTree() const { return bodyTree; }
    void SetBodyTree(bool on) { bodyTree = on; }
    void EnableBodyUpdates() { updateBodies = true; }
    bool UpdatesBodies() const { return updateBodies; }
    // The camera's position, kept for its owner (the view matrix is what is drawn with).
    void SetEyePosition(const cVector& eye) { eyePosition = eye; }
    const cVector& GetEyePosition() const { return eyePosition; }

protected:
    cTexture* target = nullptr;
    bool grab = false;
    cMatrix projection;
    cMatrix view;
    cOrderedSet<cBody> bodies;
    bool bodyTree = false;
    cArray<cLight*>* lights = nullptr;
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    uint32_t fogColor = 0xFFFFFFFF;
    uint32_t clearColor = 0;
    int32_t fogType = kFogNone;
    bool visible = true;
    bool paused = false;
    int32_t projectionMode = kProjectionFollowScreen;
    bool updateBodies = false;
    cVector eyePosition;

private:
    void DeleteMadeBodies();

    cOrderedSet<cBody> madeBodies;  // made by AddModel and still in the list: the layer's to delete
};
