#pragma once
// One editor marker: a small sensor sphere that sits on an edited entity, draws a ring in the
// colour of the entity's kind and its look state (hovered, selected), a name label, an arrow
// for the velocity of physics entities and one red arrow per outgoing connection. The
// picking ray finds it through its group "EOs". It keeps its contacts and is never resolved,
// so it pushes nothing and nothing pushes it; its own filter names "RayCasts", a group nobody
// joins, so it starts no test of its own. Named "EO_" + the entity's path with "|" between
// names. The editor owns it and puts it and its label into the world layer's body list.
#include <cstdint>

#include "engine/gui/cRadialPoly.h"
#include "engine/gui/cText.h"
#include "engine/physics/cpSphere.h"
#include "source/base/cArray.h"

class cEditorObject : public cpSphere
{
public:
    static constexpr float kRadius = 4.0f;
    static constexpr float kLabelWidth = 128.0f;
    static constexpr float kLabelHeight = 16.0f;

    enum eLook
    {
        kLookNone = 0,
        kLookIdle = 1,
        kLookHovered = 2,
        kLookSelected = 3,
        kLookSelectedHovered = 6
    };

    explicit cEditorObject(cBody* editedEntity);
    // Leaves "EOs"; the label and the arrows go with it.
    ~cEditorObject() override;

    // Joins "EOs", then the physics entity's group.
    void Init() override;
    // Follows the entity: position, label, turned shapes, velocity and connection arrows.
    void Update(float step, float frameTime) override;
    void SetState(int32_t state);
    // A marker holds no pointers of its own to clear: the space forgets removals in batches.
    bool ForgetsOnlyContacts() const override { return true; }

    // What removing the marker reads, asked for without waiting, so a clear of thousands waits
    // for memory once per stretch instead of once per block. Three steps, each reading only
    // what the one before asked for: 0 the marker; 1 its label, shapes and properties and its
    // places in its groups' tables; 2 the label's models and properties. A clear takes them a
    // few markers ahead of each removal.
    static constexpr int kRemovalPrefetchSteps = 3;
    void PrefetchRemoval(int step) const;

    cBody* GetEntity() const { return entity; }
    int32_t GetState() const { return lookState; }
    cText& GetLabel() { return *label; }
    const cText& GetLabel() const { return *label; }
    cRadialPoly* GetMarkerShape() const { return markerShape; }
    cRadialPoly* GetOutlineShape() const { return outlineShape; }
    cRadialPoly* GetVelocityArrow() const { return velocityArrow; }
    int GetConnectionArrowCount() const { return connectionArrows.GetCount(); }
    // The label's text: entity name + "[" + class tag + "]".
    cString LabelText() const;
    // Whether the label shows LabelText, asked every frame without making the text.
    bool LabelIsCurrent() const;

private:
    struct cLook
    {
        uint32_t kind;  // RGB
        float radius;
        float scale;
        int32_t corners;  // 0: unchanged
    };

    cLook LookOfEntity() const;
    cRadialPoly* MakeShape(uint32_t color);
    cRadialPoly* AddShape(cRadialPoly* shape, uint32_t color);
    void UpdateVelocityArrow();
    void UpdateConnectionArrows();
    static void PointArrow(cRadialPoly* arrow, const cVector& along, float length);

    cBody* entity;
    // Inline: it fills the room the marker's own block has beyond the marker, so a clear of
    // thousands reads it with the marker's lines instead of from a block of its own.
    cRadialPoly outline;
    cRadialPoly* outlineShape = nullptr;
    cRadialPoly* markerShape = nullptr;
    cRadialPoly* velocityArrow = nullptr;
    cArray<cRadialPoly*> connectionArrows;
    // A block of its own: inline, the label took the marker past 2 KB into a 4 KB block.
    cText* label;
    int32_t lookState = kLookNone;
};
