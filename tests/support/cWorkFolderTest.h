#pragma once
// A fixture for tests of the engine's file access: a scratch working folder
// with "Data" and "User", the application-data folder ($XDG_DATA_HOME) inside
// it, message boxes recorded instead of shown, no injected disk faults left
// behind, and a check that nothing stays in the tracked heap.
//
//   class cMyTest : public cWorkFolderTest {};
//   TEST_F(cMyTest, ...) { WriteTextFile("Data/a.qsc", "x"); ... EXPECT_TRUE(Boxes().empty()); }
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/cMessageBox.h"
#include "engine/platform/cSafeWriter.h"
#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/cHeapLeakCheck.h"

class cRecordingSink : public cMessageSink
{
public:
    void Show(const char* caption, const char* text) override { shown.emplace_back(caption, text); }
    std::vector<std::pair<std::string, std::string>> shown;
};

class cWorkFolderTest : public cHeapCheckedTest
{
protected:
    cWorkFolderTest()
    {
        MakeFolder("Data");
        MakeFolder("User");
        MakeFolder("AppData");
        environment.Set("XDG_DATA_HOME", folder / "AppData");
        previousSink = cMessageBox::SetSink(&sink);
    }
    ~cWorkFolderTest() override
    {
        cMessageBox::SetSink(previousSink);
        cSafeWriter::SetFaultHook(nullptr);
    }

    // The texts of the boxes shown so far, each checked for the "Fatal Error!" caption.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& [caption, text] : sink.shown)
        {
            EXPECT_EQ(caption, "Fatal Error!");
            texts.push_back(text);
        }
        return texts;
    }

    cScratchFolder folder{true};
    cEnvironmentGuard environment;
    cRecordingSink sink;
    cMessageSink* previousSink = nullptr;
};
