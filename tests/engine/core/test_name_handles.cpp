// Lookups by name are counted by kind, and the handles per-frame code holds resolve once: again
// only when the language changes, the id changes or another interpreter takes over.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/NameLookups.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cGroup.h"
#include "engine/core/cGroupHandle.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "engine/core/cTextHandle.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

namespace
{
using namespace std::string_literals;

class cNameHandleTest : public cWorkFolderTest
{
protected:
    cNameHandleTest()
    {
        MakeFolder("Data/Scripts");
        WriteTextFile("Data/Scripts/lang0_chars.qsc", "");
        Language("GUI_OK\0OK\0GUI_NO\0No\0"s);
    }
    ~cNameHandleTest() override
    {
        delete interpreter;
        delete fileSystem;
    }

    void Language(const std::string& bytes)
    {
        WriteTextFile("Data/Scripts/lang0.qln", bytes);
        interpreter->LoadLanguage();
    }

    cLogCapture log;
    cFileSystem* fileSystem = QNEW cFileSystem();
    cInterpreter* interpreter = QNEW cInterpreter();
};

TEST_F(cNameHandleTest, EachLookupByNameCountsOnceUnderItsKind)
{
    cModule module;
    module.RegisterProperty("Speed", 1, 2.0f, 0);
    const struct
    {
        const char* what;
        eNameLookup kind;
        void (*lookUp)(cModule&);
    } cases[] = {
        {"a text", eNameLookup::kText, [](cModule&) { cInterpreter::GetText("GUI_OK"); }},
        {"a group", eNameLookup::kGroup, [](cModule&) { cInterpreter::Get()->GetGroup("Bugs"); }},
        {"a membership", eNameLookup::kGroup, [](cModule& m) { m.IsInGroup("Bugs"); }},
        {"a property", eNameLookup::kProperty, [](cModule& m) { m.GetProperty("Speed"); }},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const uint64_t kindBefore = NameLookups::Get(testCase.kind);
        const uint64_t totalBefore = NameLookups::Total();
        cNameLookupRecorder recorder;
        testCase.lookUp(module);
        EXPECT_EQ(NameLookups::Get(testCase.kind) - kindBefore, 1u);
        EXPECT_EQ(NameLookups::Total() - totalBefore, 1u);
        EXPECT_EQ(recorder.GetNames().size(), 1u) << recorder.Describe();
    }
}

TEST_F(cNameHandleTest, ATextHandleLooksUpOnceAndAgainAfterALanguageChange)
{
    cTextHandle text(cString("GUI_OK"));
    EXPECT_STREQ(text.Get().GetText(), "OK");
    const uint64_t before = NameLookups::Get(eNameLookup::kText);
    for (int frame = 0; frame < 10; ++frame)
    {
        EXPECT_STREQ(text.Get().GetText(), "OK");
    }
    EXPECT_EQ(NameLookups::Get(eNameLookup::kText), before) << "steady reads look nothing up";

    Language("GUI_OK\0Fine\0"s);
    EXPECT_STREQ(text.Get().GetText(), "Fine") << "the new language's text";
    text.SetId("GUI_OK");
    EXPECT_STREQ(text.Get().GetText(), "Fine") << "the same id keeps it";
    text.SetId("GUI_NO");
    EXPECT_STREQ(text.Get().GetText(), "") << "an id the language lacks";
    text.SetId(cString());
    EXPECT_STREQ(text.Get().GetText(), "");

    // Another interpreter, perhaps at the freed one's address, has texts of its own.
    text.SetId("GUI_OK");
    EXPECT_STREQ(text.Get().GetText(), "Fine");
    delete interpreter;
    interpreter = QNEW cInterpreter();
    Language("GUI_OK\0Again\0"s);
    EXPECT_STREQ(text.Get().GetText(), "Again");
}

TEST_F(cNameHandleTest, AGroupHandleKeepsTheGroupUntilAnotherInterpreterComes)
{
    cGroupHandle handle("Bugs");
    cGroup* bugs = handle.Get();
    ASSERT_NE(bugs, nullptr);
    EXPECT_EQ(bugs, interpreter->GetGroup("Bugs"));
    const uint64_t before = NameLookups::Get(eNameLookup::kGroup);
    EXPECT_EQ(handle.Get(), bugs);
    EXPECT_EQ(NameLookups::Get(eNameLookup::kGroup), before);

    delete interpreter;
    interpreter = nullptr;
    EXPECT_EQ(handle.Get(), nullptr) << "no interpreter, no group";
    interpreter = QNEW cInterpreter();
    cModule member;
    member.AddToGroup("Bugs");
    ASSERT_NE(handle.Get(), nullptr);
    EXPECT_TRUE(handle.Get()->HasMember(&member)) << "the new interpreter's group";
}
}  // namespace
