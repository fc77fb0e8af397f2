/*
 * Checks how the interpreter loads its language files and answers lookups from them. A test writes
 * a text table of NUL-separated ids and texts and a script of char lines, calls LoadLanguage, then
 * compares GetText, GetGlyph, the table counts and the captured log. Each load replaces both
 * tables, so one interpreter can serve several cases in turn. Tests of lookup messages clear the
 * log after loading, so that only the lookups' own lines are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
using namespace std::string_literals;

class cLanguageTest : public cWorkFolderTest
{
protected:
    cLanguageTest()
    {
        MakeFolder("Data/Scripts");
        // Drops whatever creating the file system and the interpreter logged, so a test starts
        // with an empty log.
        log.Clear();
    }
    ~cLanguageTest() override
    {
        // Deleted in the reverse of their creation order. A test may delete the interpreter itself
        // if it then sets the pointer to null.
        delete interpreter;
        delete fileSystem;
    }

    static void Texts(const std::string& bytes) { WriteTextFile("Data/Scripts/lang0.qln", bytes); }
    static void Chars(const std::string& script) { WriteTextFile("Data/Scripts/lang0_chars.qsc", script); }

    // Members are created in this order, so the log is already there when the file system and the
    // interpreter start.
    cLogCapture log;
    cFileSystem* fileSystem = QNEW cFileSystem();
    cInterpreter* interpreter = QNEW cInterpreter();
};

TEST_F(cLanguageTest, TextTableReadsNulSeparatedPairs)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> texts;
        int count;
    };
    // The s suffix keeps the NULs inside the literals; a plain C string would end at the first
    // one. A dropped id reads as an empty text, just like an unknown one, so the count is what
    // shows that it was not stored. A repeated id does not replace the first: the second GUI_OK is
    // stored as GUI_OK1, which makes two entries.
    const Case cases[] = {
        {"runs of NULs between strings", "GUI_OK\0OK\0\0\0GUI_NO\0No\0"s, {{"GUI_OK", "OK"}, {"GUI_NO", "No"}}, 2},
        {"leading NULs and no final NUL", "\0\0A\0x y\0B\0#c1line"s, {{"A", "x y"}, {"B", "#c1line"}}, 2},
        {"id without text is dropped", "A\0x\0DROPPED\0"s, {{"A", "x"}, {"DROPPED", ""}}, 1},
        {"id at the very end without NUL", "A\0x\0DROPPED"s, {{"A", "x"}}, 1},
        {"repeated id keeps the first", "GUI_OK\0first\0GUI_OK\0second\0"s, {{"GUI_OK", "first"}, {"GUI_OK1", "second"}}, 2},
        {"only NULs", "\0\0\0"s, {}, 0},
        {"empty file", ""s, {}, 0},
    };
    // An empty script is enough here: the file exists, so loading does not warn about it.
    Chars("");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texts(c.bytes);
        interpreter->LoadLanguage();
        EXPECT_EQ(interpreter->GetTextCount(), c.count);
        for (const auto& [id, text] : c.texts)
        {
            EXPECT_EQ(std::string(interpreter->GetText(id.c_str()).GetText()), text) << id;
        }
    }
}

TEST_F(cLanguageTest, LookupsOfEmptyAndUnknownIds)
{
    Texts("GUI_OK\0OK\0"s);
    Chars("");
    interpreter->LoadLanguage();
    log.Clear();
    EXPECT_STREQ(interpreter->GetText("").GetText(), "");
    EXPECT_STREQ(interpreter->GetText("GUI_NOPE").GetText(), "");
    EXPECT_STREQ(interpreter->GetText("GUI_OK").GetText(), "OK");
    // Three lookups, one line: the empty id and the known id are silent.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Shown()[0], "Interpreter[INTERPRETER]: TextID 'GUI_NOPE' not found");
    EXPECT_EQ(log.Lines()[0].level, 0);
}

// Mended: a missing id was logged at every lookup, and a HUD asks for its texts every frame,
// so one missing text filled the log. It is logged once until the table is read again.
TEST_F(cLanguageTest, AnUnknownIdIsLoggedOnceUntilTheTableIsReadAgain)
{
    Texts("GUI_OK\0OK\0"s);
    Chars("");
    interpreter->LoadLanguage();
    log.Clear();
    // Two ids take turns, so remembering only the last missing id would not be enough: 100 lookups
    // must leave two lines.
    for (int frame = 0; frame < 50; ++frame)
    {
        EXPECT_STREQ(interpreter->GetText("GUI_NOPE").GetText(), "");
        EXPECT_STREQ(interpreter->GetText("GUI_GONE").GetText(), "");
    }
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{"Interpreter[INTERPRETER]: TextID 'GUI_NOPE' not found",
                                                     "Interpreter[INTERPRETER]: TextID 'GUI_GONE' not found"}));
    // Reading the table again also forgets which ids were reported, so the next lookup logs once
    // more.
    interpreter->LoadLanguage();
    log.Clear();
    interpreter->GetText("GUI_NOPE");
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{"Interpreter[INTERPRETER]: TextID 'GUI_NOPE' not found"}));
}

TEST_F(cLanguageTest, MissingFilesAreLoggedAndLeaveEmptyTables)
{
    interpreter->LoadLanguage();
    // The order of the lines shows that the character script is tried before the text table, and
    // that a missing script does not stop the load.
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                               "Interpreter[INTERPRETER]: Warning: File 'Scripts/lang0_chars.qsc' not found.",
                               "Interpreter[INTERPRETER]: Warning: File 'Scripts/lang0.qln' not found.",
                           }));
    EXPECT_EQ(log.Lines()[1].level, 2);
    EXPECT_EQ(interpreter->GetTextCount(), 0);
    EXPECT_EQ(fileSystem->GetOpenFileCount(), 0);
}

TEST_F(cLanguageTest, CharacterScriptMapsCodesToGlyphs)
{
    Texts("A\0a\0"s);
    // Codes are stored as the text written in the script, and a lookup prints its code as four hex
    // digits: 0x41 asks for "0041" and gets 33, never the 34 stored under "41".
    Chars("char 0041 33\r\n"
          "char 41 34\r\n"       // stored as "41": no code prints that way
          "char\r\n"             // the defaults: blank to glyph 32
          "char 0043 7.9\r\n"    // truncated toward zero
          "char 0044 -2.5\r\n"
          "char 00E9 1e3\r\n"
          "char 0046 5\r\n"
          "char 0046 6\r\n");    // a repeated code is stored as 0047
    interpreter->SetCurrentModule(nullptr);
    interpreter->LoadLanguage();
    EXPECT_TRUE(log.Texts().empty());
    // A code without an entry gives glyph 0, as 0x42 does. 0x10041 must not be cut down to 0041,
    // which would give 33.
    const std::pair<int, int> cases[] = {
        {0x41, 33}, {0x20, 32}, {0x43, 7}, {0x44, -2}, {0xE9, 1000}, {0x46, 5}, {0x47, 6}, {0x42, 0}, {0x10041, 0},
    };
    for (const auto& [code, glyph] : cases)
    {
        EXPECT_EQ(interpreter->GetGlyph(code), glyph) << std::hex << code;
    }
    // All eight lines made an entry, including the unreachable "41", the bare char line and the
    // repeated 0046.
    EXPECT_EQ(interpreter->GetCharCount(), 8);
    // The script ran with the interpreter as context and left the current module alone.
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);

    // Loading again starts from empty tables.
    Chars("char 41 33\r\n");
    Texts("B\0b\0"s);
    interpreter->LoadLanguage();
    // The 33 of the first load is gone, and the new entry "41" is one that no lookup reaches,
    // though it is counted.
    EXPECT_EQ(interpreter->GetGlyph(65), 0);
    EXPECT_EQ(interpreter->GetCharCount(), 1);
    EXPECT_EQ(interpreter->GetTextCount(), 1);
    EXPECT_STREQ(interpreter->GetText("B").GetText(), "b");

    // Without an interpreter nothing is found and nothing is logged.
    delete interpreter;
    // Keeps the fixture's destructor from deleting it a second time.
    interpreter = nullptr;
    log.Clear();
    EXPECT_STREQ(cInterpreter::GetText("B").GetText(), "");
    EXPECT_EQ(cInterpreter::GetGlyph(0x20), 0);
    EXPECT_TRUE(log.Texts().empty());
}
}  // namespace
