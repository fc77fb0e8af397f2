#pragma once
// The square line grid of the level editor: 2 x (2 x size + 1) lines in the model's xy plane,
// spacing apart, spanning [-size x spacing, size x spacing] both ways, every highlightEvery-th
// line from the centre (the centre lines always) in the highlight colour. The editor's grid
// entity owns one, sets its fields from its properties and marks it; a marked grid is rebuilt
// at every transform update. Settings the 16-bit indices cannot reach, and a highlight
// interval of 0, are refused: the grid then draws nothing and says so once.
#include "engine/graphics/cModel.h"

#include <cstdint>

class cGrid : public cModel
{
public:
    // Line list, spacing 10, size 25, colours 0xFF303030 and 0xFF505050, every fifth line
    // highlighted; built once.
    cGrid();

    void Rebuild() override;

    // Lines on each side of the centre line reach at most this far (4 x (2 x size + 1)
    // vertices must have 16-bit numbers).
    static constexpr int kMaxSize = 8191;

    // Plain fields: the owner marks the model for rebuild after changing them.
    void SetSpacing(float distance) { spacing = distance; }
    float GetSpacing() const { return spacing; }
    void SetSize(int32_t linesPerSide) { size = linesPerSide; }
    int32_t GetSize() const { return size; }
    void SetLineColor(uint32_t argb) { lineColor = argb; }
    uint32_t GetLineColor() const { return lineColor; }
    void SetHighlightColor(uint32_t argb) { highlightColor = argb; }
    uint32_t GetHighlightColor() const { return highlightColor; }
    void SetHighlightEvery(int32_t period) { highlightEvery = period; }
    int32_t GetHighlightEvery() const { return highlightEvery; }

protected:
    float spacing = 10.0f;
    int32_t size = 25;
    uint32_t lineColor = 0xFF303030;
    uint32_t highlightColor = 0xFF505050;
    int32_t highlightEvery = 5;

private:
    // Empties the geometry; logs the reason unless it was the last one logged.
    void Refuse(const char* reason);

    const char* lastRefusal = nullptr;
};
