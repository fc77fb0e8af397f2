// Static props and particle holders: a prop's Model property replaces its model body's
// contents (nothing for "0"), the model body is never saved, and a holder draws its particle
// system with its own transform only once it has one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cpsDynamic.h"
#include "game/entities/ceFlower.h"
#include "game/entities/ceParticleHolder.h"
#include "game/entities/ceStatic.h"
#include "tests/game/entities/EntityTestSupport.h"

namespace
{
// Checks an initialised prop against small model files that the tests write themselves, then a
// flower and a particle holder. Setting Model on the prop changes its model body, and the tests
// read the result back from that body's parts, children and models, or from the text that Save
// returns. The fixture runs Init first, because a prop has no model body before it. Entities made
// through QNEW or Spawn belong to the test, which deletes them itself.
class cPropTest : public cEntityTest
{
protected:
    cPropTest()
    {
        // Hand-written one-bone models.
        WriteData("Models/rock.q3dt", {"*BONE Rock", "*PARENT Scene_Root"});
        // Two bones against the one of rock.q3dt, so a part count of 1 or 2 tells which model is
        // loaded.
        WriteData("Models/tree.q3dt", {"*BONE Trunk", "*PARENT Scene_Root", "*BONE Crown", "*PARENT Trunk"});
        prop.SetName("static_1");
        prop.Init();
    }

    ceStatic prop;
};

TEST_F(cPropTest, InitGivesThePropAnEmptyModelBodyThatIsNeverSaved)
{
    ceStatic fresh;
    EXPECT_EQ(fresh.GetTag(), "STATIC");
    EXPECT_EQ(fresh.GetModelBody(), nullptr);
    // Model before Init has nowhere to go: no harm.
    fresh.SetStringProperty("Model", "rock");
    EXPECT_EQ(fresh.GetChildCount(), 0);

    cAnimatedObject* body = prop.GetModelBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetTag(), "ANIMATEDOBJECT");
    EXPECT_EQ(body->GetParent(), &prop);
    EXPECT_FALSE(body->IsSaveable());
    EXPECT_EQ(body->GetScale(), 1.0f);

    prop.SetStringProperty("Model", "rock");
    std::string saved = prop.Save("", true).GetText();
    EXPECT_NE(saved.find("\"Model\" \"rock\""), std::string::npos) << saved;
    // The search is case-sensitive: "Rock" is the bone's name in the model file, while the
    // property line above holds "rock" and does not match.
    EXPECT_EQ(saved.find("Rock"), std::string::npos) << saved;
}

TEST_F(cPropTest, APropOrFlowerWithAMeshIsSavedAsItsPropertiesAlone)
{
    // A model with a mesh part: loading it makes the model object and the part saveable, which
    // a world file or saved game must not record.
    const std::initializer_list<std::string> mesh = {"*MESH Boulder", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0",
                                                     "1 0 0", "0 1 0", "*INDICES 1", "0 1 2"};
    // One triangle over three vertices is enough to give the model a mesh part.
    WriteData("Models/boulder.q3dt", mesh);
    MakeFolder("Data/Models/Props");
    WriteData("Models/Props/flower_a.q3dt", mesh);
    WriteData("Models/Props/flower_a.qant", {"*MESH Boulder", "*LOCALPOS 0 0 0 0", "*LOCALPOS 60 0 10 0"});
    const struct
    {
        const char* name;
        // Each call gives a new entity on the heap; the loop makes two per case and deletes both.
        std::function<cBody*()> make;
        const char* line;
        const char* modelFile;
    } cases[] = {
        {"static prop", [] { return QNEW ceStatic(); }, "sp \"Model\" \"boulder\"", "Models/boulder"},
        {"flower", [] { return QNEW ceFlower(); }, "sp \"FlowerType\" 1", "Models/Props/flower_a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        cBody* entity = c.make();
        entity->SetName("entity");
        entity->Init();
        interpreter->RunText(cString(c.line) + "\r\n", entity);
        // Guards the checks below: had the mesh not loaded, its name would be missing from the
        // saved text for the wrong reason.
        EXPECT_GT(static_cast<const cModule*>(entity->GetChild(0))->GetChildCount(), 0) << "the mesh loaded";
        const std::string saved = entity->Save("", true).GetText();
        EXPECT_EQ(saved.find('>'), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Boulder"), std::string::npos) << saved;
        EXPECT_NE(saved.find(c.line), std::string::npos) << saved;
        delete entity;

        // Read back where the model is gone, the file holds nothing the entity cannot take.
        for (const char* form : {".q3d", ".q3dt"})
        {
            // Both forms go, so that neither can be loaded in place of the other. Removing a file
            // that does not exist returns false and throws nothing.
            std::filesystem::remove(std::string("Data/") + c.modelFile + form);
        }
        // Drops what the first entity logged, so the loop below reads only the messages of the
        // second one.
        log.Clear();
        cBody* again = c.make();
        again->SetName("entity");
        again->Init();
        interpreter->RunText(cString(saved.c_str()), again);
        for (const std::string& text : log.Texts())
        {
            EXPECT_EQ(text.find("Submodule"), std::string::npos) << text;
            EXPECT_EQ(text.find("Cannot exit"), std::string::npos) << text;
        }
        delete again;
    }
}

TEST_F(cPropTest, ModelZeroOrEmptyShowsNothingAndASecondModelReplacesTheFirst)
{
    // The same pointer is used to the end of the test: a new model changes the body's contents,
    // not the body.
    cAnimatedObject* body = prop.GetModelBody();
    prop.SetStringProperty("Model", "0");
    EXPECT_EQ(prop.GetStringProperty("Model"), "0");
    EXPECT_EQ(body->GetPartCount(), 0);
    EXPECT_EQ(body->GetChildCount(), 0);

    prop.SetStringProperty("Model", "rock");
    ASSERT_EQ(body->GetPartCount(), 1);
    EXPECT_EQ(body->GetPart(0)->GetName(), "Rock");

    prop.SetStringProperty("Model", "tree");
    EXPECT_EQ(body->GetPartCount(), 2);
    EXPECT_EQ(body->FindDescendant("Rock"), nullptr);
    EXPECT_NE(body->FindDescendant("Crown"), nullptr);

    for (const char* nothing : {"0", ""})
    {
        SCOPED_TRACE(nothing);
        // Loads a model first on both passes, so that "0" and the empty string each have something
        // to remove.
        prop.SetStringProperty("Model", "rock");
        prop.SetStringProperty("Model", nothing);
        EXPECT_EQ(body->GetPartCount(), 0);
        EXPECT_EQ(body->GetChildCount(), 0);
        EXPECT_EQ(body->GetModelCount(), 0);
    }
    // A missing model leaves the prop empty, not holding the one before.
    prop.SetStringProperty("Model", "tree");
    // Neither this test nor the fixture's constructor writes a boulder model, so the load finds no
    // file. The tree's two parts must go all the same.
    prop.SetStringProperty("Model", "boulder");
    EXPECT_EQ(body->GetPartCount(), 0);
    // The one child left is the empty model body itself.
    EXPECT_EQ(prop.GetChildCount(), 1);
}

TEST_F(cPropTest, ASpawnedPropIsNamedAndHasNoModelBodyYet)
{
    cBody* spawned = prop.Spawn("static_2");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetTag(), "STATIC");
    EXPECT_EQ(spawned->GetName(), "static_2");
    EXPECT_EQ(spawned->GetChildCount(), 0);
    delete spawned;
}

TEST_F(cPropTest, AHolderJoinsItsGroupFromSpawnUntilItGoes)
{
    ceParticleHolder prototype;
    EXPECT_EQ(prototype.GetTag(), "PARTICLEHOLDER");
    EXPECT_FALSE(InGroup(prototype, "ParticleHolders"));
    cBody* holder = prototype.Spawn("ps_holesmoke");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetName(), "ps_holesmoke");
    cGroup* group = holder->IsInGroup("ParticleHolders");
    // Spawn alone put the holder in the group; Init has not been called on it.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMemberCount(), 1);
    delete holder;
    // The group outlives its member, so the pointer taken before the delete can still be asked for
    // its count.
    EXPECT_EQ(group->GetMemberCount(), 0);
}

TEST_F(cPropTest, AHolderDrawsNothingWithoutASystemAndItsSystemAtItsTransform)
{
    ceParticleHolder holder;
    // Turned off first, so that the later IsSaveable check shows the flag being switched on by a
    // real system, and a null system leaving it off.
    holder.SetNotSaveable();
    holder.SetParticleSystem(nullptr);
    EXPECT_EQ(holder.GetModelCount(), 0);
    EXPECT_FALSE(holder.IsSaveable());

    auto* system = QNEW cpsDynamic();
    holder.SetParticleSystem(system);
    EXPECT_EQ(holder.GetParticleSystem(), system);
    ASSERT_EQ(holder.GetModelCount(), 1);
    EXPECT_EQ(holder.GetModel(0), system);
    EXPECT_EQ(system->GetOwner(), &holder);
    EXPECT_TRUE(holder.IsSaveable());

    holder.SetPositionXYZ(5.0f, 6.0f, 7.0f);
    cMatrix world;
    world.SetTranslation({100.0f, 0.0f, 0.0f});
    holder.UpdateTransform(world, true);
    // Row 3 is the translation: the parent's 100 plus the holder's 5 gives 105 on x, while 6 and 7
    // pass through unchanged.
    ExpectNear(system->GetWorldMatrix().GetRow(3), {105.0f, 6.0f, 7.0f});
    // The system goes with the holder (the heap check of the fixture sees it).
}
}  // namespace
