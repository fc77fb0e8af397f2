/*
 * Builds terrain textures in stages, each run by an interpreter command. A stage looks up its
 * inputs by texture name through FindInput, gets its output from MakeOutput, fills that texture's
 * float planes and flags them dirty. Results pass between stages only as named textures, so a
 * stage's inputs must exist before it runs. Heights come first; mesh heights and colours are
 * derived from them, normals need heights and mesh heights, light needs normals, and the final map
 * joins colour and light through the modulation and burn curves. A stage that cannot run reports
 * through Refuse and returns false.
 */
#include "engine/graphics/cFractalTerrain.h"

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "source/base/FloatMath.h"
#include "source/base/cRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
// These ids tie each entry of kCommands to its case in ExecuteCommand, so a new command needs all
// three.
enum eCommand
{
    kGenerateHeightMap = 0,
    kComputeMeshHeightMap = 1,
    kNormalizeHeightMap = 2,
    kComputeNormalMap = 3,
    kComputeLightMap = 4,
    kComputeHeightColorMap = 5,
    kComputeFinalMap = 6,
};

using cPrototype = cInterpreter::cPrototype;

// The words after a command's name stand in the order ExecuteCommand reads them by index: for
// GenerateHeightMap, heightmap is argument 0, 256 is argument 1 and 2.0 is argument 6. Moving a
// word here means changing the indices there.
const cPrototype kCommands[] = {
    {kGenerateHeightMap, "GenerateHeightMap heightmap 256 0 0.5 0.5 0.5 2.0"},
    {kComputeMeshHeightMap, "ComputeMeshHeightMap meshheightmap heightmap 64"},
    {kNormalizeHeightMap, "NormalizeHeightMap heightmap 0.5 0.5 1.0"},
    {kComputeNormalMap, "ComputeNormalMap normalmap heightmap meshheightmap"},
    {kComputeLightMap, "ComputeLightMap lightmap normalmap 1.0 1.0 1.0 FFFFFFFF 1.0 0"},
    {kComputeHeightColorMap, "ComputeHeightColorMap colormap heightmap"},
    {kComputeFinalMap, "ComputeFinalMap finalmap colormap lightmap"},
};

// These six words only name the kind of map in refusal messages; the textures themselves are found
// by the names the caller passes.
const char* const kHeightMap = "HeightMap";
const char* const kMeshHeightMap = "MeshHeightMap";
const char* const kColorMap = "ColorMap";
const char* const kNormalMap = "NormalMap";
const char* const kLightMap = "LightMap";
const char* const kFinalMap = "FinalMap";

// Row and column indices that leave a map wrap round its side, so the maps tile.
int Wrap(int index, int side)
{
    // In C++ the remainder takes the sign of the dividend, so a negative index needs one side
    // added: with side 256, -1 gives -1 and then 255, while 256 gives 0. The side must be
    // positive.
    const int wrapped = index % side;
    return wrapped < 0 ? wrapped + side : wrapped;
}

// A square plane of side n read and written by (row, column), wrapping.
struct cPlane
{
    // Borrowed from a texture, which must outlive the plane; there must be side x side values.
    float* values;
    int side;
    // Cells are stored row after row. With side 4, At(-1, 4) wraps to row 3, column 0, which is
    // values[12]. The reference is to the cell itself, so two different index pairs may give the
    // same one.
    float& At(int row, int column) const { return values[Wrap(row, side) * side + Wrap(column, side)]; }
};

cVector PlaneVector(float* const* planes, int cell)
{
    // A vector's x, y and z lie in planes 1 to 3; plane 0 is not read, so callers need a map of
    // four planes.
    return {planes[1][cell], planes[2][cell], planes[3][cell]};
}

void SetPlaneVector(float* const* planes, int cell, const cVector& value)
{
    // Components are stored as they are, sign included, with no shift into 0..1. Plane 0 is left
    // to the caller.
    planes[1][cell] = value.x;
    planes[2][cell] = value.y;
    planes[3][cell] = value.z;
}

float ChannelByte(uint32_t argb, int shift)
{
    // Gives 0 to 255. Callers divide by 256, so a full channel becomes 0.99609375 rather than 1.
    return float((argb >> shift) & 0xFFu);
}

void MinMax(const float* values, int count, float& minimum, float& maximum)
{
    // Reads the first value unconditionally, so count must be at least 1; FindInput keeps to this
    // by refusing maps of width zero.
    minimum = maximum = values[0];
    for (int i = 1; i < count; ++i)
    {
        minimum = std::min(minimum, values[i]);
        maximum = std::max(maximum, values[i]);
    }
}

bool IsPowerOfTwo(int value)
{
    // A power of two has a single bit set, and subtracting 1 clears it and sets those below: 256 &
    // 255 is 0, but 6 & 5 is 4. The test for a positive value comes first because 0 would pass the
    // bit test.
    return value > 0 && (value & (value - 1)) == 0;
}
}  // namespace

cFractalTerrain::cFractalTerrain()
{
    SetTag("FRACTALTERRAIN");
    cModule::SetName("FractalTerrain");  // a new generator is in no registry yet
    className.Assign("FractalTerrain");
    cInterpreter* interpreter = cInterpreter::Get();
    // Commands are registered per tag, so only the first generator adds them; later ones find them
    // there. The tag must therefore be set before this test. Without an interpreter the generator
    // is still built, just without commands.
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        interpreter->AddCommands(this, kCommands);
    }
    modulation.AddValue(0.0f, 0.0f);
    modulation.AddValue(5.0f, 5.0f);
    // The three curves are members hung into the child list, not separate heap objects, which is
    // why the destructor has to take them out again.
    gradient.Attach(this, "Gradient");
    modulation.Attach(this, "Modulation");
    burn.Attach(this, "Burn");
}

cFractalTerrain::~cFractalTerrain()
{
    // Members are destroyed after this body but before the base class part, so the children leave
    // the list while they are still alive and before the base destructor runs.
    RemoveChild(&gradient);
    RemoveChild(&modulation);
    RemoveChild(&burn);
}

cTextureGenerator* cFractalTerrain::Spawn(const cString& generatorName)
{
    // The pointer is kept nowhere here; the caller takes over the new generator.
    cFractalTerrain* generator = QNEW cFractalTerrain();
    generator->SetName(generatorName);
    return generator;
}

bool cFractalTerrain::RegisterPrototype(cResourceManager& manager)
{
    cFractalTerrain* prototype = QNEW cFractalTerrain();
    // Once registered, the prototype is left with the manager. When registration fails it is still
    // ours, and is deleted here.
    if (!manager.RegisterGeneratorClass(prototype))
    {
        delete prototype;
        return false;
    }
    return true;
}

void cFractalTerrain::ExecuteCommand(const cCommand& command)
{
    // The return type is spelled out so that the lambda hands on a reference; without it the text
    // would be copied on each use.
    auto text = [&](int index) -> const cString& { return command.GetArg(index).GetText(); };
    auto number = [&](int index) { return command.GetArg(index).GetFloat(); };
    switch (command.GetId())
    {
    case kGenerateHeightMap:
        // Sizes and seeds arrive as floats and lose their fraction. A negative seed wraps into the
        // unsigned range, so -1 becomes 4294967295. The stage's bool result is dropped here: a
        // script learns of a failure only through Refuse.
        GenerateHeightMap(text(0), TruncateToInt(number(1)), uint32_t(TruncateToInt(number(2))), number(3),
                          number(4), number(5), number(6));
        break;
    case kComputeMeshHeightMap:
        ComputeMeshHeightMap(text(0), text(1), TruncateToInt(number(2)));
        break;
    case kNormalizeHeightMap:
        NormalizeHeightMap(text(0), number(1), number(2), number(3));
        break;
    case kComputeNormalMap:
        ComputeNormalMap(text(0), text(1), text(2));
        break;
    case kComputeLightMap:
        // The colour is read as an unsigned integer because a float's 24-bit mantissa cannot hold
        // every 32-bit ARGB value. The last argument is a flag: any number but 0 makes the light
        // additive.
        ComputeLightMap(text(0), text(1), cVector{number(2), number(3), number(4)},
                        command.GetArg(5).GetUnsigned(), number(6), number(7) != 0.0f);
        break;
    case kComputeHeightColorMap:
        ComputeHeightColorMap(text(0), text(1));
        break;
    case kComputeFinalMap:
        ComputeFinalMap(text(0), text(1), text(2));
        break;
    default:
        break;
    }
}

// ---- Inputs and outputs ------------------------------------------------------------------

cTexture* cFractalTerrain::FindInput(const char* kind, const cString& mapName, uint32_t channels)
{
    // On success the caller may read side x side values from each of the first channels planes
    // without further tests. On failure the reason has already gone to Refuse and the caller just
    // returns false.
    cTexture* texture = FindTexture(mapName);
    if (texture == nullptr)
    {
        Refuse(cString(kind) + " '" + mapName + "' not found! ");
        return nullptr;
    }
    // Mended: the stages read side x side values from every plane they use; a map that is
    // not square, or lacks the planes, would be read past its end or through null.
    if (texture->GetWidth() != texture->GetHeight() || texture->GetWidth() == 0)
    {
        Refuse(cString(kind) + " '" + mapName + "' is not square! ");
        return nullptr;
    }
    // Only fetched here; the array is not indexed until the test below has shown that there is
    // channel data.
    float* const* planes = texture->GetChannelPlanes();
    if (!texture->HasChannelData() || texture->GetChannelCount() < channels)
    {
        Refuse(cString(kind) + " '" + mapName + "' has no channel planes to read! ");
        return nullptr;
    }
    for (uint32_t plane = 0; plane < channels; ++plane)
    {
        // The channel count alone does not prove that a plane is there, so each one the stage will
        // read is tested.
        if (planes[plane] == nullptr)
        {
            Refuse(cString(kind) + " '" + mapName + "' has no channel planes to read! ");
            return nullptr;
        }
    }
    return texture;
}

cTexture* cFractalTerrain::MakeOutput(const char* kind, const cString& mapName, int size, int format, int usage,
                                      const cTexture* input, const cTexture* otherInput)
{
    // Looked up before GetOrCreateTexture, so that an input is refused before anything touches it.
    // A stage that wrote into its own input would read back cells it had just changed. The null
    // test matters too: GenerateHeightMap passes a null input, which would otherwise equal the
    // null of a name not yet in use.
    const cTexture* existing = FindTexture(mapName);
    if (existing != nullptr && (existing == input || existing == otherInput))
    {
        Refuse(cString(kind) + " '" + mapName + "' is also an input! ");
        return nullptr;
    }
    cTexture* texture = GetOrCreateTexture(size, mapName, format, usage);
    const uint32_t channels = cTexture::GetFormatChannels(format);
    if (texture == nullptr || !texture->HasChannelData() || texture->GetChannelCount() < channels)
    {
        Refuse("Cannot create " + cString(kind) + " '" + mapName + "'! ");
        return nullptr;
    }
    return texture;
}

// ---- Height map --------------------------------------------------------------------------

bool cFractalTerrain::GenerateHeightMap(const cString& heightName, int size, uint32_t seed, float low, float high,
                                        float roughness, float power)
{
    // Mended: other sizes read cells no step had written and reached past the last row.
    if (!IsPowerOfTwo(size))
    {
        Refuse(cString(kHeightMap) + " '" + heightName + "' size " + cString::FromInt(size) +
               " is not a power of two! ");
        return false;
    }
    cTexture* texture = MakeOutput(kHeightMap, heightName, size, kTextureFormatA8, kTextureMipmapped, nullptr);
    if (texture == nullptr)
    {
        return false;
    }
    const cPlane height{texture->GetChannelPlanes()[0], size};
    cRandom random;
    // The seed is the whole starting state of the generator, so the same arguments give the same
    // map.
    random.state = seed;
    // One cell is enough to start from: in the first pass all four corners of the square wrap onto
    // (0, 0). From there each step reads only cells that an earlier step has written, so whatever
    // an existing texture held does not leak in.
    height.At(0, 0) = low;
    float range = high - low;
    // Each pass halves the grid spacing, so size 256 takes 8 passes. For size 1 the loop does not
    // run and the single cell keeps low.
    for (int m = size; m > 1; m /= 2)
    {
        const int h = m / 2;
        // Square step: the centre of every m x m square, then its corners drawn towards it.
        for (int c = h; c < size; c += m)
        {
            for (int r = h; r < size; r += m)
            {
                float& topLeft = height.At(r - h, c - h);
                float& topRight = height.At(r - h, c + h);
                float& bottomLeft = height.At(r + h, c - h);
                float& bottomRight = height.At(r + h, c + h);
                const float centre =
                    (bottomLeft + topLeft + topRight + bottomRight) / 4.0f + random.Range(-range / 2, range / 2);
                // The centre is stored before its corners move. On the first square the one corner
                // cell is pulled four times, each pull halving its distance to the centre, so
                // without the random part a sixteenth of the distance remains.
                height.At(r, c) = centre;
                // The corners may be one cell (the first square wraps onto itself): one at a time.
                for (float* corner : {&topLeft, &bottomLeft, &topRight, &bottomRight})
                {
                    *corner = *corner + (centre - *corner) / 2.0f + random.Range(-range / 4, range / 4);
                }
            }
        }
        // Diamond step: the middle of every edge, then its four neighbours drawn towards it.
        for (int c = 0; c < size; c += h)
        {
            for (int r = 0; r < size; r += m)
            {
                // Columns on the coarse grid already have their corner rows, so their midpoints
                // lie h further down; the columns between pass through square centres and have
                // their edge midpoints on the coarse rows. With m 4 and size 8, column 0 takes
                // rows 2 and 6, column 2 takes rows 0 and 4.
                const int row = c % m == 0 ? r + h : r;
                float& left = height.At(row, c - h);
                float& right = height.At(row, c + h);
                float& up = height.At(row - h, c);
                float& down = height.At(row + h, c);
                const float centre = (left + right + up + down) / 4.0f + random.Range(-range / 2, range / 2);
                height.At(row, c) = centre;
                for (float* neighbour : {&left, &right, &up, &down})
                {
                    *neighbour = *neighbour + (centre - *neighbour) / 2.0f + random.Range(-range / 4, range / 4);
                }
            }
        }
        // Roughness scales the random part from pass to pass. With high - low 1 and roughness 0.5,
        // new points move by up to 0.5, then 0.25, then 0.125; at 1 the small details would be as
        // strong as the large shapes.
        range *= roughness;
    }
    // Also flags the planes dirty, so this stage does not do it itself.
    Normalize(*texture, low, high, power);
    return true;
}

bool cFractalTerrain::NormalizeHeightMap(const cString& heightName, float low, float high, float power)
{
    cTexture* texture = FindInput(kHeightMap, heightName, 1);
    if (texture == nullptr)
    {
        return false;
    }
    Normalize(*texture, low, high, power);
    return true;
}

void cFractalTerrain::Normalize(cTexture& heightMap, float low, float high, float power)
{
    float* values = heightMap.GetChannelPlanes()[0];
    const int count = int(heightMap.GetWidth() * heightMap.GetHeight());
    float minimum, maximum;
    MinMax(values, count, minimum, maximum);
    if (power != 1.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            // Taking the minimum off first keeps the base at zero or above, where a fractional
            // power is defined. With minimum 0.2 and power 2, a height of 0.7 becomes 0.45: low
            // ground flattens and peaks stand out.
            values[i] = std::pow(values[i] - minimum, power) + minimum;
        }
        // The power moved the extremes, so they are measured again before scaling.
        MinMax(values, count, minimum, maximum);
    }
    // Mended: a flat map divided by zero; it takes the bottom of the range.
    if (maximum == minimum)
    {
        std::fill(values, values + count, low);
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            values[i] = (values[i] - minimum + low) * (high - low) / (maximum - minimum);
        }
    }
    heightMap.SetChannelsDirty();
}

// ---- Mesh height map ---------------------------------------------------------------------

bool cFractalTerrain::ComputeMeshHeightMap(const cString& meshName, const cString& heightName, int meshSize)
{
    cTexture* heightMap = FindInput(kHeightMap, heightName, 1);
    if (heightMap == nullptr)
    {
        return false;
    }
    const int side = int(heightMap->GetWidth());
    // The sign is tested first so that the remainder never divides by zero. An exact divisor also
    // puts each mesh point on a whole cell of the height map.
    if (meshSize <= 0 || side % meshSize != 0)
    {
        Refuse(cString(kMeshHeightMap) + " '" + meshName + "' size " + cString::FromInt(meshSize) +
               " does not divide " + kHeightMap + " '" + heightName + "' size " + cString::FromInt(side) + "! ");
        return false;
    }
    cTexture* meshMap = MakeOutput(kMeshHeightMap, meshName, meshSize, kTextureFormatArgb32, kTextureMipmapped,
                                   heightMap);
    if (meshMap == nullptr)
    {
        return false;
    }
    const cPlane height{heightMap->GetChannelPlanes()[0], side};
    const cPlane mesh{meshMap->GetChannelPlanes()[0], meshSize};
    // The averaging window reaches this far on either side of its centre. For side 256 and mesh 64
    // a block is 4 cells, the half is 2 and the window is 5 x 5, so neighbouring windows share a
    // row or column. With equal sizes the half is 0 and the heights are copied.
    const int halfBlock = side / meshSize / 2;
    const float samples = float((2 * halfBlock + 1) * (2 * halfBlock + 1));
    for (int i = 0; i < meshSize; ++i)
    {
        for (int j = 0; j < meshSize; ++j)
        {
            // The outer loop runs over columns and the inner over rows. At index 0 the window
            // starts at a negative row, which At wraps to the far edge.
            const int centreRow = j * side / meshSize;
            const int centreColumn = i * side / meshSize;
            float sum = 0.0f;
            for (int r = centreRow - halfBlock; r <= centreRow + halfBlock; ++r)
            {
                for (int c = centreColumn - halfBlock; c <= centreColumn + halfBlock; ++c)
                {
                    sum += height.At(r, c);
                }
            }
            // Only plane 0 is written, the one plane ComputeNormalMap asks of a mesh map.
            mesh.At(j, i) = sum / samples;
        }
    }
    meshMap->SetChannelsDirty();
    return true;
}

// ---- Colour map --------------------------------------------------------------------------

bool cFractalTerrain::ComputeHeightColorMap(const cString& colorName, const cString& heightName)
{
    cTexture* heightMap = FindInput(kHeightMap, heightName, 1);
    if (heightMap == nullptr)
    {
        return false;
    }
    const int side = int(heightMap->GetWidth());
    cTexture* colorMap = MakeOutput(kColorMap, colorName, side, kTextureFormatArgb32, kTextureMipmapped, heightMap);
    if (colorMap == nullptr)
    {
        return false;
    }
    const float* heights = heightMap->GetChannelPlanes()[0];
    float* const* planes = colorMap->GetChannelPlanes();
    const int count = side * side;
    float minimum, maximum;
    // Colours follow the map's own extremes rather than absolute heights: in a map from 0.2 to
    // 0.7, a height of 0.45 takes the gradient's colour at 0.5.
    MinMax(heights, count, minimum, maximum);
    for (int i = 0; i < count; ++i)
    {
        // Mended: a flat map divided by zero; it takes the gradient's colour at 0.
        const float t = maximum != minimum ? (heights[i] - minimum) / (maximum - minimum) : 0.0f;
        const uint32_t argb = gradient.GetColor(t);
        // A colour of FF804000 gives alpha 0.99609375, red 0.5, green 0.25 and blue 0.
        planes[kChannelAlpha][i] = ChannelByte(argb, 24) / 256.0f;
        planes[kChannelRed][i] = ChannelByte(argb, 16) / 256.0f;
        planes[kChannelGreen][i] = ChannelByte(argb, 8) / 256.0f;
        planes[kChannelBlue][i] = ChannelByte(argb, 0) / 256.0f;
    }
    colorMap->SetChannelsDirty();
    return true;
}

// ---- Normal map --------------------------------------------------------------------------

bool cFractalTerrain::ComputeNormalMap(const cString& normalName, const cString& heightName, const cString& meshName)
{
    cTexture* heightMap = FindInput(kHeightMap, heightName, 1);
    if (heightMap == nullptr)
    {
        return false;
    }
    cTexture* meshMap = FindInput(kMeshHeightMap, meshName, 1);
    if (meshMap == nullptr)
    {
        return false;
    }
    const int side = int(heightMap->GetWidth());
    const int meshSide = int(meshMap->GetWidth());
    // Mended: a mesh map that does not divide the height map left cells without a normal to
    // spread (or divided by a spacing of zero).
    if (side % meshSide != 0)
    {
        Refuse(cString(kMeshHeightMap) + " '" + meshName + "' size " + cString::FromInt(meshSide) +
               " does not divide " + kHeightMap + " '" + heightName + "' size " + cString::FromInt(side) + "! ");
        return false;
    }
    cTexture* normalMap =
        MakeOutput(kNormalMap, normalName, side, kTextureFormatArgb32, kTextureNormal, heightMap, meshMap);
    if (normalMap == nullptr)
    {
        return false;
    }
    const cPlane height{heightMap->GetChannelPlanes()[0], side};
    const cPlane mesh{meshMap->GetChannelPlanes()[0], meshSide};
    float* const* normals = normalMap->GetChannelPlanes();
    // At least 1, since a mesh map larger than the height map fails the remainder test above.
    const int spacing = side / meshSide;

    // Mesh normals at every spacing-th cell.
    const float meshStep = 2.0f / float(meshSide);
    for (int i = 0; i < meshSide; ++i)
    {
        for (int j = 0; j < meshSide; ++j)
        {
            const float dx = mesh.At(j, i + 1) - mesh.At(j, i - 1);
            const float dy = mesh.At(j + 1, i) - mesh.At(j - 1, i);
            // This is the cross product of the two tangents (step, 0, dx) and (0, step, dy), where
            // step is the distance between the two neighbours on a map one unit wide. For mesh
            // side 64 the step is 0.03125; dx of the same size with dy 0 is a 45 degree slope,
            // giving about (-0.707, 0, 0.707).
            const cVector normal = Normalized(cVector{-meshStep * dx, -meshStep * dy, meshStep * meshStep});
            // Places the normal in the full-size map: with side 256 and spacing 4, mesh row 1,
            // column 2 goes to row 4, column 8, which is cell 1032.
            SetPlaneVector(normals, j * spacing * side + i * spacing, normal);
        }
    }

    // Spread bilinearly between them; grid cells keep their own value, so in place is right.
    const float area = float(spacing * spacing);
    for (int c = 0; c < side; ++c)
    {
        const int c0 = c / spacing * spacing;
        const int c1 = c0 + spacing;
        for (int r = 0; r < side; ++r)
        {
            const int r0 = r / spacing * spacing;
            const int r1 = r0 + spacing;
            // Only the indices wrap; the weights below need the unwrapped ends. For column 254
            // with side 256 and spacing 4, c1 is 256 and c1 - c is 2, while the wrapped 0 would
            // give -254.
            const int wrappedR1 = Wrap(r1, side);
            const int wrappedC1 = Wrap(c1, side);
            // Each corner is weighted by the area of the rectangle opposite it. At row 5, column 6
            // with spacing 4 the weights are 6, 2, 6 and 2, which add up to 16, the area divided
            // out below.
            const float w00 = float((c1 - c) * (r1 - r));  // (r0, c0)
            const float w10 = float((c1 - c) * (r - r0));  // (r1, c0)
            const float w01 = float((c - c0) * (r1 - r));  // (r0, c1)
            const float w11 = float((c - c0) * (r - r0));  // (r1, c1)
            if (r == r0 && c == c0)
            {
                continue;
            }
            const cVector sum = PlaneVector(normals, wrappedR1 * side + c0) * w10 +
                                PlaneVector(normals, r0 * side + c0) * w00 +
                                PlaneVector(normals, r0 * side + wrappedC1) * w01 +
                                PlaneVector(normals, wrappedR1 * side + wrappedC1) * w11;
            // The blend is not normalised here, so between differing normals it is shorter than 1
            // and the detail added below counts for a little more.
            SetPlaneVector(normals, r * side + c, cVector{sum.x / area, sum.y / area, sum.z / area});
        }
    }

    // Detail from the height map itself, added and normalised.
    const float detailStep = 2.0f / float(side);
    for (int c = 0; c < side; ++c)
    {
        for (int r = 0; r < side; ++r)
        {
            const float dx = height.At(r, c + 1) - height.At(r, c - 1);
            const float dy = height.At(r + 1, c) - height.At(r - 1, c);
            const cVector detail =
                Normalized(cVector{-detailStep * dx, -detailStep * dy, detailStep * detailStep});
            const int cell = r * side + c;
            // Both vectors lean towards positive z, so they cannot cancel each other before the
            // sum is normalised.
            SetPlaneVector(normals, cell, Normalized(detail + PlaneVector(normals, cell)));
            normals[kChannelAlpha][cell] = 1.0f;
        }
    }
    normalMap->SetChannelsDirty();
    return true;
}

// ---- Light map ---------------------------------------------------------------------------

bool cFractalTerrain::ComputeLightMap(const cString& lightName, const cString& normalName, const cVector& direction,
                                      uint32_t color, float intensity, bool additive)
{
    cTexture* normalMap = FindInput(kNormalMap, normalName, 4);
    if (normalMap == nullptr)
    {
        return false;
    }
    const int side = int(normalMap->GetWidth());
    cTexture* lightMap = MakeOutput(kLightMap, lightName, side, kTextureFormatArgb32, kTextureMipmapped, normalMap);
    if (lightMap == nullptr)
    {
        return false;
    }
    // Points from the surface towards the light, since a positive dot product means lit. Its
    // length does not matter; intensity alone sets the strength.
    const cVector towards = Normalized(direction);
    // Red, green, blue, in the order of the planes from kChannelRed on. The colour's alpha is
    // ignored.
    const float channel[3] = {ChannelByte(color, 16), ChannelByte(color, 8), ChannelByte(color, 0)};
    float* const* normals = normalMap->GetChannelPlanes();
    float* const* light = lightMap->GetChannelPlanes();
    const int count = side * side;
    for (int cell = 0; cell < count; ++cell)
    {
        // Cells turned away from the light are held at 0, so an additive light never darkens. For
        // direction (1, 1, 1), intensity 1 and a level normal (0, 0, 1), facing is about 0.577,
        // and a full channel gets about 0.575.
        const float facing = std::max(Dot(PlaneVector(normals, cell), towards) * intensity, 0.0f);
        for (int k = 0; k < 3; ++k)
        {
            const float value = channel[k] * facing / 256.0f;
            // Additive builds on what the output's planes already hold, so several lights are
            // gathered by running the first with the flag off and the rest with it on, under one
            // map name. Sums are not clamped and may pass 1.
            light[kChannelRed + k][cell] = additive ? light[kChannelRed + k][cell] + value : value;
        }
        light[kChannelAlpha][cell] = 1.0f;
    }
    lightMap->SetChannelsDirty();
    return true;
}

// ---- Final map ---------------------------------------------------------------------------

bool cFractalTerrain::ComputeFinalMap(const cString& finalName, const cString& colorName, const cString& lightName)
{
    cTexture* colorMap = FindInput(kColorMap, colorName, 4);
    if (colorMap == nullptr)
    {
        return false;
    }
    cTexture* lightMap = FindInput(kLightMap, lightName, 4);
    if (lightMap == nullptr)
    {
        return false;
    }
    // Mended: a colour map of another size was read past its end or only in part.
    if (colorMap->GetWidth() != lightMap->GetWidth())
    {
        Refuse(cString(kColorMap) + " '" + colorName + "' and " + kLightMap + " '" + lightName +
               "' differ in size! ");
        return false;
    }
    const int side = int(lightMap->GetWidth());
    cTexture* finalMap =
        MakeOutput(kFinalMap, finalName, side, kTextureFormatArgb32, kTextureMipmapped, colorMap, lightMap);
    if (finalMap == nullptr)
    {
        return false;
    }
    float* const* colors = colorMap->GetChannelPlanes();
    float* const* light = lightMap->GetChannelPlanes();
    float* const* output = finalMap->GetChannelPlanes();
    const int count = side * side;
    for (int cell = 0; cell < count; ++cell)
    {
        const float brightness =
            (light[kChannelGreen][cell] + light[kChannelRed][cell] + light[kChannelBlue][cell]) / 3.0f;
        // Burn depends on the mean of the three light channels and is added equally to each colour
        // channel, so strong light can brighten even a black surface.
        const float added = burn.GetValue(brightness);
        for (int k = kChannelRed; k <= kChannelBlue; ++k)
        {
            // With a colour of 0.5, a modulation of 0.8 and a burn of 0.1 the result is 0.5.
            // Nothing is clamped here.
            output[k][cell] = colors[k][cell] * modulation.GetValue(light[k][cell]) + added;
        }
        // Alpha comes straight from the colour map; light and burn do not touch it.
        output[kChannelAlpha][cell] = colors[kChannelAlpha][cell];
    }
    finalMap->SetChannelsDirty();
    return true;
}
