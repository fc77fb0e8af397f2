// The bakers' own rules: the text compiler's source format and its errors,
// the texture file's sizes and margins, and the sound kit's ends and peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tools/contentbake/cContentRules.h"
#include "tools/contentbake/cMusicComposer.h"
#include "tools/contentbake/cSynth.h"
#include "tools/contentbake/cTextCompiler.h"
#include "tools/contentbake/cTextureBaker.h"

namespace
{
// A character table like the baked one: ASCII, the euro sign in 128, Latin-1 é.
std::map<char32_t, uint8_t> SmallTable()
{
    // Printable ASCII keeps its own value, 32 to 126. Tab and U+00EF stay out of the table, and
    // two fault cases below depend on that.
    std::map<char32_t, uint8_t> cells;
    for (char32_t code = 32; code < 127; ++code)
    {
        cells[code] = uint8_t(code);
    }
    // The euro's code point does not fit in a byte, so it gets a free cell: a text with U+20AC
    // compiles to the single byte 0x80. U+00E9 fits and keeps its value.
    cells[0x20AC] = 128;
    cells[0xE9] = 0xE9;
    return cells;
}

// Reads four bytes, lowest first. It checks no bounds, so the caller must assert the size
// beforehand. The top byte is widened before the shift because it would otherwise promote to a
// signed int, and a value of 128 or more would not fit there after 24 places.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}
}

TEST(TextCompiler, TurnsSourceLinesIntoCodePageTexts)
{
    struct cCase
    {
        const char* source;
        const char* id;
        std::string bytes;
    };
    // Each source yields exactly one text, so comment lines and empty lines must add no entry. The
    // doubled backslashes put a real backslash into the source: the compiler reads backslash and n
    // as two characters and writes one newline byte. A line with nothing after its tab is valid
    // and gives an empty text.
    const cCase cases[] = {
        {"GUI_OK\tOK\n", "GUI_OK", "OK"},
        {"GUI_OK\tOK\r\n", "GUI_OK", "OK"},  // a CR LF source reads the same
        {"GUI_A\tTwo\\nlines\n", "GUI_A", "Two\nlines"},
        {"GUI_B\tback\\\\slash\n", "GUI_B", "back\\slash"},
        {"GUI_C\t5 \xE2\x82\xAC caf\xC3\xA9\n", "GUI_C", "5 \x80 caf\xE9"},  // UTF-8 to the table's cells
        {"; a comment\n\nGUI_D\t#Cgcolour#C0\n", "GUI_D", "#Cgcolour#C0"},
        {"GUI_E\t\n", "GUI_E", ""},
    };
    for (const cCase& entry : cases)
    {
        std::vector<cCompiledText> texts;
        std::string error;
        ASSERT_TRUE(cTextCompiler::Compile(entry.source, "lang0.txt", SmallTable(), texts, error)) << entry.source << error;
        // Stops the test on a wrong count, because the next lines read element 0.
        ASSERT_EQ(texts.size(), 1u) << entry.source;
        EXPECT_EQ(texts[0].id, entry.id);
        EXPECT_EQ(texts[0].bytes, entry.bytes) << entry.source;
    }
}

TEST(TextCompiler, NamesTheLineAndTheItemOfEveryFault)
{
    struct cCase
    {
        const char* source;
        const char* message;
    };
    const cCase cases[] = {
        {"GUI_OK OK\n", "lang0.txt:1: expected an id, a tab"},
        {"\tOK\n", "lang0.txt:1: expected an id, a tab"},
        {"GUI_OK\tOK\ngui_no\tNo\n", "lang0.txt:2: id 'gui_no' may hold only"},
        {"GUI_OK\tOK\n\nGUI_OK\tOkay\n", "lang0.txt:3: id 'GUI_OK' is given twice"},
        {"GUI_X\tna\xC3\xAFve\n", "lang0.txt:1: text of 'GUI_X' uses U+00EF, which the character table lacks"},
        {"GUI_X\t\xE2\x80\n", "lang0.txt:1: text of 'GUI_X' is not valid UTF-8"},      // cut short
        {"GUI_X\t\xC0\xAF\n", "lang0.txt:1: text of 'GUI_X' is not valid UTF-8"},      // overlong '/'
        {"GUI_X\t\xED\xA0\x80\n", "lang0.txt:1: text of 'GUI_X' is not valid UTF-8"},  // a surrogate
        {"GUI_X\tab\xFF\n", "lang0.txt:1: text of 'GUI_X' is not valid UTF-8 at byte 3"},
        {"GUI_X\t\tTab\n", "lang0.txt:1: text of 'GUI_X' uses U+0009"},
    };
    for (const cCase& entry : cases)
    {
        std::vector<cCompiledText> texts;
        std::string error;
        EXPECT_FALSE(cTextCompiler::Compile(entry.source, "lang0.txt", SmallTable(), texts, error)) << entry.source;
        EXPECT_NE(error.find(entry.message), std::string::npos) << "got: " << error;
    }
}

TEST(TextCompiler, TableHoldsIdAndTextEachEndedByNul)
{
    const std::vector<cCompiledText> texts = {{"GUI_OK", "OK"}, {"GUI_E", ""}};
    // The length is passed because the string constructor would otherwise stop at the first NUL.
    // It adds up as 7 for "GUI_OK" with its NUL, 3 for "OK", 6 for "GUI_E" and 1 for the empty
    // text, which is its NUL alone: 17. The literal's own terminator is left out.
    EXPECT_EQ(cTextCompiler::TableBytes(texts), std::string("GUI_OK\0OK\0GUI_E\0\0", 17));
}

TEST(TextCompiler, ReadsTheCharacterTableAndRefusesOtherLines)
{
    std::map<char32_t, uint8_t> cells;
    std::string error;
    // The code point is hexadecimal and the cell decimal, so "0041 65" maps U+0041 to cell 65.
    ASSERT_TRUE(cTextCompiler::ReadCharTable("char 0041 65\r\nchar 20AC 128\r\n", cells, error)) << error;
    EXPECT_EQ(cells.at(U'A'), 65);
    EXPECT_EQ(cells.at(0x20AC), 128);
    // In turn: the cell is missing, the keyword is unknown, 300 does not fit in a byte, and
    // something follows the cell.
    for (const char* broken : {"char 0041\r\n", "glyph 0041 65\r\n", "char 0041 300\r\n", "char 0041 65 x\r\n"})
    {
        std::map<char32_t, uint8_t> ignored;
        EXPECT_FALSE(cTextCompiler::ReadCharTable(broken, ignored, error)) << broken;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST(BakedTextureFile, StoresPowerOfTwoSizesWithTheUsedPartAndATransparentMargin)
{
    // Neither side is a power of two, so both directions get a margin: 3 by 5 is stored as 4 by 8.
    cCanvas canvas(3, 5);
    canvas.Fill(ColorOf(0xFF102030));
    const std::vector<uint8_t> bytes = cTextureBaker::TextureBytes(canvas);
    // A header of four 32-bit values, then 4 by 8 texels of four bytes: 16 + 128 = 144. This must
    // hold before the header and texels are read below.
    ASSERT_EQ(bytes.size(), 16u + 4u * 8u * 4u);
    // The stored size comes first, then the used size, so a reader can tell the picture from its
    // margin.
    EXPECT_EQ(U32At(bytes, 0), 4u);
    EXPECT_EQ(U32At(bytes, 4), 8u);
    EXPECT_EQ(U32At(bytes, 8), 3u);
    EXPECT_EQ(U32At(bytes, 12), 5u);
    // Rows are 4 texels wide, the stored width and not the used 3. Texel (2, 4) therefore starts
    // at 16 + (4 * 4 + 2) * 4 = 88.
    auto texel = [&](int x, int y) { return &bytes[16 + (size_t(y) * 4 + size_t(x)) * 4]; };
    // Blue, green, red, alpha inside; the margin keeps the colour but no alpha.
    EXPECT_EQ(texel(2, 4)[0], 0x30);
    EXPECT_EQ(texel(2, 4)[2], 0x10);
    EXPECT_EQ(texel(2, 4)[3], 0xFF);
    // Column 3 is the first one right of the used part, and row 7 is the last one below it.
    EXPECT_EQ(texel(3, 0)[3], 0);
    EXPECT_EQ(texel(3, 0)[0], 0x30);
    EXPECT_EQ(texel(0, 7)[3], 0);
    for (uint32_t size : {1u, 2u, 3u, 64u, 65u, 348u, 1600u})
    {
        const uint32_t power = cTextureBaker::PowerOfTwo(size);
        EXPECT_GE(power, size);
        // Together with the line above, this demands the smallest power that fits: 65 gives 128,
        // since 64 is too small, while 64 stays 64. For size 1 the half is 0, which still passes.
        EXPECT_LT(power / 2, size);
        // A power of two has a single bit set, so clearing its lowest set bit leaves 0.
        EXPECT_EQ(power & (power - 1), 0u);
    }
}

TEST(TextureRecipes, NamesAreUniqueAndSizesFitTheLargestTexture)
{
    std::map<std::string, int> seen;
    for (const cTextureRecipe& recipe : cTextureBaker::Recipes())
    {
        // The map creates a count of 0 for a new name, and the postfix increment returns the count
        // before this recipe. A second recipe of the same name therefore yields 1 and fails.
        EXPECT_EQ(seen[recipe.name]++, 0) << recipe.name << " is baked twice";
        EXPECT_TRUE(recipe.usedWidth > 0 && recipe.usedWidth <= 2048 && recipe.usedHeight > 0 && recipe.usedHeight <= 2048)
            << recipe.name;
    }
}

TEST(Synth, FadedEndsStartAndStopAtZeroAndNormaliseSetsThePeak)
{
    cSignal signal = cSynth::Tone(0.1f, [](float) { return 440.0f; });
    for (float& sample : signal)
    {
        // A sample of 0 becomes 0.5, so the ends cannot be at zero by the wave's own shape; only
        // the fade can bring them there.
        sample = sample * 0.5f + 0.5f;  // a DC offset: the worst case for a click
    }
    cSynth::FadeEnds(signal);
    // Compared exactly, not within a tolerance: the first and last samples have to be true zeros.
    EXPECT_EQ(signal.front(), 0.0f);
    EXPECT_EQ(signal.back(), 0.0f);
    // The neighbour of the first sample must still be almost silent, which asks for a gradual ramp
    // and not just two end samples set to zero.
    EXPECT_LT(std::fabs(signal[1]), 0.01f);
    cSynth::Normalise(signal, 0.5f);
    // Scaling rounds in float, so the peak is compared with a small tolerance.
    EXPECT_NEAR(cSynth::Peak(signal), 0.5f, 1e-6f);
    cSignal silence(100, 0.0f);
    cSynth::Normalise(silence, 0.5f);  // nothing to scale: stays silent, no division by zero
    EXPECT_EQ(cSynth::Peak(silence), 0.0f);
}

TEST(MusicComposer, PiecesAreWholeProgressionsOfAtLeastTheirMinimumLength)
{
    for (const cMusicStyle& style : cMusicComposer::Styles())
    {
        const int bars = cMusicComposer::BarCount(style);
        // Four beats to a bar, with the tempo in beats per minute: at 120 a bar lasts 4 * 60 / 120
        // = 2 seconds.
        const float barSeconds = 4.0f * 60.0f / style.tempo;
        // A loop that ended in the middle of the chord sequence would jump to the first chord too
        // early.
        EXPECT_EQ(bars % int(style.chords.size()), 0) << style.name;
        EXPECT_GE(float(bars) * barSeconds, style.minimumSeconds) << style.name;
        // One progression fewer must fall short of the minimum. With four chords, bars of 2
        // seconds and a minimum of 30 seconds, 16 bars (32 seconds) are right, since 12 bars give
        // only 24.
        EXPECT_LT(float(bars - int(style.chords.size())) * barSeconds, style.minimumSeconds) << style.name << " is longer than it needs";
    }
}

namespace
{
// The content rules receive these lookups as functions, so the cases decide which names exist.
// LEVEL_GONE, ANT_GONE and GUI/main/ant_face are unknown because no lookup lists them.
bool KnownText(const std::string& id) { return id == "LEVEL_NAME" || id == "LEVEL_DESC" || id == "LEVEL_WIN" || id == "LEVEL_LOSE" || id == "ANT_NAME"; }
// Takes the name as the level gives it; the "music/" in the expected message is added by the
// rules.
bool KnownMusic(const std::string& name) { return name == "title"; }
bool KnownTexture(const std::string& name) { return name == "GUI/main/maingui_circle"; }

// Every problem ends with a newline, and no problems give an empty string, so one comparison
// covers a whole result.
std::string Joined(const std::vector<std::string>& problems)
{
    std::string all;
    for (const std::string& problem : problems)
    {
        all += problem + "\n";
    }
    return all;
}
}

TEST(ContentRules, LevelsSetWhatTheirTypeNeeds)
{
    // Holds everything a playable level needs except its Type, which the cases append. Where a
    // case sets Music or PlayerBaseSize again, it relies on the later line replacing the earlier
    // one.
    const std::string complete =
        "sp NameText LEVEL_NAME\r\nsp Description LEVEL_DESC\r\nsp WinText LEVEL_WIN\r\nsp LoseText LEVEL_LOSE\r\n"
        "sp Music title\r\nsp PlayerBaseSize 10\r\n";
    struct cCase
    {
        std::string script;
        const char* problem;  // empty: no problem
    };
    // A line cannot be taken out of the shared script, so the case without WinText spells out its
    // own. A DefenseTime of 0 is refused just like a missing one, as the multirandom case shows.
    const cCase cases[] = {
        {complete + "sp Type battle\r\n", ""},
        {complete + "sp Type \"battle\"\r\nsp Objective LEVEL_NAME\r\n", ""},
        {"sp Type menu\r\n", ""},  // the menu's background needs nothing else
        {complete, "level.qsc: Type is not set"},
        {complete + "sp Type picnic\r\n", "level.qsc: Type 'picnic' is not a level type"},
        {complete + "sp Type gather\r\n", "level.qsc: a gather level needs GoalNectar above 0"},
        {complete + "sp Type gather\r\nsp GoalNectar 100\r\n", ""},
        {complete + "sp Type defense\r\n", "level.qsc: a defense level needs DefenseTime above 0"},
        {complete + "sp Type multirandom\r\nsp DefenseTime 0\r\n", "level.qsc: a multirandom level needs DefenseTime above 0"},
        {complete + "sp Type rescue\r\nsp DefenseTime 120\r\n", ""},
        {"sp Type battle\r\nsp NameText LEVEL_NAME\r\nsp Description LEVEL_DESC\r\nsp LoseText LEVEL_LOSE\r\nsp Music title\r\nsp PlayerBaseSize 10\r\n",
         "level.qsc: WinText is not set"},
        {complete + "sp Type battle\r\nsp Objective LEVEL_GONE\r\n", "level.qsc: Objective names the text id 'LEVEL_GONE'"},
        {complete + "sp Type battle\r\nsp Music battle_99\r\n", "level.qsc: Music names 'music/battle_99', which is not baked"},
        {complete + "sp Type battle\r\nsp PlayerBaseSize 8\r\n", "level.qsc: PlayerBaseSize must be 10"},
    };
    for (const cCase& entry : cases)
    {
        // The file name given here is the prefix of each expected message.
        const cScriptProperties level = cContentRules::ReadProperties("level.qsc", entry.script);
        const std::string problems = Joined(cContentRules::CheckLevel(level, KnownText, KnownMusic));
        // A case without a problem needs its own branch: searching for an empty string succeeds in
        // any text, so it would pass whatever was reported.
        if (entry.problem[0] == 0)
        {
            EXPECT_EQ(problems, "") << entry.script;
        }
        else
        {
            EXPECT_NE(problems.find(entry.problem), std::string::npos) << entry.script << "got: " << problems;
        }
    }
}

TEST(ContentRules, ShippedLevelsSetEveryPropertyWithinItsRange)
{
    // Every property but EnemyBaseSize, AirDefenseLevel and TravelDistance, which the cases
    // supply. The placeholder "A" passes for text ids and music because this check is given no
    // lookups. RescueBug is set to an empty value, which counts as set here.
    std::string complete;
    for (const char* line : {"World meadow", "NameText A", "Objective A", "IsReversed 0", "MapX 1", "MapY 2",
                             "Type battle", "GoalNectar 0", "RescueBug \"\"", "DefenseTime 0", "PlayerBaseSize 10",
                             "InitialNectar 5", "NectarOnPaths 2", "ObjectiveHint A", "Description A", "WinText A",
                             "LoseText A", "Music title"})
    {
        complete += std::string("sp ") + line + "\r\n";
    }
    struct cCase
    {
        std::string rest;
        const char* problem;  // empty: no problem
    };
    // Both values sit at the upper end of their ranges, so the first case also proves that 10 and
    // 8 are still allowed.
    const std::string ranged = "sp EnemyBaseSize 10\r\nsp AirDefenseLevel 8\r\n";
    // 25 is a single permitted value outside the range from 1 to 10, so 12 fails although it lies
    // between two accepted sizes. An air defence of 2.5 lies within 1 to 8 and fails only for not
    // being whole. The last case sets PlayerBaseSize a second time, replacing the 10 above.
    const cCase cases[] = {
        {ranged + "sp TravelDistance 3\r\n", ""},
        {"sp EnemyBaseSize 25\r\nsp AirDefenseLevel 1\r\nsp TravelDistance 15\r\n", ""},
        {ranged, "level.qsc: TravelDistance is not set"},
        {ranged + "sp TravelDistance 2.5\r\n", "level.qsc: TravelDistance must be at least 3"},
        {"sp EnemyBaseSize 6\r\nsp AirDefenseLevel 1\r\nsp TravelDistance 3\r\n", ""},
        {"sp EnemyBaseSize 12\r\nsp AirDefenseLevel 1\r\nsp TravelDistance 3\r\n",
         "level.qsc: EnemyBaseSize must be from 1 to 10 (an enemy hive) or 25 (none)"},
        {"sp EnemyBaseSize 0.5\r\nsp AirDefenseLevel 1\r\nsp TravelDistance 3\r\n",
         "level.qsc: EnemyBaseSize must be from 1 to 10 (an enemy hive) or 25 (none)"},
        {"sp EnemyBaseSize 10\r\nsp AirDefenseLevel 9\r\nsp TravelDistance 3\r\n",
         "level.qsc: AirDefenseLevel must be a whole number from 1 to 8"},
        {"sp EnemyBaseSize 10\r\nsp AirDefenseLevel 2.5\r\nsp TravelDistance 3\r\n",
         "level.qsc: AirDefenseLevel must be a whole number from 1 to 8"},
        {ranged + "sp TravelDistance 3\r\nsp PlayerBaseSize 0\r\n", "level.qsc: PlayerBaseSize must be above 0"},
    };
    for (const cCase& entry : cases)
    {
        const cScriptProperties level = cContentRules::ReadProperties("level.qsc", complete + entry.rest);
        const std::string problems = Joined(cContentRules::CheckLevelSettings(level));
        if (entry.problem[0] == 0)
        {
            EXPECT_EQ(problems, "") << entry.rest;
        }
        else
        {
            EXPECT_NE(problems.find(entry.problem), std::string::npos) << entry.rest << "got: " << problems;
        }
    }
}

TEST(ContentRules, CardsHaveAPriceAReloadAndDistinctPrioritiesWithTheAntFirst)
{
    // The file name matters as well as the script: messages begin with it, and a repeated priority
    // names both files.
    auto card = [](const char* file, const std::string& script) { return cContentRules::ReadProperties(file, script); };
    // Every card sets all seven; each case below changes or adds what it is about.
    const std::string texts = "sp NameText ANT_NAME\r\nsp StatText ANT_NAME\r\nsp DescText ANT_NAME\r\n";
    // Leaves out Price and Priority, so each case states them or shows what their absence reports.
    const std::string rest = texts + "sp ButtonImage GUI/main/maingui_circle\r\nsp ReloadTime 5\r\n";
    struct cCase
    {
        // A list, because repeated priorities and the ant's place can only be judged across
        // several cards.
        std::vector<cScriptProperties> cards;
        const char* problem;
    };
    // A later line replaces an earlier one, so an added empty StatText undoes the valid one and is
    // reported as not set. Of two cards with Priority 0, the second is blamed and the first is
    // named. Priorities 2 and 1 are distinct, yet the bee's is refused because nothing may rank
    // below the ant. An unknown name such as Prise is a problem even when all required properties
    // are present.
    const cCase cases[] = {
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 0\r\n"),
          card("bee.qsc", rest + "sp Price 20\r\nsp Priority 1\r\n")},
         ""},
        // The form a saved card has: quoted names and values.
        {{card("ant.qsc", "sp \"NameText\" \"ANT_NAME\"\r\nsp \"StatText\" \"ANT_NAME\"\r\nsp \"DescText\" \"ANT_NAME\"\r\n"
                          "sp \"ButtonImage\" \"GUI/main/maingui_circle\"\r\nsp \"Price\" 10\r\nsp \"ReloadTime\" 3\r\n"
                          "sp \"Priority\" 0\r\n")},
         ""},
        {{card("ant.qsc", rest + "sp Priority 0\r\n")}, "ant.qsc: Price is not set"},
        {{card("ant.qsc", rest + "sp Price ten\r\nsp Priority 0\r\n")}, "ant.qsc: Price must be a number"},
        {{card("ant.qsc", texts + "sp ButtonImage GUI/main/maingui_circle\r\nsp Price 10\r\nsp ReloadTime 0\r\nsp Priority 0\r\n")},
         "ant.qsc: ReloadTime must be above 0"},
        {{card("ant.qsc", texts + "sp ButtonImage GUI/main/maingui_circle\r\nsp Price 10\r\nsp Priority 0\r\n")},
         "ant.qsc: ReloadTime is not set"},
        {{card("ant.qsc", rest + "sp Price 10\r\n")}, "ant.qsc: Priority is not set"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority first\r\n")}, "ant.qsc: Priority must be a number"},
        {{card("ant.qsc", "sp ButtonImage GUI/main/maingui_circle\r\nsp StatText ANT_NAME\r\nsp DescText ANT_NAME\r\n"
                          "sp ReloadTime 5\r\nsp Price 10\r\nsp Priority 0\r\n")},
         "ant.qsc: NameText is not set"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 0\r\nsp StatText \"\"\r\n")}, "ant.qsc: StatText is not set"},
        {{card("ant.qsc", texts + "sp ReloadTime 5\r\nsp Price 10\r\nsp Priority 0\r\n")}, "ant.qsc: ButtonImage is not set"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 0\r\nsp Prise 12\r\n")}, "ant.qsc: 'Prise' is not a property of a card"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 0\r\n"), card("bee.qsc", rest + "sp Price 10\r\nsp Priority 0\r\n")},
         "bee.qsc: Priority 0 is also the Priority of ant.qsc"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 2\r\n"), card("bee.qsc", rest + "sp Price 10\r\nsp Priority 1\r\n")},
         "bee.qsc: Priority 1 is below the ant's"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 0\r\nsp DescText ANT_GONE\r\n")},
         "ant.qsc: DescText names the text id 'ANT_GONE'"},
        {{card("ant.qsc", rest + "sp Price 10\r\nsp Priority 0\r\nsp ButtonImage GUI/main/ant_face\r\n")},
         "ant.qsc: ButtonImage names the texture 'GUI/main/ant_face', which is not baked"},
    };
    for (const cCase& entry : cases)
    {
        const std::string problems = Joined(cContentRules::CheckCards(entry.cards, KnownText, KnownTexture));
        if (entry.problem[0] == 0)
        {
            EXPECT_EQ(problems, "");
        }
        else
        {
            EXPECT_NE(problems.find(entry.problem), std::string::npos) << "want: " << entry.problem << "\ngot: " << problems;
        }
    }
}

TEST(ContentRules, EveryBugTypeCodeNamesHasACardSpelledExactly)
{
    // The scripts are empty because this check goes by the file names alone.
    auto card = [](const char* file) { return cContentRules::ReadProperties(file, ""); };
    const std::vector<cScriptProperties> cards = {card("Data/Scripts/BugInfos/ant.qsc"),
                                                  card("Data/Scripts/BugInfos/Stinkbug.qsc")};
    // Only the listed types need a card; the Stinkbug card that no type asks for is no problem.
    EXPECT_EQ(Joined(cContentRules::CheckCardTypes(cards, {"ant"})), "");
    // The application lists cards by their exact file names, so "Stinkbug" is not found as "stinkbug".
    EXPECT_EQ(Joined(cContentRules::CheckCardTypes(cards, {"ant", "stinkbug", "rhinobeetle"})),
              "Scripts/BugInfos/stinkbug.qsc: missing, so the bug type 'stinkbug' has no card\n"
              "Scripts/BugInfos/rhinobeetle.qsc: missing, so the bug type 'rhinobeetle' has no card\n");
}

TEST(MusicComposer, StrongBeatsLandOnChordTonesAndTheBassOnTheRoot)
{
    for (const cMusicStyle& style : cMusicComposer::Styles())
    {
        const std::vector<cMusicNote> score = cMusicComposer::Score(style);
        // A bar has 16 steps, so a note's step divided by 16 is its bar.
        const int steps = cMusicComposer::BarCount(style) * 16;
        int strongMelodyNotes = 0;
        for (const cMusicNote& note : score)
        {
            // Asserted first, because the step selects the chord below and a negative one would
            // index outside the list.
            ASSERT_TRUE(note.step >= 0 && note.step < steps) << style.name << ": a note outside the loop";
            // The chords repeat over the bars: with four chords, step 70 is in bar 4 and uses
            // chord 0 again.
            const int chord = style.chords[size_t(note.step / 16) % style.chords.size()];
            // The distance above the chord's root within a scale of seven degrees, whatever the
            // octave. The remainder of a negative number is negative in C++, so 7 is added and the
            // remainder taken again: degree 3 over chord 5 gives -2, then 5.
            const int fromChord = ((note.degree - chord) % 7 + 7) % 7;
            if (note.voice == cMusicNote::kLead)
            {
                EXPECT_TRUE(note.degree >= cMusicComposer::kLowestMelodyDegree && note.degree <= cMusicComposer::kHighestMelodyDegree)
                    << style.name << ": melody out of its range at step " << note.step;
                // Steps 0 and 8 of each bar, the first and third beats. Notes in between may leave
                // the chord.
                if (note.step % 8 == 0)
                {
                    ++strongMelodyNotes;
                    // Distances 0, 2 and 4 are the root, third and fifth of the triad.
                    EXPECT_TRUE(fromChord == 0 || fromChord == 2 || fromChord == 4)
                        << style.name << ": melody degree " << note.degree << " at step " << note.step << " is not in chord " << chord;
                }
            }
            if (note.voice == cMusicNote::kBass && note.step % 8 == 0)
            {
                EXPECT_EQ(fromChord, 0) << style.name << ": bass off the root at step " << note.step;
            }
        }
        // Without this, a piece whose lead rests on the strong beats would pass with nothing
        // checked. It demands more than one such note per bar on average.
        EXPECT_GT(strongMelodyNotes, cMusicComposer::BarCount(style)) << style.name << ": hardly a melody";
    }
}

TEST(MusicComposer, TheSeedDecidesTheTune)
{
    const cMusicStyle style = cMusicComposer::Styles().front();
    cMusicStyle other = style;
    // The seed is the only difference between the two styles, so a changed melody can come from
    // nothing else.
    other.seed += 1;
    // Reduces a score to its lead voice, so a difference in another voice alone does not count as
    // a new tune.
    auto melody = [](const std::vector<cMusicNote>& score) {
        std::vector<int> line;
        for (const cMusicNote& note : score)
        {
            if (note.voice == cMusicNote::kLead)
            {
                // Packs step and degree into one number: step 17 with degree 5 becomes 1705. Two
                // notes stay distinct as long as the degrees span less than 100.
                line.push_back(note.step * 100 + note.degree);
            }
        }
        return line;
    };
    // Composing twice from one style must agree, so a score may depend on nothing but its style.
    EXPECT_EQ(melody(cMusicComposer::Score(style)), melody(cMusicComposer::Score(style)));
    EXPECT_NE(melody(cMusicComposer::Score(style)), melody(cMusicComposer::Score(other)));
}
