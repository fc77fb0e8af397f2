// Inputs the fuzzers found faults with, kept in tests/fuzz/regressions/ and run through the same
// harnesses here, with the faults of the image importer written out as plain cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/cTexture.h"
#include "tests/engine/graphics/ResourceFixture.h"
#include "tests/fuzz/cAnimationFuzz.h"
#include "tests/fuzz/cImageFuzz.h"
#include "tests/fuzz/cModelFuzz.h"
#include "tests/fuzz/cTextureFileFuzz.h"
#include "tests/support/cFuzzReplay.h"

namespace
{
TEST(GraphicsFuzzRegressionTest, KeptInputsRunClean)
{
    int replayed = ReplayKeptInputs<cImageFuzz>("fuzz_image", 1u);  // every kept image imported too
    replayed += ReplayKeptInputs<cTextureFileFuzz>("fuzz_texture_file");
    replayed += ReplayKeptInputs<cModelFuzz>("fuzz_model_text", cModelFuzz::eForm::Text);
    replayed += ReplayKeptInputs<cModelFuzz>("fuzz_model", cModelFuzz::eForm::Compiled);
    replayed += ReplayKeptInputs<cAnimationFuzz>("fuzz_animation_text", cAnimationFuzz::eForm::Text);
    replayed += ReplayKeptInputs<cAnimationFuzz>("fuzz_animation", cAnimationFuzz::eForm::Compiled);
    EXPECT_GT(replayed, 0);
}

// The file images an input's reads kept go with the input: libFuzzer counts the blocks an input
// makes and frees, and runs an input that made more once again to look for a leak.
template <class tHarness, class... tArguments>
void ExpectNoFileImageKeptAfterEachInput(const std::string& target, tArguments... arguments)
{
    tHarness harness(arguments...);
    const auto inputs = ReadFuzzInputs(std::string(QORRIN_SOURCE_DIR "/tests/fuzz/regressions/") + target);
    ASSERT_FALSE(inputs.empty()) << target;
    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE(target + "/" + name);
        harness.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(cFileSystem::Get()->GetSharedImageCount(), 0);
    }
}

TEST(GraphicsFuzzRegressionTest, AnInputKeepsNoFileImagePastItself)
{
    ExpectNoFileImageKeptAfterEachInput<cModelFuzz>("fuzz_model_text", cModelFuzz::eForm::Text);
    ExpectNoFileImageKeptAfterEachInput<cAnimationFuzz>("fuzz_animation_text", cAnimationFuzz::eForm::Text);
}

// A JPEG stream: start of image, the segments, end of image.
std::vector<uint8_t> Jpeg(const std::vector<std::vector<uint8_t>>& segments)
{
    std::vector<uint8_t> bytes = {0xFF, 0xD8};
    for (const auto& segment : segments)
    {
        bytes.insert(bytes.end(), segment.begin(), segment.end());
    }
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
}

// A segment: marker, 16-bit length (itself included), body.
std::vector<uint8_t> Segment(uint8_t marker, const std::vector<uint8_t>& body)
{
    size_t length = body.size() + 2;
    std::vector<uint8_t> bytes = {0xFF, marker, uint8_t(length >> 8), uint8_t(length)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// One Huffman table of that many codes (all of length 8 and 9), values counting up.
std::vector<uint8_t> HuffmanTable(int codes)
{
    std::vector<uint8_t> body = {0x00};
    for (int length = 1; length <= 16; ++length)
    {
        int count = length == 8 ? std::min(codes, 255) : length == 9 ? std::max(codes - 255, 0) : 0;
        body.push_back(uint8_t(count));
    }
    for (int value = 0; value < codes; ++value)
    {
        body.push_back(uint8_t(value));
    }
    return body;
}

// The decoder wrote past its tables when a table's counts added up to more than 256.
TEST(ImageDecoderTest, JpegHuffmanTablesOfMoreThan256CodesAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fits;
    };
    std::vector<uint8_t> twoTables = HuffmanTable(12);
    std::vector<uint8_t> second = HuffmanTable(257);
    twoTables.insert(twoTables.end(), second.begin(), second.end());
    // Bytes that read as a DHT marker with huge counts, inside a comment: not a table.
    std::vector<uint8_t> comment = {0xFF, 0xC4, 0x01, 0x20, 0x00};
    comment.insert(comment.end(), 16, 0xFF);
    // The decoder skips any number of 0xFF bytes before the start-of-image marker.
    std::vector<uint8_t> filled = {0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> overlong = Jpeg({Segment(0xC4, HuffmanTable(257))});
    filled.insert(filled.end(), overlong.begin(), overlong.end());
    const Case cases[] = {
        {"256 codes", Jpeg({Segment(0xC4, HuffmanTable(256))}), true},
        {"257 codes", Jpeg({Segment(0xC4, HuffmanTable(257))}), false},
        {"the second table of a segment", Jpeg({Segment(0xC4, twoTables)}), false},
        {"after a scan", Jpeg({Segment(0xDA, {0x01, 0x01, 0x00, 0x00, 0x3F, 0x00}), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0},
                               Segment(0xC4, HuffmanTable(300))}),
         false},
        {"marker bytes inside a comment", Jpeg({Segment(0xFE, comment), Segment(0xC4, HuffmanTable(20))}), true},
        {"no JPEG", {'B', 'M', 0xFF, 0xC4, 0x00, 0x20, 0x00, 0xFF, 0xFF}, true},
        {"fill bytes before the start of image", filled, false},
        {"fill bytes and no start of image", {0xFF, 0xFF, 0xFF, 0xC4, 0x01, 0x20, 0x00, 0xFF}, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JpegHuffmanTablesFit(c.bytes.data(), int(c.bytes.size())), c.fits) << c.what;
        if (!c.fits)
        {
            DecodedImage image;
            const char* reason = nullptr;
            EXPECT_FALSE(DecodeImage(c.bytes.data(), int(c.bytes.size()), 4096, image, reason)) << c.what;
            EXPECT_EQ(image.pixels, nullptr) << c.what;
            EXPECT_STREQ(reason, "a JPEG Huffman table has more than 256 codes") << c.what;
        }
    }
}

// A PNG chunk: 32-bit big-endian length, type, body, and a CRC the decoder does not check.
std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        bytes.push_back(uint8_t(body.size() >> shift));
    }
    for (char letter : type)
    {
        bytes.push_back(uint8_t(letter));
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.resize(bytes.size() + 4, 0);
    return bytes;
}

// The reason for an unknown critical PNG chunk was made of the chunk's own bytes: empty when
// its type began with a zero byte, the file's bytes otherwise.
TEST(ImageDecoderTest, UnknownPngChunksAreRefusedWithAFixedReason)
{
    using namespace std::string_literals;
    const std::vector<uint8_t> header = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 7 x 5, 8-bit grey.
    const std::vector<uint8_t> size = {0, 0, 0, 7, 0, 0, 0, 5, 8, 0, 0, 0, 0};
    for (const std::string& type : {"\0QRZ"s, "QRZT"s, "\x01\x02\x03\x04"s})
    {
        std::vector<uint8_t> bytes = header;
        for (const auto& chunk : {PngChunk("IHDR", size), PngChunk(type, {1, 2, 3}), PngChunk("IEND", {})})
        {
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        DecodedImage image;
        const char* reason = nullptr;
        EXPECT_FALSE(DecodeImage(bytes.data(), int(bytes.size()), 4096, image, reason));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_STREQ(reason, "PNG not supported: unknown PNG chunk type");
    }
}

// Image data chunks the decoder mishandled: one declaring more bytes than the file holds grew its
// buffer to that size first (two gigabytes from 80 bytes), and a first one of no bytes made it
// copy nothing to a null buffer (undefined behaviour that lets a compiler drop later null checks).
TEST(ImageDecoderTest, PngDataChunksThatCannotBeRightAreRefused)
{
    const std::vector<uint8_t> header = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::vector<uint8_t> size = {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};  // 1 x 1, 8-bit grey
    const std::vector<uint8_t> pixel = {0x78, 0x9C, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81};  // 0x80
    // A data chunk that declares 2 GiB and holds the pixel.
    std::vector<uint8_t> oversized = {0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T'};
    oversized.insert(oversized.end(), pixel.begin(), pixel.end());
    const struct
    {
        const char* what;
        std::vector<std::vector<uint8_t>> chunks;
        const char* refusal;  // null: decodes
    } cases[] = {
        {"an empty chunk first", {PngChunk("IDAT", {}), PngChunk("IDAT", pixel)}, "a PNG image data chunk is empty"},
        {"only an empty chunk", {PngChunk("IDAT", {})}, "a PNG image data chunk is empty"},
        {"more than the file holds", {oversized}, "a PNG image data chunk runs past the end of the file"},
        {"a chunk after the data that is longer", {PngChunk("IDAT", pixel), oversized},
         "a PNG image data chunk runs past the end of the file"},
        {"an empty chunk after the data", {PngChunk("IDAT", pixel), PngChunk("IDAT", {})}, nullptr},
        {"one chunk", {PngChunk("IDAT", pixel)}, nullptr},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = header;
        std::vector<std::vector<uint8_t>> chunks = {PngChunk("IHDR", size)};
        chunks.insert(chunks.end(), c.chunks.begin(), c.chunks.end());
        chunks.push_back(PngChunk("IEND", {}));
        for (const auto& chunk : chunks)
        {
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        DecodedImage image;
        const char* reason = nullptr;
        EXPECT_EQ(DecodeImage(bytes.data(), int(bytes.size()), 4096, image, reason), c.refusal == nullptr) << c.what;
        if (c.refusal == nullptr)
        {
            ASSERT_NE(image.pixels, nullptr) << c.what;
            EXPECT_EQ(image.width, 1) << c.what;
            EXPECT_EQ(image.pixels[0], 0x80) << c.what;
            FreeImage(image);
        }
        else
        {
            EXPECT_EQ(image.pixels, nullptr) << c.what;
            EXPECT_STREQ(reason, c.refusal) << c.what;
        }
    }
}

// The C heap's freed blocks filled with one byte, so that a decoder reading memory it never wrote
// reads that byte.
void DirtyFreedMemory(uint8_t dirt)
{
    std::vector<void*> blocks;
    for (size_t size = 16; size <= 8192; size += 16)
    {
        blocks.push_back(std::malloc(size));
        std::memset(blocks.back(), dirt, size);
    }
    for (void* block : blocks)
    {
        std::free(block);
    }
}

// A stack region filled with one byte, where the next call's locals will lie.
[[gnu::noinline]] void DirtyStack(uint8_t dirt)
{
    volatile uint8_t region[32768];
    for (size_t index = 0; index < sizeof(region); ++index)
    {
        region[index] = dirt;
    }
}

// Images whose pixels came from memory the decoder never wrote: a JPEG whose scans leave a
// component undecoded (freed heap blocks), a BMP whose pixels index past its short palette (the
// decoder's own locals). Each must decode the same whatever that memory held.
TEST(ImageDecoderTest, PixelsNeverComeFromMemoryTheDecoderDidNotWrite)
{
    auto inputs = ReadFuzzInputs(QORRIN_SOURCE_DIR "/tests/fuzz/regressions/fuzz_image");
    for (const char* name : {"jpeg-component-left-undecoded", "bmp-palette-shorter-than-its-indices"})
    {
        SCOPED_TRACE(name);
        auto kept = std::find_if(inputs.begin(), inputs.end(), [&](const auto& input) { return input.first == name; });
        ASSERT_NE(kept, inputs.end());
        const std::string& bytes = kept->second;
        std::vector<std::vector<uint8_t>> decoded;
        for (uint8_t dirt : {0xA5, 0x5A, 0x00})
        {
            DirtyFreedMemory(dirt);
            DirtyStack(dirt);
            DecodedImage image;
            const char* reason = nullptr;
            ASSERT_TRUE(
                DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), 4096, image, reason))
                << reason;
            ASSERT_EQ(image.width, 7);
            ASSERT_EQ(image.height, 5);
            decoded.emplace_back(image.pixels, image.pixels + 7 * 5 * 4);
            FreeImage(image);
        }
        EXPECT_EQ(decoded[0], decoded[1]);
        EXPECT_EQ(decoded[0], decoded[2]);
    }
}

class ImageImportTest : public cResourceTest
{
};

// A 16-bit PNM overran the decoder's buffer; sides beyond the device's were decoded before the
// texture refused them.
TEST_F(ImageImportTest, OnlyShippedFormatsOfSidesTheDeviceTakesAreDecoded)
{
    std::string pnm16 = "P6\n1 1\n65535\n" + std::string(6, '\x7F');
    std::string pnm8 = "P6\n1 1\n255\n" + std::string(3, '\x7F');
    // A BMP of 4097 x 1 pixels, 24 bits, one more than the device's largest side.
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0x01, 0x10, 0, 0,
                                1, 0, 0, 0, 1, 0, 24, 0};
    bmp.resize(54, 0);
    bmp.resize(54 + 12292, 0x40);
    WriteText("deep.ppm", pnm16);
    WriteText("plain.ppm", pnm8);
    WriteFile("huge.bmp", bmp);
    for (const char* path : {"deep.ppm", "plain.ppm", "huge.bmp"})
    {
        cTexture texture;
        EXPECT_FALSE(texture.LoadImage(path, "image")) << path;
        EXPECT_EQ(texture.GetWidth(), 0u) << path;
    }
    DecodedImage image;
    const char* reason = nullptr;
    ASSERT_EQ(cTexture::GetLargestSize(), 4096u);
    EXPECT_FALSE(DecodeImage(bmp.data(), int(bmp.size()), 4096, image, reason));
    EXPECT_STREQ(reason, "its size is more than the device takes");
    EXPECT_TRUE(DecodeImage(bmp.data(), int(bmp.size()), 4097, image, reason)) << reason;
    EXPECT_EQ(image.width, 4097);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.pixels[0], 0x40);
    FreeImage(image);
    EXPECT_EQ(image.pixels, nullptr);
}
}  // namespace
