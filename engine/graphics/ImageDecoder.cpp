#include "engine/graphics/ImageDecoder.h"

#include <cstdlib>
#include <cstring>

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
// Mended: the decoder's long reasons, which are all fixed texts; its short one for an unknown
// PNG chunk was the chunk's own bytes in a shared buffer (empty when the first byte is 0).
#define STBI_FAILURE_USERMSG
// Mended: the decoder's blocks start zeroed, and so do the bytes a block grows by (its locals are
// zeroed by this file's build options). A JPEG whose scans leave a component undecoded made
// pixels of whatever the freed memory held, different on every load.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) ZeroedRealloc(block, oldSize, newSize)
#define STBI_FREE(block) std::free(block)

namespace
{
void* ZeroedRealloc(void* block, size_t oldSize, size_t newSize)
{
    void* grown = std::realloc(block, newSize);
    if (grown != nullptr && newSize > oldSize)
    {
        std::memset(static_cast<char*>(grown) + oldSize, 0, newSize - oldSize);
    }
    return grown;
}
}  // namespace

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

// The decoder's reason for its last failure, or the fallback where it gave none.
const char* FailureReason(const char* fallback)
{
    const char* reason = stbi_failure_reason();
    return reason != nullptr && reason[0] != '\0' ? reason : fallback;
}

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

uint32_t BigEndian32(const uint8_t* bytes, int size, int at)
{
    return uint32_t(Byte(bytes, size, at)) << 24 | uint32_t(Byte(bytes, size, at + 1)) << 16 |
           uint32_t(Byte(bytes, size, at + 2)) << 8 | uint32_t(Byte(bytes, size, at + 3));
}

// What is wrong with a PNG's image data chunks, or null. Mended: the decoder grows its data
// buffer to a chunk's declared length before it reads the chunk, so a few bytes could ask for
// gigabytes; and an empty data chunk before any data made it copy nothing to a null buffer,
// which compilers may take as proof that the buffer exists.
const char* PngDataChunksProblem(const uint8_t* bytes, int size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0)
    {
        return nullptr;
    }
    bool seenData = false;
    int64_t at = 8;
    while (at + 8 <= size)
    {
        uint32_t length = BigEndian32(bytes, size, int(at));
        uint32_t type = BigEndian32(bytes, size, int(at) + 4);
        if (type == 0x49454E44)  // IEND
        {
            return nullptr;
        }
        if (type == 0x49444154)  // IDAT
        {
            if (int64_t(length) > size - (at + 8))
            {
                return "a PNG image data chunk runs past the end of the file";
            }
            if (length == 0 && !seenData)
            {
                return "a PNG image data chunk is empty";
            }
            seenData = true;
        }
        at += 12 + int64_t(length);
    }
    return nullptr;
}
}  // namespace


// Mended: the decoder of this version writes past its Huffman tables when a table's counts add
// up to more than 256. The segments are walked as the decoder meets them (markers and lengths,
// then the entropy-coded data up to the next marker) and such a file is refused before decoding.
bool JpegHuffmanTablesFit(const uint8_t* bytes, int size)
{
    // Mended: the decoder takes any run of fill bytes before the start-of-image marker, so the
    // walk does too (a file starting "FF FF D8" hid its tables from it).
    int at = 0;
    while (bytes != nullptr && at < size && bytes[at] == 0xFF)
    {
        at++;
    }
    if (at == 0 || at >= size || bytes[at] != 0xD8)
    {
        return true;
    }
    at++;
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
    if (const char* problem = PngDataChunksProblem(bytes, size))
    {
        reason = problem;
        return false;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(bytes, size, &width, &height, &components))
    {
        reason = FailureReason("it is no image");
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
        reason = FailureReason("it is damaged");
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
