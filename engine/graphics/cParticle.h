#pragma once
// One slot of a particle system's pool: what a quad of the system shows. Emitters copy the
// system's template into a free slot; the system builds one camera-facing quad for every slot
// that is alive. Positions are in the system's model space. A default record is an empty slot
// (not alive, no size, scale 0): new particles start from the system's template instead.
#include "source/base/cVector.h"

#include <cstdint>
#include <type_traits>

struct cParticle
{
    bool alive = false;
    cVector position;
    uint32_t baseColor = 0;  // 0, or a fixed colour a flow shows instead of its gradient
    uint32_t color = 0;      // ARGB of the quad's four vertices
    float width = 0.0f;      // quad size before scaling
    float height = 0.0f;
    float scale = 0.0f;
    float angle = 0.0f;  // radians, in the quad's plane
    int8_t frame = -1;   // atlas cell; -1 shows the system's
};
static_assert(std::is_trivially_copyable_v<cParticle>);
