#pragma once
// The terrain texture generator: script commands that build a terrain texture in stages,
// each reading and writing square textures by name through their float channel planes: a
// fractal height map (diamond-square, tiling), a low-resolution mesh height map, a colour
// map by height through the gradient, a normal map, a light map from one directional light,
// and the final map lighting the colour map through two response curves. The curves are the
// child modules "Gradient", "Modulation" and "Burn" that scripts fill. The default names of
// the commands chain the stages in their natural order. Every command checks its inputs
// (present, square, with the planes it reads, of fitting sizes, not its own output) and
// refuses with a warning naming the map, leaving its output untouched.
#include "engine/core/cCharacteristic.h"
#include "engine/core/cColorGradient.h"
#include "engine/graphics/cTextureGenerator.h"
#include "source/base/cVector.h"

#include <cstdint>

class cResourceManager;
class cTexture;

class cFractalTerrain : public cTextureGenerator
{
public:
    // Tag "FRACTALTERRAIN", name and class "FractalTerrain", commands registered once; the
    // modulation passes 0..5 through unchanged, burn and gradient have no keys.
    cFractalTerrain();
    // The curves are parts of the generator, not children to delete: they leave the child
    // list first.
    ~cFractalTerrain() override;

    cTextureGenerator* Spawn(const cString& generatorName) override;
    void ExecuteCommand(const cCommand& command) override;

    // Files a prototype with the resource manager, so that its "Spawn" command makes
    // generators of the class "FractalTerrain"; false when the class is filed already.
    static bool RegisterPrototype(cResourceManager& manager);

    // The stages; each returns whether it wrote its output.
    // size must be a power of two; heights end in the range NormalizeHeightMap gives.
    bool GenerateHeightMap(const cString& heightName, int size, uint32_t seed, float low, float high, float roughness,
                           float power);
    // Means of (2w + 1)^2 heights round every (N / M)-th one, w = N / M / 2; M must divide N.
    bool ComputeMeshHeightMap(const cString& meshName, const cString& heightName, int meshSize);
    // v := (v - min + low) x (high - low) / (max - min), after (v - min)^power + min when
    // power is not 1. A flat map becomes low everywhere.
    bool NormalizeHeightMap(const cString& heightName, float low, float high, float power);
    // Bilinear mesh normals plus the height map's own detail normals, normalised.
    bool ComputeNormalMap(const cString& normalName, const cString& heightName, const cString& meshName);
    // The colour's channels x max(n . direction x intensity, 0) / 256, set or added.
    bool ComputeLightMap(const cString& lightName, const cString& normalName, const cVector& direction, uint32_t color,
                         float intensity, bool additive);
    // Gradient colour at the normalised height (0 on a flat map), each channel / 256.
    bool ComputeHeightColorMap(const cString& colorName, const cString& heightName);
    // colour x modulation(light) + burn(brightness), channel by channel; alpha from the
    // colour map. The colour and light maps must be of one size.
    bool ComputeFinalMap(const cString& finalName, const cString& colorName, const cString& lightName);

    cCharacteristic& GetModulation() { return modulation; }
    cCharacteristic& GetBurn() { return burn; }
    cColorGradient& GetGradient() { return gradient; }

private:
    // The map to read: registered, square, with at least `channels` planes; else logged, null.
    cTexture* FindInput(const char* kind, const cString& mapName, uint32_t channels);
    // The map to write, made or remade to size, format and usage; refused (logged, null) when
    // it is one of the inputs, which remaking would free under the reader.
    cTexture* MakeOutput(const char* kind, const cString& mapName, int size, int format, int usage,
                         const cTexture* input, const cTexture* otherInput = nullptr);
    void Normalize(cTexture& heightMap, float low, float high, float power);
    void Refuse(const cString& text) const { Log(text, 2); }

    cCharacteristic modulation;
    cCharacteristic burn;
    cColorGradient gradient;
};
