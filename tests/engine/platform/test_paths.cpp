// Engine names resolve case-insensitively with either separator, and writes
// reuse an existing spelling instead of making a second one.
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cDiskPath.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class PathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mFolder.Path().empty());
        MakeFolder("Data");
        MakeFolder("Data/Scripts");
        MakeFolder("Data/Scripts/BugInfos");
        MakeFolder("User");
        WriteTextFile("Data/Scripts/Lang0.QLN", "language");
        WriteTextFile("Data/Scripts/BugInfos/Ant.qsc", "ant");
    }

    cScratchFolder mFolder{true};
};

TEST_F(PathTest, ReadingFindsTheExistingSpelling)
{
    struct Case
    {
        const char* request;
        bool found;
        const char* path;
    };
    const Case cases[] = {
        {"Data/Scripts/Lang0.QLN", true, "Data/Scripts/Lang0.QLN"},
        {"data/scripts/lang0.qln", true, "Data/Scripts/Lang0.QLN"},
        {"DATA\\SCRIPTS\\lang0.Qln", true, "Data/Scripts/Lang0.QLN"},
        {"Data\\Scripts/BugInfos\\ant.QSC", true, "Data/Scripts/BugInfos/Ant.qsc"},
        {"Data//Scripts/./Lang0.qln", true, "Data/Scripts/Lang0.QLN"},
        {"data/scripts/buginfos/../LANG0.qln", true, "Data/Scripts/BugInfos/../Lang0.QLN"},
        {"data/scripts", true, "Data/Scripts"},
        // Spelled as on disk but for its separators: resolved to the path the steps give.
        {"Data/Scripts/", true, "Data/Scripts"},
        {"Data/Scripts/.", true, "Data/Scripts"},
        {"./Data/Scripts", true, "Data/Scripts"},
        {"Data\\Scripts\\Lang0.QLN", true, "Data/Scripts/Lang0.QLN"},
        {"data/scripts/missing.qsc", false, "Data/Scripts/missing.qsc"},
        {"data/Nothing/Here.qsc", false, "Data/Nothing/Here.qsc"},
        // A file is no folder on the way.
        {"data/scripts/lang0.qln/x", false, "Data/Scripts/Lang0.QLN/x"},
    };
    for (const Case& c : cases)
    {
        std::string path;
        EXPECT_EQ(cDiskPath::ResolveForReading(c.request, path), c.found) << c.request;
        EXPECT_EQ(path, c.path) << c.request;
    }
}

TEST_F(PathTest, AbsoluteRequestsResolveFromTheRoot)
{
    std::string path;
    ASSERT_TRUE(cDiskPath::ResolveForReading((mFolder.Path() + "\\DATA\\scripts\\LANG0.qln").c_str(), path));
    EXPECT_EQ(path, mFolder / "Data/Scripts/Lang0.QLN");
    ASSERT_TRUE(cDiskPath::ResolveForReading((mFolder.Path() + "\\Data\\Scripts\\Lang0.QLN").c_str(), path));
    EXPECT_EQ(path, mFolder / "Data/Scripts/Lang0.QLN");
}

TEST_F(PathTest, WritingReusesExistingFilesAndFolders)
{
    struct Case
    {
        const char* request;
        bool createFolders;
        bool ok;
        const char* path;
    };
    const Case cases[] = {
        {"DATA/scripts/LANG0.qln", false, true, "Data/Scripts/Lang0.QLN"},
        {"Data//Scripts/./Lang0.QLN", false, true, "Data/Scripts/Lang0.QLN"},
        // The folders as spelled on disk, the file in another case.
        {"Data/Scripts/lang0.qln", false, true, "Data/Scripts/Lang0.QLN"},
        {"data\\scripts\\New.qsc", false, true, "Data/Scripts/New.qsc"},
        {"USER/Saves/Slot.qsc", false, false, "User/Saves/Slot.qsc"},
        {"USER/Saves/Slot.qsc", true, true, "User/Saves/Slot.qsc"},
        // The folder made just before is found under any case.
        {"user/SAVES/other.qsc", false, true, "User/Saves/other.qsc"},
        {"data/scripts/lang0.qln/x.qsc", true, false, "Data/Scripts/Lang0.QLN/x.qsc"},
    };
    for (const Case& c : cases)
    {
        std::string path;
        EXPECT_EQ(cDiskPath::ResolveForWriting(c.request, path, c.createFolders), c.ok) << c.request;
        EXPECT_EQ(path, c.path) << c.request;
    }
    EXPECT_FALSE(cDiskFile::IsFolder("Data/Scripts/Lang0.QLN/x.qsc"));
    EXPECT_EQ(cDiskFolder::List("User\\*").size(), 1u);
}

TEST_F(PathTest, RewriteUnderAnotherCaseWritesTheExistingFile)
{
    ASSERT_TRUE(cDiskFile::Rewrite("data\\SCRIPTS\\lang0.qln", "new", 3));
    EXPECT_EQ(ReadTextFile("Data/Scripts/Lang0.QLN"), "new");
    std::vector<cDiskEntry> entries = cDiskFolder::List("Data/Scripts/*");
    ASSERT_EQ(entries.size(), 2u); // BugInfos and the one language file
    EXPECT_EQ(entries[0].name, "BugInfos");
    EXPECT_EQ(entries[1].name, "Lang0.QLN");
}

TEST_F(PathTest, CreateFoldersReusesDifferentlyCasedFolders)
{
    EXPECT_TRUE(cDiskPath::CreateFolders("data\\SCRIPTS\\levels\\Extra"));
    EXPECT_TRUE(cDiskFile::IsFolder("Data/Scripts/levels/Extra"));
    EXPECT_EQ(cDiskFolder::List("*").size(), 2u); // Data and User, no "data"
    // A file in the way is no folder.
    EXPECT_FALSE(cDiskPath::CreateFolders("Data/Scripts/Lang0.QLN/Sub"));
}

TEST(EngineNameTest, FirstCharacterChoosesTheFolder)
{
    cScratchFolder home;
    cEnvironmentGuard environment;
    environment.Set("HOME", home.Path());

    struct Case
    {
        const char* xdgDataHome; // null: unset
        const char* name;
        std::string expected;
    };
    const std::string share = home.Path() + "/.local/share";
    const Case cases[] = {
        {"/var/xdg-data", "@TovrelGames\\Mandibo\\config.qsc", "/var/xdg-data/TovrelGames\\Mandibo\\config.qsc"},
        {"/var/xdg-data/", "@a", "/var/xdg-data/a"},
        {nullptr, "@TovrelGames\\Mandibo\\config.qsc", share + "/TovrelGames\\Mandibo\\config.qsc"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative/data", "@TovrelGames\\Mandibo\\config.qsc", share + "/TovrelGames\\Mandibo\\config.qsc"},
        {nullptr, "#profile1.qsc", "User/profile1.qsc"},
        {nullptr, "Scripts/lang0.qln", "Data/Scripts/lang0.qln"},
        {nullptr, "", "Data/"},
    };
    for (const Case& c : cases)
    {
        if (c.xdgDataHome)
        {
            environment.Set("XDG_DATA_HOME", c.xdgDataHome);
        }
        else
        {
            environment.Clear("XDG_DATA_HOME");
        }
        EXPECT_EQ(cDiskPath::FromEngineName(c.name), c.expected) << c.name;
    }
}

TEST(EngineNameTest, ConfigurationInTheDataHomeIsCreatedOnDemandAndFound)
{
    cScratchFolder home;
    cEnvironmentGuard environment;
    environment.Set("HOME", home.Path());
    environment.Clear("XDG_DATA_HOME");

    // ~/.local/share does not exist yet: the first write makes every folder.
    std::string request = cDiskPath::FromEngineName("@TovrelGames\\Mandibo\\config.qsc");
    ASSERT_TRUE(cDiskFile::Rewrite(request.c_str(), "screensize 800 600\r\n", 20));
    EXPECT_EQ(ReadTextFile(home / ".local/share/TovrelGames/Mandibo/config.qsc"), "screensize 800 600\r\n");

    // Found again under another case.
    std::string other = cDiskPath::FromEngineName("@tovrelgames\\MANDIBO\\Config.QSC");
    EXPECT_TRUE(cDiskFile::Exists(other.c_str()));
}

} // namespace
