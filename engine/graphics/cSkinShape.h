#pragma once
// A flat polygon whose outline is a skin's rest vertices: they are joined in order in the
// plane z = 0 (their z is dropped) and cut into triangles by ear cutting, one white vertex per
// skin vertex. The ear test is the corner's turning direction alone, so convex and mildly
// concave outlines given in that direction come out right. A marked shape is cut again at
// every transform update. Bone weights are not used: skinning would write the skin's larger
// vertices into this layout, so a skin shape is not skinned. Nothing in the engine makes one yet.
#include "engine/graphics/cSkin.h"
#include "source/base/cArray.h"

#include <cstdint>

class cSkinShape : public cSkin
{
public:
    // Position and colour in client memory, like the other built shapes.
    cSkinShape();
    ~cSkinShape() override;

    // 16-bit indices number no more corners.
    static constexpr int kMaxCorners = 65536;

    // n skin vertices give n vertices and n - 2 triangles; fewer than 3 (or more than the
    // indices reach) give nothing to draw. The rebuild flag stays.
    void Rebuild() override;

protected:
    cArray<int32_t> earList;  // empty between rebuilds
};
