#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/core/cFS_File.h"
#include "engine/core/cFile.h"
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cDiskFolder.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
class cFilesTest : public cWorkFolderTest
{
protected:
    // A file image loaded from Data/name holding bytes.
    static void LoadFixture(cFS_File& file, const char* name, const std::string& bytes)
    {
        WriteTextFile(std::string("Data/") + name, bytes);
        file.Load("Data", name);
    }

    static std::string ImageOf(const cFS_File& file)
    {
        return std::string(file.GetData() != nullptr ? file.GetData() : "", size_t(file.GetSize()));
    }

    static std::vector<std::string> FilesIn(const char* pattern)
    {
        std::vector<std::string> names;
        for (const cDiskEntry& entry : cDiskFolder::List(pattern))
        {
            names.push_back(entry.name);
        }
        return names;
    }
};

TEST_F(cFilesTest, OnlyCrLfEndsALine)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"mixed", "a\r\nb\nc\r\nd", {"a", "b\nc", "d"}},
        {"final", "x\r\ny\r\n", {"x", "y"}},  // no extra empty line after the last CR LF
        {"empties", "\r\n\r\nz", {"", "", "z"}},
        {"lonecr", "a\rb\r", {"a\rb\r"}},
        {"crcrlf", "a\r\r\nb", {"a\r", "b"}},
        {"crs before the end", "a\rb\rc\r\nd\r", {"a\rb\rc", "d\r"}},
        {"cr lf then a last cr", "a\r\n\r", {"a", "\r"}},
        {"long", std::string(9000, 'x') + "\r" + std::string(9000, 'y') + "\r\nz",
         {std::string(9000, 'x') + "\r" + std::string(9000, 'y'), "z"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cFS_File file;
        LoadFixture(file, c.name, c.bytes);
        ASSERT_TRUE(file.Exists());
        std::vector<std::string> lines;
        while (!file.IsEOF() && lines.size() <= c.lines.size())
        {
            lines.push_back(file.ReadLine().GetText());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(file.IsEOF());
        EXPECT_STREQ(file.ReadLine().GetText(), "");  // past the end: empty, no fault
    }
}

TEST_F(cFilesTest, WritesGrowTheImageToCoverThemAndZeroFillGaps)
{
    struct Case
    {
        const char* what;
        int position;
        std::string written;
        std::string image;  // after the write, starting from "abc"
        int positionAfter;
    };
    const Case cases[] = {
        {"across the end", 2, "WXYZ", "abWXYZ", 6},
        {"inside", 0, "1", "1bc", 1},
        {"at the end", 3, "de", "abcde", 5},
        {"past the end", 5, "Q", std::string("abc\0\0Q", 6), 6},
        {"nothing", 1, "", "abc", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cFS_File file;
        LoadFixture(file, "image", "abc");
        file.Seek(c.position);
        EXPECT_TRUE(file.Write(c.written.data(), int(c.written.size())));
        EXPECT_EQ(ImageOf(file), c.image);
        EXPECT_EQ(file.GetPosition(), c.positionAfter);
    }

    // Growing across the end, then overwriting inside: the size stays 6.
    cFS_File file;
    LoadFixture(file, "image", "abc");
    file.Seek(2);
    file.Write("WXYZ", 4);
    file.Seek(0);
    file.Write("1", 1);
    EXPECT_EQ(ImageOf(file), "1bWXYZ");

    // A file that is not there yet: the first write makes the image.
    cFS_File fresh;
    fresh.Load("Data", "fresh.bin");
    EXPECT_FALSE(fresh.Exists());
    EXPECT_TRUE(fresh.IsWritable());
    fresh.Seek(2);
    EXPECT_TRUE(fresh.Write("z", 1));
    EXPECT_EQ(ImageOf(fresh), std::string("\0\0z", 3));
    EXPECT_TRUE(fresh.IsDirty());

    // A position before the start is refused rather than written before the image.
    fresh.Seek(-1);
    EXPECT_FALSE(fresh.Write("y", 1));
    EXPECT_EQ(ImageOf(fresh), std::string("\0\0z", 3));
}

// Bytes taken from the file's own image: the copy may overlap its destination, and growing
// may move the image while the source still points into the old one.
TEST_F(cFilesTest, WritesFromTheImageItselfCopyWhatWasThere)
{
    // 200 bytes, so that growing moves the image to a larger block.
    std::string original;
    for (int i = 0; i < 200; ++i)
    {
        original += char('A' + i % 26);
    }
    struct Case
    {
        const char* what;
        int position;
        int sourceOffset;
        int count;
    };
    const Case cases[] = {
        {"down over itself", 0, 4, 100},
        {"up over itself", 4, 0, 100},
        {"the whole image appended", 200, 0, 200},
        {"across the end from the start", 150, 0, 120},
        {"past a gap from the end", 300, 100, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string expected = original;
        std::string copied = original.substr(size_t(c.sourceOffset), size_t(c.count));
        if (expected.size() < size_t(c.position + c.count))
        {
            expected.resize(size_t(c.position + c.count), '\0');
        }
        expected.replace(size_t(c.position), copied.size(), copied);

        cFS_File file;
        LoadFixture(file, "image", original);
        file.Seek(c.position);
        EXPECT_TRUE(file.Write(file.GetData() + c.sourceOffset, c.count));
        EXPECT_EQ(ImageOf(file), expected);
        EXPECT_EQ(file.GetPosition(), c.position + c.count);
    }

    // A file written into itself doubles.
    cFS_File file;
    LoadFixture(file, "image", "abc");
    file.Seek(file.GetSize());
    EXPECT_TRUE(file.WriteFrom(&file));
    EXPECT_EQ(ImageOf(file), "abcabc");

    // A source that starts in the image but runs past its end would read outside the image's
    // block: refused, and the image stays as it was.
    cFS_File overrun;
    LoadFixture(overrun, "image", "abcdef");
    overrun.Seek(0);
    EXPECT_FALSE(overrun.Write(overrun.GetData() + 4, 3));
    EXPECT_EQ(ImageOf(overrun), "abcdef");
    EXPECT_FALSE(overrun.IsDirty());
}

TEST_F(cFilesTest, ReadsOutsideTheImageActAsTheEnd)
{
    cFS_File file;
    LoadFixture(file, "bytes", "\x01\x02\x03\x04\x05\x06");
    unsigned char buffer[8];

    std::memset(buffer, 0xEE, sizeof buffer);
    file.Seek(4);
    EXPECT_FALSE(file.Read(buffer, 4));  // only 2 bytes left
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[1], 6);
    EXPECT_EQ(buffer[2], 0);  // the rest is zeros, not stale bytes
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[4], 0xEE);  // nothing beyond count
    EXPECT_EQ(file.GetPosition(), 8);  // advanced by the full count
    EXPECT_TRUE(file.IsEOF());

    struct Case
    {
        int offset;
        int count;
        bool ok;
    };
    const Case cases[] = {{0, 6, true}, {2, 0, true}, {6, 1, false}, {-3, 2, false}, {1 << 30, 4, false}, {0, -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        std::memset(buffer, 0xEE, sizeof buffer);
        EXPECT_EQ(file.ReadAt(buffer, c.offset, c.count), c.ok);
    }

    int32_t value = 0;
    file.Seek(0);
    EXPECT_TRUE(file.ReadInt(&value));
    EXPECT_EQ(value, 0x04030201);  // little-endian
    EXPECT_FALSE(file.ReadInt(&value));
    EXPECT_EQ(value, 0x0605);
    EXPECT_TRUE(file.IsEOF());

    file.Seek(-10);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_STREQ(file.ReadLine().GetText(), "");

    // Nothing loaded: every read is false.
    cFS_File missing;
    missing.Load("Data", "missing.bin");
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.Read(buffer, 1));
    EXPECT_FALSE(missing.ReadInt(&value));
    EXPECT_TRUE(missing.IsEOF());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(cFilesTest, FlushWritesTheImageAndEmptyFilesAreASuccess)
{
    {
        cFS_File file;
        file.Load("User", "Profile1.qsc");
        EXPECT_TRUE(file.WriteLine("sp \"Name\" \"Ann\""));
        EXPECT_TRUE(file.WriteInt(0x41424344));
        EXPECT_TRUE(file.Flush());
        EXPECT_FALSE(file.IsDirty());
        EXPECT_TRUE(file.Flush());  // nothing to write
    }
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "sp \"Name\" \"Ann\"\r\nDCBA");

    // Creating an empty file: written, true, no box.
    {
        cFS_File file;
        file.Load("User", "empty.qsc");
        EXPECT_TRUE(file.Write("", 0));
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_TRUE(cDiskFile::Exists("User/empty.qsc"));
    EXPECT_EQ(ReadTextFile("User/empty.qsc"), "");

    // Emptying an existing file, as the game's writers do before rewriting.
    {
        cFS_File file;
        file.Load("User", "Profile1.qsc");
        ASSERT_TRUE(file.IsLoaded());
        EXPECT_TRUE(file.Empty());
        EXPECT_EQ(file.GetSize(), 0);
        EXPECT_EQ(file.GetPosition(), 0);
        EXPECT_EQ(file.GetData(), nullptr);
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "");

    // Emptying and refilling.
    {
        cFS_File file;
        file.Load("User", "Profile1.qsc");
        file.Write("old", 3);
        file.Empty();
        file.WriteLine("new");
        EXPECT_EQ(ImageOf(file), "new\r\n");
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_EQ(ReadTextFile("User/Profile1.qsc"), "new\r\n");

    // Emptying a file that is not there changes nothing on disk.
    {
        cFS_File file;
        file.Load("User", "never.qsc");
        EXPECT_TRUE(file.Empty());
        EXPECT_FALSE(file.IsDirty());
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_FALSE(cDiskFile::Exists("User/never.qsc"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(cFilesTest, WriteFromCopiesAnotherImage)
{
    cFS_File source;
    LoadFixture(source, "world.qsc", "sp \"Name\" \"W\"\r\n");
    cFS_File backup;
    backup.Load("Data", "backup.qsc");
    EXPECT_TRUE(backup.WriteFrom(&source));
    EXPECT_EQ(ImageOf(backup), "sp \"Name\" \"W\"\r\n");

    cFS_File missing;
    missing.Load("Data", "missing.qsc");
    EXPECT_FALSE(backup.WriteFrom(&missing));
    EXPECT_FALSE(backup.WriteFrom(nullptr));
}

TEST_F(cFilesTest, AFailedRewriteKeepsTheOldFile)
{
    const cSafeWriter::eStage stages[] = {cSafeWriter::eStage::Write, cSafeWriter::eStage::Sync,
                                          cSafeWriter::eStage::Rename};
    for (cSafeWriter::eStage failing : stages)
    {
        SCOPED_TRACE(int(failing));
        sink.shown.clear();
        WriteTextFile("User/config.qsc", "fullscreen 1\r\n");
        cSafeWriter::SetFaultHook([failing](cSafeWriter::eStage stage, const std::string&) { return stage == failing; });

        cFS_File file;
        file.Load("User", "config.qsc");
        file.Empty();
        file.WriteLine("fullscreen 0");
        EXPECT_FALSE(file.Flush());
        EXPECT_FALSE(file.IsDirty());  // not retried on every later flush

        cSafeWriter::SetFaultHook(nullptr);
        EXPECT_EQ(ReadTextFile("User/config.qsc"), "fullscreen 1\r\n");
        EXPECT_EQ(FilesIn("User/*"), std::vector<std::string>{"config.qsc"});  // no temporary file left
        std::vector<std::string> boxes = Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "Write failed!");
        EXPECT_EQ(failing == cSafeWriter::eStage::Write, boxes.front() == "WriteFile failed!");
    }
}

TEST_F(cFilesTest, NamesMatchFilesOfAnyCase)
{
    MakeFolder("Data/Scripts");
    WriteTextFile("Data/Scripts/Lang0.QLN", "text");

    cFS_File file;
    file.Load("data", "scripts\\lang0.qln");
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(ImageOf(file), "text");

    // Writing under another spelling rewrites that file: no second file appears.
    file.Empty();
    file.Write("new", 3);
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(FilesIn("Data/Scripts/*"), std::vector<std::string>{"Lang0.QLN"});
    EXPECT_EQ(ReadTextFile("Data/Scripts/Lang0.QLN"), "new");

    // A write into missing folders makes them.
    cFS_File nested;
    nested.Load("User", "Worlds\\Meadow.qsc");
    nested.WriteLine("x");
    EXPECT_TRUE(nested.Flush());
    EXPECT_EQ(ReadTextFile("User/Worlds/Meadow.qsc"), "x\r\n");
}

TEST_F(cFilesTest, ReadOnlyFilesReadButRefuseWrites)
{
    if (::geteuid() == 0)
    {
        GTEST_SKIP() << "root can write every file";
    }
    WriteTextFile("Data/locked.qsc", "keep");
    ::chmod("Data/locked.qsc", 0444);
    cFS_File file;
    file.Load("Data", "locked.qsc");
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsWritable());
    EXPECT_EQ(ImageOf(file), "keep");
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Empty());
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(ReadTextFile("Data/locked.qsc"), "keep");
}

TEST_F(cFilesTest, DiskFileBasics)
{
    WriteTextFile("Data/three.bin", "xyz");
    EXPECT_TRUE(cFile::Exists("Data/three.bin"));
    EXPECT_TRUE(cFile::Exists("DATA\\THREE.BIN"));
    EXPECT_FALSE(cFile::Exists("Data"));  // a folder is not a file
    EXPECT_FALSE(cFile::Exists(nullptr));

    cFile file;
    EXPECT_STREQ(file.GetName().GetText(), "/*Noname*/");
    EXPECT_TRUE(file.Close());  // closed: nothing happens
    EXPECT_STREQ(file.GetName().GetText(), "/*Noname*/");
    EXPECT_FALSE(file.Open("Data/none.bin", cFile::kAccessRead, cFile::kOpenExisting));
    EXPECT_TRUE(Boxes().empty());  // opening failures are silent

    ASSERT_TRUE(file.Open("Data/three.bin", cFile::kAccessRead, cFile::kOpenExisting));
    EXPECT_STREQ(file.GetName().GetText(), "Data/three.bin");
    EXPECT_EQ(file.GetSize(), 3u);
    char buffer[8] = {};
    EXPECT_TRUE(file.ReadExact(buffer, 0));
    EXPECT_FALSE(file.Read(buffer, 5));  // past the end: a box, then a normal return
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Read failed!"});
    EXPECT_EQ(file.Write("q", 1), 0);  // not open for writing
    file.Close();
    EXPECT_STREQ(file.GetName().GetText(), "/*Noname*/");

    sink.shown.clear();
    ASSERT_TRUE(file.Open("Data/out.bin", cFile::kAccessWrite, cFile::kCreateAlways));
    EXPECT_EQ(file.Write("abc", 0), 0);  // a zero-byte write touches nothing
    EXPECT_EQ(file.Write("abc", 3), 3);
    EXPECT_FALSE(cFile::Exists("Data/out.bin"));  // nothing in place before Close
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadTextFile("Data/out.bin"), "abc");
    EXPECT_TRUE(Boxes().empty());

    // Dropping an unfinished rewrite leaves the old content.
    {
        cFile dropped;
        ASSERT_TRUE(dropped.Open("Data/out.bin", cFile::kAccessWrite, cFile::kCreateAlways));
        dropped.Write("zzzz", 4);
    }
    EXPECT_EQ(ReadTextFile("Data/out.bin"), "abc");
    EXPECT_EQ(FilesIn("Data/*"), (std::vector<std::string>{"out.bin", "three.bin"}));
}
}  // namespace
