#pragma once
// How the model subsets that use a material are drawn: one render-state block, one colour
// record, eight texture stages with an optional texture each, and whether it is two-sided.
// The resource manager registers materials by name, runs material scripts into them and keeps
// their holder records; the renderer draws each material's holders, opaque materials (alpha
// blend 0) in its first pass and blended ones (1) in the second, and calls Update on every
// registered material once a frame. A material may own local textures, named after it
// (material name + "/" + local name), and put them on its stages (the blur material does).
// Scripts reach it as a module of tag "MATERIAL" with "AssignLocalToStage" and "ClearStage".
#include "engine/core/cModule.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/ResourceHolders.h"
#include "source/base/cArray.h"
#include "source/base/cSearchableList.h"

#include <cstdint>

class cTexture;

class cMaterial : public cModule
{
public:
    static constexpr int kStageCount = 8;

    // Named "mat" + a process-wide counter, tag "MATERIAL", the default states; registers the
    // commands once.
    cMaterial();
    // Takes itself off its stage textures' holder lists and destroys its local textures.
    ~cMaterial() override;

    void ExecuteCommand(const cCommand& command) override;
    // Registered, it is filed again under the new name by the resource manager.
    void SetName(const cString& newName) override;
    // Once a frame: writes back the changed channel planes of the stage textures.
    virtual void Update(float dt);

    // The local texture material name + "/" + name onto a stage below 8; else nothing.
    void AssignLocalToStage(const cString& localName, int stage);
    // Prepares the texture, records {this, stage} on it and puts it on the stage (stages 0-7).
    void SetStageTexture(int stage, cTexture* texture);
    // Takes the stage's texture off (its {this, stage} records go); stages 0-7.
    void ClearStage(int stage);
    // A 128 x 128 "argb32" texture of the given usage, registered with the resource manager
    // under material name + "/" + localName and held by this material (stage -1).
    cTexture* CreateLocalTexture(const cString& localName, int usage);
    // The registered texture material name + "/" + localName, without loading; null if none.
    cTexture* FindLocalTexture(const cString& localName);
    // Destroys every local texture through the resource manager.
    void ReleaseLocalTextures();
    const cSearchableList& GetLocalTextures() const { return localTextures; }

    // Alpha blending on and z write off (the second pass), with the two-sided choice.
    void SetBlended(bool twoSided);
    void SetTwoSided(bool on) { twoSided = on; }
    bool IsTwoSided() const { return twoSided; }
    void ExcludeFromMaterialOrder() { excludedFromMaterialOrder = true; }
    bool IsExcludedFromMaterialOrder() const { return excludedFromMaterialOrder; }

    // The records, writable in place.
    RenderStateBlock& GetRenderStates() { return renderStates; }
    MaterialColors& GetColors() { return colors; }
    // Stage 0-7; out-of-range stages give a scratch record that nothing reads.
    cMaterialStage& GetStage(int stage);
    cTexture* GetStageTexture(int stage) const;

    // Resource manager's bookkeeping.
    bool IsManaged() const { return managed; }
    void SetManaged(bool on) { managed = on; }
    cArray<MaterialHolder>& GetHolders() { return holders; }
    int GetHolderCount() const { return holders.GetCount(); }
    // A texture that is being destroyed leaves every stage and the local list of this material.
    void ForgetTexture(cTexture* texture);

    // The defaults of a new material.
    static RenderStateBlock DefaultRenderStates();
    static MaterialColors DefaultColors();

private:
    void RegisterCommands();

    bool managed = false;
    bool excludedFromMaterialOrder = false;
    cMaterialStage stages[kStageCount];
    cTexture* stageTextures[kStageCount] = {};
    bool twoSided = false;
    cArray<MaterialHolder> holders;
    RenderStateBlock renderStates;
    MaterialColors colors;
    cSearchableList localTextures;
    cMaterialStage scratchStage;
};
