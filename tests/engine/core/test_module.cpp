#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/cGroup.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace
{
// A module with its own properties whose hooks count what they saw.
class cCounterModule : public cModule
{
public:
    explicit cCounterModule(const char* moduleName, const char* moduleTag = "COUNTER")
    {
        SetTag(cString(moduleTag));
        SetName(moduleName);
    }
    void UpdateProperty(cProperty& property) override
    {
        if (property.GetId() == 0)
        {
            cModule::UpdateProperty(property);
            return;
        }
        updates++;
    }
    void CommitProperty(cProperty& property) override
    {
        if (property.GetId() == 0)
        {
            cModule::CommitProperty(property);
            return;
        }
        commits++;
    }
    int updates = 0;
    int commits = 0;
};

std::vector<std::string> ChildNames(const cModule& module)
{
    std::vector<std::string> names;
    for (int index = 0; index < module.GetChildCount(); ++index)
    {
        names.push_back(module.GetChild(index)->GetName().GetText());
    }
    return names;
}

std::vector<const cModule*> Members(const cGroup* group)
{
    std::vector<const cModule*> members;
    for (cModule* member : group->GetMembers())
    {
        members.push_back(member);
    }
    return members;
}

class cModuleTest : public cHeapCheckedTest
{
protected:
    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    ~cModuleTest() override { delete interpreter; }
    void SetUp() override { log.Clear(); }
};

TEST_F(cModuleTest, NewModuleHasNameTagAndTheNameProperty)
{
    cModule module;
    EXPECT_STREQ(module.GetName().GetText(), "Unnamed");
    EXPECT_STREQ(module.GetTag().GetText(), "UNKNOWN");
    EXPECT_TRUE(module.IsSaveable());
    EXPECT_EQ(module.GetParent(), nullptr);
    EXPECT_TRUE(module.HasStringProperty("Name"));
    EXPECT_EQ(module.FindProperty("Name")->GetId(), 0);
    module.SetName("Rover");
    EXPECT_STREQ(module.GetStringProperty("Name").GetText(), "Rover");
    module.SetStringProperty("Name", "Lander");
    EXPECT_STREQ(module.GetName().GetText(), "Lander");
    EXPECT_TRUE(log.Texts().empty());
}

// The short form must answer exactly as comparing the whole tag would, through every retag.
TEST_F(cModuleTest, ShortTagsAnswerAsTheWholeTagWouldThroughEveryRetag)
{
    class cRetaggable : public cModule
    {
    public:
        using cModule::SetTag;
    };
    const char* tags[] = {"BUG", "BUGS", "BU", "", "WAYPOINT", "WAYPOINX", "WAYPOINTS", "START", "UNKNOWN"};
    const char* asked[] = {"BUG", "", "WAYPOINT", "WAYPOINTS", "START", "UNKNOWN"};
    cRetaggable module;
    EXPECT_TRUE(module.HasShortTag(cModule::ShortTag("UNKNOWN")));
    for (const char* tag : tags)
    {
        module.SetTag(cString(tag));
        for (const char* question : asked)
        {
            const bool whole = std::strcmp(tag, question) == 0 && std::strlen(question) <= 8;
            EXPECT_EQ(module.HasShortTag(cModule::PackShortTag(question)), whole) << tag << " asked " << question;
        }
    }
}

TEST_F(cModuleTest, PropertyOperationsRunTheHooksAndRefuseMissingNames)
{
    cCounterModule module("Body");
    module.RegisterProperty("Mass", 1, 2.5f, 0);
    module.RegisterStringProperty("Model", 2, "ant", 0);
    module.RegisterProperty("Mass", 3, 9.0f, 0);  // refused, the first stays
    EXPECT_EQ(module.GetProperty("Mass"), 2.5f);
    EXPECT_EQ(module.FindProperty("Mass")->GetCount(), 1);

    module.SetProperty("Mass", 4.0f, 3);
    EXPECT_EQ(module.FindProperty("Mass")->GetCount(), 4);
    EXPECT_EQ(module.GetProperty("Mass", 1), 0.0f);
    EXPECT_EQ(module.GetProperty("Mass", 3), 4.0f);
    EXPECT_EQ(module.GetProperty("Mass", 9), 0.0f);
    EXPECT_EQ(module.GetProperty("Model"), 0.0f);  // a string property has no values
    EXPECT_STREQ(module.GetStringProperty("Model").GetText(), "ant");
    module.SetStringProperty("Model", "bee");
    EXPECT_STREQ(module.GetStringProperty("Model").GetText(), "bee");
    EXPECT_EQ(module.commits, 2);
    EXPECT_EQ(module.updates, 7);

    module.LockProperty("Mass");
    module.SetProperty("Mass", 8.0f);
    EXPECT_EQ(module.commits, 2);  // no commit for a locked property, but the value is stored
    EXPECT_EQ(module.GetProperty("Mass"), 8.0f);

    EXPECT_EQ(module.GetProperty("Missing"), 0.0f);
    module.SetProperty("Missing", 1.0f);
    EXPECT_STREQ(module.GetStringProperty("Mass").GetText(), "");
    module.SetStringProperty("Mass", "x");
    module.LockProperty("Missing");
    EXPECT_EQ(module.GetProperty("Mass"), 8.0f);
    EXPECT_EQ(log.Shown(), (std::vector<std::string>{
                               "Body[COUNTER]: Warning: Cannot register property 'Mass'. Name already exists.",
                               "Body[COUNTER]: Warning: Cannot get property 'Missing'. Property not found.",
                               "Body[COUNTER]: Warning: Cannot set property 'Missing'. Property not found.",
                               "Body[COUNTER]: Warning: Cannot get string property 'Mass'. Property not found.",
                               "Body[COUNTER]: Warning: Cannot set string property 'Mass'. Property not found.",
                               "Body[COUNTER]: Warning: Cannot lock property 'Missing'. Property not found.",
                           }));
}

// Properties share blocks: one found while it was the newest must still be itself, with its
// values and text, however many come after it, and the module's end must free every one's own
// buffers (the fixture's heap check), whatever the count leaves of the last block.
TEST_F(cModuleTest, PropertiesFoundOnceStayPutAsMoreAreRegistered)
{
    for (int count : {1, 5, 6, 7, 17, 18, 19, 40, 70})
    {
        cCounterModule module("Body");
        std::vector<cProperty*> found;
        for (int i = 0; i < count; ++i)
        {
            const cString name = "P" + cString::FromInt(i);
            if (i % 3 == 0)
            {
                // A text of its own, longer than any short form.
                module.RegisterStringProperty(name, i + 1, "text of property number " + cString::FromInt(i), i);
            }
            else
            {
                module.RegisterProperty(name, i + 1, float(i), i);
                // Past the values a property holds in itself, so it takes a buffer.
                module.SetProperty(name, float(i) * 2.0f, 6);
            }
            found.push_back(module.FindProperty(name));
            ASSERT_NE(found.back(), nullptr) << count << " " << i;
        }
        EXPECT_EQ(module.GetProperties().GetCount(), count + 1) << count;  // and "Name"
        for (int i = 0; i < count; ++i)
        {
            const cString name = "P" + cString::FromInt(i);
            cProperty* property = module.FindProperty(name);
            ASSERT_EQ(property, found[size_t(i)]) << count << " " << i;
            EXPECT_STREQ(property->GetName().GetText(), name.GetText());
            EXPECT_EQ(property->GetId(), i + 1);
            EXPECT_EQ(property->GetPriority(), i);
            if (i % 3 == 0)
            {
                EXPECT_STREQ(property->GetText().GetText(), ("text of property number " + cString::FromInt(i)).GetText());
            }
            else
            {
                EXPECT_EQ(property->GetCount(), 7);
                EXPECT_EQ(property->GetValue(0), float(i));
                EXPECT_EQ(property->GetValue(6), float(i) * 2.0f);
            }
        }
        EXPECT_STREQ(module.GetStringProperty("Name").GetText(), "Body");
    }
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(cModuleTest, BaseHooksRefuseIdsOtherThanName)
{
    cModule module;
    module.RegisterProperty("Speed", 5, 1.0f, 0);
    module.RegisterProperty("Hidden", -1, 1.0f, 0);
    module.GetProperty("Speed");
    module.SetProperty("Speed", 2.0f);
    module.GetProperty("Hidden");  // negative ids skip the hooks
    module.SetProperty("Hidden", 2.0f);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "Cannot update property 'Speed'. Update not implemented.",
                               "Cannot commit property 'Speed'. Commit not implemented.",
                           }));
    EXPECT_EQ(log.Lines()[0].level, 3);
    EXPECT_EQ(module.GetProperty("Speed"), 2.0f);
}

TEST_F(cModuleTest, SaveWritesPropertiesAndSaveableChildBlocks)
{
    cCounterModule car("Car");
    car.RegisterProperty("Speed", 1, 2.0f, 0);
    car.RegisterProperty("Angle", 2, -0.25f, 0);
    car.RegisterStringProperty("Title", 3, "", 0);
    car.RegisterProperty("First", 4, 1.0f, 5);  // a higher save priority goes first
    car.RegisterProperty("Secret", 5, 3.0f, 0);
    car.LockProperty("Secret");
    car.RegisterProperty("Tiny", 6, 0.00000000004f, 0);

    cCounterModule wheel("Wheel");
    wheel.RegisterProperty("Radius", 1, 0.5f, 0);
    wheel.AddToParent(&car);
    cCounterModule hub("Hub");
    hub.RegisterStringProperty("Label", 1, "a b, c", 0);
    hub.AddToParent(&wheel);
    cCounterModule camera("Camera", "CAMERA");
    camera.AddToParent(&car);
    cCounterModule particles("Sparks", "PARTICLEHOLDER");
    particles.AddToParent(&car);
    cCounterModule helper("Grid");
    helper.AddToGroup("Helpers");
    helper.AddToParent(&car);
    cCounterModule ghost("Ghost");
    ghost.SetNotSaveable();
    cCounterModule underGhost("UnderGhost");
    underGhost.AddToParent(&ghost);
    ghost.AddToParent(&car);

    const std::string expected =
        "sp \"First\" 1.0000000000\r\n"
        "sp \"Angle\" -0.2500000000\r\n"
        "sp \"Speed\" 2.0000000000\r\n"
        "sp \"Tiny\" 0.0000000000\r\n"
        "sp \"Title\" \"\"\r\n"
        "\r\n"
        "> \"Wheel\"\r\n"
        "\tsp \"Radius\" 0.5000000000\r\n"
        "\r\n"
        "\t> \"Hub\"\r\n"
        "\t\tsp \"Label\" \"a b, c\"\r\n"
        "\t\t<\r\n"
        "\r\n"
        "\t<\r\n"
        "\r\n";
    EXPECT_EQ(std::string(car.Save("", true).GetText()), expected);
    EXPECT_EQ(std::string(car.Save("", false).GetText()),
              expected.substr(0, expected.find("\r\n\r\n") + 2));
    EXPECT_EQ(std::string(ghost.Save("", true).GetText()), "");
    EXPECT_EQ(std::string(wheel.GetPropertiesScript().GetText()),
              "sp \"Name\" \"Wheel\"\r\nsp \"Radius\" 0.5000000000\r\n");
    EXPECT_GT(car.updates, 0);
    EXPECT_TRUE(log.Texts().empty());
}

// Runs saved text line by line with the module as the current one, as a script reads it.
static void RunSavedLines(cModule& module, const cString& text)
{
    cInterpreter* interpreter = cInterpreter::Get();
    interpreter->SetCurrentModule(&module);
    const char* data = text.GetText();
    while (*data != '\0')
    {
        const char* end = std::strstr(data, "\r\n");
        interpreter->Execute(nullptr, data, int(end - data));
        data = end + 2;
    }
}

TEST_F(cModuleTest, SavedTextReadsBackThroughTheInterpreter)
{
    cCounterModule saved("Car");
    saved.RegisterProperty("Speed", 1, 2.0f, 0);
    saved.RegisterStringProperty("Title", 2, "", 0);
    saved.RegisterStringProperty("Quoted", 3, "it's", 0);
    saved.SetProperty("Speed", 7.5f, 2);
    cCounterModule wheel("Wheel");
    wheel.RegisterProperty("Radius", 1, 0.5f, 0);
    wheel.AddToParent(&saved);
    cString text = saved.Save("", true);

    cCounterModule loaded("Copy");
    loaded.RegisterProperty("Speed", 1, 0.0f, 0);
    loaded.RegisterStringProperty("Title", 2, "x", 0);
    loaded.RegisterStringProperty("Quoted", 3, "", 0);
    cCounterModule loadedWheel("Wheel");
    loadedWheel.RegisterProperty("Radius", 1, 0.0f, 0);
    loadedWheel.AddToParent(&loaded);
    // Line by line as a script reads it: "enter" and "<" move the current module.
    interpreter->SetCurrentModule(&loaded);
    const char* data = text.GetText();
    while (*data != '\0')
    {
        const char* end = std::strstr(data, "\r\n");
        interpreter->Execute(nullptr, data, int(end - data));
        data = end + 2;
    }
    EXPECT_EQ(interpreter->GetCurrentModule(), &loaded);
    EXPECT_EQ(loaded.GetProperty("Speed", 0), 2.0f);
    EXPECT_EQ(loaded.GetProperty("Speed", 2), 7.5f);
    EXPECT_STREQ(loaded.GetStringProperty("Title").GetText(), "");  // an empty text stays empty
    EXPECT_STREQ(loaded.GetStringProperty("Quoted").GetText(), "it's");
    EXPECT_EQ(loadedWheel.GetProperty("Radius"), 0.5f);
    EXPECT_TRUE(log.Texts().empty()) << log.Texts()[0];
}

// Found by the profile fuzzer: a number beyond the float range reads as infinity, which was
// written back as "inf", and that text reads as 0: a rewritten file lost the value, and the
// file written from it differed from the first. Saved numbers read back as what was saved.
TEST_F(cModuleTest, SavedNumbersReadBackAsTheValuesSaved)
{
    // Mended: values whose low bits lie below ten decimals (a battle's tiny momenta, the sign
    // of a facing's near-zero part) read back otherwise; a saved game writes them in full.
    const cModule::cExactNumbers exact;
    const std::vector<float> values = {std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       -0.0f,
                                       1e38f,
                                       0.25f,
                                       -3.1e-11f,
                                       0.000525772f,
                                       -0.0111443559f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       123.456f};
    cCounterModule saved("Car");
    saved.RegisterProperty("Values", 1, 0.0f, 0);
    for (size_t index = 0; index < values.size(); ++index)
    {
        saved.SetProperty("Values", values[index], int(index));
    }
    cString text = saved.Save("", false);

    cCounterModule loaded("Copy");
    loaded.RegisterProperty("Values", 1, 5.0f, 0);
    RunSavedLines(loaded, text);
    for (size_t index = 0; index < values.size(); ++index)
    {
        const float expected = std::isnan(values[index]) ? 0.0f : values[index];
        EXPECT_EQ(std::bit_cast<uint32_t>(loaded.GetProperty("Values", int(index))), std::bit_cast<uint32_t>(expected))
            << "value " << index << " in " << text.GetText();
    }
    EXPECT_STREQ(loaded.Save("", false).GetText(), text.GetText());
    // Values that ten decimals hold keep that form; the others are written in full.
    const std::string written = text.GetText();
    for (const char* form : {" -0.0000000000 ", " 0.2500000000 ", " -0.0111443559 ", " 123.4560012817\r", " -3.10000012e-11 ",
                             " 1.40129846e-45 "})
    {
        EXPECT_NE(written.find(form), std::string::npos) << form << " in " << written;
    }
}

TEST_F(cModuleTest, OutsideASavedGameNumbersKeepTenDecimals)
{
    cCounterModule saved("Car");
    saved.RegisterProperty("Values", 1, 0.0f, 0);
    saved.SetProperty("Values", -3.1e-11f, 0);
    saved.SetProperty("Values", 0.000525772f, 1);
    EXPECT_STREQ(saved.Save("", false).GetText(), "sp \"Values\" -0.0000000000 0.0005257720\r\n");
}

TEST_F(cModuleTest, RenamingKeepsSiblingNamesUnique)
{
    cModule parent;
    cModule wheel;
    cModule other;
    wheel.Attach(&parent, "Wheel");
    other.Attach(&parent, "Wheel");
    EXPECT_STREQ(other.GetName().GetText(), "Wheel1");
    cModule third;
    third.Attach(&parent, "Body09");
    third.SetName("Wheel1");
    EXPECT_STREQ(third.GetName().GetText(), "Wheel2");
    EXPECT_EQ(parent.FindChild("Wheel2"), &third);
    EXPECT_EQ(parent.FindChild("Body09"), nullptr);

    // Through a script line, with the same rule.
    EXPECT_FALSE(other.Execute("sp Name Wheel1"));  // its own name is free again
    EXPECT_STREQ(other.GetName().GetText(), "Wheel1");
    EXPECT_FALSE(other.Execute("sp Name Wheel2"));
    EXPECT_STREQ(other.GetName().GetText(), "Wheel3");
    EXPECT_STREQ(other.GetStringProperty("Name").GetText(), "Wheel3");
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Wheel", "Wheel2", "Wheel3"}));

    cModule loose;
    loose.SetName("Wheel");  // no parent: the name is taken as it is
    EXPECT_STREQ(loose.GetName().GetText(), "Wheel");
}

// A model file naming one parent twice listed the part twice; it then found itself under its own
// name and renamed itself without end.
TEST_F(cModuleTest, JoiningTheParentItHasChangesNothing)
{
    cModule parent;
    cModule wheel;
    wheel.Attach(&parent, "Wheel");
    wheel.AddToParent(&parent);
    wheel.Attach(&parent, "Wheel");
    EXPECT_STREQ(wheel.GetName().GetText(), "Wheel");
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Wheel"}));
    EXPECT_EQ(wheel.GetParent(), &parent);
}

TEST_F(cModuleTest, TreeQueriesAndPaths)
{
    cModule root;
    root.SetName("Root");
    cModule car;
    car.Attach(&root, "Car");
    cModule wheel;
    wheel.Attach(&car, "Wheel");
    cModule nut;
    nut.Attach(&wheel, "Nut");
    cModule bike;
    bike.Attach(&root, "Bike");

    EXPECT_STREQ(nut.GetPath(nullptr, "/").GetText(), "Root/Car/Wheel/Nut");
    EXPECT_STREQ(nut.GetPath(&root, "/").GetText(), "Car/Wheel/Nut");
    EXPECT_STREQ(nut.GetPath(&wheel, "/").GetText(), "Nut");
    EXPECT_STREQ(nut.GetPath(&car, ".").GetText(), "Wheel.Nut");
    EXPECT_STREQ(root.GetPath(nullptr, "/").GetText(), "Root");

    EXPECT_EQ(root.FindDescendant("Nut"), &nut);
    EXPECT_EQ(root.FindDescendant("Root"), &root);
    EXPECT_EQ(root.FindDescendant("None"), nullptr);
    EXPECT_TRUE(root.IsDescendant(&nut));
    EXPECT_FALSE(root.IsDescendant(&root));
    EXPECT_FALSE(car.IsDescendant(&bike));
    EXPECT_TRUE(cModule::IsDescendant(&car, &nut));
    EXPECT_FALSE(cModule::IsDescendant(nullptr, &nut));
    EXPECT_STREQ(cModule::GetPath(&nut, &root, "\\").GetText(), "Car\\Wheel\\Nut");

    EXPECT_EQ(root.NextChild(true), &bike);
    EXPECT_EQ(root.NextChild(false), &car);
    EXPECT_EQ(root.NextChild(false), nullptr);
    EXPECT_EQ(root.NextChild(true), &bike);
}

TEST_F(cModuleTest, DestroyedModulesLeaveNoPointersInTheTree)
{
    cModule root;
    auto* middle = QNEW cModule();
    middle->Attach(&root, "Middle");
    cModule leaf;
    leaf.Attach(middle, "Leaf");
    delete middle;  // still a child of root, with a child of its own
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(leaf.GetParent(), nullptr);

    cModule first;
    cModule second;
    cModule moved;
    moved.Attach(&first, "Moved");
    moved.AddToParent(&second);  // leaves the first list
    EXPECT_EQ(first.GetChildCount(), 0);
    EXPECT_EQ(second.FindChild("Moved"), &moved);
    second.RemoveChild(&moved);
    EXPECT_EQ(moved.GetParent(), nullptr);
    second.RemoveChild(&moved);  // not a child any more: nothing happens
}

TEST_F(cModuleTest, GroupsKeepInsertionOrderAndIdentity)
{
    cModule a;
    a.SetName("Zed");
    cModule b;
    b.SetName("Alpha");
    cModule c;
    c.SetName("Zed");  // same name as a: joins without being renamed

    const int groupsBefore = interpreter->GetGroupCount();
    cGroup* group = a.AddToGroup("Units");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(b.AddToGroup("Units"), group);
    EXPECT_EQ(c.AddToGroup("Units"), group);
    EXPECT_EQ(a.AddToGroup("Units"), group);  // joins once
    EXPECT_EQ(interpreter->GetGroup("Units"), group);
    EXPECT_EQ(Members(group), (std::vector<const cModule*>{&a, &b, &c}));
    EXPECT_STREQ(c.GetName().GetText(), "Zed");
    EXPECT_EQ(a.IsInGroup("Units"), group);
    EXPECT_EQ(a.IsInGroup("Other"), nullptr);

    a.SetName("Renamed");  // a renamed member is still found by identity
    a.RemoveFromGroup("Units");
    EXPECT_EQ(Members(group), (std::vector<const cModule*>{&b, &c}));
    EXPECT_EQ(a.IsInGroup("Units"), nullptr);
    a.RemoveFromGroup("Units");  // not a member: nothing happens

    {
        cModule doomed;
        doomed.AddToGroup("Units");
        doomed.AddToGroup("Selected");
        EXPECT_EQ(group->GetMemberCount(), 3);
    }
    EXPECT_EQ(Members(group), (std::vector<const cModule*>{&b, &c}));
    EXPECT_EQ(interpreter->GetGroup("Selected")->GetMemberCount(), 0);
    // Each name made one group, kept empty.
    EXPECT_EQ(interpreter->GetGroupCount(), groupsBefore + 2);
}

TEST_F(cModuleTest, ModulesOutlivingTheInterpreterFindNoFreedGroups)
{
    auto* survivor = QNEW cModule();
    survivor->AddToGroup("Helpers");
    survivor->AddToGroup("Units");
    delete interpreter;
    interpreter = nullptr;
    EXPECT_EQ(survivor->GetGroups().GetCount(), 0);
    EXPECT_EQ(survivor->IsInGroup("Helpers"), nullptr);
    EXPECT_EQ(survivor->AddToGroup("Units"), nullptr);  // no interpreter, no groups
    delete survivor;
}

// Modules leaving their groups together: each group keeps its other members in order, and each
// leaver is in no group afterwards, as RemoveFromGroup of each would leave them, whether the
// leavers come in the order they joined or not, twice, or with a null among them.
TEST_F(cModuleTest, ModulesLeavingTheirGroupsTogetherLeaveWhatLeavingOneByOneLeaves)
{
    struct cCase
    {
        const char* name;
        std::vector<int> leaving;  // indices of the six modules; -1 null
    };
    const cCase cases[] = {
        {"every other, in the order they joined", {0, 2, 4}},
        {"all, last first", {5, 4, 3, 2, 1, 0}},
        {"repeats and a null", {1, -1, 1, 3, 5, 3}},
        {"none", {}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<cModule> modules(6);
        cModule stayer;
        // Units: every module, the stayer between them; Picked: the odd ones; Solo: module 4 only.
        for (size_t i = 0; i < modules.size(); ++i)
        {
            modules[i].AddToGroup("Units");
            if (i == 2)
            {
                stayer.AddToGroup("Units");
                stayer.AddToGroup("Picked");
            }
            if (i % 2 == 1)
            {
                modules[i].AddToGroup("Picked");
            }
        }
        modules[4].AddToGroup("Solo");
        std::vector<cModule*> leaving;
        for (int index : c.leaving)
        {
            leaving.push_back(index < 0 ? nullptr : &modules[size_t(index)]);
        }
        std::vector<std::vector<const cModule*>> expected;
        for (const char* groupName : {"Units", "Picked", "Solo"})
        {
            std::vector<const cModule*> members = Members(interpreter->GetGroup(groupName));
            for (cModule* module : leaving)
            {
                std::erase(members, module);
            }
            expected.push_back(members);
        }
        cModule::LeaveGroupsTogether(leaving);
        EXPECT_EQ(Members(interpreter->GetGroup("Units")), expected[0]);
        EXPECT_EQ(Members(interpreter->GetGroup("Picked")), expected[1]);
        EXPECT_EQ(Members(interpreter->GetGroup("Solo")), expected[2]);
        for (cModule* module : leaving)
        {
            if (module != nullptr)
            {
                EXPECT_EQ(module->GetGroups().GetCount(), 0);
                EXPECT_EQ(module->IsInGroup("Units"), nullptr);
                EXPECT_FALSE(interpreter->GetGroup("Units")->HasMember(module));
            }
        }
        EXPECT_EQ(stayer.IsInGroup("Picked"), interpreter->GetGroup("Picked"));
        // A leaver may join again, and goes last.
        if (!leaving.empty() && leaving[0] != nullptr)
        {
            leaving[0]->AddToGroup("Units");
            EXPECT_EQ(Members(interpreter->GetGroup("Units")).back(), leaving[0]);
        }
    }
    // Every module of the cases is gone: the groups are empty again.
    EXPECT_EQ(interpreter->GetGroup("Units")->GetMemberCount(), 0);
    EXPECT_EQ(interpreter->GetGroup("Picked")->GetMemberCount(), 0);
}
}  // namespace
