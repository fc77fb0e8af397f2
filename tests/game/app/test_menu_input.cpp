// The menu's typed characters and keys: the name entry of the create page (glyph bytes, the
// eight-character limit counted over name escapes, refused characters and bytes, Backspace and
// Delete, the warning and the OK button), the log of every character, pause and resume by
// Escape and Space (a tap as the window delivers it too), nothing at all while a world loads,
// and the next new profile's number.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/cConsole.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "tests/support/WindowKeys.h"
#include "tests/support/cMenuFixture.h"

namespace
{
// Keys are logged only while debug logging is on.
class cScopedDebugLogging
{
public:
    cScopedDebugLogging() { cConsole::SetDebugLogging(true); }
    ~cScopedDebugLogging() { cConsole::SetDebugLogging(false); }
    cScopedDebugLogging(const cScopedDebugLogging&) = delete;
    cScopedDebugLogging& operator=(const cScopedDebugLogging&) = delete;
};

using M = cMenuInterface;

class cMenuInputTest : public cMenuTest
{
protected:
    cMenuInputTest()
    {
        MakeMenu();
        menu->AddProfileButton(MakeProfile(1, "Ann"));
        menu->AddProfileButton(nullptr);
        menu->SetPage(M::kCreatePlayerPage);
    }

    // Each piece is typed as one character code; the bytes of the typed name afterwards.
    std::string TypeCodes(const std::vector<int>& codes)
    {
        for (int code : codes)
        {
            root->OnChar(code);
        }
        Frame();
        return menu->GetTypedName().GetText();
    }
    static std::vector<int> Codes(const std::string& text)
    {
        return std::vector<int>(text.begin(), text.end());
    }

    bool OkEnabled() const { return menu->GetButton(M::kCreateOkButton)->IsEnabled(); }
    cText* Warning() const { return menu->GetText(M::kNameWarning); }
};

TEST_F(cMenuInputTest, TypedCharactersBecomeGlyphBytesWithinEightVisibleCharacters)
{
    const int kBackspace = 8;
    const struct
    {
        const char* what;
        std::vector<int> codes;
        std::string name;
        bool ok;
    } cases[] = {
        {"Bob then three Backspaces", {'B', 'o', 'b', kBackspace, kBackspace, kBackspace}, "", false},
        {"a ninth character", Codes("abcdefghi"), "abcdefgh", true},
        {"quote, hash and apostrophe", Codes("a\"#'b"), "ab", true},
        {"a character the table lacks, and Enter's 13", {'x', 0x2603, 13}, "x", true},
        {"U+00FF is a name escape", {0xFF}, "\xFF\x81\xFF", true},
        {"an escape then Backspace", {'a', 0xFF, kBackspace}, "a", true},
        {"glyph 300", {0x100, 'z'}, "\xFF\x82\xACz", true},
        // Mended: counted from the start, an escape is one character even when its last byte is 0xFF.
        {"an escape and eight more", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "\xFF\x81\xFF" "abcdefg", true},
        // Mended: a glyph on the quote byte would break the profile's name line.
        {"a glyph on byte 0x22", {'k', 0xE9}, "k", true},
        {"Backspace on an empty name", {kBackspace}, "", false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        // Back to an empty name.
        while (!menu->GetTypedName().IsEmpty())
        {
            root->OnChar(kBackspace);
        }
        EXPECT_EQ(TypeCodes(testCase.codes), testCase.name);
        EXPECT_EQ(OkEnabled(), testCase.ok);
    }
}

TEST_F(cMenuInputTest, DeleteErasesLikeBackspace)
{
    TypeCodes({'a', 0xFF});
    Key(211);
    EXPECT_EQ(std::string(menu->GetTypedName().GetText()), "a");
    EXPECT_TRUE(OkEnabled());
    Key(211);
    EXPECT_EQ(std::string(menu->GetTypedName().GetText()), "");
    EXPECT_FALSE(OkEnabled());
}

TEST_F(cMenuInputTest, ATakenNameWarnsUntilOneMoreCharacterMakesItNew)
{
    EXPECT_FALSE(Warning()->IsActive());
    TypeCodes(Codes("Ann"));
    EXPECT_EQ(Warning()->GetText(), "Taken");
    EXPECT_TRUE(Warning()->IsActive());
    EXPECT_FALSE(OkEnabled());
    Run(0.6f);
    // Faded in to 0xCFFF8040 / 0xCFFF0000 (the text's fade lands within a step of its target).
    EXPECT_GE(Warning()->GetTopColor() >> 24, 0xCEu);
    EXPECT_GE(Warning()->GetBottomColor() >> 24, 0xCEu);

    TypeCodes(Codes("e"));
    EXPECT_TRUE(OkEnabled());
    Run(0.6f);
    EXPECT_EQ(Warning()->GetTopColor() >> 24, 0u) << "faded out";
}

TEST_F(cMenuInputTest, ANameOfBlanksWarnsAndIsNotAccepted)
{
    TypeCodes(Codes("   "));
    EXPECT_EQ(Warning()->GetText(), "Blank");
    EXPECT_TRUE(Warning()->IsActive());
    EXPECT_FALSE(OkEnabled());
    TypeCodes(Codes("x"));
    EXPECT_TRUE(OkEnabled());
}

TEST_F(cMenuInputTest, EveryCharacterIsLoggedWithItsGlyphOnlyForDebuggingAndTypedOnlyOnTheCreatePage)
{
    // A player's typed name stays out of the ordinary log.
    menu->SetPage(M::kCreatePlayerPage);
    TypeCodes(Codes("ab"));
    EXPECT_FALSE(Logged("0061 = 97"));
    EXPECT_EQ(std::string(menu->GetTypedName().GetText()), "ab");

    cScopedDebugLogging debugging;
    menu->SetPage(M::kMainPage);
    TypeCodes({'b', 0x2603});
    EXPECT_TRUE(Logged("0062 = 98"));
    EXPECT_TRUE(Logged("2603 = 0"));
    EXPECT_EQ(std::string(menu->GetTypedName().GetText()), "ab") << "typed on the main page, nothing is added";
}

TEST_F(cMenuInputTest, NothingReachesTheMenuWhileAWorldLoads)
{
    cScopedDebugLogging debugging;
    host.state = cGameContext::kStateLoading;
    log.Clear();
    TypeCodes(Codes("ab"));
    EXPECT_EQ(std::string(menu->GetTypedName().GetText()), "");
    EXPECT_FALSE(Logged("0061 = 97"));
    menu->SetPage(M::kBattlePage);
    Key(1);
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
}

TEST_F(cMenuInputTest, EscapeAndInOnePlayerModeSpaceToggleBattleAndPause)
{
    const struct
    {
        int key;
        bool twoPlayer;
        int from;
        int to;
    } cases[] = {
        {1, false, 17, 18}, {1, false, 18, 17}, {1, true, 17, 18},  {1, true, 18, 17},
        {57, false, 17, 18}, {57, false, 18, 17}, {57, true, 17, 17}, {57, true, 18, 18},
        {1, false, 8, 8},   {28, false, 17, 17},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.key) + (testCase.twoPlayer ? " two" : " one") + " from " +
                     std::to_string(testCase.from));
        host.twoPlayer = testCase.twoPlayer;
        menu->SetPage(testCase.from);
        Key(testCase.key);
        EXPECT_EQ(menu->GetPage(), testCase.to);
    }
}
// The press and the release reach the keyboard state before the frame polls it.
TEST_F(cMenuInputTest, EscapeTappedOnTheBattlePageAsTheWindowDeliversItPauses)
{
    auto tap = [&](SDL_Scancode scancode) {
        TapKey(keyboard, *root, scancode);
        Frame();
        Frame();
    };
    cScopedDebugLogging debugging;
    menu->SetPage(M::kBattlePage);
    log.Clear();
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(Logged("001B = 0"));
    EXPECT_EQ(menu->GetPage(), M::kPausePage);
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(menu->GetPage(), M::kBattlePage);
    tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(menu->GetPage(), M::kPausePage);
}
}  // namespace

namespace
{
class cMenuNumberingTest : public cMenuTest
{
protected:
    cMenuNumberingTest() { MakeMenu(); }
};

TEST_F(cMenuNumberingTest, ANewProfileTakesTheFirstNumberFreeInTheListAndOnDisk)
{
    const struct
    {
        std::vector<int> listed;
        std::vector<int> strayFiles;
        int next;
    } cases[] = {
        {{}, {}, 0},
        {{0, 2}, {}, 1},
        {{1, 2}, {}, 0},
        {{0, 1, 2, 3, 4, 5, 6}, {}, 7},
        // Mended: a file left on disk is not inherited.
        {{0, 1, 2}, {3}, 4},
        {{}, {0}, 1},
    };
    int round = 0;
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(round++);
        std::filesystem::remove_all(folder / "AppData/TovrelGames/Mandibo");
        std::vector<cSearchable*> entries;
        for (int number : testCase.listed)
        {
            auto* entry = QNEW cSearchable();
            entry->SetName(("profile" + std::to_string(number)).c_str());
            host.profiles.Add(entry);
            entries.push_back(entry);
        }
        for (int number : testCase.strayFiles)
        {
            WriteText("AppData/TovrelGames/Mandibo/profile" + std::to_string(number) + ".qsc", "\r\n");
        }
        EXPECT_EQ(menu->NextProfileNumber(), testCase.next);
        host.profiles.Clear();
        for (cSearchable* entry : entries)
        {
            delete entry;
        }
    }
}
}  // namespace
