// Vertex layouts, formats and matrices of the device interface.
#include "engine/platform/DeviceTypes.h"
#include "engine/platform/cDevice.h"

#include <gtest/gtest.h>

namespace
{

TEST(DeviceTypes, VertexFormatsOfTheModelTable)
{
    struct Case
    {
        uint32_t fvf;
        uint32_t stride;
        // An offset of -1 means that the vertex has no such element.
        int32_t normal, diffuse;
        uint32_t sets;
    };
    // Elements are packed without gaps, so each stride is a plain sum. For 0x252 the position
    // fills bytes 0 to 11, the normal 12 to 23 and the diffuse colour 24 to 27; two texture sets
    // of 8 bytes each then bring the stride to 44.
    const Case cases[] = {
        {0x42, 16, -1, 12, 0},  {0x142, 24, -1, 12, 1}, {0x112, 32, 12, -1, 1}, {0x52, 28, 12, 24, 0},
        {0x152, 36, 12, 24, 1}, {0x212, 40, 12, -1, 2}, {0x242, 32, -1, 12, 2}, {0x252, 44, 12, 24, 2},
    };
    for (const Case& c : cases)
    {
        FvfLayout layout = DecodeFvf(c.fvf);
        ASSERT_TRUE(layout.valid) << std::hex << c.fvf;
        EXPECT_EQ(layout.stride, c.stride) << std::hex << c.fvf;
        EXPECT_EQ(layout.normalOffset, c.normal) << std::hex << c.fvf;
        EXPECT_EQ(layout.diffuseOffset, c.diffuse) << std::hex << c.fvf;
        EXPECT_EQ(layout.texCoordSets, c.sets) << std::hex << c.fvf;
    }
    EXPECT_EQ(DecodeFvf(0x152).texCoordOffset[0], 28u);
    // The second set starts one 8-byte set after the first: 28 + 8 = 36.
    EXPECT_EQ(DecodeFvf(0x252).texCoordOffset[1], 36u);
}

TEST(DeviceTypes, LayoutsThatAreNotDrawn)
{
    // In the table of the test above the hundreds digit is the number of texture sets, so 0x900
    // asks for nine of them.
    const uint32_t refused[] = {0, 0x004 | kFvfDiffuse, 0x006, kFvfXyz | 0x020, kFvfXyz | 0x900, kFvfXyz | 0x10000};
    for (uint32_t fvf : refused)
    {
        EXPECT_FALSE(DecodeFvf(fvf).valid) << std::hex << fvf;
    }
}

TEST(DeviceTypes, PrimitiveVertexCounts)
{
    struct Case
    {
        PrimitiveType type;
        uint32_t primitives, vertices;
    };
    // Lists need a full set of vertices per primitive, while strips and fans share them: 3 fan
    // triangles take 3 + 2 = 5 vertices, 3 strip lines take 3 + 1 = 4. The raw type 9 must give 0
    // even for one primitive.
    const Case cases[] = {{PrimitiveType::TriangleList, 2, 6}, {PrimitiveType::TriangleStrip, 2, 4},
                          {PrimitiveType::TriangleFan, 3, 5},  {PrimitiveType::LineList, 3, 6},
                          {PrimitiveType::LineStrip, 3, 4},    {PrimitiveType::PointList, 5, 5},
                          {PrimitiveType::TriangleList, 0, 0}, {static_cast<PrimitiveType>(9), 1, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PrimitiveVertexCount(c.type, c.primitives), c.vertices) << PrimitiveTypeName(c.type);
    }
}

TEST(DeviceTypes, FormatSizes)
{
    EXPECT_EQ(DeviceFormatBytes(DeviceFormat::A8R8G8B8), 4u);
    EXPECT_EQ(DeviceFormatBytes(DeviceFormat::X8R8G8B8), 4u);
    EXPECT_EQ(DeviceFormatBytes(DeviceFormat::A8), 1u);
    EXPECT_EQ(DeviceFormatBytes(DeviceFormat::Index16), 2u);
    EXPECT_EQ(DeviceFormatBytes(DeviceFormat::Index32), 4u);
    EXPECT_EQ(DeviceFormatBytes(DeviceFormat::Unknown), 0u);
}

TEST(DeviceTypes, MatricesMultiplyRowVectorFirstThenSecond)
{
    DeviceMatrix translate = DeviceMatrix::Identity();
    translate.m[3][0] = 5.0f;
    DeviceMatrix scale = DeviceMatrix::Identity();
    scale.m[0][0] = 2.0f;
    // (0,0,0,1) moved by 5 then doubled lands at 10.
    EXPECT_EQ(MultiplyMatrices(translate, scale).m[3][0], 10.0f);
    // In the other order the origin is doubled first, which leaves it at 0, and then moved to 5.
    EXPECT_EQ(MultiplyMatrices(scale, translate).m[3][0], 5.0f);
}

TEST(DeviceTypes, ArgbColoursToFloats)
{
    // Bytes run alpha, red, green, blue from the top and are divided by 255, so 0xFF is exactly 1
    // and 0x33 is 51 / 255 = 0.2.
    DeviceColorValue color = DeviceColorFromArgb(0x80FF0033);
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    EXPECT_FLOAT_EQ(color.b, 0.2f);
}

}  // namespace
