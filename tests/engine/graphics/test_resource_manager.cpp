// The resource manager: its texture and material commands with their refusals, loading on
// demand, holder records, destruction (also of held resources, which are detached), the
// purge between levels, generators, device loss, the editor's material list, material
// scripts, and the registries under two threads.
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cModelSubset.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/graphics/cTextureGenerator.h"
#include "tests/engine/graphics/ResourceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
// The "SYSTEM/" materials every start-up makes.
constexpr size_t kBuiltinMaterials = 15;
using Lines = std::vector<std::string>;

// The fixture adds the two content folders and a set of short look-ups to the shared base. None of
// the look-ups changes the registries, so a test can call them between steps without disturbing
// what it measures.
class ResourceManagerTest : public cResourceTest
{
protected:
    // The base class is constructed first, and mkdir makes only the last folder of a path, so
    // "Data" has to exist by the time this body runs. The results are not checked; a folder that
    // is already there does no harm.
    ResourceManagerTest()
    {
        ::mkdir((folder / "Data/Textures").c_str(), 0755);
        ::mkdir((folder / "Data/Materials").c_str(), 0755);
    }

    // Writes a texture file whose payload is four bytes for each pixel, all 0x7F; 8 by 4 gives 128
    // bytes. The cast comes before the multiplication so that the product is worked out as size_t
    // and not in 32 bits.
    void WriteQtx(const std::string& name, uint32_t width, uint32_t height)
    {
        WriteFile("Data/Textures/" + name + ".qtx",
                  QtxBytes(width, height, width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0x7F)));
    }
    // The false argument asks for a look-up only: a name that is not registered gives nullptr and
    // no load is tried. That lets the tests check that something is absent without bringing it
    // into being.
    cTexture* Texture(const char* name) { return Manager().GetTexture(name, false); }
    cMaterial* Material(const char* name) { return Manager().GetMaterial(name, false); }
    // Copies the names into strings of its own, so a list taken before a purge stays valid after
    // it. The order is that of the registry, which several tests compare directly.
    std::vector<std::string> TextureNames()
    {
        std::vector<std::string> names;
        for (cSearchable* texture : Manager().GetTextures())
        {
            names.push_back(texture->GetName().GetText());
        }
        return names;
    }
    std::vector<std::string> MaterialNames()
    {
        std::vector<std::string> names;
        for (cSearchable* material : Manager().GetMaterials())
        {
            names.push_back(material->GetName().GetText());
        }
        return names;
    }
    // Picks the manager's lines of a single level. In the tests below most refusals arrive at
    // level 3, while a material that is not found or not managed, and a forced or detaching
    // destruction, are reported at level 2.
    std::vector<std::string> ManagerLinesAt(int level)
    {
        std::vector<std::string> texts;
        for (const cLoggedLine& line : log.Lines())
        {
            if (line.tag == "RESOURCEMANAGER" && line.level == level)
            {
                texts.push_back(line.text);
            }
        }
        return texts;
    }
};

// ---- Textures by command ---------------------------------------------------------------------

TEST_F(ResourceManagerTest, CreateTextureCommandTakesItsDefaultsAndReplaces)
{
    Run("CreateTexture tex");
    // Counted once the first texture is in place. The second CreateTexture replaces it under the
    // same name, so the old child must leave as the new one enters, and the count has to come out
    // equal.
    int children = Manager().GetChildCount();
    cTexture* first = Texture("tex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 256u);
    EXPECT_EQ(first->GetHeight(), 256u);
    EXPECT_EQ(first->GetFormat(), kTextureFormatArgb32);
    EXPECT_EQ(first->GetUsage(), kTextureMipmapped);
    EXPECT_FALSE(first->HasChannelData());
    EXPECT_FALSE(first->IsManaged());
    EXPECT_EQ(first->GetParent(), &Manager());
    EXPECT_EQ(Manager().FindChild("tex"), first);

    Run("CreateTexture tex 64");
    cTexture* second = Texture("tex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWidth(), 64u);
    EXPECT_EQ(second->GetHeight(), 64u);
    EXPECT_EQ(Manager().GetChildCount(), children);

    // 16.7 must give 16, so the size is cut off and not rounded, which would give 17. The last
    // argument asks for channel data, which the two calls above leave out.
    Run("CreateTexture planes 16.7 a8 normal 1");
    cTexture* planes = Texture("planes");
    ASSERT_NE(planes, nullptr);
    EXPECT_EQ(planes->GetWidth(), 16u);
    EXPECT_EQ(planes->GetFormat(), kTextureFormatA8);
    EXPECT_EQ(planes->GetUsage(), kTextureNormal);
    EXPECT_TRUE(planes->HasChannelData());
    EXPECT_TRUE(ManagerLines().empty());
}

TEST_F(ResourceManagerTest, CreateTextureRefusesSizesFormatsAndUsagesOutsideTheTables)
{
    struct Case
    {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"CreateTexture t 0", "Cannot create texture 't'. Size 0X0 not supported."},
        {"CreateTexture t -4", "Cannot create texture 't'. Size -4X-4 not supported."},
        {"CreateTexture t 4097", "Cannot create texture 't'. Size 4097X4097 not supported."},
        // Sizes no int32 holds are held at its ends and refused by them.
        {"CreateTexture t 1e12", "Cannot create texture 't'. Size 2147483647X2147483647 not supported."},
        {"CreateTexture t -1e12", "Cannot create texture 't'. Size -2147483648X-2147483648 not supported."},
        {"CreateTexture t 64 rgb565", "Cannot create texture 't'. Invalid format or usage."},
        {"CreateTexture t 64 3", "Cannot create texture 't'. Invalid format or usage."},  // no constant
        {"CreateTexture t 64 argb32 dynamic", "Cannot create texture 't'. Invalid format or usage."},
    };
    // The cases all name 't', so a texture has to be registered under it first; otherwise the
    // pointer comparison below would hold for null against null. The pointer is only compared
    // there, not followed.
    Run("CreateTexture t 32");
    cTexture* existing = Texture("t");
    for (const Case& c : cases)
    {
        log.Clear();
        Run(c.line);
        EXPECT_EQ(ManagerLines(), (Lines{c.message})) << c.line;
        EXPECT_EQ(ManagerLinesAt(3).size(), 1u) << c.line;
        EXPECT_EQ(Texture("t"), existing) << c.line;  // refused before anything is destroyed
    }
    // 4096 is the largest size accepted, one below the refused 4097. The command uses its one size
    // for both sides, so the direct call is needed to show that width and height are free to
    // differ.
    EXPECT_EQ(Manager().CreateTexture("wide", 4096, 1, kTextureFormatA8, kTextureTemporary, false)->GetWidth(), 4096u);
}

TEST_F(ResourceManagerTest, LoadTextureRegistersAnUnmanagedTextureEvenWithoutAFile)
{
    WriteQtx("stone", 8, 4);
    Run("LoadTexture stone normal 1");
    cTexture* stone = Texture("stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->GetWidth(), 8u);
    EXPECT_EQ(stone->GetUsage(), kTextureNormal);
    EXPECT_TRUE(stone->HasChannelData());
    EXPECT_FALSE(stone->IsManaged());

    // A load without a file does not fail: the texture is registered with width 0 and the default
    // usage, and the manager logs nothing. Callers therefore cannot take a non-null result as
    // proof that pixels were read.
    Run("LoadTexture missing");
    cTexture* missing = Texture("missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetWidth(), 0u);
    EXPECT_EQ(missing->GetUsage(), kTextureMipmapped);
    EXPECT_TRUE(ManagerLines().empty());

    // The usage name is checked before the texture of that name is replaced, so the pointer from
    // the first load must still be the registered one.
    Run("LoadTexture stone sideways");
    EXPECT_EQ(ManagerLines(), (Lines{"Cannot load texture 'stone'. Invalid usage."}));
    EXPECT_EQ(Texture("stone"), stone);
}

TEST_F(ResourceManagerTest, GetTextureLoadsOnceAndManages)
{
    WriteQtx("grass", 4, 4);
    cTexture* grass = Manager().GetTexture("grass", true);
    ASSERT_NE(grass, nullptr);
    EXPECT_TRUE(grass->IsManaged());
    EXPECT_EQ(grass->GetUsage(), kTextureMipmapped);
    EXPECT_FALSE(grass->HasChannelData());
    // With the file gone, a second read could no longer fill the texture, so the next call has to
    // be answered from the registry.
    std::remove((folder / "Data/Textures/grass.qtx").c_str());
    EXPECT_EQ(Manager().GetTexture("grass", true), grass);  // not read again
    EXPECT_EQ(Manager().GetTexture("other", false), nullptr);
    EXPECT_EQ(Texture("other"), nullptr);

    // A missing file still gives a managed texture, and no second attempt.
    cTexture* absent = Manager().GetTexture("absent", true);
    ASSERT_NE(absent, nullptr);
    EXPECT_TRUE(absent->IsManaged());
    // The file appears only after the failed attempt. If the second call tried the disk again, the
    // width would become 4; that it stays 0 shows the first result is final for this registered
    // texture.
    WriteQtx("absent", 4, 4);
    EXPECT_EQ(Manager().GetTexture("absent", true), absent);
    EXPECT_EQ(absent->GetWidth(), 0u);
    log.Clear();
    // A texture without pixels can be registered and handed out, but it cannot be made ready for
    // rendering. The refusal comes from the texture and not from the manager, hence the other tag.
    EXPECT_FALSE(absent->Prepare());
    EXPECT_EQ(TextsOf("TEXTURE"), (Lines{"Texture cannot be prepared for rendering."}));

    // Managed: a model's stage adds a holder record.
    cModel model;
    model.SetSubsetTexture(0, grass, 1);
    // The record names the model and the stage, which is what a later detach needs to find the
    // pointer and clear it. For a managed texture the separate list of uses stays empty, so a
    // holder is not counted twice.
    ASSERT_EQ(grass->GetModelHolders().GetCount(), 1);
    EXPECT_EQ(grass->GetModelHolders()[0].model, &model);
    EXPECT_EQ(grass->GetModelHolders()[0].stage, 1);
    EXPECT_EQ(grass->GetUses().GetCount(), 0);
}

// ---- Holders -----------------------------------------------------------------------------------

TEST_F(ResourceManagerTest, HolderRecordsAreAppendedAndReleasedTogether)
{
    cModel model;
    cMaterial* material = Manager().CreateMaterial("held");
    // No file of this name is written, yet the texture comes back managed, and being managed is
    // all that holder records need. The log is cleared afterwards so that only the allocation
    // calls are checked.
    cTexture* texture = Manager().GetTexture("t", true);
    log.Clear();

    // Records are not merged: two equal calls for index 0 and one for index 1 make three. A single
    // release for index 0 then takes both equal records, leaving one, and a further release for it
    // finds nothing and is logged.
    EXPECT_EQ(Manager().AllocateMaterial(material, &model, 0), material);
    EXPECT_EQ(Manager().AllocateMaterial(material, &model, 0), material);
    EXPECT_EQ(Manager().AllocateMaterial(material, &model, 1), material);
    EXPECT_EQ(material->GetHolderCount(), 3);
    Manager().ReleaseMaterial(material, &model, 0);
    EXPECT_EQ(material->GetHolderCount(), 1);
    Manager().ReleaseMaterial(material, &model, 0);
    EXPECT_EQ(ManagerLines(), (Lines{"Releasing non-allocated material 'held'."}));

    log.Clear();
    // The same rule with the stage as part of the key: two records for stage 2 go together in one
    // release, and the record for stage 3 is untouched.
    EXPECT_EQ(Manager().AllocateTexture(texture, &model, 0, 2), texture);
    EXPECT_EQ(Manager().AllocateTexture(texture, &model, 0, 2), texture);
    EXPECT_EQ(Manager().AllocateTexture(texture, &model, 0, 3), texture);
    Manager().ReleaseTexture(texture, &model, 0, 2);
    EXPECT_EQ(texture->GetModelHolders().GetCount(), 1);
    Manager().ReleaseTexture(texture, &model, 0, 2);
    EXPECT_EQ(ManagerLines(), (Lines{"Releasing non-allocated texture 't'."}));
    EXPECT_EQ(ManagerLinesAt(3).size(), 1u);

    // These records were made directly and not through the model's own subsets, so they are
    // released by hand. Otherwise the manager's resources would keep records of a model that goes
    // out of scope here.
    Manager().ReleaseTexture(texture, &model, 0, 3);
    Manager().ReleaseMaterial(material, &model, 1);
}

TEST_F(ResourceManagerTest, UnmanagedResourcesTakeNoHolders)
{
    cModel model;
    // A material on the stack that never enters the registry. Allocation must return nullptr and
    // change nothing, since the manager has no say over its lifetime.
    cMaterial loose;
    loose.SetName("loose");
    // CreateTexture registers the texture and files it as a child but leaves it unmanaged. Being
    // in the registry is therefore not enough to take holder records; GetTexture with true is what
    // makes a texture managed.
    cTexture* texture = Manager().CreateTexture("plain", 4, 4, kTextureFormatArgb32, kTextureNormal, false);
    log.Clear();
    EXPECT_EQ(Manager().AllocateMaterial(&loose, &model, 0), nullptr);
    Manager().ReleaseMaterial(&loose, &model, 0);
    EXPECT_EQ(Manager().AllocateTexture(texture, &model, 0, 0), nullptr);
    Manager().ReleaseTexture(texture, &model, 0, 0);
    EXPECT_EQ(ManagerLines(), (Lines{"Cannot allocate material 'loose'. Not managed.",
                                     "Cannot release material 'loose'. Not managed.",
                                     "Cannot allocate texture 'plain'. Not managed.",
                                     "Cannot release texture 'plain'. Not managed."}));
    EXPECT_EQ(ManagerLinesAt(3).size(), 4u);
    EXPECT_EQ(loose.GetHolderCount(), 0);
    EXPECT_EQ(texture->GetModelHolders().GetCount(), 0);
}

// ---- Destruction -------------------------------------------------------------------------------

TEST_F(ResourceManagerTest, DestroyMaterialRefusesUnlessForcedAndThenDetaches)
{
    cModel model;
    cMaterial* material = Manager().CreateMaterial("busy");
    // Two subsets hold the same material, so the forced destruction further down has to clear both
    // pointers and not stop at the first record.
    model.SetSubsetMaterial(0, material);
    model.SetSubsetMaterial(1, material);
    log.Clear();

    Run("DestroyMaterial busy");
    EXPECT_EQ(ManagerLines(), (Lines{"Cannot destroy material 'busy'. Still allocated."}));
    EXPECT_EQ(Material("busy"), material);

    log.Clear();
    Run("DestroyMaterial nothing");
    EXPECT_EQ(ManagerLinesAt(2), (Lines{"Cannot destroy material 'nothing'. Material not found."}));

    cMaterial loose;
    loose.SetName("loose");
    log.Clear();
    // Force overrules holders but not ownership. This material lives on the stack and was not
    // added to the manager, so it must be turned down even with true.
    EXPECT_FALSE(Manager().DestroyMaterial(&loose, true));
    EXPECT_EQ(ManagerLinesAt(2), (Lines{"Cannot destroy material 'loose'. Not managed."}));

    log.Clear();
    // With force the order matters: the holders are detached while the material still exists, then
    // it leaves the registry and the child list. Without the detaching, the model would keep a
    // pointer to a deleted material.
    EXPECT_TRUE(Manager().DestroyMaterial(material, true));
    EXPECT_EQ(ManagerLinesAt(2), (Lines{"Material 'busy' still allocated. Destroying by force."}));
    EXPECT_EQ(Material("busy"), nullptr);
    EXPECT_EQ(Manager().FindChild("busy"), nullptr);
    // The model no longer points at it, and its teardown releases nothing.
    EXPECT_EQ(model.GetSubsetMaterial(0), nullptr);
    EXPECT_EQ(model.GetSubsetMaterial(1), nullptr);
    log.Clear();
    model.Clear();
    EXPECT_TRUE(ManagerLines().empty());
}

TEST_F(ResourceManagerTest, DestroyAllMaterialsPassesOverTheHeldOnes)
{
    cModel model;
    for (const char* name : {"a", "b", "c", "d", "e"})
    {
        Manager().CreateMaterial(name);
    }
    // The held materials 'b' and 'c' lie side by side with unheld ones before and after them. The
    // walk must therefore neither skip an entry after a removal nor stop at a refusal.
    model.SetSubsetMaterial(0, Material("b"));
    model.SetSubsetMaterial(1, Material("c"));
    model.SetSubsetMaterial(2, Material("SYSTEM/default"));
    log.Clear();
    // The command works without force, so a held built-in is kept and the other built-ins go. The
    // refusals come in registry order, where upper case sorts before lower case: "SYSTEM/default",
    // then 'b', then 'c'.
    Run("DestroyAllMaterials");
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"SYSTEM/default", "b", "c"}));
    EXPECT_EQ(ManagerLines(), (Lines{"Cannot destroy material 'SYSTEM/default'. Still allocated.",
                                     "Cannot destroy material 'b'. Still allocated.",
                                     "Cannot destroy material 'c'. Still allocated."}));
}

TEST_F(ResourceManagerTest, DestroyingAHeldTextureDetachesModelsAndMaterials)
{
    struct Case
    {
        const char* what;
        void (*destroy)(cResourceManager&);
    };
    // Four ways for a registered texture to end: destroyed by name, replaced by a created one,
    // replaced by a loaded one, and swept away with all the others. Each must detach the same
    // holders.
    const Case cases[] = {
        {"DestroyTexture", [](cResourceManager& m) { m.DestroyTexture("victim"); }},
        {"replaced by CreateTexture",
         [](cResourceManager& m) { m.CreateTexture("victim", 8, 8, kTextureFormatA8, kTextureNormal, false); }},
        {"replaced by LoadTexture", [](cResourceManager& m) { m.LoadTexture("victim", "victim", 1, false); }},
        {"DestroyAllTextures", [](cResourceManager& m) { m.DestroyAllTextures(); }},
    };
    for (const Case& c : cases)
    {
        cModel managedUser;
        cModel plainUser;
        cMaterial* material = Manager().CreateMaterial("stage");
        cTexture* victim = Manager().GetTexture("victim", true);  // managed
        // The victim is held from three places: two subsets of one model, at stages 0 and 7, and a
        // stage of a material. A detach that handled only models, or only the first record, would
        // leave a dangling pointer.
        managedUser.SetSubsetTexture(0, victim, 0);
        managedUser.SetSubsetTexture(2, victim, 7);
        material->SetStageTexture(3, victim);
        // An unmanaged texture used by a second model. Of the four cases only DestroyAllTextures
        // removes it, which is why the check on this model further down depends on whether the
        // texture is still there.
        cTexture* plain = Manager().CreateTexture("plain", 4, 4, kTextureFormatA8, kTextureNormal, false);
        plainUser.SetSubsetTexture(1, plain, 0);
        log.Clear();

        c.destroy(Manager());
        EXPECT_EQ(managedUser.GetSubsetTexture(0, 0), nullptr) << c.what;
        EXPECT_EQ(managedUser.GetSubsetTexture(2, 7), nullptr) << c.what;
        EXPECT_EQ(material->GetStageTexture(3), nullptr) << c.what;
        Lines warnings = ManagerLinesAt(2);
        // The warning is searched for and not compared with the whole list, because a case that
        // destroys more than the victim may log further lines at this level.
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Texture 'victim' still held. Detaching its holders."),
                  warnings.end())
            << c.what;
        if (Texture("plain") == nullptr)
        {
            EXPECT_EQ(plainUser.GetSubsetTexture(1, 0), nullptr) << c.what;
        }
        log.Clear();
        managedUser.Clear();
        plainUser.Clear();
        EXPECT_TRUE(ManagerLines().empty()) << c.what;  // nothing left to release
        // Every case starts with these names free. A leftover 'stage' would make CreateMaterial
        // return nullptr, and a leftover 'victim' would be handed back by GetTexture as the
        // unmanaged replacement, which takes no holder records. Destroying a texture name that is
        // already gone is silent.
        Manager().DestroyMaterial(material, true);
        Manager().DestroyTexture("victim");
        Manager().DestroyTexture("plain");
    }
}

TEST_F(ResourceManagerTest, RemoveTextureLeavesTexturesItDoesNotOwnAlone)
{
    cTexture own;
    // Here a stranger, a null pointer and an unknown name all pass without a log line. This
    // differs from DestroyMaterial, which reports a material it does not manage.
    Manager().RemoveTexture(&own);
    Manager().RemoveTexture(nullptr);
    Manager().DestroyTexture("unknown");
    EXPECT_TRUE(log.Lines().empty());
}

// ---- Purge ---------------------------------------------------------------------------------------

TEST_F(ResourceManagerTest, PurgeKeepsWhatIsHeldOrKeptAndBuiltIn)
{
    cModel model;
    struct MaterialCase
    {
        const char* name;
        bool held, kept;
    };
    // The rows pair a name and a holder with the expected outcome. Two free materials follow each
    // other on purpose: a walk that steps on after removing an entry would miss the second.
    const MaterialCase materialCases[] = {
        {"System/x", false, false},       // the prefix is case-sensitive
        {"SYSTEMx", false, false},        // and needs its slash
        {"SYSTEM/custom", false, true},   // any "SYSTEM/" name stays
        {"held", true, true},
        {"free1", false, false},
        {"free2", false, false},          // next to another unheld one
    };
    for (const MaterialCase& c : materialCases)
    {
        cMaterial* material = Manager().CreateMaterial(c.name);
        if (c.held)
        {
            // Only one row is held, so one subset is enough. A second held row would need a subset
            // of its own, since it would take the place of the first here and leave that one
            // without a holder.
            model.SetSubsetMaterial(0, material);
        }
    }
    struct TextureCase
    {
        const char* name;
        int how;  // 0 nothing, 1 kept, 2 managed holder, 3 material stage, 4 used unmanaged
        bool kept;
    };
    const TextureCase textureCases[] = {
        {"a1", 0, false}, {"a2", 0, false}, {"a3", 0, false}, {"kept", 1, true},
        {"model", 2, true}, {"stage", 3, true}, {"used", 4, true},
    };
    for (const TextureCase& c : textureCases)
    {
        // Only the 'managed holder' row goes through GetTexture; the others stay unmanaged. The
        // purge thus has to honour both kinds of tracking, holder records and uses.
        cTexture* texture = c.how == 2 ? Manager().GetTexture(c.name, true)
                                       : Manager().CreateTexture(c.name, 4, 4, kTextureFormatA8, kTextureNormal, false);
        switch (c.how)
        {
        case 1:
            texture->SetKept(true);
            break;
        case 2:
            model.SetSubsetTexture(1, texture, 0);
            break;
        case 3:
            // The stage belongs to a built-in material, which outlives the purge, so its texture
            // must stay as well. On a material that is purged the texture would go too.
            Material("SYSTEM/default")->SetStageTexture(4, texture);
            break;
        case 4:
            model.SetSubsetTexture(2, texture, 0);
            break;
        default:
            break;
        }
    }
    Manager().PurgeUnused();
    for (const MaterialCase& c : materialCases)
    {
        EXPECT_EQ(Material(c.name) != nullptr, c.kept) << c.name;
    }
    for (const TextureCase& c : textureCases)
    {
        EXPECT_EQ(Texture(c.name) != nullptr, c.kept) << c.name;
        // A purged texture leaves the child list too; a kept one stays filed there.
        const cSearchable* child = Manager().GetChildren().Find(c.name);
        EXPECT_EQ(child != nullptr && child == Texture(c.name), c.kept) << c.name;
    }
    // The exact count, 15 built-ins and 2 more, rules out survivors that the table does not name.
    EXPECT_EQ(MaterialNames().size(), kBuiltinMaterials + 2u);  // every built-in, "SYSTEM/custom" and "held"

    // A use ends with the stage, and the next purge takes the texture.
    model.SetSubsetTexture(2, nullptr, 0);
    Manager().PurgeUnused();
    EXPECT_EQ(Texture("used"), nullptr);
    model.Clear();
    // Clearing the model drops its holder records on 'held' and 'model'. That alone destroys
    // nothing; both stay registered until this purge takes them.
    Manager().PurgeUnused();
    EXPECT_EQ(Texture("model"), nullptr);
    EXPECT_EQ(Material("held"), nullptr);
}

// Many unheld materials between held ones leave the registry and the child list together,
// each with its local textures; the held ones stay filed in both, in name order.
TEST_F(ResourceManagerTest, PurgedMaterialsLeaveBothListsWithTheirLocalTextures)
{
    cModel model;
    std::vector<std::string> kept;
    std::vector<std::string> purged;
    // Taken before the loop, so the expected list already contains the textures made at start-up.
    // The local textures of the held materials are added to it as they are made.
    std::vector<std::string> textures = TextureNames();
    for (int i = 0; i < 40; ++i)
    {
        cString name = "GAME/m" + cString::FromInt(i, 2);
        cMaterial* material = Manager().CreateMaterial(name);
        ASSERT_NE(material->CreateLocalTexture("local", kTextureNormal), nullptr);
        // Held are 3, 10, 17, 24, 31, 38 and 39, seven in all, which leaves 33 to purge in runs of
        // three and six. The last one is held so that the tail of the list has to be kept after
        // many removals.
        bool held = i % 7 == 3 || i == 39;  // apart, and the last
        if (held)
        {
            // The loop index serves as the subset, so every held material has a holder of its own
            // and none pushes out another.
            model.SetSubsetMaterial(i, material);
        }
        (held ? kept : purged).push_back(name.GetText());
        if (held)
        {
            // A local texture is registered under its material's name, a slash and its own name.
            // That keeps forty textures called 'local' apart, and lets each be looked up to see
            // that it went with its material.
            textures.push_back(std::string(name.GetText()) + "/local");
        }
    }
    // The names were appended to the start-up list in order of creation, while the registry is
    // sorted by name, so the expected list is sorted before the two are compared.
    std::sort(textures.begin(), textures.end());
    Manager().PurgeUnused();
    for (const std::string& name : kept)
    {
        cMaterial* material = Material(name.c_str());
        ASSERT_NE(material, nullptr) << name;
        EXPECT_EQ(Manager().GetChildren().Find(name.c_str()), material) << name;
        EXPECT_NE(Texture((name + "/local").c_str()), nullptr) << name;
    }
    for (const std::string& name : purged)
    {
        EXPECT_EQ(Material(name.c_str()), nullptr) << name;
        EXPECT_EQ(Manager().GetChildren().Find(name.c_str()), nullptr) << name;
        EXPECT_EQ(Texture((name + "/local").c_str()), nullptr) << name;
        EXPECT_EQ(Manager().GetChildren().Find((name + "/local").c_str()), nullptr) << name;
    }
    std::vector<std::string> names = MaterialNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // 15 built-ins and 7 held ones make 22. Together with the sorted check this shows that the
    // removals left neither gaps nor stray entries.
    EXPECT_EQ(names.size(), kBuiltinMaterials + kept.size());
    EXPECT_EQ(TextureNames(), textures);
    model.Clear();
    Manager().PurgeUnused();
    EXPECT_EQ(MaterialNames().size(), kBuiltinMaterials);
}

TEST_F(ResourceManagerTest, PurgeRunsMaterialsFirst)
{
    // A texture held only by a material that the purge destroys goes in the same purge.
    cMaterial* material = Manager().CreateMaterial("temporary");
    cTexture* texture = Manager().CreateTexture("onlyonstage", 4, 4, kTextureFormatA8, kTextureNormal, false);
    material->SetStageTexture(0, texture);
    // Were textures purged first, 'onlyonstage' would still count as used by the doomed material
    // and would stay behind until the next purge.
    Manager().PurgeUnused();
    EXPECT_EQ(Material("temporary"), nullptr);
    EXPECT_EQ(Texture("onlyonstage"), nullptr);
}

// ---- Materials ------------------------------------------------------------------------------------

TEST_F(ResourceManagerTest, CreateAndAddMaterialRefuseTakenNames)
{
    Run("CreateMaterial fresh");
    cMaterial* fresh = Material("fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsManaged());
    EXPECT_EQ(fresh->GetParent(), &Manager());
    EXPECT_EQ(fresh->GetHolderCount(), 0);

    EXPECT_EQ(Manager().CreateMaterial("fresh"), nullptr);
    EXPECT_EQ(ManagerLines(), (Lines{"Cannot create material 'fresh'. Name already exists."}));

    log.Clear();
    cMaterial* clash = QNEW cMaterial();
    // AddMaterial gives no result, so a caller learns of the clash only from the log or by asking
    // IsManaged. The refusal is logged twice, once without an object name at level 0 and once
    // under the manager's name at level 3.
    Manager().AddMaterial(clash, "fresh");
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "ResourceManager: Cannot add material 'fresh'. Name already exists.");
    EXPECT_EQ(lines[0].name, "");
    EXPECT_EQ(lines[0].level, 0);
    EXPECT_EQ(lines[1].text, "Cannot add material 'fresh'. Name already exists.");
    EXPECT_EQ(lines[1].name, "ResourceManager");
    EXPECT_EQ(lines[1].level, 3);
    EXPECT_FALSE(clash->IsManaged());
    EXPECT_EQ(Material("fresh"), fresh);
    EXPECT_EQ(clash->GetParent(), &Manager());  // still made a child
    // The refused material never became managed, so it is still the test's to delete, although it
    // was filed as a child. Its going must not take the child entry of the first 'fresh' with it.
    delete clash;
    EXPECT_EQ(Manager().FindChild("fresh"), fresh);

    // A material that is managed already, or none, is left alone.
    log.Clear();
    // A managed material is not even renamed: the second name is ignored and nothing is logged.
    Manager().AddMaterial(fresh, "again");
    Manager().AddMaterial(nullptr, "none");
    EXPECT_EQ(std::string(fresh->GetName().GetText()), "fresh");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourceManagerTest, MaterialScriptsRunWithTheMaterialAsTheirModule)
{
    // Its own command, then one for the manager through the module path.
    WriteText("Data/Materials/water.qsc", "../CreateTexture water_tex 32\r\nClearStage 0\r\n");
    // The material exists before its script runs and is the module the lines are read against.
    // "../" steps up to its parent, the manager, so CreateTexture is run there, while ClearStage
    // goes to the material itself.
    Run("LoadMaterial water");
    cMaterial* water = Material("water");
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->IsManaged());
    ASSERT_NE(Texture("water_tex"), nullptr);
    EXPECT_EQ(Texture("water_tex")->GetWidth(), 32u);

    log.Clear();
    Run("LoadMaterial water");
    EXPECT_EQ(ManagerLines(), (Lines{"Cannot load material 'water'. Name already exists."}));
    EXPECT_EQ(ManagerLinesAt(3).size(), 1u);

    log.Clear();
    // Unlike a missing texture, a missing material leaves nothing registered and gives nullptr, so
    // each call looks for the script again and logs again.
    EXPECT_EQ(Manager().GetMaterial("nowhere", true), nullptr);
    EXPECT_EQ(Manager().GetMaterial("nowhere", true), nullptr);  // tried again
    EXPECT_EQ(ManagerLines(), (Lines{"Material 'nowhere' not found.", "Material 'nowhere' not found."}));
    EXPECT_EQ(Material("nowhere"), nullptr);
    // Checked after one successful load and two failed ones, so it covers the file being closed on
    // each of those paths.
    EXPECT_EQ(fileSystem->GetOpenFileCount(), 0);
}

TEST_F(ResourceManagerTest, ATextureAndAMaterialOfOneNameKeepTheirNames)
{
    cMaterial* material = Manager().CreateMaterial("shared");
    cTexture* texture = Manager().CreateTexture("shared", 4, 4, kTextureFormatA8, kTextureNormal, false);
    EXPECT_EQ(Material("shared"), material);
    EXPECT_EQ(Texture("shared"), texture);
    EXPECT_EQ(std::string(material->GetName().GetText()), "shared");
    EXPECT_EQ(std::string(texture->GetName().GetText()), "shared");
    // The two registries are separate, so both resources keep the name. The child list gives only
    // one of them for it, here the material, which was made first; the texture is not renumbered
    // to 'shared1' to make room.
    EXPECT_EQ(Manager().FindChild("shared"), material);
    EXPECT_EQ(Manager().FindChild("shared1"), nullptr);
    Manager().DestroyTexture("shared");
    EXPECT_EQ(Material("shared"), material);
    Manager().DestroyMaterialByName("shared", false);
    EXPECT_EQ(Manager().FindChild("shared"), nullptr);
}

// A registered resource renamed ("sp Name" in its script, or any SetName) is filed again under
// its new name, so the registry stays sorted and every other member is still found.
TEST_F(ResourceManagerTest, RenamedMaterialsAndTexturesAreFiledAgain)
{
    struct Case
    {
        const char* newName;
        const char* endsAs;  // the sibling unique-name rule may number it
        Lines order;         // the registry afterwards
    };
    // The renamed resource starts as 'm', between 'a' and 'z'. "zz" moves it to the end, and "0"
    // to the front because digits sort before letters. "z" is taken by a sibling, so the rename
    // ends as "z1".
    const Case cases[] = {
        {"zz", "zz", {"a", "z", "zz"}},
        {"0", "0", {"0", "a", "z"}},
        {"z", "z1", {"a", "z", "z1"}},
    };
    // Without the built-in materials and their textures, the registries hold only what the cases make.
    Manager().DestroyAllMaterials(true);
    Manager().DestroyAllTextures();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newName);
        cMaterial* a = Manager().CreateMaterial("a");
        cMaterial* z = Manager().CreateMaterial("z");
        // The script renames the very material that is being loaded, so the registry has to be put
        // in order again while LoadMaterial is still at work.
        WriteText("Data/Materials/m.qsc", std::string("sp Name ") + c.newName + "\r\n");
        Run("LoadMaterial m");
        cMaterial* renamed = Material(c.endsAs);
        ASSERT_NE(renamed, nullptr);
        EXPECT_NE(renamed, z);
        EXPECT_EQ(Material("a"), a);
        EXPECT_EQ(Material("z"), z);
        // The old name must be gone from the registry. An entry left filed under 'm' would break
        // the sorted order and with it the look-up of its neighbours.
        EXPECT_EQ(Material("m"), nullptr);
        EXPECT_EQ(MaterialNames(), c.order);
        EXPECT_EQ(Manager().FindChild(c.endsAs), renamed);
        EXPECT_EQ(Manager().FindChild("z"), z);
        EXPECT_TRUE(Manager().DestroyMaterialByName(c.endsAs, false));
        EXPECT_EQ(Manager().FindChild(c.endsAs), nullptr);

        cTexture* ta = Manager().CreateTexture("a", 4, 4, kTextureFormatA8, kTextureNormal, false);
        cTexture* tz = Manager().CreateTexture("z", 4, 4, kTextureFormatA8, kTextureNormal, false);
        cTexture* tm = Manager().CreateTexture("m", 4, 4, kTextureFormatA8, kTextureNormal, false);
        // Textures have no script here, so the rename goes through the property. It must end in
        // the same refiling and the same numbering as the script line above.
        tm->SetStringProperty("Name", c.newName);
        EXPECT_EQ(Texture(c.endsAs), tm);
        EXPECT_EQ(Texture("a"), ta);
        EXPECT_EQ(Texture("z"), tz);
        EXPECT_EQ(Texture("m"), nullptr);
        EXPECT_EQ(TextureNames(), c.order);
        Manager().DestroyTexture(c.endsAs);
        EXPECT_EQ(Texture(c.endsAs), nullptr);
        EXPECT_EQ(Texture("z"), tz);

        // Clears both registries for the next case; a leftover 'a' would make CreateMaterial
        // return nullptr there.
        Manager().DestroyAllMaterials(true);
        Manager().DestroyAllTextures();
    }

    // A material renamed to a texture's name keeps that name; the texture stays the child.
    cTexture* texture = Manager().CreateTexture("shared", 4, 4, kTextureFormatA8, kTextureNormal, false);
    cMaterial* material = Manager().CreateMaterial("mine");
    // The sibling rule that turned 'z' into 'z1' does not apply between the two kinds. The
    // material is filed as 'shared' among the materials, and the child look-up goes on giving the
    // texture, which had the name first.
    material->SetName("shared");
    EXPECT_EQ(Material("shared"), material);
    EXPECT_EQ(Texture("shared"), texture);
    EXPECT_STREQ(material->GetName().GetText(), "shared");
    EXPECT_EQ(Manager().FindChild("shared"), texture);
    EXPECT_EQ(Manager().FindChild("mine"), nullptr);
    EXPECT_TRUE(Manager().DestroyMaterialByName("shared", false));
    EXPECT_EQ(Texture("shared"), texture);
}

// ---- Commands on textures -----------------------------------------------------------------------

TEST_F(ResourceManagerTest, ClearAndCopyCommandsFindTheirTextures)
{
    // The last argument gives each texture channel data in memory, which the checks below read
    // directly. The sizes 4 and 2 differ so that a copy between them needs resampling.
    Run("CreateTexture big 4 argb32 normal 1");
    Run("CreateTexture small 2 argb32 normal 1");
    Run("CreateTexture mask 2 a8 normal 1");
    log.Clear();

    // The colour is read as alpha, red, green, blue: 80, FF, 40, 00. A byte becomes its value
    // divided by 256, so FF gives 255/256 and not 1, and 80 gives 0.5. Index 15 is the last pixel
    // of 4 by 4.
    Run("ClearTexture big 80FF4000");
    EXPECT_EQ(Texture("big")->GetChannelPlanes()[kChannelRed][0], 255 / 256.0f);
    EXPECT_EQ(Texture("big")->GetChannelPlanes()[kChannelAlpha][15], 128 / 256.0f);

    // The target comes first, so this copies 4 by 4 into 2 by 2. Without a filter name the copy is
    // refused, and the target logs it; the same line with 'point' goes through and brings over the
    // green value, 64/256.
    Run("CopyTexture small big");
    std::vector<cLoggedLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Copy from 'big' failed! Resampling needed.");
    EXPECT_EQ(lines[0].name, "small");
    EXPECT_EQ(lines[0].tag, "TEXTURE");

    log.Clear();
    Run("CopyTexture small big point");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Texture("small")->GetChannelPlanes()[kChannelGreen][3], 64 / 256.0f);

    Run("ClearChannel mask a 0.75");
    // The order is target, its channel, source, its channel: the blue of 'small' takes the 0.75
    // just written to the alpha of 'mask'. The two channels need not be of the same kind.
    Run("CopyChannel small b mask a");
    EXPECT_EQ(Texture("small")->GetChannelPlanes()[kChannelBlue][1], 0.75f);
    // The channel name 'c' reaches green but leaves alpha at the 128/256 copied earlier from
    // 'big'.
    Run("ClearChannel small c 0.125");
    EXPECT_EQ(Texture("small")->GetChannelPlanes()[kChannelGreen][2], 0.125f);
    EXPECT_EQ(Texture("small")->GetChannelPlanes()[kChannelAlpha][2], 128 / 256.0f);
    EXPECT_TRUE(log.Lines().empty());

    struct Case
    {
        const char* line;
        Lines expected;
    };
    // With two unknown names both are reported, so neither look-up is cut short by the failure of
    // the other.
    const Case cases[] = {
        {"ClearTexture nope", {"'Texture 'nope' not found. "}},
        {"ClearChannel nope a 1", {"'Texture 'nope' not found. "}},
        {"CopyTexture nope small", {"'Texture 'nope' not found. "}},
        {"CopyTexture small nope", {"'Texture 'nope' not found. "}},
        {"CopyTexture one two", {"'Texture 'one' not found. ", "'Texture 'two' not found. "}},
        {"CopyChannel one a two a", {"'Texture 'one' not found. ", "'Texture 'two' not found. "}},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        Run(c.line);
        EXPECT_EQ(ManagerLines(), c.expected) << c.line;
        EXPECT_EQ(ManagerLinesAt(3).size(), c.expected.size()) << c.line;
    }
    // Names no constant gives are refused by the texture.
    log.Clear();
    // Both textures exist, so the manager has nothing to refuse. The unknown channel and filter
    // names are passed on, and each of the three commands gives one line from the texture.
    Run("ClearChannel small z 1");
    Run("CopyChannel small a mask q");
    Run("CopyTexture small big smooth");
    EXPECT_EQ(TextsOf("TEXTURE").size(), 3u);
}

TEST_F(ResourceManagerTest, DestroyTextureCommands)
{
    Run("CreateTexture one 4");
    Run("CreateTexture two 4");
    Run("DestroyTexture one");
    // 'water_reflection_01' is not made by this test; it is among the textures present from the
    // start. The exact list shows that only 'one' was taken away.
    EXPECT_EQ(TextureNames(), (std::vector<std::string>{"two", "water_reflection_01"}));
    Run("CreateTexture three 4");
    Run("DestroyAllTextures");
    EXPECT_TRUE(TextureNames().empty());
    // With the textures gone, the children left are exactly the built-in materials, so no texture
    // stays filed as a child after it has left the registry.
    EXPECT_EQ(Manager().GetChildCount(), int(kBuiltinMaterials));
}

// ---- Generators -----------------------------------------------------------------------------------

class cCountingGenerator : public cTextureGenerator
{
public:
    // The class name is the key under which the manager finds this generator, and the word the
    // Spawn command has to give.
    cCountingGenerator() { className = "Counting"; }
    // The registered object serves as a prototype: it is not used as a generator itself but makes
    // a new one for each Spawn, already carrying the name asked for.
    cTextureGenerator* Spawn(const cString& generatorName) override
    {
        auto* generator = QNEW cCountingGenerator();
        generator->SetName(generatorName);
        return generator;
    }
};

TEST_F(ResourceManagerTest, GeneratorsSpawnOnlyFromRegisteredClasses)
{
    Run("Spawn terrain FractalTerrain");
    EXPECT_EQ(ManagerLines(),
              (Lines{"ResourceManager: Cannot spawn generator. Generator class 'FractalTerrain' not found."}));
    EXPECT_EQ(ManagerLinesAt(3).size(), 1u);
    EXPECT_EQ(Manager().FindGenerator("terrain"), nullptr);
    log.Clear();
    // Despawning a name that does not exist, or all of none, is no error and logs nothing.
    Run("Despawn terrain");
    Run("DespawnAll");
    EXPECT_TRUE(log.Lines().empty());

    ASSERT_TRUE(Manager().RegisterGeneratorClass(QNEW cCountingGenerator()));
    auto* duplicate = QNEW cCountingGenerator();
    // A second prototype of the same class name is refused, and the refused object stays with the
    // caller, which is why it is deleted here while the accepted one is not.
    EXPECT_FALSE(Manager().RegisterGeneratorClass(duplicate));
    delete duplicate;
    Run("Spawn first Counting");
    Run("Spawn second Counting");
    cTextureGenerator* first = Manager().FindGenerator("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->GetClassName().GetText()), "Counting");
    EXPECT_EQ(first->GetParent(), &Manager());
    Run("Despawn first");
    EXPECT_EQ(Manager().FindGenerator("first"), nullptr);
    EXPECT_NE(Manager().FindGenerator("second"), nullptr);
    Run("DespawnAll");
    EXPECT_EQ(Manager().GetGenerators().GetCount(), 0);
}

TEST_F(ResourceManagerTest, RenamedGeneratorsAreFiledAgain)
{
    ASSERT_TRUE(Manager().RegisterGeneratorClass(QNEW cCountingGenerator()));
    // Made out of order and with 'm' between the others, so that renaming it to 'zz' moves it past
    // 'z'. A registry that kept the old place would then miss one of the names.
    for (const char* name : {"a", "z", "m"})
    {
        Run(std::string("Spawn ") + name + " Counting");
    }
    cTextureGenerator* a = Manager().FindGenerator("a");
    cTextureGenerator* z = Manager().FindGenerator("z");
    cTextureGenerator* m = Manager().FindGenerator("m");
    ASSERT_NE(m, nullptr);
    // The script line reaches the generator as its current module.
    interpreter->Execute(m, "sp Name zz");
    EXPECT_EQ(Manager().FindGenerator("zz"), m);
    EXPECT_EQ(Manager().FindGenerator("z"), z);
    EXPECT_EQ(Manager().FindGenerator("a"), a);
    EXPECT_EQ(Manager().FindGenerator("m"), nullptr);
    EXPECT_EQ(Manager().FindChild("zz"), m);
    // The generator must go by its new name from both the generator list and the child list, and
    // 'z', the neighbour it moved past, must still be found.
    Run("Despawn zz");
    EXPECT_EQ(Manager().FindGenerator("zz"), nullptr);
    EXPECT_EQ(Manager().FindChild("zz"), nullptr);
    EXPECT_EQ(Manager().FindGenerator("z"), z);
    Run("DespawnAll");
}

TEST_F(ResourceManagerTest, GeneratorTexturesAreMadeOrRemadeAndKept)
{
    cTexture* made = cTextureGenerator::GetOrCreateTexture(16, "height", kTextureFormatA8, kTextureNormal);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKept());
    EXPECT_TRUE(made->HasChannelData());
    EXPECT_EQ(Texture("height"), made);
    // Marks one value in the channel data. If the next call with the same size, format and usage
    // remade the texture, the mark would be lost even though the pointer might be equal.
    made->GetChannelPlanes()[0][0] = 0.5f;
    EXPECT_EQ(cTextureGenerator::GetOrCreateTexture(16, "height", kTextureFormatA8, kTextureNormal), made);
    EXPECT_EQ(made->GetChannelPlanes()[0][0], 0.5f);  // reused unchanged
    // Another size, format and usage remake the same object in place. Pointers to it stay valid,
    // but its planes are new, so a pointer to channel data must not be kept across such a call.
    EXPECT_EQ(cTextureGenerator::GetOrCreateTexture(32, "height", kTextureFormatArgb32, kTextureMipmapped), made);
    EXPECT_EQ(made->GetWidth(), 32u);
    EXPECT_EQ(made->GetFormat(), kTextureFormatArgb32);
    EXPECT_NE(made->GetChannelPlanes()[3], nullptr);
    // Nothing holds or uses the texture here; the kept mark set by GetOrCreateTexture is all that
    // carries it through the purge.
    Manager().PurgeUnused();
    EXPECT_EQ(Texture("height"), made);
}

// ---- Device and editor ----------------------------------------------------------------------------

TEST_F(ResourceManagerTest, DeviceLossRemakesOnlyDefaultPoolTextures)
{
    cTexture* normal = Manager().CreateTexture("normal", 4, 4, kTextureFormatArgb32, kTextureNormal, false);
    cTexture* dynamic = Manager().CreateTexture("dynamic", 4, 4, kTextureFormatArgb32, kTextureDynamic, false);
    cTexture* target = Manager().CreateTexture("target", 4, 4, kTextureFormatArgb32, kTextureRenderTarget, false);
    cTexture* unprepared = Manager().CreateTexture("later", 4, 4, kTextureFormatArgb32, kTextureRenderTarget, false);
    // The texture 'later' is left out on purpose: it has no device texture yet, so it shows what
    // restoring does to one that was never prepared.
    for (cTexture* texture : {normal, dynamic, target})
    {
        ASSERT_TRUE(texture->Prepare());
    }
    cDeviceTexture* normalDevice = normal->GetD3DTexture();
    // Direct3D wants default-pool resources released before a device is reset. The dynamic texture
    // and the render target give up theirs, while the normal one keeps the very same device
    // texture through release and restore.
    Manager().ReleaseDeviceTextures();
    EXPECT_EQ(normal->GetD3DTexture(), normalDevice);
    EXPECT_EQ(dynamic->GetD3DTexture(), nullptr);
    EXPECT_EQ(target->GetD3DTexture(), nullptr);
    Manager().RestoreDeviceTextures();
    EXPECT_NE(dynamic->GetD3DTexture(), nullptr);
    EXPECT_NE(target->GetD3DTexture(), nullptr);
    EXPECT_NE(unprepared->GetD3DTexture(), nullptr);  // restoring prepares
    EXPECT_EQ(normal->GetD3DTexture(), normalDevice);
}

TEST_F(ResourceManagerTest, MaterialListGoesToTheEditorInRegistryOrder)
{
    Manager().CreateMaterial("GAME/Blur");
    root.sent.clear();  // the console copies its lines to the editor too
    Manager().SendMaterialList();
    ASSERT_EQ(root.sent.size(), 1u);
    EXPECT_EQ(root.sent[0].name, "materiallist");
    // Built from the registry's own names, with "GAME/Blur" put in front, so the check does not
    // depend on which built-in materials exist. Each name ends in a carriage return and a line
    // feed, the last one too.
    std::string expected = "GAME/Blur\r\n";
    for (const std::string& name : MaterialNames())
    {
        if (name != "GAME/Blur")
        {
            expected += name + "\r\n";
        }
    }
    EXPECT_EQ(root.sent[0].data, expected);  // "GAME" sorts before "SYSTEM"
    // "SYSTEM/zblended" has 15 characters and its line end 2, so the last entry has to begin 17
    // before the end of the data.
    EXPECT_EQ(root.sent[0].data.rfind("SYSTEM/zblended\r\n"), root.sent[0].data.size() - 17);

    Manager().DestroyAllMaterials(true);
    root.sent.clear();
    // An empty registry still sends its message, with empty data, so the editor can clear a list
    // it showed before.
    Manager().SendMaterialList();
    ASSERT_EQ(root.sent.size(), 1u);
    EXPECT_EQ(root.sent[0].name, "materiallist");
    EXPECT_EQ(root.sent[0].data, "");
}

// ---- Threads --------------------------------------------------------------------------------------

TEST_F(ResourceManagerTest, JobThreadMayLoadWhileTheMainThreadPurgesAndWalks)
{
    WriteQtx("shared", 4, 4);
    std::atomic<bool> done{false};
    std::thread job([&] {
        // The seven names are made and destroyed in turn: round 0 makes 'job0' and destroys
        // 'job3', and round 4 destroys 'job0'. Materials thus come and go while the other thread
        // walks them. A name still registered makes CreateMaterial return nullptr, which the check
        // below allows for.
        for (int round = 0; round < 200; ++round)
        {
            cString name = "job" + cString::FromInt(round % 7);
            {
                // A pointer handed out stays valid only while the lock keeps the purge away.
                std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
                cMaterial* material = Manager().CreateMaterial(name);
                cTexture* texture = Manager().GetTexture("shared", true);
                if (material != nullptr && texture != nullptr)
                {
                    material->SetStageTexture(round % 8, texture);
                }
            }
            // Done without the lock held by the caller, because no pointer is kept from it; the
            // manager has to guard the replacement itself. Every other round asks for channel
            // data, so both kinds of texture are replaced.
            Manager().CreateTexture(name, 8, 8, kTextureFormatA8, kTextureNormal, round % 2 == 0);
            Manager().DestroyMaterialByName("job" + cString::FromInt((round + 3) % 7), false);
        }
        done = true;
    });
    cModel model;
    int walks = 0;
    // Runs until the job is finished, but at least ten times, so the walks take place even if the
    // job ends early.
    while (!done || walks < 10)
    {
        Manager().PurgeUnused();
        {
            // The lock spans the whole walk. The other thread could otherwise change the registry
            // under the iterator, or destroy a material between reading its pointer and using it.
            std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
            for (cSearchable* entry : Manager().GetMaterials())
            {
                auto* material = static_cast<cMaterial*>(entry);
                material->Update(0.0f);
                for (int stage = 0; stage < cMaterial::kStageCount; ++stage)
                {
                    if (cTexture* texture = material->GetStageTexture(stage))
                    {
                        // Reads through the stage pointer, which a texture destroyed without
                        // detaching would leave dangling. EXPECT is used because a failing ASSERT
                        // would leave the test with the thread unjoined, and the destructor of
                        // std::thread would then end the program.
                        EXPECT_NE(texture->GetName().GetLength(), 0);
                    }
                }
            }
        }
        {
            std::lock_guard<std::recursive_mutex> guard(cResourceManager::GetMutex());
            // The material 'job1' may or may not exist at this moment. While the model holds it,
            // the other thread's unforced destruction of that name is refused, so holder records
            // are tested under both threads as well.
            model.SetSubsetMaterialByName(0, "job1");
            model.SetSubsetTexture(0, Manager().GetTexture("shared", true), 0);
        }
        walks++;
    }
    // The job refers to locals of this test, so it has to end before they do. After the join a
    // single thread is left, and the clearing and last purge need no lock.
    job.join();
    model.Clear();
    Manager().PurgeUnused();
    for (const std::string& name : MaterialNames())
    {
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix. With the model cleared, no 'job' material has a holder, and only names under
        // "SYSTEM/" may be left.
        EXPECT_EQ(name.rfind("SYSTEM/", 0), 0u) << name;
    }
}
}  // namespace
