#pragma once
// The decoder of ordinary image files behind cTexture::LoadImage: JPEG, PNG, BMP and TGA, read
// from memory into RGBA rows. The decoder is built here, for these formats
// only, rather than taken from the system library, and every image is checked before it is
// decoded: sides above the caller's limit are refused from the header alone (no memory is
// spent on an image the device cannot take), and JPEG Huffman tables of more than 256 codes,
// which the decoder would write past its tables, are refused.
#include <cstdint>

struct DecodedImage
{
    uint8_t* pixels = nullptr;  // width x height x 4 bytes, red, green, blue, alpha; null when refused
    int width = 0;
    int height = 0;
};

// False, with the reason, for bytes that are no image of these formats, a damaged one, or one
// whose sides exceed largestSide. The pixels are freed with FreeImage.
bool DecodeImage(const uint8_t* bytes, int size, uint32_t largestSide, DecodedImage& image, const char*& reason);
void FreeImage(DecodedImage& image);
// Whether every Huffman table of a JPEG stream holds at most 256 codes (true for other data).
bool JpegHuffmanTablesFit(const uint8_t* bytes, int size);
