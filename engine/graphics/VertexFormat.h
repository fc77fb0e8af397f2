#pragma once
// The vertex layouts a model can hold. A model stores the index into this table; the renderer
// takes the flexible-vertex-format code and the stride from it. Only the layouts with a stride
// (0, 1 and 4) are built and drawn; the others name layouts that nothing here produces.
// Each vertex is position, then normal, then the diffuse colour (ARGB), then texture
// coordinates, in that order, as the vertex records below lay them out.
#include <cstdint>
#include <type_traits>

enum VertexFormat : int32_t
{
    kVertexColor = 0,           // position, colour
    kVertexColorUv = 1,         // position, colour, one uv
    kVertexNormalUv = 2,        // position, normal, one uv (not drawn)
    kVertexNormalColor = 3,     // position, normal, colour (not drawn)
    kVertexNormalColorUv = 4,   // position, normal, colour, one uv
    kVertexNormalUv2 = 5,       // position, normal, two uv (not drawn)
    kVertexColorUv2 = 6,        // position, colour, two uv (not drawn)
    kVertexNormalColorUv2 = 7,  // position, normal, colour, two uv (not drawn)
};

constexpr int kVertexFormatCount = 8;

struct VertexFormatInfo
{
    uint32_t fvf;     // flexible-vertex-format code
    uint32_t stride;  // bytes per vertex; 0 for layouts that are not drawn
};

extern const VertexFormatInfo kVertexFormats[kVertexFormatCount];

// Out-of-range formats read as the undrawn {0, 0}.
uint32_t GetVertexFormatFvf(int format);
uint32_t GetVertexFormatStride(int format);

// Index formats: 0 16-bit (device format 101), 1 32-bit (device format 102).
enum IndexFormat : int32_t
{
    kIndex16 = 0,
    kIndex32 = 1,
};
uint32_t GetIndexSize(int indexFormat);          // 2 or 4
uint32_t GetIndexDeviceFormat(int indexFormat);  // 101 or 102

// Vertex records of the drawn layouts.
struct cColorVertex
{
    float x, y, z;
    uint32_t color;
};
struct cColorUvVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct cNormalColorUvVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
// The six indices of a quad drawn as two triangles (corners 0-1-2 and 3-2-1), its
// corners the four vertices from first on.
inline void WriteQuadIndices(uint16_t* out, uint16_t first)
{
    out[0] = first;
    out[1] = uint16_t(first + 1);
    out[2] = uint16_t(first + 2);
    out[3] = uint16_t(first + 3);
    out[4] = uint16_t(first + 2);
    out[5] = uint16_t(first + 1);
}
static_assert(sizeof(cColorVertex) == 16 && std::is_trivially_copyable_v<cColorVertex>);
static_assert(sizeof(cColorUvVertex) == 24 && std::is_trivially_copyable_v<cColorUvVertex>);
static_assert(sizeof(cNormalColorUvVertex) == 36 && std::is_trivially_copyable_v<cNormalColorUvVertex>);
