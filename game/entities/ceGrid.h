#pragma once
// The editor's grid (class tag "GRID"): a static plane that draws a square line grid in its
// xy plane (up is -z). Every battle world has its prototype, so world scripts may hold grids
// in normal play too. The main grid gives orientation; the support grid is the ground on
// which the editor creates and drags entities, found by the picking ray's line test. Its
// properties live in the grid model: Size (line count each side, 0..1000), Spacing,
// HighlightEvery (at least 1) and the two colours as hexadecimal text.
//
// It never responds to a contact: its filter names the group "None", which nobody joins, and
// it answers every shape but a line with a silent miss, so spheres whose filter admits it (an
// empty filter, or "Helpers") cost one test and no log line per step.
#include "engine/physics/cpPlane.h"

class cGrid;

class ceGrid : public cpPlane
{
public:
    static constexpr int kSize = 26;
    static constexpr int kSpacing = 27;
    static constexpr int kHighlightEvery = 28;
    static constexpr int kColor = 29;
    static constexpr int kColorHighlight = 30;
    static constexpr int kLargestSize = 1000;

    ceGrid();
    ~ceGrid() override;

    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Joins "Helpers", then the physics entity's group.
    void Init() override;
    cBody* Spawn(const cString& spawnName) override;
    // Lines meet the plane; everything else misses without a word.
    bool TestContact(cContact& contact, cPhysicsEntity* other, bool allowSwap) override;

    cGrid* GetGrid() const { return grid; }

private:
    cGrid* grid = nullptr;  // owned as one of the body's models
};
