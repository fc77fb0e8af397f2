#include "engine/core/cFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cDiskPath.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
class cFileSystemTest : public cWorkFolderTest
{
protected:
    static std::string ImageOf(const cFS_File* file)
    {
        return std::string(file->GetData() != nullptr ? file->GetData() : "", size_t(file->GetSize()));
    }
};

TEST_F(cFileSystemTest, TheFirstCharacterChoosesTheFolder)
{
    MakeFolder("AppData/TovrelGames");
    MakeFolder("AppData/TovrelGames/Mandibo");
    MakeFolder("Data/Scripts");
    WriteTextFile("AppData/TovrelGames/Mandibo/config.qsc", "appdata");
    WriteTextFile("User/Profile1.qsc", "user");
    WriteTextFile("Data/Scripts/lang0.qln", "data");
    WriteTextFile("Data/#odd.qsc", "never");  // "#" is a prefix, not part of the name

    struct Case
    {
        const char* name;
        std::string folder;
        const char* below;
        const char* content;
    };
    const Case cases[] = {
        {"@TovrelGames\\Mandibo\\config.qsc", folder / "AppData", "TovrelGames\\Mandibo\\config.qsc", "appdata"},
        {"#Profile1.qsc", "User", "Profile1.qsc", "user"},
        {"Scripts/lang0.qln", "Data", "Scripts/lang0.qln", "data"},
        {"SCRIPTS\\Lang0.QLN", "Data", "SCRIPTS\\Lang0.QLN", "data"},  // any case
        {"#odd.qsc", "User", "odd.qsc", nullptr},
        {"", "Data", "", nullptr},
    };
    cFileSystem fileSystem;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cFS_File* file = fileSystem.Open(c.name);
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file->GetFolder().GetText(), c.folder.c_str());
        EXPECT_STREQ(file->GetName().GetText(), c.below);
        EXPECT_EQ(file->Exists(), c.content != nullptr);
        if (c.content != nullptr)
        {
            EXPECT_EQ(ImageOf(file), c.content);
        }
        EXPECT_TRUE(fileSystem.Close(file));
    }
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(cFileSystemTest, WritingAMissingFileAndClosingCreatesIt)
{
    cFileSystem fileSystem;
    cFS_File* file = fileSystem.Open("@TovrelGames\\Mandibo\\profile1.qsc");
    EXPECT_FALSE(file->Exists());
    EXPECT_TRUE(file->IsWritable());
    file->WriteLine("sp \"PlayerName\" \"Ann\"");
    EXPECT_FALSE(cDiskFile::Exists("AppData/TovrelGames/Mandibo/profile1.qsc"));  // nothing before Close
    EXPECT_TRUE(fileSystem.Close(file));
    EXPECT_EQ(ReadTextFile("AppData/TovrelGames/Mandibo/profile1.qsc"), "sp \"PlayerName\" \"Ann\"\r\n");

    // A read-only use writes nothing back.
    cFS_File* reader = fileSystem.Open("@TovrelGames\\Mandibo\\profile1.qsc");
    reader->ReadLine();
    EXPECT_TRUE(fileSystem.Close(reader));
    EXPECT_EQ(ReadTextFile("AppData/TovrelGames/Mandibo/profile1.qsc"), "sp \"PlayerName\" \"Ann\"\r\n");
}

// Exists and OpenForRewrite say of a file what Open's file says, without reading its bytes; a
// rewrite through either replaces the file alike.
TEST_F(cFileSystemTest, ARewriteLooksAtTheFileWithoutReadingIt)
{
    MakeFolder("User/folder.qsc");
    WriteTextFile("User/old.qsc", "old bytes");
    WriteTextFile("User/locked.qsc", "locked");
    std::filesystem::permissions(folder / "User/locked.qsc", std::filesystem::perms::owner_read);
    struct Case
    {
        const char* name;
        bool exists;
        bool writable;
    };
    const Case cases[] = {
        {"#old.qsc", true, true},
        {"#OLD.QSC", true, true},  // any case
        {"#missing.qsc", false, true},
        {"#folder.qsc", false, true},  // a folder is no file
        {"#locked.qsc", true, false},
    };
    cFileSystem fileSystem;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cFileSystem::Exists(c.name), c.exists);
        cFS_File* opened = fileSystem.Open(c.name);
        cFS_File* rewrite = fileSystem.OpenForRewrite(c.name);
        EXPECT_EQ(rewrite->Exists(), opened->Exists());
        EXPECT_EQ(rewrite->IsWritable(), opened->IsWritable());
        EXPECT_EQ(rewrite->IsWritable(), c.writable || geteuid() == 0);  // the superuser writes any file
        EXPECT_FALSE(rewrite->IsLoaded());
        EXPECT_EQ(rewrite->GetData(), nullptr);
        EXPECT_EQ(rewrite->GetSize(), 0);
        EXPECT_TRUE(fileSystem.Close(opened));
        EXPECT_EQ(fileSystem.GetOpenFileCount(), 1);
        EXPECT_EQ(rewrite->Empty() && rewrite->Write("new", 3), rewrite->IsWritable());
        // A folder in the way keeps the file from being written.
        EXPECT_EQ(fileSystem.Close(rewrite), c.exists || std::string(c.name) != "#folder.qsc");
    }
    EXPECT_EQ(ReadTextFile("User/old.qsc"), "new");
    EXPECT_EQ(ReadTextFile("User/missing.qsc"), "new");
    EXPECT_EQ(ReadTextFile("User/locked.qsc"), geteuid() == 0 ? "new" : "locked");
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
}

// A whole rewrite replaces a longer old text entirely, says whether the bytes reached the disk
// and leaves no file open either way.
TEST_F(cFileSystemTest, ARewriteReplacesTheWholeFileOrKeepsTheOld)
{
    WriteTextFile("User/long.qsc", "an old text longer than the new one");
    MakeFolder("User/folder.qsc");
    cFileSystem fileSystem;
    EXPECT_TRUE(fileSystem.Rewrite("#long.qsc", "new", 3));
    EXPECT_EQ(ReadTextFile("User/long.qsc"), "new");
    EXPECT_TRUE(fileSystem.Rewrite("#fresh.qsc", "made", 4));
    EXPECT_EQ(ReadTextFile("User/fresh.qsc"), "made");
    EXPECT_FALSE(fileSystem.Rewrite("#folder.qsc", "lost", 4));
    EXPECT_TRUE(std::filesystem::is_directory("User/folder.qsc"));
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
}

TEST_F(cFileSystemTest, TwoOpensOfOneNameAreIndependent)
{
    WriteTextFile("User/world.qsc", "old");
    cFileSystem fileSystem;
    cFS_File* first = fileSystem.Open("#world.qsc");
    cFS_File* second = fileSystem.Open("#world.qsc");
    ASSERT_NE(first, second);
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 2);
    first->Empty();
    first->Write("first", 5);
    EXPECT_EQ(ImageOf(second), "old");
    EXPECT_TRUE(fileSystem.Close(first));
    EXPECT_EQ(ReadTextFile("User/world.qsc"), "first");

    second->Empty();
    second->Write("second", 6);
    EXPECT_TRUE(fileSystem.Close(second));  // the later close wins
    EXPECT_EQ(ReadTextFile("User/world.qsc"), "second");

    // An unchanged second image leaves the first one's writing in place.
    cFS_File* changed = fileSystem.Open("#world.qsc");
    cFS_File* unchanged = fileSystem.Open("#world.qsc");
    changed->Empty();
    changed->Write("third", 5);
    EXPECT_TRUE(fileSystem.Close(changed));
    EXPECT_TRUE(fileSystem.Close(unchanged));
    EXPECT_EQ(ReadTextFile("User/world.qsc"), "third");
}

TEST_F(cFileSystemTest, CloseLeavesAForeignFileAlone)
{
    cFileSystem fileSystem;
    auto* foreign = new cFS_File;
    foreign->Load("User", "foreign.qsc");
    foreign->Write("x", 1);
    EXPECT_FALSE(fileSystem.Close(foreign));  // not flushed, not deleted
    EXPECT_TRUE(foreign->IsDirty());
    EXPECT_FALSE(cDiskFile::Exists("User/foreign.qsc"));
    delete foreign;
    EXPECT_FALSE(fileSystem.Close(nullptr));

    // A file of another file system is foreign too.
    cFileSystem other;
    cFS_File* file = other.Open("#mine.qsc");
    EXPECT_FALSE(fileSystem.Close(file));
    EXPECT_TRUE(other.Close(file));
}

TEST_F(cFileSystemTest, CloseReportsAFailedFlushAndKeepsTheOldFile)
{
    WriteTextFile("User/config.qsc", "fullscreen 1\r\n");
    cFileSystem fileSystem;
    cFS_File* file = fileSystem.Open("#config.qsc");
    file->Empty();
    file->WriteLine("fullscreen 0");
    cSafeWriter::SetFaultHook([](cSafeWriter::eStage stage, const std::string&) {
        return stage == cSafeWriter::eStage::Sync;
    });
    EXPECT_FALSE(fileSystem.Close(file));
    cSafeWriter::SetFaultHook(nullptr);
    EXPECT_EQ(ReadTextFile("User/config.qsc"), "fullscreen 1\r\n");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Write failed!"});
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
}

TEST_F(cFileSystemTest, ModuleIdentityInitAndShutdown)
{
    cConsole console;
    console.Init();
    cConsole::SetLogTarget(&console);
    {
        cFileSystem fileSystem;
        EXPECT_EQ(cFileSystem::Get(), &fileSystem);
        EXPECT_STREQ(fileSystem.GetName().GetText(), "FileSystem");
        EXPECT_STREQ(fileSystem.GetTag().GetText(), "FILESYSTEM");
        fileSystem.Init();
        fileSystem.Init();
        EXPECT_TRUE(fileSystem.IsInitialized());
        cConsoleLine* line = console.GetLine(1);
        EXPECT_STREQ(line->text.GetText(), "Initialized.");
        EXPECT_STREQ(line->moduleName.GetText(), "FileSystem");
        EXPECT_STREQ(line->moduleTag.GetText(), "FILESYSTEM");
        EXPECT_STRNE(console.GetLine(2)->text.GetText(), "Initialized.");  // once

        // Files still open at the end are dropped unwritten.
        cFS_File* left = fileSystem.Open("#left.qsc");
        left->Write("x", 1);
        fileSystem.Shutdown();
        EXPECT_TRUE(fileSystem.IsShutDown());
        EXPECT_FALSE(fileSystem.IsInitialized());
    }
    EXPECT_EQ(cFileSystem::Get(), nullptr);
    EXPECT_FALSE(cDiskFile::Exists("User/left.qsc"));
    cConsole::SetLogTarget(nullptr);
}

TEST_F(cFileSystemTest, BothThreadsMayOpenAndCloseAtOnce)
{
    MakeFolder("Data/Worlds");
    WriteTextFile("Data/Worlds/a.qsc", "a");
    cFileSystem fileSystem;
    auto reader = [&fileSystem](const char* name, int& found) {
        for (int i = 0; i < 300; ++i)
        {
            cFS_File* file = fileSystem.Open(name);
            found += file->Exists() ? 1 : 0;
            fileSystem.Close(file);
        }
    };
    int foundMain = 0;
    int foundJob = 0;
    std::thread job(reader, "Worlds/a.qsc", std::ref(foundJob));
    reader("worlds/A.qsc", foundMain);
    job.join();
    EXPECT_EQ(foundMain, 300);
    EXPECT_EQ(foundJob, 300);
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
}
// A shared image is read once and handed out again, a missing file as missing, until what
// changes the data forgets them: a write through the file system, an explicit forget, another
// working folder. User files are never kept.
TEST_F(cFileSystemTest, ASharedImageIsKeptUntilTheDataMayHaveChanged)
{
    MakeFolder("Data/Models");
    WriteTextFile("Data/Models/ant.qan", "first");
    WriteTextFile("User/profile.qsc", "mine");
    cFileSystem fileSystem;
    auto text = [](const std::shared_ptr<const cFileSystem::cSharedImage>& image) {
        return std::string(image->GetData() != nullptr ? image->GetData() : "", size_t(image->GetSize()));
    };

    auto first = fileSystem.ReadShared("Models/ant.qan");
    EXPECT_TRUE(first->exists);
    EXPECT_TRUE(first->loaded);
    EXPECT_EQ(text(first), "first");
    EXPECT_FALSE(fileSystem.ReadShared("Models/ant.q3dt")->exists);
    EXPECT_EQ(fileSystem.GetSharedImageCount(), 2);

    // Changed behind the file system's back: the kept images stand until a forget.
    WriteTextFile("Data/Models/ant.qan", "second");
    WriteTextFile("Data/Models/ant.q3dt", "text");
    EXPECT_EQ(fileSystem.ReadShared("Models/ant.qan"), first);
    EXPECT_FALSE(fileSystem.ReadShared("Models/ant.q3dt")->exists);
    fileSystem.ForgetSharedImages();
    EXPECT_EQ(fileSystem.GetSharedImageCount(), 0);
    EXPECT_EQ(text(fileSystem.ReadShared("Models/ant.qan")), "second");
    EXPECT_TRUE(fileSystem.ReadShared("Models/ant.q3dt")->exists);
    EXPECT_EQ(text(first), "first");  // a reader's image stays whole

    // A write through the file system (the editor saving, a loader compiling) is seen at once.
    cFS_File* writer = fileSystem.Open("Models/ant.qan");
    writer->Empty();
    writer->Write("third", 5);
    EXPECT_TRUE(fileSystem.Close(writer));
    EXPECT_EQ(text(fileSystem.ReadShared("Models/ant.qan")), "third");
    // A read that changes nothing keeps them.
    fileSystem.Close(fileSystem.Open("Models/ant.qan"));
    EXPECT_EQ(fileSystem.GetSharedImageCount(), 1);

    // A user file is read afresh every time.
    EXPECT_EQ(text(fileSystem.ReadShared("#profile.qsc")), "mine");
    WriteTextFile("User/profile.qsc", "changed");
    EXPECT_EQ(text(fileSystem.ReadShared("#profile.qsc")), "changed");
    EXPECT_EQ(fileSystem.GetSharedImageCount(), 1);
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
}

// "Data" lies under the working folder: another working folder, entered through the engine, is
// other data, read at once. The folder is asked of the system only after such a change, so one
// changed behind the engine's back is seen only after the next forget.
TEST_F(cFileSystemTest, AnotherWorkingFolderReadsItsOwnSharedImages)
{
    MakeFolder("Data/Scripts");
    std::filesystem::create_directories("other/Data/Scripts");
    WriteTextFile("Data/Scripts/ant.qsc", "here");
    WriteTextFile("other/Data/Scripts/ant.qsc", "there");
    cFileSystem fileSystem;
    EXPECT_EQ(fileSystem.ReadShared("Scripts/ant.qsc")->GetSize(), 4);
    const std::filesystem::path here = std::filesystem::current_path();
    ASSERT_TRUE(cDiskPath::SetWorkingFolder((here / "other").string()));
    const int otherSize = fileSystem.ReadShared("Scripts/ant.qsc")->GetSize();
    ASSERT_TRUE(cDiskPath::SetWorkingFolder(here.string()));
    EXPECT_EQ(otherSize, 5);
    EXPECT_EQ(fileSystem.ReadShared("Scripts/ant.qsc")->GetSize(), 4);

    // Behind the engine's back: the kept images stand, as for a file changed on disk.
    std::filesystem::current_path(here / "other");
    const int unnoticedSize = fileSystem.ReadShared("Scripts/ant.qsc")->GetSize();
    fileSystem.ForgetSharedImages();
    const int afterForgetSize = fileSystem.ReadShared("Scripts/ant.qsc")->GetSize();
    ASSERT_TRUE(cDiskPath::SetWorkingFolder(here.string()));
    EXPECT_EQ(unnoticedSize, 4);
    EXPECT_EQ(afterForgetSize, 5);
    EXPECT_EQ(fileSystem.ReadShared("Scripts/ant.qsc")->GetSize(), 4);
}

// Both threads ask for the same images while the main thread forgets them: every answer is
// whole and one of the file's contents.
TEST_F(cFileSystemTest, SharedImagesMayBeAskedForFromBothThreads)
{
    MakeFolder("Data/Scripts");
    WriteTextFile("Data/Scripts/bee.qsc", "sp Speed 12");
    cFileSystem fileSystem;
    auto reader = [&fileSystem](int& whole) {
        for (int i = 0; i < 300; ++i)
        {
            auto image = fileSystem.ReadShared("Scripts/bee.qsc");
            whole += image->exists && std::string(image->GetData(), size_t(image->GetSize())) == "sp Speed 12";
        }
    };
    int wholeMain = 0;
    int wholeJob = 0;
    std::thread job(reader, std::ref(wholeJob));
    for (int i = 0; i < 50; ++i)
    {
        fileSystem.ForgetSharedImages();
    }
    reader(wholeMain);
    job.join();
    EXPECT_EQ(wholeMain, 300);
    EXPECT_EQ(wholeJob, 300);
    EXPECT_EQ(fileSystem.GetOpenFileCount(), 0);
}
}  // namespace
