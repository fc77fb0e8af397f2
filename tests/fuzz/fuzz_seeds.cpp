// Writes the seed corpora of the fuzz targets: fuzz_seeds <folder> makes
// <folder>/<target>/seed-N files of well-formed inputs (the shapes the tests
// use), from which the fuzzers mutate. The Ogg Vorbis seeds and the images
// are encoded here, and the compiled models and animations are compiled from
// the text seeds by the engine's own loaders, so no binary file is kept in the
// repository.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <stb_image_write.h>

#include "engine/graphics/cAnimatedObject.h"
#include "tests/fuzz/cAnimationFuzz.h"
#include "tests/fuzz/cFuzzBattle.h"
#include "tests/fuzz/cFuzzGraphics.h"
#include "tests/fuzz/cFuzzWorldPieces.h"
#include "tests/fuzz/cLevelFuzz.h"
#include "tests/fuzz/cScriptFuzz.h"
#include "tests/support/cVorbisFixture.h"

namespace
{
using namespace std::string_literals;

// Each seed goes to its own file, numbered by its place in the list, so reordering a list renames
// its files. An empty list still makes the target's folder and counts as success. The first file
// that cannot be opened ends the work with false, and the files written before it stay.
bool WriteSeeds(const std::string& folder, const std::string& target, const std::vector<std::string>& seeds)
{
    // mkdir makes one level only, so the parent folder must exist already. Its result is not
    // looked at, because a folder left by an earlier run is normal; a folder that could not be
    // made shows when the first file fails to open.
    std::string path = folder + "/" + target;
    ::mkdir(path.c_str(), 0755);
    for (size_t index = 0; index < seeds.size(); ++index)
    {
        std::string name = path + "/seed-" + std::to_string(index);
        FILE* file = std::fopen(name.c_str(), "wb");
        if (file == nullptr)
        {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", name.c_str());
            return false;
        }
        // The byte count comes from the string's size, so seeds with zero bytes inside are written
        // whole.
        std::fwrite(seeds[index].data(), 1, seeds[index].size(), file);
        std::fclose(file);
    }
    return true;
}

// Puts a four-byte length, lowest byte first, before the line. The length counts the line's bytes
// without itself: 600 is 0x258 and gives 58 02 00 00. An empty line gives four zero bytes and
// nothing more.
std::string Frame(const std::string& line)
{
    uint32_t length = uint32_t(line.size());
    std::string frame;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The conversion to char keeps the low eight bits of the shifted length, so no mask is
        // needed.
        frame += char(length >> shift);
    }
    return frame + line;
}

// Two bytes, lowest first: 300 is 0x012C and gives 2C 01. Bits above the sixteenth are dropped, so
// a caller's value must not exceed 65535 if it is to come back unchanged.
std::string U16(size_t value)
{
    // The braces build the string from two characters, so a zero byte counts as content: U16(0)
    // has size two.
    return std::string{char(value & 0xFF), char(value >> 8 & 0xFF)};
}

// Puts the script harness's marker between parts, with none before the first or after the last, so
// three parts hold two markers. A single part comes back unchanged and an empty list gives an
// empty string.
std::string Join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (size_t index = 0; index < parts.size(); ++index)
    {
        joined += (index > 0 ? cScriptFuzz::kMarker : "") + parts[index];
    }
    return joined;
}

// Lines for the tokeniser's edge cases: both kinds of quotes with the other kind inside, empty
// quoted words, separators with no word between them, signed and hexadecimal numbers at and past
// 32 bits, and decimals with exponents or missing digits. Several seeds hold more than one line,
// parted by a line feed.
std::vector<std::string> CommandSeeds()
{
    return {
        "sp Speed 2.5\nsp null 0",
        "poke FF000000 -1 0x1F 1e5 1d-3,2.5E+3\tend\npoke null 0 FF 1.5",
        "echo \"hello, world\" 'it\"s' \"it's\"\necho null",
        "title \"\" '' x\"y z\"w\nproto 1 2 3 4 5",
        "  ,,\t\n",
        "char 0020 32\nchar 0041 65",
        "Renderer/lm\n> null",
        "sp Position -0.000001 123456789012345678901234567890 1e-50 .5 5. -.e3\nsp null 0",
        "set 7fffffff 80000000 -80000000 100000000 ffffffffff\nset 0 0",
    };
}

// The scripts walk the object tree, set and print properties, spawn, rename and kill entities, and
// run other scripts. Where a seed needs more than one script, Join puts the others behind the
// first; the script that runs itself is there to reach the interpreter's handling of recursion.
std::vector<std::string> ScriptSeeds()
{
    return {
        "echo hello\r\nlp\r\nlc\r\nlc all\r\nlm\r\n",
        "> Renderer\r\nlm\r\n> Layer\r\nsp Speed 3 4 5\r\npp Speed\r\n<\r\n<\r\nroot\r\n",
        "World/Bug/sp Title \"a b c\"\r\n*/World/Bug/pp Title\r\n../lp\r\nWorld\\Bug\\lp\r\nNope/lp\r\n",
        "World/spawn Bug\r\nWorld/spawn Bug\r\nWorld/Bug1/rename Bug\r\nWorld/lm\r\nWorld/kill Bug2\r\nsave 1\r\n",
        "> World\r\n> Bug\r\ndie\r\nlp\r\n<\r\nlm\r\n",
        "Renderer/group Units\r\nRenderer/ungroup Units\r\nWorld/Bug/group Army\r\nWorld/kill Bug\r\nsort\r\n",
        "sp Name Renamed\r\nlp\r\nsetproperty Speed ON OFF NONE\r\nlock Speed\r\nsp Speed 9\r\n",
        "echo x 1F 2\r\nWorld/echo x 7fffffff 299\r\nterminate\r\necho never\r\n",
        Join({"run Scripts/a\r\nrunifexists #b\r\nrun @c\r\n", "echo in a\r\n> World\r\n", "echo in b\r\nrun @c\r\n",
              "echo in c\r\nlp\r\n"}),
        Join({"run Scripts/a\r\n", "run Scripts/a\r\necho deep\r\n"}),
        "FileSystem/lp\r\nInterpreter/char 0041 65\r\nInterpreter/lc\r\n",
        "sp\r\npp\r\n>\r\nenter\r\nexit\r\nrun\r\n\"\"\r\n\r\n",
    };
}

// Most seeds hold a table of names and texts, each ended by a zero byte, then the marker and a
// script of char lines. The s suffix on the literals keeps those zero bytes; without it a table
// would end at its first one. The third table breaks off after a name, and the fourth gives the
// same name twice and has no marker.
std::vector<std::string> LanguageSeeds()
{
    std::string marker = cScriptFuzz::kMarker;
    return {
        "GUI_OK\0OK\0\0\0GUI_NO\0No\0"s + marker + "char 0020 32\r\nchar 0041 65\r\n",
        "\0\0A\0x y\0B\0#c1line"s + marker + "char 00E4 200\r\nchar 0041 1e9\r\nchar 0042 -5\r\n",
        "A\0x\0DROPPED"s + marker + "char\r\nchar 0041\r\nlp\r\n",
        "GUI_OK\0first\0GUI_OK\0second\0"s,
        ""s + marker + "run Scripts/lang0_chars\r\nchar 0043 67\r\n",
    };
}

// A seed is the length of the file's content as U16, that content, then the operations to run on
// it. The text here is 45 bytes long, so its seeds begin 2D 00. Literals such as "\x05\x04" "abcd"
// are split on purpose: a hex escape takes in every hex digit that follows, so an unsplit \x04abcd
// would be one escape.
std::vector<std::string> FileImageSeeds()
{
    // Mixes the line ends: CR LF, a lone CR, a lone LF, an empty line, and a last line with no end
    // at all.
    std::string text = "line one\r\nline two\rstill two\nand more\r\n\r\nlast";
    std::string binary = "\x01\x02\x03\x04\xff\xfe\xfd\xfc\r\n\0\0"s;
    // Opcodes: 0 ReadLine, 1 Read, 2 ReadInt, 3 Seek, 4 ReadAt, 5 Write, 6 WriteLine, 7 WriteInt,
    // 8 Empty, 9 WriteFrom, 10 Flush (with a fault), 11 close and reopen.
    return {
        U16(text.size()) + text + "\x00\x00\x00\x00\x00\x00\x00\x00"s,
        U16(binary.size()) + binary + "\x02\x02\x01\x01\x10\x00\x03\x01\x02\x00\x02"s,
        U16(text.size()) + text + "\x05\x04" "abcd" "\x06\x03xyz" "\x0a\x03" "\x0b" "\x00"s,
        U16(0) + "\x05\x05hello\x0a\x00\x0a\x01\x0a\x02\x08\x0a\x03\x09\x0b\x00"s,
        U16(binary.size()) + binary + "\x03\x00\xff\xff\xff\x7f\x05\x02zz\x03\x01\x20\x00\x07\x01\x02\x03\x04\x0b"s,
    };
}

// Real streams from libvorbisenc: mono and stereo, low to high rates and qualities, from less
// than one block to three seconds (several pages of audio), with and without comments; each also
// cut at the first page that starts past its middle, or in the middle where none does. The
// decoder reads past the headers into the audio of every whole one.
std::vector<std::string> VorbisSeeds()
{
    std::vector<std::string> seeds;
    struct cTone
    {
        // Counted per channel, so the length in seconds is frames over rate: 66150 at 22050 is
        // three seconds, 300 at 44100 about seven milliseconds.
        int64_t frames;
        int channels;
        int rate;
        // The encoder's variable bit rate quality, which runs from -0.1 to 1.0; the table uses
        // both ends.
        float quality;
        std::vector<std::string> comments;
    };
    const cTone tones[] = {
        {2000, 1, 8000, 0.0f, {}},
        {4410, 2, 22050, 0.1f, {}},
        {300, 2, 44100, 0.4f, {}},
        {96000, 1, 48000, -0.1f, {"TITLE=Long tone", "ARTIST=Qorrin"}},
        {88200, 2, 44100, 0.3f, {"TITLE=Two seconds"}},
        {66150, 1, 22050, 0.0f, {}},
        {11025, 2, 11025, 1.0f, {"ENCODER=fuzz_seeds", "COMMENT=" + std::string(300, 'x'), "EMPTY=", "NOEQUALS"}},
        {30000, 2, 32000, 0.6f, {"TRACKNUMBER=7"}},
    };
    for (const cTone& tone : tones)
    {
        std::vector<uint8_t> stream = cVorbisFixture::Encode(
            cVorbisFixture::MakeTone(tone.frames, tone.channels, tone.rate, 440.0), tone.channels, tone.rate,
            tone.quality, tone.comments);
        std::string bytes(stream.begin(), stream.end());
        seeds.push_back(bytes);
        // "OggS" opens every Ogg page, so a cut there leaves whole pages and a stream that merely
        // stops early. With no page start in the second half, the cut falls in the middle and
        // usually splits a page. Whole streams get the even seed numbers and their cut forms the
        // odd ones.
        size_t page = bytes.find("OggS", bytes.size() / 2);
        seeds.push_back(bytes.substr(0, page != std::string::npos ? page : bytes.size() / 2));
    }
    return seeds;
}

// Frames as the link receives them, among them an empty one, one with a zero byte inside and one
// of 600 bytes. The last two seeds end in incomplete frames: one stops after three of the four
// length bytes, the other announces 0x00020001, or 131073, bytes and brings the four of "more".
std::vector<std::string> EditorLinkSeeds()
{
    return {
        "\x03" + Frame("*/Interpreter/lp") + Frame("echo hello") + Frame(""),
        "\x00" + Frame("a\0b"s) + Frame("root"),
        "\x0f" + Frame(std::string(600, 'x')) + Frame("lm"),
        "\x05" + Frame("sp Speed 1") + "\x05\x00\x00"s,
        "\x01" + Frame("ok") + "\x01\x00\x02\x00"s + "more",
    };
}

// The s suffix covers each whole run of adjacent literals, so the zero bytes stay. The breaks
// inside a run end a hex escape before a character that is itself a hex digit, as in "\x04" "Body"
// or "\x0a" "0123456789"; joining them would change the bytes.
std::vector<std::string> TextSeeds()
{
    // Bytes below 128 are text operations, from 128 on list operations.
    return {
        "\x00\x05hello\x02\x06 world\x06\x01\x00\x00\x00\x05\x00\x00\x00\x07\x83\x0d"s,
        "\x00\x0a" "0123456789" "\x01\x03\x03\x04\x04\x00\x02\x01x\x0d\x05\x10\x00"s,
        "\x09\x39\x30\x00\x00\x05\x09\xff\xff\xff\xff\xf0\x0a\x00\x00\xc0\x7f\x02\x02\x0a\xdb\x0f\x49\x40\x10\x40"s,
        "\x80\x04" "Body\x00\x81\x04" "Body\x00\x80\x06" "Body99\x00\x84\x03" "999\x85\x83\x04" "Body\x82\x00"s,
        "\x0b\x02" "ab\x07\x00\x00\x00\x0c\x08\x02" "ab\x86\x80\x00\x01\x00\x00\x80\x7f\x85"s,
    };
}

// ---- Textures, images and fonts ---------------------------------------------------------------

std::string U32(uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes += char(value >> shift & 0xFF);
    }
    return bytes;
}

// A ".qtx" file: width, height, used width, used height, then texels (blue, green, red, alpha).
std::string Qtx(uint32_t width, uint32_t height, uint32_t usedWidth, uint32_t usedHeight, size_t texelBytes)
{
    std::string bytes = U32(width) + U32(height) + U32(usedWidth) + U32(usedHeight);
    for (size_t index = 0; index < texelBytes; ++index)
    {
        // Neighbouring bytes differ, so swapped channels or a shifted row show up. The first texel
        // is 11, 48, 85, 122, and because 37 is odd the sequence repeats only after 256 bytes.
        bytes += char(index * 37 + 11);
    }
    return bytes;
}

// Setting bit 3 also moves the usage, since 8 mod 6 is 2: 0x0d is 13, which gives usage 1 with
// planes. To ask for planes with usages 0 to 5, use 12, 13, 8, 9, 10 and 11. The 4096 x 1 seed has
// exactly kMaxTexels texels and so is not skipped. The last seed holds a width alone, and the
// harness reads the missing header words as zero.
std::vector<std::string> TextureFileSeeds()
{
    // The first byte: usage (mod 6), channel planes (bit 3).
    return {
        "\x00"s + Qtx(4, 2, 3, 2, 32),
        "\x09"s + Qtx(2, 1, 2, 1, 8),        // mipmapped, with planes
        "\x0d"s + Qtx(3, 3, 3, 3, 36),       // temporary, with planes
        "\x02"s + Qtx(8, 4, 8, 4, 50),       // dynamic, short
        "\x0b"s + Qtx(1, 1, 0, 0, 4),        // render target, with planes
        "\x04"s + Qtx(4096, 1, 4096, 1, 16), // system memory, the widest there is
        "\x00"s + Qtx(4097, 1, 1, 1, 0),
        "\x01"s + U32(4),
    };
}

// An image of red x, green y, blue 90 and alpha from opaque to clear, as RGBA rows.
std::vector<uint8_t> Pattern(int width, int height, int channels)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // At the 7 x 5 size used below, red reaches 96, green 64, and alpha falls from 255 to
            // 231 in the far corner. Larger images wrap: red is 0 again at x = 16.
            const uint8_t rgba[4] = {uint8_t(x * 16), uint8_t(y * 16), 90, uint8_t(255 - x * y)};
            // Copies the first values of the texel only: one channel keeps red, three leave out
            // alpha. The count must lie between 1 and 4, the size of the array.
            pixels.insert(pixels.end(), rgba, rgba + channels);
        }
    }
    return pixels;
}

// The write callback of stb_image_write. The library may hand over one image in several blocks, so
// each is added to the string that the context points to.
void AppendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

// Twelve seeds: grey, colour and colour with alpha, each as PNG, BMP, TGA and JPEG.
std::vector<std::string> ImageSeeds()
{
    std::vector<std::string> seeds;
    for (int channels : {1, 3, 4})
    {
        std::vector<uint8_t> pixels = Pattern(7, 5, channels);
        // Declared inside the loop because AppendBytes only adds; strings kept from one pass to
        // the next would carry the earlier images with them.
        std::string png, bmp, tga, jpg;
        // PNG alone takes a row stride, here 7 * channels because Pattern leaves no padding
        // between rows.
        stbi_write_png_to_func(AppendBytes, &png, 7, 5, channels, pixels.data(), 7 * channels);
        stbi_write_bmp_to_func(AppendBytes, &bmp, 7, 5, channels, pixels.data());
        stbi_write_tga_to_func(AppendBytes, &tga, 7, 5, channels, pixels.data());
        stbi_write_jpg_to_func(AppendBytes, &jpg, 7, 5, channels, pixels.data(), 80);
        seeds.insert(seeds.end(), {png, bmp, tga, jpg});
    }
    return seeds;
}

std::vector<std::string> FontMetricsSeeds()
{
    std::string full;
    for (int glyph = 0; glyph < 256; ++glyph)
    {
        // Widths from 16 to 64, repeating after 49 glyphs, so that neighbours differ; the full
        // table is 512 bytes.
        full += U16(size_t(16 + glyph % 49));
    }
    // The table cut to 101 bytes ends inside its 51st entry. The next seed has three entries,
    // among them the smallest and largest values sixteen bits can hold, and the last is an empty
    // file.
    return {full, full.substr(0, 101), U16(64) + U16(0) + U16(65535), ""};
}

// ---- Models and animations --------------------------------------------------------------------

std::string Text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\r\n";
    }
    return text;
}

// The second text uses the most sections: normals, vertex colours, texture coordinates, clusters,
// deformers and weights. The last one is deliberately odd, with huge coordinates, two index rows
// announced but one given, and a parent that the text does not define. A text's place decides its
// file name and its option byte in CompileModels.
std::vector<std::string> ModelTexts()
{
    return {
        cAnimationFuzz::RigText(),
        Text({"*BONE Bone", "*PARENT Body", "*NEUTRALPOS 1 2 3", "*MESH Body", "*PARENT Scene_Root", "*VERTICES 4",
              "1 0 0", "2 1 0", "3 0 1", "4 1 1", "*NORMALS", "1 0 0", "0 1 0", "0 0 1", "0 0 -1", "*VERTEXCOLORS",
              "255 0 0 255", "0 0 0 0", "10 20 30 40", "255 255 255 128", "*UVS", "0 0.25", "1 0", "0.5 0.5", "1 1",
              "*INDICES 3", "0 1 2", "1 2 3", "0 2 3", "*TEXTURE Textures/skin.tga", "*CLUSTER eyes", "1",
              "*TEXTURE Textures/eyes.png", "*DEFORMERS", "Bone", "*WEIGHTS", "1", "0.5", "0.25", "0"}),
        Text({"*ROOT Origin", "*PARENT Scene_Root", "*NEUTRALROT 90 0 45", "*MODEL Crate", "*PARENT Origin",
              "*NEUTRALPOS 0 0 -2", "*MESH Lid", "*PARENT Crate", "*VERTICES 3", "0 0 0", "1 0 0", "0 1 0",
              "*INDICES 1", "0 1 2", "*CLUSTER top", "0", "*TEXTURE wood.tga", "*CLUSTER none"}),
        Text({"*MESH Flat", "*PARENT Scene_Root", "*VERTICES 2", "0 0 0", "1e38 -1e38 0", "*INDICES 2", "0 1 1",
              "*UVS", "0 0", "*PARENT Missing"}),
    };
}

// A key line carries four numbers, the first rising from key to key within a track. The third text
// ends in a key of three, and the second has a fractional first number. CompileModels loads each
// of them onto the rig model.
std::vector<std::string> AnimationTexts()
{
    return {
        Text({"*BONE Hip", "*LOCALPOS 0 0 1 0", "*LOCALROT 0 0 0 0", "*LOCALPOS 15 1 2 3", "*LOCALROT 15 90 0 45",
              "*BONE Knee", "*LOCALROT 0 0 0 0", "*LOCALROT 30 -45 0 0", "*LOCALROT 45 0 0 0"}),
        Text({"*MESH Body", "*LOCALPOS 0 0 0 0", "*LOCALPOS 5 0 1 0", "*MODEL Hat", "*LOCALROT 0 0 0 0",
              "*LOCALROT 10 0 180 0", "*BONE Knee", "*LOCALPOS 7.5 1 1 1"}),
        Text({"*ROOT rig", "*LOCALPOS 0 0 0 0", "*BONE Hip", "*LOCALPOS 0 0 0"}),
        Text({"*BONE Ghost", "*LOCALPOS 0 1 0 0", "*BONE Hip", "*LOCALROT 3 1 2 3"}),
    };
}

// Each text with an option byte before it, then its compiled form as the engine writes it.
struct cCompiledSeeds
{
    // A compiled list can be shorter than its text list, because a text that yields no compiled
    // file adds nothing to it. The same index therefore need not mean the same seed in both.
    std::vector<std::string> modelTexts, models, animationTexts, animations;
};

// Writes each text where the engine looks for it, loads it by name, and picks up the compiled file
// that the load leaves beside it. Whether that file exists is the only test of success; main
// decides what an empty result means.
cCompiledSeeds CompileModels()
{
    cCompiledSeeds seeds;
    // Declared before the graphics so that it is destroyed after them, and the engine still has
    // its folder while it shuts down.
    cFuzzGraphicsFolder folder;  // the working folder until the seeds are compiled
    cFuzzGraphics graphics;
    // Written before the loops because every animation below is loaded onto this model.
    cFuzzFolder::Write("Data/Models/rig.q3dt", cAnimationFuzz::RigText());
    const char options[] = {0, 4, 1, 6};
    int number = 0;
    for (const std::string& text : ModelTexts())
    {
        std::string name = "seed" + std::to_string(number);
        char option = options[number++ % 4];
        // Adding a char, not a C string, puts the option in front even when it is zero. The
        // compiled form gets the same byte further down.
        seeds.modelTexts.push_back(option + text);
        cFuzzFolder::Write("Data/Models/" + name + ".q3dt", text);
        cAnimatedObject object;
        object.LoadModel(1.0f, 0xFFFFFFFFu, name.c_str());
        std::string compiled;
        if (cFuzzFolder::Read("Data/Models/" + name + ".q3d", compiled))
        {
            seeds.models.push_back(option + compiled);
        }
    }
    const char animationOptions[] = {0, 5, 14, 1};
    // The names start again at seed0 without a clash, since the animation files have extensions of
    // their own.
    number = 0;
    for (const std::string& text : AnimationTexts())
    {
        std::string name = "seed" + std::to_string(number);
        char option = animationOptions[number++ % 4];
        seeds.animationTexts.push_back(option + text);
        cFuzzFolder::Write("Data/Models/" + name + ".qant", text);
        // A new object for each text, so no animation meets tracks left by the one before. The
        // model is loaded first, as the animation's names refer to its parts.
        cAnimatedObject rig;
        rig.LoadModel(1.0f, 0xFFFFFFFFu, "rig");
        rig.LoadAnimation(0, true, 1.0f, name.c_str());
        std::string compiled;
        if (cFuzzFolder::Read("Data/Models/" + name + ".qan", compiled))
        {
            seeds.animations.push_back(option + compiled);
        }
    }
    return seeds;
}
// The shipped texts of a folder of the tree (the baked worlds only once a normal build has made
// them), then the small hand-made ones.
std::vector<std::string> Shipped(const std::string& folder, std::vector<std::string> small)
{
    std::vector<std::string> seeds;
    for (const auto& [name, bytes] : ReadFuzzInputs(std::string(QORRIN_SOURCE_DIR "/") + folder))
    {
        // Takes names that end in ".qsc" with at least one character before it; the length test
        // also keeps the subtraction from wrapping on shorter names.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qsc") == 0)
        {
            seeds.push_back(bytes);
        }
    }
    seeds.insert(seeds.end(), small.begin(), small.end());
    return seeds;
}

// A world with one lane of two gates and a waypoint each side, a flower and a light.
std::string SmallWorld()
{
    return "sp \"Width\" 300\r\nsp \"Height\" 300\r\n"
           "SpawnEntity \"g0\" \"START\"\r\nSpawnEntity \"g1\" \"START\"\r\n"
           "SpawnEntity \"w0\" \"WAYPOINT\"\r\nSpawnEntity \"w1\" \"WAYPOINT\"\r\n"
           "SpawnEntity \"f\" \"FLOWER\"\r\nSpawnEntity \"Light\" \"LIGHT\"\r\n"
           "> \"g0\"\r\n\tConnectTo \"w0\"\r\n\tsp \"Position\" 0 -100 0\r\n\tsp \"SideID\" 0\r\n\t<\r\n"
           "> \"w0\"\r\n\tConnectTo \"w1\"\r\n\tsp \"Position\" 0 -20 0\r\n\t<\r\n"
           "> \"w1\"\r\n\tConnectTo \"g1\"\r\n\tsp \"Position\" 5 20 0\r\n\t<\r\n"
           "> \"g1\"\r\n\tsp \"Position\" 0 100 0\r\n\tsp \"SideID\" 1\r\n\t<\r\n"
           "> \"f\"\r\n\tsp \"Position\" 40 0 0\r\n\t<\r\n";
}

// The shipped worlds whole, then their pieces (cFuzzWorldPieces), then the small ones.
std::vector<std::string> WorldSeeds()
{
    std::vector<std::string> seeds = Shipped("Data/Worlds", {});
    // Fixed before the loop, which appends to the same list; with the live size as its bound the
    // loop would go on to split the pieces too.
    const size_t whole = seeds.size();
    std::set<std::string> pieces;
    for (size_t index = 0; index < whole; ++index)
    {
        for (const std::string& piece : cFuzzWorldPieces::Split(seeds[index]))
        {
            // Worlds share many pieces. The insert reports whether the text is new, so each
            // distinct piece becomes one seed.
            if (pieces.insert(piece).second)
            {
                seeds.push_back(piece);
            }
        }
    }
    seeds.push_back(SmallWorld());
    seeds.push_back("SpawnEntity \"b\" \"BUG\"\r\n> \"b\"\r\n\tSetBugClass ant\r\n\t<\r\n");
    return seeds;
}

// The type is put between quotes as it is, so it must hold no quote itself. The world name "fuzz"
// matches the file and the name that SavedGameSeeds builds the world under.
std::string SmallLevel(const char* type)
{
    return std::string("sp \"World\" \"fuzz\"\r\nsp \"Type\" \"") + type +
           "\"\r\nsp \"InitialNectar\" 100\r\nsp \"DefenseTime\" 2\r\nsp \"GoalNectar\" 50\r\n"
           "BugSetup 0 ant 1\r\nSetLanes 0 1\r\nsetflow 0 1 1\r\naddhint HINT_A 1\r\n"
           "Script \"wait 0.5\"\r\nScript \"sendenemy ant 0\"\r\n";
}

// Each shipped level with the small world, and the small levels of each kind.
std::vector<std::string> LevelSeeds()
{
    std::vector<std::string> seeds;
    for (const std::string& level : Shipped("Data/Scripts/Levels", {SmallLevel("battle"), SmallLevel("gather"),
                                                                    SmallLevel("defense"), SmallLevel("rescue")}))
    {
        // The small world stands in for whichever world the level names, which keeps the inputs
        // short.
        seeds.push_back(level + cLevelFuzz::kMarker + SmallWorld());
    }
    return seeds;
}

// What a saved game holds: each level as it saves itself after a few seconds of its battle.
std::vector<std::string> SavedGameSeeds()
{
    std::vector<std::string> seeds;
    std::vector<std::string> levels = LevelSeeds();
    cFuzzSandbox sandbox;
    cFuzzFolder folder;
    cFuzzBattle battle;
    for (const std::string& input : levels)
    {
        // Splits at the marker into at most two parts, undoing the join in LevelSeeds: the level,
        // then the world.
        std::vector<std::string> parts = SplitFuzzInput(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                                        cLevelFuzz::kMarker, 2);
        // Every input reuses these two file names, so each pass overwrites the last one's files
        // before the battle reads them.
        cFuzzFolder::Write("Data/Scripts/Levels/fuzz.qsc", parts[0]);
        cFuzzFolder::Write("Data/Worlds/fuzz.qsc", parts[1]);
        // An input that grew the engine runs twice: the seed is the save of its last run.
        std::string saved;
        // The level is loaded first, then its world is built and the battle screen shown, and only
        // then do the 300 frames run. The save is taken inside the call, while the level is still
        // live, and is assigned, not appended, so a repeated run replaces the earlier text.
        battle.Run({"Data/Scripts/Levels/fuzz.qsc", "Data/Worlds/fuzz.qsc"}, [&] {
            battle.level->Load("fuzz", false);
            battle.BuildWorld("Worlds/fuzz", "fuzz");
            battle.world->GetHUD()->SetScreen(cGameInterface::kScreenBattle);
            battle.Frames(300, true);
            saved = FuzzBytes(battle.level->Save("", true));
        });
        // Only the level part is the saved state; the world is the unplayed small one again.
        seeds.push_back(saved + cLevelFuzz::kMarker + parts[1]);
    }
    return seeds;
}
// A new player's profile and one well into the campaign, as the game writes them.
std::vector<std::string> ProfileSeeds()
{
    const std::string properties =
        "sp \"CurrentWinsMulti\" 0.0000000000\r\nsp \"CustomCursors\" 1.0000000000\r\n"
        "sp \"MusicVolume\" 0.8000000000\r\nsp \"PlayTime\" 1234.5000000000\r\nsp \"PlayerName\" \"Mira\"\r\n"
        "sp \"SFXVolume\" 1.0000000000\r\nsp \"TotalEssence\" 350.0000000000\r\nsp \"TotalLosses\" 2.0000000000\r\n"
        "sp \"TotalLossesMulti\" 0.0000000000\r\nsp \"TotalWins\" 5.0000000000\r\nsp \"TotalWinsMulti\" 1.0000000000\r\n";
    return {
        "MissionInProgress 0\r\nUnlockLevel \"level_01\"\r\nUnlockLevel \"multi_01\"\r\nUnlockBug \"ant\"\r\n"
        "UnlockBug \"bee\"\r\nUnlockBug \"littlebeetle\"\r\n" + properties,
        "MissionInProgress 1\r\nCompleteLevel \"level_01\"\r\nCompleteLevel \"level_02\"\r\nUnlockLevel \"level_03\"\r\n"
        "UnlockBug \"ant\"\r\nUnlockBug \"tick\"\r\nUnlockBug \"nosuchbug\"\r\nAddMedal 0 1\r\nAddMedal 3 2\r\n" + properties,
    };
}
// The configuration the game writes with no score yet and one with two levels' tables and a
// last profile, a row of which a hand left unsorted.
std::vector<std::string> ConfigSeeds()
{
    // Five rows for each of the two levels. The second table repeats a row and has 42.000 below
    // 0.000, so both equal and unsorted scores reach the reader.
    std::string tables;
    const char* const rows[] = {"level_01 \"Mira\" 9.000", "level_01 \"Bo 2\" 3.500", "level_01 \"-\" 0.000",
                                "level_01 \"-\" 0.000",    "level_01 \"-\" 0.000",    "multi_01 \"Ann\" 120.250",
                                "multi_01 \"Ann\" 120.250", "multi_01 \"Kit\" 7.000", "multi_01 \"-\" 0.000",
                                "multi_01 \"Zed\" 42.000"};
    for (const char* row : rows)
    {
        tables += "HighScore "s + row + "\r\n";
    }
    return {
        "screensize 0 0\r\nfullscreen 1\r\ncustomcursors 1\r\nSFXVolume 1.00\r\nMusicVolume 0.60\r\n",
        "screensize 1024 768\r\nfullscreen 0\r\ncustomcursors 0\r\n" + tables +
            "SFXVolume 0.75\r\nMusicVolume 0.80\r\nLastProfile profile1\r\n",
    };
}
// What the editor sends in a session: selections, moves, property writes, views and a save.
std::vector<std::string> EditorLineSeeds()
{
    return {
        "Editor/EditMode 1\nEditor/FunctionMode fm_select\nEditor/SelectEntity Way1\nEditor/SendSelectInfo",
        "Editor/SelectEntity Start1\nEditor/SetEntityProperty Position 10 20 0\nEditor/sep Direction 0 1 0",
        "Editor/SetCreateParams WAYPOINT Fresh\nEditor/FunctionMode fm_create\nEditor/FunctionMode fm_connect",
        "Editor/View_Entities 0\nEditor/View_EntityNames 1\nEditor/View_Wireframe 1\nEditor/View_Connections 1",
        "Editor/SelectEntity Level\nEditor/DisconnectSelected\nSaveWorld edited\nEditor/GetScreen",
        "Editor/sp Name Renamed\nGameWorld/SpawnEntity probe WAYPOINT\nGameWorld/DespawnEntity Way1",
    };
}
}  // namespace

// Returns 2 for wrong arguments, 1 when a folder, a compiled seed or a file fails, and 0 when
// everything is written.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);
    char resolved[PATH_MAX];
    // Also the check on the mkdir above, whose own result is not read: a folder that could not be
    // made does not resolve. The buffer needs PATH_MAX bytes, since realpath is not told its size.
    if (::realpath(folder.c_str(), resolved) == nullptr)
    {
        std::fprintf(stderr, "fuzz_seeds: cannot make %s\n", folder.c_str());
        return 1;
    }
    folder = resolved;  // the compiling below works in a scratch folder of its own
    cCompiledSeeds compiled = CompileModels();
    // Checked before anything is written, so a loader that produces nothing stops the run instead
    // of leaving two empty corpora.
    if (compiled.models.empty() || compiled.animations.empty())
    {
        std::fprintf(stderr, "fuzz_seeds: the engine compiled no model or animation seed\n");
        return 1;
    }
    // The chain stops at the first failure, and the seed functions after it are not called. Each
    // one runs just before its own folder is written, so the slow battles of the saved games come
    // late. The folder names are those of the fuzz targets.
    bool ok = WriteSeeds(folder, "fuzz_command", CommandSeeds()) && WriteSeeds(folder, "fuzz_script", ScriptSeeds()) &&
              WriteSeeds(folder, "fuzz_language", LanguageSeeds()) &&
              WriteSeeds(folder, "fuzz_file_image", FileImageSeeds()) &&
              WriteSeeds(folder, "fuzz_vorbis", VorbisSeeds()) &&
              WriteSeeds(folder, "fuzz_editor_link", EditorLinkSeeds()) && WriteSeeds(folder, "fuzz_text", TextSeeds()) &&
              WriteSeeds(folder, "fuzz_texture_file", TextureFileSeeds()) &&
              WriteSeeds(folder, "fuzz_image", ImageSeeds()) &&
              WriteSeeds(folder, "fuzz_font_metrics", FontMetricsSeeds()) &&
              WriteSeeds(folder, "fuzz_model_text", compiled.modelTexts) &&
              WriteSeeds(folder, "fuzz_model", compiled.models) &&
              WriteSeeds(folder, "fuzz_animation_text", compiled.animationTexts) &&
              WriteSeeds(folder, "fuzz_animation", compiled.animations) &&
              WriteSeeds(folder, "fuzz_world", WorldSeeds()) && WriteSeeds(folder, "fuzz_level", LevelSeeds()) &&
              WriteSeeds(folder, "fuzz_saved_game", SavedGameSeeds()) &&
              WriteSeeds(folder, "fuzz_profile", ProfileSeeds()) &&
              WriteSeeds(folder, "fuzz_config", ConfigSeeds()) &&
              WriteSeeds(folder, "fuzz_editor_lines", EditorLineSeeds());
    return ok ? 0 : 1;
}
