// The bug type cards the game ships, read from the real Data/ through the game's own card
// loader, file system and language table: each card's type, its seven properties, that its
// texts and its portrait are there, and that every type the code names has a card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceBugInfo.h"
#include "game/entities/cePlayer.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cFakeGameContext.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace fs = std::filesystem;

namespace
{
// Loads each card file in the source tree's Data folder and compares the cards with each other,
// with the code's list of types and with the cards a player receives. The fixture links that
// folder into a scratch folder, then starts the file system and loads the language table, in that
// order, since the later steps read through the earlier ones. Messages collect in one shared log,
// which TakeWarnings empties, so a test calls it just before the step whose warnings it wants to
// judge. The second test also shares the fake game context, where it puts the listed cards, the
// unlocked types and the two-player flag.
const fs::path kShippedData = fs::path(QORRIN_SOURCE_DIR) / "Data";

// A scratch working folder whose "Data" is the project's real, baked Data/, so nothing the
// test does can write into the source tree's other folders.
class cShippedCardTest : public cHeapCheckedTest
{
protected:
    cShippedCardTest()
    {
        // symlink returns 0 on success. The result is kept as a flag so that each test can stop
        // with its own message when there is no link.
        linked = ::symlink(kShippedData.c_str(), (folder / "Data").c_str()) == 0;
        files.Init();
        interpreter->LoadLanguage();
    }
    ~cShippedCardTest() override
    {
        // This body runs before the members are destroyed, so the interpreter goes while the
        // context, the scratch folder and the log still exist.
        files.Shutdown();
        delete interpreter;
    }

    static std::vector<std::string> CardFileTypes()
    {
        std::vector<std::string> types;
        // Lists the source folder itself, not the link, so it works without the file system
        // object. A missing folder throws here.
        for (const fs::directory_entry& entry : fs::directory_iterator(kShippedData / "Scripts/BugInfos"))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".qsc")
            {
                types.push_back(entry.path().stem().string());
            }
        }
        // Directory order is unspecified; sorting makes the cards load and report in the same
        // order on each run.
        std::sort(types.begin(), types.end());
        return types;
    }

    bool DataFileExists(const std::string& name)
    {
        // Open is expected to return an object for a missing name too, and Exists tells the two
        // cases apart. The object is handed back through Close either way.
        cFS_File* file = files.Open(name.c_str());
        const bool exists = file->Exists();
        files.Close(file);
        return exists;
    }

    // The warnings and errors logged since the last call.
    std::vector<std::string> TakeWarnings()
    {
        std::vector<std::string> warnings;
        for (const cLoggedLine& line : log.Lines())
        {
            // Lines below level 2 are left out of the result, yet the Clear that follows discards
            // them as well.
            if (line.level >= 2)
            {
                warnings.push_back(line.text);
            }
        }
        log.Clear();
        return warnings;
    }

    // What the application does at start-up: one card per card file, named after it.
    void ListCardsAsTheApplicationDoes()
    {
        for (const std::string& type : CardFileTypes())
        {
            auto* card = QNEW ceBugInfo();
            card->Load(type.c_str());
            card->SetName(type.c_str());
            context.bugInfos.Add(card);
        }
    }

    // Declared first, so it is built before the other members and destroyed after them, and can
    // take what they log in between.
    cLogCapture log;
    cScratchFolder folder{true};
    bool linked = false;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem files;
    cFakeGameContext context;
};

// Values copied out of a card, because the card itself ends with its pass of the loop while the
// comparisons need all of them together.
struct cLoadedCard
{
    std::string type;
    float price;
    float reloadTime;
    float priority;
    std::string nameText;
};

TEST_F(cShippedCardTest, EveryCardLoadsWithItsTypeItsSevenPropertiesItsTextsAndItsPortrait)
{
    ASSERT_TRUE(linked) << "cannot link the scratch folder's Data to " << kShippedData;
    ASSERT_TRUE(DataFileExists("Scripts/lang0.qln")) << "the language table is not baked into " << kShippedData;
    // Empties the log of start-up messages, which would otherwise be blamed on the first card.
    TakeWarnings();
    std::vector<cLoadedCard> loaded;
    for (const std::string& type : CardFileTypes())
    {
        SCOPED_TRACE("Data/Scripts/BugInfos/" + type + ".qsc");
        ceBugInfo card;
        card.Load(type.c_str());
        // A misspelt property or a line the interpreter refuses shows up as a warning.
        EXPECT_EQ(TakeWarnings(), std::vector<std::string>{});
        EXPECT_EQ(std::string(card.GetTypeName().GetText()), type);

        const std::string image = card.GetStringProperty("ButtonImage").GetText();
        EXPECT_EQ(image, "GUI/bugs/" + type) << "the card shows another type's portrait";
        // For "ant" the image is "GUI/bugs/ant" and the file looked for is
        // "Textures/GUI/bugs/ant.qtx".
        EXPECT_TRUE(DataFileExists("Textures/" + image + ".qtx")) << "no baked texture '" << image << "'";
        for (const char* property : {"NameText", "StatText", "DescText"})
        {
            const cString id = card.GetStringProperty(property);
            EXPECT_FALSE(id.IsEmpty()) << property << " is not set";
            // The property holds only an id; the words come from the language table, so an id that
            // is set can still lack a text.
            EXPECT_FALSE(cInterpreter::GetText(id).IsEmpty()) << property << " '" << id.GetText() << "' has no text";
        }
        EXPECT_GT(card.GetProperty("Price"), 0.0f);
        EXPECT_GT(card.GetProperty("ReloadTime"), 0.0f);
        loaded.push_back({type, card.GetProperty("Price"), card.GetProperty("ReloadTime"), card.GetProperty("Priority"),
                          card.GetStringProperty("NameText").GetText()});
    }
    TakeWarnings();

    std::set<std::string> types;
    std::map<float, std::string> priorities;
    std::map<std::string, std::string> nameTexts;
    for (const cLoadedCard& card : loaded)
    {
        types.insert(card.type);
        // emplace does not replace an existing entry: on a clash it returns the earlier card,
        // which lets the message name both types.
        const auto [samePriority, freshPriority] = priorities.emplace(card.priority, card.type);
        EXPECT_TRUE(freshPriority) << card.type << " and " << samePriority->second << " share Priority " << card.priority;
        const auto [sameName, freshName] = nameTexts.emplace(card.nameText, card.type);
        EXPECT_TRUE(freshName) << card.type << " and " << sameName->second << " share the name " << card.nameText;
    }
    // Checked in one direction: a card file whose type is not in the code's list does not fail
    // here.
    for (std::string_view type : ContentNames::kBugTypeCards)
    {
        EXPECT_EQ(types.count(std::string(type)), 1u) << "the bug type '" << type << "' has no card";
    }
    // The ant is what every battle starts with: the cheapest and first in the pick list.
    const auto ant = std::find_if(loaded.begin(), loaded.end(), [](const cLoadedCard& card) { return card.type == "ant"; });
    ASSERT_NE(ant, loaded.end());
    for (const cLoadedCard& card : loaded)
    {
        if (card.type != "ant")
        {
            // Strictly less, so a card that ties with the ant on price or priority fails too.
            EXPECT_LT(ant->price, card.price) << card.type << " costs no more than the ant";
            EXPECT_LT(ant->priority, card.priority) << card.type << " comes before the ant";
        }
    }
}

TEST_F(cShippedCardTest, ATwoPlayerBattleGivesTheStarterTypesAndTheTwoExtrasAtHalfTheirReloadTimes)
{
    ASSERT_TRUE(linked) << "cannot link the scratch folder's Data to " << kShippedData;
    ListCardsAsTheApplicationDoes();
    for (const char* type : {"ant", "bee", "littlebeetle"})
    {
        auto* entry = QNEW cSearchable();
        entry->SetName(type);
        context.unlocked[0].Add(entry);
    }
    // Set after the cards are listed, so that those keep their full reload times to compare with.
    context.twoPlayer = true;
    TakeWarnings();
    cePlayer player;
    player.SetName("Player0");
    player.Init();
    EXPECT_EQ(TakeWarnings(), std::vector<std::string>{});
    const std::vector<std::string> expected = {"ant", "bee", "littlebeetle", "stinkbug", "rhinobeetle"};
    // Stops the test on a wrong count, which keeps the index into expected within range below.
    ASSERT_EQ(player.GetCardCount(), int(expected.size()));
    for (int i = 0; i < player.GetCardCount(); i++)
    {
        ceBugInfo* card = player.GetCard(i);
        SCOPED_TRACE(expected[size_t(i)]);
        EXPECT_EQ(std::string(card->GetTypeName().GetText()), expected[size_t(i)]);
        // The application's card was loaded in one-player mode.
        ceBugInfo* listed = context.FindBugInfo(card->GetTypeName());
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(card->GetReloadTime(), listed->GetReloadTime() / 2.0f);
        // Needed beside the halving check, which a reload time of 0 on both cards would also pass.
        EXPECT_GT(card->GetReloadTime(), 0.0f);
        EXPECT_EQ(card->GetProperty("Price"), listed->GetProperty("Price"));
        EXPECT_EQ(card->GetStringProperty("NameText"), listed->GetStringProperty("NameText"));
    }
}
}  // namespace
