#pragma once
// The ground and prop models of the worlds, built in the model file's axes (+y up, +z toward
// the enemy, which the loader turns into the world's up -z and +y) as flat-shaded faces, each face one colour band of a five-row skin at
// a shade lit from above, and written in the engine's text model form (one bone, one mesh).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentbake/cCanvas.h"
#include "tools/worldbake/MapPlans.h"
#include "tools/modelbake/BugGeometry.h"

struct cPropMesh
{
    std::vector<cSkinTriangle> triangles;  // model axes; band picks the skin row
    uint32_t colours[5] = {};
};

// The map's ground: grass, earth under the lanes, water under the water branches, hills
// beyond the field. Seeded by the plan, so the same plan gives the same ground.
cPropMesh GroundMesh(const cMapPlan& plan);
// A prop by its short name ("rock_a", "grass_tuft", "flower_deco", "hive", "gate_mound");
// an empty mesh for any other name.
cPropMesh PropMesh(const std::string& kind);
std::string MeshText(const cPropMesh& mesh, const std::string& skinTexture);
cCanvas PaintSkin(const cPropMesh& mesh);
