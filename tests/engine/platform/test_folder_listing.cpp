// Folder listing with Windows wildcards, as the game lists its bug types and levels.
#include "engine/platform/cDiskFolder.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Checks cDiskFolder in two ways: List on a small tree of real files, and MatchesWildcard directly
// on pairs of name and pattern. This helper reduces a listing to its names in the order List gave
// them, so the comparisons check the sorting as well as the matches.
std::vector<std::string> Names(const std::vector<cDiskEntry>& entries)
{
    std::vector<std::string> names;
    for (const cDiskEntry& entry : entries)
    {
        names.push_back(entry.name);
    }
    return names;
}

TEST(FolderListingTest, PatternsMatchIgnoringCase)
{
    cScratchFolder folder(true);
    MakeFolder("Data");
    MakeFolder("Data/Scripts");
    MakeFolder("Data/Scripts/BugInfos");
    WriteTextFile("Data/Scripts/BugInfos/Ant.qsc", "ant");
    WriteTextFile("Data/Scripts/BugInfos/beetle.QSC", "beetle");
    WriteTextFile("Data/Scripts/BugInfos/wasp.qsc.bak", "old");
    WriteTextFile("Data/Scripts/BugInfos/notes", "no extension");
    // A folder whose name fits the pattern is listed along with the files.
    MakeFolder("Data/Scripts/BugInfos/Queen.qsc");

    using List = std::vector<std::string>;
    struct Case
    {
        const char* pattern;
        List names;
    };
    // The expected order ignores case: by plain character codes, Queen.qsc would come before
    // beetle.QSC. A pattern of *.* also takes names without a dot. An empty pattern after the last
    // separator and a folder that does not exist both give an empty list.
    const Case cases[] = {
        {"Data\\Scripts\\BugInfos\\*.qsc", {"Ant.qsc", "beetle.QSC", "Queen.qsc"}},
        {"data/scripts/buginfos/*.QSC", {"Ant.qsc", "beetle.QSC", "Queen.qsc"}},
        {"Data\\Scripts\\BugInfos\\*.*", {"Ant.qsc", "beetle.QSC", "notes", "Queen.qsc", "wasp.qsc.bak"}},
        {"Data\\Scripts\\BugInfos\\*", {"Ant.qsc", "beetle.QSC", "notes", "Queen.qsc", "wasp.qsc.bak"}},
        {"Data\\Scripts\\BugInfos\\?NT.qsc", {"Ant.qsc"}},
        {"Data\\Scripts\\BugInfos\\b*e*", {"beetle.QSC"}},
        {"Data\\Scripts\\BugInfos\\ant.qsc", {"Ant.qsc"}},
        {"Data\\Scripts\\BugInfos\\", {}},
        {"Data\\Scripts\\Levels\\*.qsc", {}},
        {"*.qsc", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Names(cDiskFolder::List(c.pattern)), c.names) << c.pattern;
    }

    std::vector<cDiskEntry> entries = cDiskFolder::List("Data\\Scripts\\BugInfos\\*.qsc");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].folder);
    // The file holds the three characters "ant".
    EXPECT_EQ(entries[0].size, 3u);
    EXPECT_TRUE(entries[2].folder);
}

TEST(FolderListingTest, WildcardTable)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The pattern must cover the whole name, so *.qsc does not take x.qscript, and a star may
    // stand for nothing. The last case has many stars and no match: a matcher that tried every way
    // to share out the letters would take extremely long to say no.
    const Case cases[] = {
        {"abc", "a*c", true},
        {"abc", "A?C", true},
        {"ab", "a*b*", true},
        {"", "*", true},
        {"", "?", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"noext", "*.*", true},
        {"x.qscript", "*.qsc", false},
        {"level.qsc", "*.qsc", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(cDiskFolder::MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

} // namespace
