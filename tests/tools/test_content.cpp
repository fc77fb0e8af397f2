// The content check: what the game reads by a fixed name exists in Data/
// after the bake and is what its reader expects; the bake gives the same
// bytes every time; the sounds decode through the engine's own decoder with
// the length and the level they were made with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/cSoundDecoder.h"
#include "game/entities/ContentNames.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tools/contentbake/cContentRules.h"
#include "tools/contentbake/cMapTrail.h"
#include "tools/contentbake/cMusicComposer.h"
#include "tools/contentbake/cSoundBaker.h"
#include "tools/contentbake/cTextCompiler.h"
#include "tools/contentbake/cTextureBaker.h"

namespace fs = std::filesystem;

namespace
{
// Root of the checked-out project. The tests join their Data/ and tools/ paths onto it, and the
// repeat bake reads its inputs from here but writes to a scratch folder. The QORRIN_SOURCE_DIR
// macro has to be defined by the build.
const fs::path kProject = QORRIN_SOURCE_DIR;

// A file that cannot be opened gives an empty vector, not an error. Callers therefore treat
// "empty" as "missing", or check the size before they index into the bytes.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number: the bytes 00 02 00 00 give 512. There is no bounds check, so the
// caller must make sure that at + 3 lies inside the vector. The top byte is widened to uint32_t
// before the shift because a value of 0x80 or more would otherwise reach the sign bit of int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a byte above 127 can be.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The file a name resolves to as the file layer resolves it: "\" as "/", each
// part spelled exactly or else matched without regard to case. Empty when
// nothing matches.
fs::path Resolve(const fs::path& folder, std::string relative)
{
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Walks down one path part at a time, so each folder's spelling may differ from the name's:
    // "Textures/gui\Main" takes three rounds, and each round's match is the folder searched in the
    // next.
    fs::path current = folder;
    size_t start = 0;
    while (start <= relative.size())
    {
        const size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // The error-code overloads keep a missing folder, or a plain file in the middle of the
        // path, from throwing. Opening the directory then gives an empty range, nothing is found,
        // and the caller gets the empty path.
        std::error_code error;
        // The exact spelling first, as the engine's resolver does.
        fs::path found = fs::exists(current / part, error) ? current / part : fs::path();
        for (const fs::directory_entry& entry : fs::directory_iterator(current, error))
        {
            // An exact match ends the scan on its first entry. Without one, the first entry that
            // matches apart from case wins, and since directory order is unspecified, two names
            // that differ only in case would make the choice arbitrary.
            if (!found.empty())
            {
                break;
            }
            if (Lower(entry.path().filename().string()) == Lower(part))
            {
                found = entry.path();
            }
        }
        if (found.empty())
        {
            return {};
        }
        current = found;
        if (slash == std::string::npos)
        {
            break;
        }
        start = slash + 1;
    }
    return current;
}

// Both ends of the range count, and a family whose first is above its last gives no names.
std::vector<std::string> Expand(const ContentNames::cNumberedName& family)
{
    std::vector<std::string> names;
    for (int number = family.first; number <= family.last; ++number)
    {
        char digits[16];
        // The star takes the field width from family.digits: with 2 digits, the numbers 9 and 10
        // become "09" and "10". A number wider than the field is printed in full, not cut to the
        // width.
        std::snprintf(digits, sizeof digits, "%0*d", family.digits, number);
        names.push_back(std::string(family.prefix) + digits);
    }
    return names;
}

// Puts the plain names first and the expanded families after them, in the order given. Duplicates
// stay, so a name listed twice is checked twice.
template <typename cList, typename cFamilies>
std::vector<std::string> AllNames(const cList& list, const cFamilies& families)
{
    std::vector<std::string> names(std::begin(list), std::end(list));
    for (const ContentNames::cNumberedName& family : families)
    {
        for (const std::string& name : Expand(family))
        {
            names.push_back(name);
        }
    }
    return names;
}

// The problem with a ".qtx" texture, or empty when it is sound: power-of-two
// sizes, the used part inside them, and exactly the texels the header promises.
std::string TextureProblem(const std::vector<uint8_t>& bytes)
{
    // The four header numbers take 16 bytes, so this has to come before the U32At calls, which do
    // not check their range.
    if (bytes.size() < 16)
    {
        return "shorter than its header";
    }
    const uint32_t width = U32At(bytes, 0);
    const uint32_t height = U32At(bytes, 4);
    const uint32_t usedWidth = U32At(bytes, 8);
    const uint32_t usedHeight = U32At(bytes, 12);
    // Subtracting one and masking clears the lowest set bit: 512 & 511 is 0, while 348 & 347
    // leaves 344. Zero needs its own test because it would pass the mask.
    auto powerOfTwo = [](uint32_t value) { return value != 0 && (value & (value - 1)) == 0; };
    if (!powerOfTwo(width) || !powerOfTwo(height) || width > 2048 || height > 2048)
    {
        return "size " + std::to_string(width) + " x " + std::to_string(height) + " is not a power of two up to 2048";
    }
    if (usedWidth == 0 || usedHeight == 0 || usedWidth > width || usedHeight > height)
    {
        return "used size " + std::to_string(usedWidth) + " x " + std::to_string(usedHeight) + " outside the texture";
    }
    // Four bytes a texel after the header: 512 x 512 must be 16 + 1048576 = 1048592 bytes. The
    // 2048 limit above bounds the product, and a file with extra bytes at its end fails as well as
    // a short one.
    if (bytes.size() != 16 + size_t(width) * height * 4)
    {
        return "holds " + std::to_string(bytes.size()) + " bytes, not the header's " + std::to_string(16 + size_t(width) * height * 4);
    }
    // A picture that is all transparent is no picture.
    for (size_t at = 16 + 3; at < bytes.size(); at += 4)
    {
        if (bytes[at] != 0)
        {
            return "";
        }
    }
    return "fully transparent";
}

// The table is a run of NUL-terminated strings, id and text in turn. Bytes after the last NUL are
// dropped, and so is a last id without a text: "A", "Hi", "B" gives only A. An empty text stays as
// an entry, which lets a test tell it from a missing id. If an id occurs twice, the later text
// wins.
std::map<std::string, std::string> ReadLanguageTable(const std::vector<uint8_t>& bytes)
{
    std::map<std::string, std::string> texts;
    std::vector<std::string> parts;
    std::string part;
    for (uint8_t byte : bytes)
    {
        if (byte == 0)
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part.push_back(char(byte));
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        texts[parts[i]] = parts[i + 1];
    }
    return texts;
}

// The frame count is what the decoder reports after opening, while samples is what reading really
// delivered, so a test can hold one against the other. A stereo frame takes two entries in
// samples.
struct cDecoded
{
    int rate = 0;
    int channels = 0;
    int64_t frames = 0;
    std::vector<int16_t> samples;  // interleaved as the file holds them
};

// Decodes through the engine's decoder, keeping the file's channel count.
bool Decode(const fs::path& path, cDecoded& decoded, std::string& problem)
{
    cSoundDecoder decoder;
    const int opened = decoder.Open(path.string().c_str());
    if (opened != cSoundDecoder::kOk)
    {
        problem = "does not open: " + std::string(cSoundDecoder::GetErrorText(opened));
        return false;
    }
    decoded.rate = decoder.GetSampleRate();
    decoded.channels = decoder.GetChannelCount();
    decoded.frames = decoder.GetFrameCount();
    std::vector<int16_t> buffer(8192);
    // At most two channels are requested from the decoder, while decoded.channels keeps the file's
    // own count.
    const int outChannels = std::min(decoded.channels, 2);
    for (;;)
    {
        // Read is given and returns a size in bytes, not samples: the 8192-sample buffer is
        // offered as 16384 bytes, and read / 2 samples are appended below. Zero marks the end of
        // the sound and a negative value a failure, so both are handled before the result is used
        // as a length.
        const int32_t read = decoder.Read(buffer.data(), int32_t(buffer.size() * 2), outChannels);
        if (read < 0)
        {
            problem = "fails to decode";
            return false;
        }
        if (read == 0)
        {
            break;
        }
        decoded.samples.insert(decoded.samples.end(), buffer.begin(), buffer.begin() + read / 2);
    }
    decoder.Close();
    return true;
}

// The level of the loudest sample relative to full scale: 16384 gives about -6 dB. The peak starts
// at 1 so that silence gives about -90 dB and not the logarithm of zero. Each sample is widened to
// int before std::abs, so -32768 becomes 32768, exactly 0 dB.
double PeakDecibels(const std::vector<int16_t>& samples)
{
    int peak = 1;
    for (int16_t sample : samples)
    {
        peak = std::max(peak, std::abs(int(sample)));
    }
    return 20.0 * std::log10(double(peak) / 32768.0);
}

// The average level over all channels together. The factor is 10 and not 20 because the mean is
// still squared: a constant 16384 gives a ratio of 0.25, about -6 dB. The list must hold at least
// one non-zero sample for the result to be finite.
double RmsDecibels(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t sample : samples)
    {
        sum += double(sample) * sample;
    }
    return 10.0 * std::log10(sum / double(samples.size()) / (32768.0 * 32768.0));
}
}

TEST(ContentCheck, EveryFixedTextureIsABakedTexture)
{
    for (const std::string& name : AllNames(ContentNames::kTextures, ContentNames::kNumberedTextures))
    {
        const fs::path file = Resolve(kProject / "Data", "Textures/" + name + ".qtx");
        // A missing or broken texture is reported and the loop goes on, so one run lists all the
        // names that need work.
        if (file.empty())
        {
            ADD_FAILURE() << "Data/Textures/" << name << ".qtx: missing (texture '" << name << "')";
            continue;
        }
        const std::string problem = TextureProblem(ReadBytes(file));
        EXPECT_EQ(problem, "") << file.string() << ": texture '" << name << "' is broken";
    }
}

TEST(ContentCheck, TheHudPiecesHaveTheSizesTheLayoutNeeds)
{
    struct cCase
    {
        const char* name;
        uint32_t maxWidth;
        uint32_t width;  // 0: any up to maxWidth
        uint32_t height;
    };
    // A zero in the last two columns leaves that measure unchecked. The numbers are compared with
    // the used size at header offsets 8 and 12, not with the texture size: a piece 238 wide has to
    // sit in a texture at least 256 wide, because texture sizes are powers of two.
    const cCase cases[] = {
        {"GUI/Main/maingui_top", 512, 0, 0},
        {"GUI/Main/maingui_top_right", 512, 0, 0},
        {"GUI/Main/maingui_base_small", 348, 348, 0},
        {"GUI/Main/maingui_base_small_right", 348, 348, 0},
        {"GUI/Main/maingui_basebar_small", 238, 238, 26},
    };
    for (const cCase& entry : cases)
    {
        const fs::path file = Resolve(kProject / "Data", std::string("Textures/") + entry.name + ".qtx");
        ASSERT_FALSE(file.empty()) << entry.name << ": missing";
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // Has to stop the test, because the header reads below would run past the end of a shorter
        // file.
        ASSERT_GE(bytes.size(), 16u) << file.string();
        EXPECT_LE(U32At(bytes, 8), entry.maxWidth) << file.string() << ": used width";
        if (entry.width != 0)
        {
            EXPECT_EQ(U32At(bytes, 8), entry.width) << file.string() << ": used width";
        }
        if (entry.height != 0)
        {
            EXPECT_EQ(U32At(bytes, 12), entry.height) << file.string() << ": used height";
        }
    }
}

TEST(ContentCheck, StartupImagesAndFontsExist)
{
    for (std::string_view image : ContentNames::kStartupImages)
    {
        // Startup images are looked up from the project root and not from Data/, so their names
        // must carry the whole relative path. Fonts below are given by bare name and get their
        // folder and extension here.
        const fs::path file = Resolve(kProject, std::string(image));
        ASSERT_FALSE(file.empty()) << image << ": missing";
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // A JPEG starts with its start-of-image marker.
        EXPECT_TRUE(bytes.size() > 1000 && bytes[0] == 0xFF && bytes[1] == 0xD8) << file.string() << ": not a JPEG image";
    }
    for (std::string_view font : ContentNames::kFonts)
    {
        // A font consists of two files, the texture and the metrics. They are checked separately,
        // so a failure says which of the two is missing.
        EXPECT_FALSE(Resolve(kProject / "Data", "Textures/Fonts/" + std::string(font) + ".qtx").empty())
            << "Data/Textures/Fonts/" << font << ".qtx: missing (font '" << font << "')";
        EXPECT_FALSE(Resolve(kProject / "Data", "FontMetrics/" + std::string(font) + ".qfm").empty())
            << "Data/FontMetrics/" << font << ".qfm: missing (font '" << font << "')";
    }
}

TEST(ContentCheck, EveryFixedTextIdIsInTheLanguageTable)
{
    const fs::path table = kProject / "Data/Scripts/lang0.qln";
    const std::map<std::string, std::string> texts = ReadLanguageTable(ReadBytes(table));
    // A missing file reads as no bytes and gives an empty table. Stopping here gives one clear
    // message in place of a failure for each id.
    ASSERT_FALSE(texts.empty()) << table.string() << ": missing or empty";
    for (const std::string& id : AllNames(ContentNames::kTextIds, ContentNames::kNumberedTextIds))
    {
        const auto found = texts.find(id);
        if (found == texts.end())
        {
            ADD_FAILURE() << table.string() << ": text id '" << id << "' missing";
        }
        else
        {
            EXPECT_FALSE(found->second.empty()) << table.string() << ": text id '" << id << "' is empty";
        }
    }
}

TEST(ContentCheck, TheCharacterTableCoversEveryTextAndColourCodesAreWellFormed)
{
    std::map<char32_t, uint8_t> cells;
    std::string error;
    const std::vector<uint8_t> script = ReadBytes(kProject / "Data/Scripts/lang0_chars.qsc");
    ASSERT_TRUE(cTextCompiler::ReadCharTable(std::string(script.begin(), script.end()), cells, error)) << error;
    // Inverts the table to the set of cells that some character fills. Texts in the language table
    // store cell numbers, one byte each, so a byte outside this set has no character to show. Two
    // characters may share a cell.
    std::set<uint8_t> mapped;
    for (const auto& [code, cell] : cells)
    {
        mapped.insert(cell);
    }
    const fs::path table = kProject / "Data/Scripts/lang0.qln";
    for (const auto& [id, text] : ReadLanguageTable(ReadBytes(table)))
    {
        for (size_t at = 0; at < text.size(); ++at)
        {
            const auto byte = uint8_t(text[at]);
            // The line feed is the one byte that needs no cell. The characters of a colour code
            // get no such exception: '#', the letter and the selector must be mapped too.
            if (byte != '\n')
            {
                EXPECT_TRUE(mapped.count(byte)) << table.string() << ": text '" << id << "' uses cell " << int(byte)
                                                << ", which no font character fills";
            }
            // "#C" / "#c" and a selector the text renderer knows.
            if (byte == '#' && at + 1 < text.size() && (text[at + 1] == 'C' || text[at + 1] == 'c'))
            {
                // A code cut off by the end of the text gets '?' as its selector, which is not in
                // the list, so it fails like an unknown one. Selectors are case-sensitive: "#Cr"
                // passes and "#CR" does not.
                const char selector = at + 2 < text.size() ? text[at + 2] : '?';
                EXPECT_NE(std::string("0abcgkmry").find(selector), std::string::npos)
                    << table.string() << ": text '" << id << "' has the unknown colour code '#" << text[at + 1] << selector << "'";
            }
        }
    }
}

TEST(ContentCheck, ScriptsEndEveryLineWithCrLf)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kProject / "Data"))
    {
        if (!entry.is_regular_file() || Lower(entry.path().extension().string()) != ".qsc")
        {
            continue;
        }
        const std::vector<uint8_t> bytes = ReadBytes(entry.path());
        int line = 1;
        for (size_t at = 0; at < bytes.size(); ++at)
        {
            if (bytes[at] != '\n')
            {
                continue;
            }
            EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << entry.path().string() << ": line " << line << " ends without CR LF";
            ++line;
        }
        // An empty script passes. A non-empty one must close its last line, which the loop above
        // cannot notice because it only looks at line feeds.
        EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << entry.path().string() << ": last line has no line end";
    }
}

TEST(ContentCheck, EffectsDecodeWithTheirLengthAQuietPeakAndSilentEnds)
{
    // Declared first so that it is destroyed last, after the decoded samples and strings of the
    // loop have been released.
    cHeapLeakCheck leaks;
    for (const cSoundRecipe& recipe : cSoundBaker::Recipes())
    {
        const fs::path file = kProject / cSoundBaker::OutputPath(recipe.name);
        cDecoded decoded;
        std::string problem;
        ASSERT_TRUE(Decode(file, decoded, problem)) << file.string() << ": " << problem;
        // Synthesises the effect again from its recipe to learn the expected length. The effects
        // are mono, so this one number must equal both the reported frames and the samples
        // decoded.
        const size_t made = cSoundBaker::Make(recipe).size();
        EXPECT_EQ(decoded.rate, 44100) << file.string();
        EXPECT_EQ(decoded.channels, 1) << file.string();
        EXPECT_EQ(decoded.frames, int64_t(made)) << file.string() << ": length";
        EXPECT_EQ(decoded.samples.size(), made) << file.string() << ": decoded length";
        // Together with the next check this keeps the highest sample between about 16423 and 29204
        // of 32768, that is from -6 dB to -1 dB.
        EXPECT_LE(PeakDecibels(decoded.samples), -1.0) << file.string() << ": peak";
        EXPECT_GE(PeakDecibels(decoded.samples), -6.0) << file.string() << ": far too quiet";
        // No click: the first and last milliseconds stay near silence.
        for (size_t at : {size_t(0), decoded.samples.size() - 1})
        {
            // 600 of 32768 is about -35 dB. The loop looks at the two outermost samples.
            EXPECT_LT(std::abs(int(decoded.samples[at])), 600) << file.string() << ": a click at sample " << at;
        }
    }
}

TEST(ContentCheck, MusicIsLongLoopsWithoutASeamAndIsEquallyLoud)
{
    cHeapLeakCheck leaks;
    std::vector<double> loudness;
    for (const cMusicStyle& style : cMusicComposer::Styles())
    {
        const fs::path file = kProject / cSoundBaker::OutputPath(style.name);
        cDecoded decoded;
        std::string problem;
        ASSERT_TRUE(Decode(file, decoded, problem)) << file.string() << ": " << problem;
        EXPECT_EQ(decoded.rate, 44100) << file.string();
        // Stops the test if the file is not stereo, because the seam check below takes samples in
        // pairs, left at even and right at odd positions.
        ASSERT_EQ(decoded.channels, 2) << file.string();
        EXPECT_GE(double(decoded.frames) / 44100.0, 60.0) << file.string() << ": shorter than a minute";
        EXPECT_LE(PeakDecibels(decoded.samples), -1.0) << file.string() << ": peak";
        loudness.push_back(RmsDecibels(decoded.samples));
        // Seamless: the jump from the last frame to the first is no bigger than
        // the steps the music itself takes.
        std::vector<int> steps;
        // Collects the change from each frame to the next on the left channel. Moving by two
        // samples keeps left and right from being compared with each other.
        for (size_t at = 2; at < decoded.samples.size(); at += 2)
        {
            steps.push_back(std::abs(decoded.samples[at] - decoded.samples[at - 2]));
        }
        // Puts the 99th percentile in its place without sorting the rest. Taking this and not the
        // largest step keeps a few sharp attacks from raising the limit so far that an audible
        // jump at the seam would pass.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        const int usualLargeStep = steps[steps.size() * 99 / 100];
        for (int side = 0; side < 2; ++side)
        {
            // Compares the first and last frame on the same channel: size - 2 is the left sample
            // of the last frame and size - 1 the right. Both are held to the limit taken from the
            // left channel.
            const int seam = std::abs(decoded.samples[size_t(side)] - decoded.samples[decoded.samples.size() - 2 + size_t(side)]);
            EXPECT_LE(seam, usualLargeStep) << file.string() << ": the loop's seam jumps on channel " << side;
        }
    }
    ASSERT_FALSE(loudness.empty());
    // The quietest and the loudest piece must lie less than 1 dB apart, a factor of about 1.12 in
    // amplitude, so that a change of music is not heard as a change of volume.
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(*loudest - *quietest, 1.0) << "music loudness differs by " << (*loudest - *quietest) << " dB";
}

TEST(ContentCheck, ABakeGivesTheSameBytesAsTheBuildsBake)
{
    // Bake again into a scratch project holding only the fonts, then compare file by file.
    std::string pattern = (fs::temp_directory_path() / "contentbake-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X characters in pattern, so the
    // scratch path can only be taken from pattern after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    // Removed however the test ends.
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> cleanup(&scratch, [](const fs::path* folder) {
        // The pointer owns no memory: its deleter removes the folder that scratch names, and
        // scratch is declared earlier and so still exists then. The error code keeps a failed
        // removal from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
    });
    // The recursive copy creates the last folder of its target but not the parents, so
    // Data/Textures must exist before Textures/Fonts is copied. Data/Scripts is made below for the
    // same reason.
    fs::create_directories(scratch / "Data/Textures");
    for (const char* input : {"Textures/Fonts", "FontMetrics"})
    {
        fs::copy(kProject / "Data" / input, scratch / "Data" / input, fs::copy_options::recursive);
    }
    fs::create_directories(scratch / "Data/Scripts");
    fs::copy_file(kProject / "Data/Scripts/lang0_chars.qsc", scratch / "Data/Scripts/lang0_chars.qsc");
    std::string error;
    size_t count = 0;
    // Each bake must succeed before files are compared, so a failure stops the test with the
    // baker's own message. The text source is passed by its path in the real project and is not
    // copied to the scratch folder.
    ASSERT_TRUE(cTextureBaker::BakeAll(scratch.string(), "", error)) << error;
    ASSERT_TRUE(cSoundBaker::BakeEffects(scratch.string(), error)) << error;
    ASSERT_TRUE(cSoundBaker::BakeMusic(scratch.string(), error)) << error;
    ASSERT_TRUE(cTextCompiler::BakeAll(scratch.string(), (kProject / "tools/contentbake/texts/lang0.txt").string(), count, error)) << error;
    std::vector<std::string> files;
    // The list of outputs comes from the same recipes and styles the bakers expose, so a newly
    // added one is compared without a change here. The language table has no recipe and is added
    // by hand.
    for (const cTextureRecipe& recipe : cTextureBaker::Recipes())
    {
        files.push_back(cTextureBaker::OutputPath(recipe));
    }
    for (const cSoundRecipe& recipe : cSoundBaker::Recipes())
    {
        files.push_back(cSoundBaker::OutputPath(recipe.name));
    }
    for (const cMusicStyle& style : cMusicComposer::Styles())
    {
        files.push_back(cSoundBaker::OutputPath(style.name));
    }
    files.push_back("Data/Scripts/lang0.qln");
    for (const std::string& file : files)
    {
        const std::vector<uint8_t> built = ReadBytes(kProject / file);
        const std::vector<uint8_t> again = ReadBytes(scratch / file);
        // Needed beside the comparison: a file missing on both sides reads as two empty vectors,
        // which are equal.
        EXPECT_FALSE(built.empty()) << file << ": missing from the build's bake";
        EXPECT_TRUE(built == again) << file << ": a second bake gives other bytes";
    }
}

namespace
{
// Reads the scripts directly inside a folder below Data/, without its subfolders. A missing folder
// gives an empty list, and each caller decides whether that means skip or fail.
std::vector<cScriptProperties> ScriptsIn(const std::string& folder)
{
    std::vector<cScriptProperties> scripts;
    const fs::path found = Resolve(kProject / "Data", folder);
    if (found.empty())
    {
        return scripts;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(found))
    {
        if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".qsc")
        {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting gives the problems the same order on each run and
    // machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        const std::vector<uint8_t> bytes = ReadBytes(file);
        scripts.push_back(cContentRules::ReadProperties(file.string(), std::string(bytes.begin(), bytes.end())));
    }
    return scripts;
}

// The table is read once, on the first call, and kept for the whole run, since the rules may ask
// for many ids. An id whose text is empty still counts as existing.
bool TextIdExists(const std::string& id)
{
    static const std::map<std::string, std::string> texts = ReadLanguageTable(ReadBytes(kProject / "Data/Scripts/lang0.qln"));
    return texts.count(id) != 0;
}
}

TEST(ContentCheck, LevelScriptsSetWhatTheirTypeNeeds)
{
    const std::vector<cScriptProperties> levels = ScriptsIn("Scripts/Levels");
    if (levels.empty())
    {
        GTEST_SKIP() << "no level scripts in Data/Scripts/Levels yet";
    }
    // The rules receive file and text lookups as functions. This one resolves a bare music name to
    // an .ogg file below Audio/music, without regard to case.
    auto musicExists = [](const std::string& name) { return !Resolve(kProject / "Data", "Audio/music/" + name + ".ogg").empty(); };
    for (const cScriptProperties& level : levels)
    {
        for (const std::string& problem : cContentRules::CheckLevel(level, TextIdExists, musicExists))
        {
            ADD_FAILURE() << problem;
        }
    }
}

// The story map's painted trail runs through every story mission's button, in the order the
// trail lists them; missions of other kinds sit where they like.
TEST(ContentCheck, TheStoryMapsTrailRunsThroughEveryStoryMission)
{
    const std::vector<cScriptProperties> levels = ScriptsIn("Scripts/Levels");
    if (levels.empty())
    {
        GTEST_SKIP() << "no level scripts in Data/Scripts/Levels yet";
    }
    const std::vector<std::string>& trail = cMapTrail::Missions();
    for (const cScriptProperties& level : levels)
    {
        // The trail lists missions by script file name without folder and extension, so the stem
        // is what is looked up. A script without a Type gets an empty one and counts as no story
        // mission.
        const std::string name = fs::path(level.file).stem().string();
        const std::string type = level.values.count("Type") != 0 ? level.values.at("Type") : "";
        const bool story = type == "battle" || type == "gather" || type == "defense" || type == "rescue";
        const bool listed = std::find(trail.begin(), trail.end(), name) != trail.end();
        // Fails in both directions: for a story mission the trail leaves out, and for a mission of
        // another kind that the trail lists.
        EXPECT_EQ(listed, story) << name << " (" << type << ")";
        // A listed mission without both map coordinates is passed over here, because at() would
        // throw on the missing one.
        if (!listed || level.values.count("MapX") == 0 || level.values.count("MapY") == 0)
        {
            continue;
        }
        const Shapes::cPoint centre =
            cMapTrail::FromMapPosition(std::stof(level.values.at("MapX")), std::stof(level.values.at("MapY")));
        // The trail is 52 wide; its centre line passes the button's centre.
        EXPECT_LT(cMapTrail::Distance(centre.x, centre.y), 4.0f) << name;
    }
    // Off the trail the distance grows, and the painter's samples agree with the exact walk.
    const cMapTrail sampled(4.0f);
    for (const Shapes::cPoint& at : {Shapes::cPoint{100.0f, 100.0f}, Shapes::cPoint{800.0f, 700.0f},
                                     Shapes::cPoint{1500.0f, 1100.0f}})
    {
        EXPECT_NEAR(sampled.Near(at.x, at.y), cMapTrail::Distance(at.x, at.y), 3.0f);
    }
    // Guards the checks above against a distance that is small everywhere: they would all pass if
    // Distance returned nearly zero for each point.
    EXPECT_GT(cMapTrail::Distance(100.0f, 100.0f), 200.0f);
}

// The trail passes beside the one-player buttons that are not its stops (the challenges), not
// over them: at least half a button (48 picture units) plus half the trail's width (26) away.
TEST(ContentCheck, TheStoryMapsTrailPassesBesideTheChallenges)
{
    // Counts the challenges so that the test cannot pass by finding none. Unlike the story test,
    // it fails and does not skip when there are no level scripts.
    int challenges = 0;
    for (const cScriptProperties& level : ScriptsIn("Scripts/Levels"))
    {
        if (level.values.count("Type") == 0 || level.values.at("Type") != "challenge")
        {
            continue;
        }
        ++challenges;
        // A challenge has to set both coordinates: at() throws if one is missing, and the test
        // framework reports that as a failure.
        const Shapes::cPoint centre =
            cMapTrail::FromMapPosition(std::stof(level.values.at("MapX")), std::stof(level.values.at("MapY")));
        EXPECT_GT(cMapTrail::Distance(centre.x, centre.y), 74.0f) << level.file;
    }
    EXPECT_GT(challenges, 0);
}

namespace
{
// The words of a script line, quotes removed.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    // A quote only switches this state and does not itself end a word. The line sp Name "a b"
    // gives three words, the last with its blank, and ab"c d" gives the single word abc d.
    bool quoted = false;
    for (char c : line)
    {
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        // The carriage return counts as a blank, which removes it from lines that end in CR LF. An
        // empty pair of quotes adds no word, so the words after it move up one place.
        if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
        {
            if (!word.empty())
            {
                words.push_back(word);
            }
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty())
    {
        words.push_back(word);
    }
    return words;
}

// Splits on line feeds alone and leaves the carriage return to Words. Blank lines stay in the
// result as empty lists, so callers must check before reading words[0]. An open quote does not
// carry over into the next line.
std::vector<std::vector<std::string>> ScriptLines(const fs::path& file)
{
    const std::vector<uint8_t> bytes = ReadBytes(file);
    std::vector<std::vector<std::string>> lines;
    std::string line;
    for (uint8_t byte : bytes)
    {
        if (byte == '\n')
        {
            lines.push_back(Words(line));
            line.clear();
        }
        else
        {
            line += char(byte);
        }
    }
    if (!line.empty())
    {
        lines.push_back(Words(line));
    }
    return lines;
}

// The Index of every START entity with SideID 1 in a world script ("> name" ... "<" blocks).
std::set<int> EnemyGateIndexes(const fs::path& world)
{
    // One pass gathers the names of START entities and the properties of each block separately,
    // and the two are joined afterwards, so a spawn line may stand before or after its entity's
    // block. For example, spawnentity g START and a block "> g" with SideID 1 and Index 2 give the
    // result 2.
    std::set<std::string> gates;
    std::map<std::string, std::pair<double, double>> sideAndIndex;
    std::vector<std::string> context;
    for (const std::vector<std::string>& words : ScriptLines(world))
    {
        if (words.empty())
        {
            continue;
        }
        if (Lower(words[0]) == "spawnentity" && words.size() >= 3 && words[2] == "START")
        {
            gates.insert(words[1]);
        }
        else if (words[0] == ">" && words.size() >= 2)
        {
            context.push_back(words[1]);
        }
        else if (words[0] == "<" && !context.empty())
        {
            // Closing pops one level. Inner blocks are tracked only so that the depth is right
            // when the outer block goes on.
            context.pop_back();
        }
        else if (Lower(words[0]) == "sp" && words.size() >= 3 && context.size() == 1)
        {
            // Reached only at depth one, so a SideID or Index inside a nested block does not
            // overwrite the entity's own. Creating the entry sets both numbers to zero, so a block
            // that gives only its SideID has Index 0.
            if (words[1] == "SideID")
            {
                sideAndIndex[context.back()].first = std::atof(words[2].c_str());
            }
            else if (words[1] == "Index")
            {
                sideAndIndex[context.back()].second = std::atof(words[2].c_str());
            }
        }
    }
    std::set<int> indexes;
    for (const std::string& gate : gates)
    {
        const auto found = sideAndIndex.find(gate);
        // A gate without any recorded property is left out. Gates that share an Index collapse
        // into one entry of the set, so a lane's count is either 0 or 1.
        if (found != sideAndIndex.end() && found->second.first == 1.0)
        {
            indexes.insert(int(found->second.second));
        }
    }
    return indexes;
}
}  // namespace

// The levels the game ships: each sets every property within its range; the
// main menu's background runs in menu mode without waves; every lane a wave
// names has an enemy gate of that Index in the level's world.
TEST(ContentCheck, ShippedLevelsSetEveryPropertyAndTheirLanesHaveEnemyGates)
{
    const fs::path folder = Resolve(kProject / "Data", "Scripts/Levels");
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"mainmenu_01", "level_01", "multi_01"})
    {
        EXPECT_TRUE(fs::exists(folder / (std::string(name) + ".qsc"))) << name;
    }
    // Levels whose world file is absent are collected and not failed, so the remaining levels are
    // still checked. The test is marked as skipped only at the end, and failures recorded before
    // then still make it fail.
    std::vector<std::string> worldsMissing;
    for (const cScriptProperties& level : ScriptsIn("Scripts/Levels"))
    {
        for (const std::string& problem : cContentRules::CheckLevelSettings(level))
        {
            ADD_FAILURE() << problem;
        }
        const std::vector<std::vector<std::string>> lines = ScriptLines(level.file);
        std::vector<int> lanes;
        bool menuMode = false;
        bool waves = false;
        for (const std::vector<std::string>& words : lines)
        {
            if (words.size() >= 3 && words[0] == "SetLanes")
            {
                // The lane is the third word of the line. A word that is not a number is read as
                // lane 0.
                lanes.push_back(int(std::atof(words[2].c_str())));
            }
            // Both flags stay set once a line has set them. A SetLanes line too short to name a
            // lane still counts as a wave, which matters for the menu check below.
            waves = waves || (!words.empty() && (words[0] == "BugSetup" || words[0] == "SetLanes"));
            menuMode = menuMode || (words.size() >= 2 && words[0] == "menumode" && words[1] == "1");
        }
        // at() throws if the script has no Type, which ends the test. EnemyBaseSize is compared as
        // text, so "25.0" would not do.
        if (level.values.at("Type") == "menu")
        {
            EXPECT_TRUE(menuMode) << level.file << ": a menu level runs in menu mode";
            EXPECT_FALSE(waves) << level.file << ": the menu's battle has no waves";
            EXPECT_EQ(level.values.at("EnemyBaseSize"), "25") << level.file;
        }
        // A level that names no lanes needs no gates, so its world is not looked up and may be
        // absent.
        if (lanes.empty())
        {
            continue;
        }
        const fs::path world = Resolve(kProject / "Data", "Worlds/" + level.values.at("World") + ".qsc");
        if (world.empty())
        {
            worldsMissing.push_back(level.file + " (" + level.values.at("World") + ")");
            continue;
        }
        const std::set<int> gates = EnemyGateIndexes(world);
        for (int lane : lanes)
        {
            EXPECT_EQ(gates.count(lane), 1u) << level.file << ": lane " << lane << " has no enemy gate in " << world;
        }
    }
    if (!worldsMissing.empty())
    {
        std::string names;
        for (const std::string& missing : worldsMissing)
        {
            names += " " + missing;
        }
        GTEST_SKIP() << "lanes not checked, their worlds are not shipped yet:" << names;
    }
}

TEST(ContentCheck, CardScriptsHavePricesReloadsAndDistinctPriorities)
{
    const std::vector<cScriptProperties> cards = ScriptsIn("Scripts/BugInfos");
    auto textureExists = [](const std::string& name) { return !Resolve(kProject / "Data", "Textures/" + name + ".qtx").empty(); };
    // Each returned string is one problem and becomes its own failure. The first pass gives the
    // rules lookups for texts and textures, and the second compares the same scripts with the
    // fixed list of bug type names.
    for (const std::string& problem : cContentRules::CheckCards(cards, TextIdExists, textureExists))
    {
        ADD_FAILURE() << problem;
    }
    const std::vector<std::string> types(std::begin(ContentNames::kBugTypeCards), std::end(ContentNames::kBugTypeCards));
    for (const std::string& problem : cContentRules::CheckCardTypes(cards, types))
    {
        ADD_FAILURE() << problem;
    }
}
