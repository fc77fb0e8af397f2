// Writes the seed corpora of the fuzz targets: fuzz_seeds <folder> makes
// <folder>/<target>/seed-N files of well-formed inputs (the shapes the tests
// use), from which the fuzzers mutate. The Ogg Vorbis seeds are encoded here,
// so no binary file is kept in the repository.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/fuzz/cScriptFuzz.h"
#include "tests/support/cVorbisFixture.h"

namespace
{
using namespace std::string_literals;

bool WriteSeeds(const std::string& folder, const std::string& target, const std::vector<std::string>& seeds)
{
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
        std::fwrite(seeds[index].data(), 1, seeds[index].size(), file);
        std::fclose(file);
    }
    return true;
}

std::string Frame(const std::string& line)
{
    uint32_t length = uint32_t(line.size());
    std::string frame;
    for (int shift = 0; shift < 32; shift += 8)
    {
        frame += char(length >> shift);
    }
    return frame + line;
}

std::string U16(size_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8 & 0xFF)};
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (size_t index = 0; index < parts.size(); ++index)
    {
        joined += (index > 0 ? cScriptFuzz::kMarker : "") + parts[index];
    }
    return joined;
}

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

std::vector<std::string> FileImageSeeds()
{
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

std::vector<std::string> VorbisSeeds()
{
    std::vector<std::string> seeds;
    struct cTone
    {
        int64_t frames;
        int channels;
        int rate;
        float quality;
    };
    const cTone tones[] = {{2000, 1, 8000, 0.0f}, {4410, 2, 22050, 0.1f}, {300, 2, 44100, 0.4f}};
    for (const cTone& tone : tones)
    {
        std::vector<uint8_t> stream = cVorbisFixture::Encode(
            cVorbisFixture::MakeTone(tone.frames, tone.channels, tone.rate, 440.0), tone.channels, tone.rate,
            tone.quality);
        std::string bytes(stream.begin(), stream.end());
        seeds.push_back(bytes);
        seeds.push_back(bytes.substr(0, bytes.size() / 2));  // cut in the middle of the audio
    }
    return seeds;
}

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
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);
    bool ok = WriteSeeds(folder, "fuzz_command", CommandSeeds()) && WriteSeeds(folder, "fuzz_script", ScriptSeeds()) &&
              WriteSeeds(folder, "fuzz_language", LanguageSeeds()) &&
              WriteSeeds(folder, "fuzz_file_image", FileImageSeeds()) &&
              WriteSeeds(folder, "fuzz_vorbis", VorbisSeeds()) &&
              WriteSeeds(folder, "fuzz_editor_link", EditorLinkSeeds()) && WriteSeeds(folder, "fuzz_text", TextSeeds());
    return ok ? 0 : 1;
}
