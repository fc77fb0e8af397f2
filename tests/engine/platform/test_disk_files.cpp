// Whole-file operations, and the rewrite that never loses the old file.
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cDiskFolder.h"
#include "engine/platform/cSafeWriter.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace
{

// Each test gets its own scratch folder with the same small tree. The tests mix the disk classes
// with raw calls such as chmod and stat on the same relative paths, so the scratch folder has to
// be the working folder.
class DiskFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on files outside
        // the scratch folder.
        ASSERT_FALSE(mFolder.Path().empty());
        MakeFolder("User");
        MakeFolder("User/Worlds");
        // Later checks rely on this text and on its length of 11 bytes.
        WriteTextFile("User/Profile1.qsc", "old profile");
    }

    // The hook is static and outlives the test that set it. Clearing it here also covers a test
    // that a failed ASSERT ends early, whose lambda would otherwise keep references to dead
    // locals.
    void TearDown() override { cSafeWriter::SetFaultHook(nullptr); }

    // Names in User/ (temporary files included, which must not be left behind).
    static std::vector<std::string> UserFiles()
    {
        std::vector<std::string> names;
        for (const cDiskEntry& entry : cDiskFolder::List("User/*"))
        {
            // SetUp creates User/Worlds, so folders are left out and a clean state is just
            // Profile1.qsc.
            if (!entry.folder)
            {
                names.push_back(entry.name);
            }
        }
        return names;
    }

    cScratchFolder mFolder{true};
};

TEST_F(DiskFileTest, ExistsIsForRegularFilesOnly)
{
    struct Case
    {
        const char* request;
        bool exists;
        bool folder;
    };
    const Case cases[] = {
        {"User/Profile1.qsc", true, false},
        {"user\\PROFILE1.QSC", true, false},
        {"User", false, true},
        {"user/worlds", false, true},
        {"User/Profile2.qsc", false, false},
        {"", false, true}, // the working folder itself
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(cDiskFile::Exists(c.request), c.exists) << c.request;
        EXPECT_EQ(cDiskFile::IsFolder(c.request), c.folder) << c.request;
        // Starts as true so that the check below proves the call overwrites it, even when nothing
        // is found.
        bool readOnly = true;
        EXPECT_EQ(cDiskFile::Exists(c.request, readOnly), c.exists) << c.request;
        EXPECT_FALSE(readOnly) << c.request;  // a writable file, or none
    }
    uint64_t size = 0;
    EXPECT_TRUE(cDiskFile::GetSize("USER/profile1.qsc", size));
    EXPECT_EQ(size, 11u);
    EXPECT_FALSE(cDiskFile::GetSize("User", size));
    EXPECT_EQ(cDiskFile::OpenForReading("User"), -1);
}

TEST_F(DiskFileTest, ReadThroughTheResolver)
{
    std::vector<unsigned char> data;
    ASSERT_TRUE(cDiskFile::ReadWhole("USER\\profile1.QSC", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "old profile");
    // The buffer still holds the 11 bytes of the first read, so finding it empty shows that a
    // failed read clears it.
    EXPECT_FALSE(cDiskFile::ReadWhole("User/none.qsc", data));
    EXPECT_TRUE(data.empty());

    FILE* file = cDiskFile::OpenStdio("user/profile1.qsc", "rb");
    ASSERT_NE(file, nullptr);
    // fread adds no terminator; the zero fill ends the string after the 11 bytes read.
    char text[32] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 11u);
    std::fclose(file);
    EXPECT_STREQ(text, "old profile");

    EXPECT_EQ(cDiskFile::OpenStdio("User/none.qsc", "rb"), nullptr);
    // On Linux a plain fopen of a folder for reading can succeed and fail only at the first read,
    // so the refusal has to come from OpenStdio.
    EXPECT_EQ(cDiskFile::OpenStdio("User", "rb"), nullptr);
    // SetUp makes no Shots folder: opening for writing has to create it, and under the existing
    // User rather than a new "user".
    file = cDiskFile::OpenStdio("user/Shots/shot1.tga", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(cDiskFile::Exists("User/Shots/shot1.tga"));
}

TEST_F(DiskFileTest, DeleteAndRename)
{
    EXPECT_FALSE(cDiskFile::Delete("User/Worlds")); // folders are not deleted
    EXPECT_TRUE(cDiskFile::IsFolder("User/Worlds"));
    EXPECT_FALSE(cDiskFile::Delete("User/none.qsc"));

    WriteTextFile("User/Worlds/Meadow.qsc", "older");
    // Onto an existing target of another case: that file is replaced, no second spelling.
    ASSERT_TRUE(cDiskFile::Rename("user/profile1.qsc", "USER/worlds/meadow.QSC"));
    EXPECT_FALSE(cDiskFile::Exists("User/Profile1.qsc"));
    EXPECT_EQ(ReadTextFile("User/Worlds/Meadow.qsc"), "old profile");
    EXPECT_EQ(cDiskFolder::List("User/Worlds/*").size(), 1u);
    // The target's folder must exist.
    EXPECT_FALSE(cDiskFile::Rename("User/Worlds/Meadow.qsc", "User/Nowhere/Meadow.qsc"));

    // Success here also shows that the refused rename above left its source in place.
    EXPECT_TRUE(cDiskFile::Delete("user/WORLDS/meadow.qsc"));
    EXPECT_FALSE(cDiskFile::Exists("User/Worlds/Meadow.qsc"));
}

TEST_F(DiskFileTest, RewriteReplacesContentAndKeepsMode)
{
    ::chmod("User/Profile1.qsc", 0640);
    ASSERT_TRUE(cDiskFile::Rewrite("user/profile1.qsc", "new profile data", 16));
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "new profile data");
    struct stat info;
    ASSERT_EQ(::stat("User/Profile1.qsc", &info), 0);
    // The mask drops the file type bits and keeps the permissions. A replacement created as a new
    // file would get default permissions unless the old ones were carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Profile1.qsc"});

    // An empty file is a file too.
    ASSERT_TRUE(cDiskFile::Rewrite("User/Empty.qsc", "", 0));
    EXPECT_TRUE(cDiskFile::Exists("User/Empty.qsc"));

    // A folder is never replaced by a file.
    EXPECT_FALSE(cDiskFile::Rewrite("User/Worlds", "x", 1));
    EXPECT_TRUE(cDiskFile::IsFolder("User/Worlds"));
}

TEST_F(DiskFileTest, RewriteThroughALinkKeepsTheLink)
{
    // A relative link target is resolved from the folder of the link, hence no "User/" in it.
    ASSERT_EQ(::symlink("Profile1.qsc", "User/Current.qsc"), 0);
    ASSERT_TRUE(cDiskFile::Rewrite("User/Current.qsc", "through link", 12));
    struct stat info;
    // lstat describes the link itself, where stat would follow it. Renaming a new file onto the
    // link's own name would leave a regular file here and the old text in Profile1.qsc.
    ASSERT_EQ(::lstat("User/Current.qsc", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "through link");
}

TEST_F(DiskFileTest, FailedRewriteKeepsTheOldFile)
{
    const cSafeWriter::eStage stages[] = {cSafeWriter::eStage::Write, cSafeWriter::eStage::Sync,
                                          cSafeWriter::eStage::Rename};
    for (cSafeWriter::eStage failing : stages)
    {
        int calls = 0;
        // Returning true makes that stage fail. The path arrives in its on-disk spelling although
        // Begin is given another case. The lambda refers to locals of this loop pass, so it must
        // be replaced or cleared before the writer is used again.
        cSafeWriter::SetFaultHook([&](cSafeWriter::eStage stage, const std::string& path) {
            ++calls;
            EXPECT_EQ(path, "User/Profile1.qsc");
            return stage == failing;
        });
        cSafeWriter writer;
        ASSERT_TRUE(writer.Begin("USER/profile1.qsc"));
        bool written = writer.Write("replacement", 11);
        // Only a Write fault shows at this call; Sync and Rename faults surface in Commit. Commit
        // must also fail after a failed Write, or a partial file could replace the good one.
        EXPECT_EQ(written, failing != cSafeWriter::eStage::Write);
        EXPECT_FALSE(writer.Commit());
        EXPECT_NE(writer.GetError(), 0);
        EXPECT_GT(calls, 0);
        EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "old profile") << int(failing);
        // The writer is still in scope, so the temporary file must already be gone after the
        // failed Commit, not only after destruction.
        EXPECT_EQ(UserFiles(), std::vector<std::string>{"Profile1.qsc"}) << int(failing);
    }
    cSafeWriter::SetFaultHook(nullptr);
    EXPECT_TRUE(cDiskFile::Rewrite("User/Profile1.qsc", "replacement", 11));
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "replacement");
}

TEST_F(DiskFileTest, AbandonedRewriteLeavesNoTrace)
{
    {
        cSafeWriter writer;
        ASSERT_TRUE(writer.Begin("User/Profile1.qsc"));
        ASSERT_TRUE(writer.Write("half", 4));
    } // never committed
    // The inner block has destroyed the writer by now, so its destructor must have removed the
    // temporary file.
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "old profile");
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Profile1.qsc"});
}

// A real write failure: the file-size limit makes write() fail with EFBIG, as a
// full disk would, even for root. Run in a child so the limit stays there.
TEST_F(DiskFileTest, RewriteFailingOnTheDiskKeepsTheOldFile)
{
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The default action of SIGXFSZ would kill the child; when it is ignored, write() returns
        // EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 64 KiB is sixteen times the limit. A first write() may still store 4096 bytes and only
        // the next one fail, so a short count must not pass for success.
        std::vector<char> big(64 * 1024, 'x');
        cSafeWriter writer;
        bool began = writer.Begin("User/Profile1.qsc");
        bool written = writer.Write(big.data(), big.size());
        // The child leaves through _exit, which runs no destructors: the scratch folder stays for
        // the parent, and the writer must have removed its temporary file by the end of Commit.
        bool committed = writer.Commit();
        ::_exit(began && !written && !committed && writer.GetError() == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal killed the child, in which case there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "old profile");
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Profile1.qsc"});
}

TEST_F(DiskFileTest, ReadOnlyFilesAreNotRewritten)
{
    // Root bypasses permission bits, so the refusal could not be observed.
    if (::geteuid() == 0)
    {
        GTEST_SKIP() << "root may write any file";
    }
    ::chmod("User/Profile1.qsc", 0444);
    EXPECT_TRUE(cDiskFile::IsReadOnly("user/profile1.qsc"));
    bool readOnly = false;
    EXPECT_TRUE(cDiskFile::Exists("user/profile1.qsc", readOnly));
    EXPECT_TRUE(readOnly);
    // Renaming over a file needs write permission on its folder only, so the read-only mode has to
    // be checked explicitly to protect the file.
    EXPECT_FALSE(cDiskFile::Rewrite("User/Profile1.qsc", "x", 1));
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "old profile");
}

} // namespace
