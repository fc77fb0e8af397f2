#include "engine/graphics/ImageDecoder.h"

// The decoder's functions stay private to this file, so they never meet the system library's.
// Mended: only the formats images are shipped in are read; this decoder version overruns its
// buffers on 16-bit PNM files, and the other formats are nothing the game needs.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace
{
constexpr int kMaxHuffmanCodes = 256;

int Byte(const uint8_t* bytes, int size, int at)
{
    return at < size ? bytes[at] : 0;  // the decoder reads zeros past the end, and so do we
}

// The tables of one DHT segment as the decoder reads them: while the length lasts, a class and
// number byte, 16 code counts, then as many values as the counts add up to.
bool TablesFit(const uint8_t* bytes, int size, int at, int length)
{
    int left = length - 2;
    while (left > 0)
    {
        int codes = 0;
        for (int count = 0; count < 16; ++count)
        {
            codes += Byte(bytes, size, at + 1 + count);
        }
        if (codes > kMaxHuffmanCodes)
        {
            return false;
        }
        at += 17 + codes;
        left -= 17 + codes;
    }
    return true;
}
}  // namespace

// Mended: the decoder of this version writes past its Huffman tables when a table's counts add
// up to more than 256. The segments are walked as the decoder meets them (markers and lengths,
// then the entropy-coded data up to the next marker) and such a file is refused before decoding.
bool JpegHuffmanTablesFit(const uint8_t* bytes, int size)
{
    if (bytes == nullptr || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    {
        return true;
    }
    int at = 2;
    while (at + 1 < size)
    {
        if (bytes[at] != 0xFF)
        {
            at++;  // entropy-coded data
            continue;
        }
        int marker = bytes[at + 1];
        if (marker == 0xFF)
        {
            at++;  // fill byte
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            at += 2;  // a stuffed byte, a restart or a marker without length
            continue;
        }
        if (marker == 0xD9)
        {
            return true;
        }
        int length = Byte(bytes, size, at + 2) << 8 | Byte(bytes, size, at + 3);
        if (marker == 0xC4 && !TablesFit(bytes, size, at + 4, length))
        {
            return false;
        }
        at += 2 + (length > 2 ? length : 2);
    }
    return true;
}

bool DecodeImage(const uint8_t* bytes, int size, uint32_t largestSide, DecodedImage& image, const char*& reason)
{
    image = DecodedImage{};
    reason = nullptr;
    if (bytes == nullptr || size <= 0)
    {
        reason = "the file is empty";
        return false;
    }
    if (!JpegHuffmanTablesFit(bytes, size))
    {
        reason = "a JPEG Huffman table has more than 256 codes";
        return false;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(bytes, size, &width, &height, &components))
    {
        reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "it is no image";
        return false;
    }
    if (width <= 0 || height <= 0 || uint32_t(width) > largestSide || uint32_t(height) > largestSide)
    {
        reason = "its size is more than the device takes";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes, size, &width, &height, &components, 4);
    if (pixels == nullptr || width <= 0 || height <= 0 || uint32_t(width) > largestSide ||
        uint32_t(height) > largestSide)
    {
        stbi_image_free(pixels);
        reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "it is damaged";
        return false;
    }
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    return true;
}

void FreeImage(DecodedImage& image)
{
    stbi_image_free(image.pixels);
    image = DecodedImage{};
}
