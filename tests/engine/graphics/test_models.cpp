/*
 * Drives models through their public calls and checks the state they report: colour fades and
 * rebuild marks, vertex and index storage, transform updates, and the holds that models take on
 * materials and textures. Cases on the plain fixture need no display; cases on the resource
 * fixture open a headless one first and take materials and textures from its renderer's resource
 * manager. Both fixtures check the heap, so models made with QNEW are deleted before their test
 * ends. Holder counts are read both while models live and after they are cleared or deleted, since
 * a hold that outlives its model would leave a resource pointing at freed memory.
 */
#include <gtest/gtest.h>

#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDeviceBuffer.h"
#include "source/base/Color.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
class cModelTest : public cHeapCheckedTest
{
};

// A model that counts its rebuilds (the base clears the mark).
class cCountingModel : public cModel
{
public:
    // Counts first and then runs the base rebuild, which has to stay: without it the mark would
    // remain set and the checks on IsMarkedForRebuild would fail.
    void Rebuild() override
    {
        rebuilds++;
        cModel::Rebuild();
    }
    int rebuilds = 0;
};

TEST_F(cModelTest, FadeReachesItsEndExactlyOnceTheTimeIsUp)
{
    cCountingModel model;
    model.FadeColor(0xFF000000, 0xFFFFFFFF, 1.0f);
    // The steps are binary fractions, so 0.25 + 0.5 + 0.25 adds up to exactly 1.0 without
    // rounding. With steps such as 0.1 the sum could miss the duration by a hair, and the exact
    // colour comparisons could fail.
    const float steps[] = {0.25f, 0.5f};
    float elapsed = 0.0f;
    for (float step : steps)
    {
        model.Update(step);
        elapsed += step;
        EXPECT_EQ(model.GetModelColor(), LerpColor(0xFF000000, 0xFFFFFFFF, elapsed));
        EXPECT_TRUE(model.IsFading());
    }
    model.Update(0.25f);  // elapsed reaches the duration
    EXPECT_EQ(model.GetModelColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(model.IsFading());
    EXPECT_TRUE(model.IsMarkedForRebuild());
    // The update carries out the pending rebuild and so clears the mark. Only then does an unset
    // mark after the next Update prove that the finished fade no longer touches the model.
    model.UpdateTransform(cMatrix(), false);
    model.Update(0.5f);  // nothing runs any more
    EXPECT_FALSE(model.IsMarkedForRebuild());
    EXPECT_EQ(model.GetModelColor(), 0xFFFFFFFFu);
}

TEST_F(cModelTest, SetColorWithTheCurrentColourOnlyCancelsAFade)
{
    cCountingModel model;
    model.SetColor(0xFF112233);
    // Uses up the rebuild that the new colour asked for, so that the mark is clear and a later one
    // could only come from the calls below.
    model.UpdateTransform(cMatrix(), false);
    ASSERT_EQ(model.rebuilds, 1);
    // No Update follows, so the fade is running while the colour is still its start colour. That
    // makes the next SetColor a call with an unchanged colour, which must end the fade without
    // asking for a rebuild.
    model.FadeColor(0xFF112233, 0xFF000000, 2.0f);
    model.SetColor(0xFF112233);
    EXPECT_FALSE(model.IsFading());
    EXPECT_FALSE(model.IsMarkedForRebuild());
    // One second is half of the two-second fade, so a fade that had survived would show here as a
    // colour halfway to black.
    model.Update(1.0f);
    EXPECT_EQ(model.GetModelColor(), 0xFF112233u);
}

TEST_F(cModelTest, VertexAndIndexCountsStayWithinTheStorage)
{
    cModel model;
    model.SetVertexFormat(kVertexColorUv);
    model.SetVertexCapacity(4);
    // A vertex of this format takes 24 bytes, so four take 96.
    EXPECT_EQ(model.GetVertexCapacityBytes(), 96);
    // The last argument says whether the storage may grow. With false a count of 10 is cut to the
    // capacity of 4; with true the same count enlarges the storage to 10 vertices, or 240 bytes.
    model.SetVertexCount(10, false);
    EXPECT_EQ(model.GetVertexCount(), 4);
    model.SetVertexCount(10, true);
    EXPECT_EQ(model.GetVertexCount(), 10);
    EXPECT_EQ(model.GetVertexBytes(), 240);
    model.SetVertexCapacity(2);  // shrinking cuts the count
    EXPECT_EQ(model.GetVertexCount(), 2);
    // A negative count is taken as 0, even when growing is allowed.
    model.SetVertexCount(-5, true);
    EXPECT_EQ(model.GetVertexCount(), 0);

    model.SetSubsetIndexCount(2, 6, false);  // names a subset past the end: it is made
    // Subset numbers start at 0, so naming subset 2 makes three. Its count stays 0 because it has
    // no index storage yet and the call may not grow it.
    EXPECT_EQ(model.GetSubsetCount(), 3);
    EXPECT_EQ(model.GetSubsetIndexCount(2), 0);
    model.SetSubsetIndexCount(2, 6, true);
    EXPECT_EQ(model.GetSubsetIndexCount(2), 6);
    // Six indices of 2 bytes each. The subset stores bytes rather than a count, so the switch to
    // 4-byte indices below turns the same 12 bytes into 3 indices.
    EXPECT_EQ(model.GetSubset(2)->indexBytes, 12);
    model.SetIndexFormat(kIndex32);
    EXPECT_EQ(model.GetSubsetIndexCount(2), 3);  // the bytes are read in the new size
    EXPECT_EQ(model.GetSubset(7), nullptr);
    EXPECT_EQ(model.GetSubset(-1), nullptr);

    // Stray subset numbers neither grow the list without bound nor reach past it.
    const int stray[] = {-1, cModel::kMaxSubsets, 1 << 30};
    // The values are the nearest number below the range, the first one past its end, and one far
    // beyond it. Setters must ignore them, and getters must answer 0 or null.
    for (int subset : stray)
    {
        model.SetSubsetIndexCount(subset, 6, true);
        model.SetSubsetTexture(subset, nullptr, 0);
        model.SetSubsetMaterial(subset, nullptr);
        EXPECT_EQ(model.GetSubsetIndexCount(subset), 0);
        EXPECT_EQ(model.GetSubsetIndexData(subset), nullptr);
    }
    EXPECT_EQ(model.GetSubsetCount(), 3);
}

// Exposes the kinds' storage call.
class cReservingModel : public cModel
{
public:
    using cModel::ReserveGeometry;
};

// Kinds reserve the same counts at every rebuild; a repeat must keep the storage and the counts,
// and any other count (or one the caller changed meanwhile) must still take effect.
TEST_F(cModelTest, ReservingTheCountsInUseKeepsTheStorageAndOtherCountsStillApply)
{
    cReservingModel model;
    model.SetVertexFormat(kVertexColorUv);
    // The arguments are the vertex count, the subset and that subset's index count. The pointers
    // read next are the reference for the cases that must keep their storage.
    model.ReserveGeometry(4, 0, 6);
    const uint8_t* vertices = model.GetVertexData();
    const uint8_t* indices = model.GetSubsetIndexData(0);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    struct cCase
    {
        const char* what;
        int vertexCountBefore;  // -1: leave it
        int indexCountBefore;
        int vertices, subset, indices;
        int expectVertices, expectIndices, expectSubsets;
        bool sameStorage;
    };
    // The cases run in order on one model, each starting from what the last one left: "back up
    // within the storage" relies on "fewer" having kept the larger storage. Cases that compare
    // storage must come before "more", because the index pointer is taken once, before the loop.
    // Where sameStorage is false the addresses are not compared at all.
    const cCase cases[] = {
        {"repeat", -1, -1, 4, 0, 6, 4, 6, 1, true},
        {"vertex count cut meanwhile", 2, -1, 4, 0, 6, 4, 6, 1, true},
        {"index count cut meanwhile", -1, 3, 4, 0, 6, 4, 6, 1, true},
        {"fewer", -1, -1, 3, 0, 3, 3, 3, 1, true},
        {"back up within the storage", -1, -1, 4, 0, 6, 4, 6, 1, true},
        {"more", -1, -1, 8, 0, 12, 8, 12, 1, false},
        {"another subset", -1, -1, 8, 2, 12, 8, 12, 3, false},
        {"nothing", -1, -1, 0, 0, 0, 0, 0, 3, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.vertexCountBefore >= 0)
        {
            // Cuts the count behind the back of ReserveGeometry while the storage stays. A
            // shortcut that remembered only the last request would take the next call for a repeat
            // and leave the count at 2.
            model.SetVertexCount(c.vertexCountBefore, false);
        }
        if (c.indexCountBefore >= 0)
        {
            model.SetSubsetIndexCount(0, c.indexCountBefore, false);
        }
        vertices = model.GetVertexData();
        model.ReserveGeometry(c.vertices, c.subset, c.indices);
        EXPECT_EQ(model.GetVertexCount(), c.expectVertices);
        EXPECT_EQ(model.GetSubsetIndexCount(c.subset), c.expectIndices);
        // Reserving nothing empties the counts but removes no subset, so the last case still
        // expects the 3 made by the case before it.
        EXPECT_EQ(model.GetSubsetCount(), c.expectSubsets);
        if (c.sameStorage)
        {
            EXPECT_EQ(model.GetVertexData(), vertices);
            EXPECT_EQ(model.GetSubsetIndexData(0), indices);
        }
    }
    // A new vertex format makes the same count a different number of bytes.
    model.ReserveGeometry(4, 0, 6);
    model.SetVertexFormat(kVertexColor);
    model.ReserveGeometry(4, 0, 6);
    // Four vertices take 96 bytes at the old stride of 24 and 64 at the new stride of 16, so a
    // repeat has to be recognised by its size in bytes as well as by its count.
    EXPECT_EQ(model.GetVertexBytes(), 4 * int(GetVertexFormatStride(kVertexColor)));
}

TEST_F(cModelTest, TransformUpdateMarksSubsetsUnlessTheModelStandsStill)
{
    cModel model;
    model.EnsureSubsets(3);
    model.SetTranslation(1, 2, 3);
    cMatrix parent;
    parent.SetTranslation(cVector{10, 0, 0});
    // The world matrix is computed even when the flag is false: (10, 0, 0) + (1, 2, 3) gives (11,
    // 2, 3). The flag decides only whether the subsets are marked visible.
    model.UpdateTransform(parent, false);
    EXPECT_FALSE(model.GetSubset(0)->visible);
    EXPECT_EQ(model.GetWorldMatrix().GetTranslation(), (cVector{11, 2, 3}));
    model.UpdateTransform(parent, true);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(model.GetSubset(i)->visible) << i;
        // Reset by hand, so that the update further down would be caught if it set the flag again.
        model.GetSubset(i)->visible = false;
    }
    // A model that does not follow its transform skips the whole update: the world matrix keeps
    // its old place although the parent moved, no subset is marked, and the pending rebuild stays
    // pending.
    model.SetFollowsTransform(false);
    model.MarkForRebuild();
    parent.SetTranslation(cVector{20, 0, 0});
    model.UpdateTransform(parent, true);
    EXPECT_EQ(model.GetWorldMatrix().GetTranslation(), (cVector{11, 2, 3}));
    EXPECT_FALSE(model.GetSubset(0)->visible);
    EXPECT_TRUE(model.IsMarkedForRebuild());
}

TEST_F(cModelTest, TheFirstSubsetIsPartOfTheModelAndComesBackEmptyAfterAClear)
{
    const uint32_t mark = MemGlobalHeap().Mark();
    auto* model = QNEW cModel();
    const auto* begin = reinterpret_cast<const char*>(model);
    // Compares addresses to tell whether a subset lies within the model object itself or was
    // allocated apart from it.
    auto inside = [&](const cModelSubset* subset) {
        const auto* at = reinterpret_cast<const char*>(subset);
        return at >= begin && at < begin + sizeof(cModel);
    };
    cModelSubset* first = model->GetSubset(0);
    EXPECT_TRUE(inside(first));
    EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), 1);  // the model alone
    model->EnsureSubsets(3);
    EXPECT_FALSE(inside(model->GetSubset(1)));
    EXPECT_FALSE(inside(model->GetSubset(2)));
    for (int subset = 0; subset < 3; ++subset)
    {
        model->SetSubsetIndexCapacity(subset, 6);
        model->SetSubsetIndexCount(subset, 6, false);
    }
    // The joined name takes a heap allocation of its own, which is the last term of the sum below.
    first->name = cString("part") + cString::FromInt(0);
    first->visible = true;
    // The model, two subsets, the list past its room of two, three index lists and the name.
    EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), 1 + 2 + 1 + 3 + 1);

    model->Clear();
    EXPECT_EQ(model->GetSubsetCount(), 0);
    // Of the eight allocations only the model and its list remain; the two separate subsets, the
    // three index lists and the name are freed.
    EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), 2);  // the list keeps its storage
    model->EnsureSubsets(2);
    // The same embedded object is handed out again. No constructor runs for it a second time, so
    // its old name, visibility and indices have to be reset explicitly.
    EXPECT_EQ(model->GetSubset(0), first);
    EXPECT_TRUE(first->name.IsEmpty());
    EXPECT_FALSE(first->visible);
    EXPECT_EQ(first->indexData, nullptr);
    EXPECT_EQ(model->GetSubsetIndexCount(0), 0);
    EXPECT_EQ(model->GetSubsetIndexCount(1), 0);
    delete model;  // the fixture checks that nothing is left
}

// A model never given a material or texture is on no holder list: it is cleared and deleted
// while another thread holds the resource lock, without waiting for it (it would wait forever).
TEST_F(cModelTest, AModelWithoutResourcesClearsWhileAnotherThreadHoldsTheResourceLock)
{
    std::mutex gate;
    std::condition_variable changed;
    bool held = false;
    bool done = false;
    // The lock must be held by another thread, because the mutex is recursive and would let its
    // own owner straight through.
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> resources(cResourceManager::GetMutex());
        std::unique_lock<std::mutex> lock(gate);
        held = true;
        changed.notify_all();
        // Waiting gives up the gate but not the resource lock, which stays held until done is set
        // and the thread function returns.
        changed.wait(lock, [&] { return done; });
    });
    {
        // The model must not be touched before the resource lock is known to be held, or the test
        // could pass without any contention.
        std::unique_lock<std::mutex> lock(gate);
        changed.wait(lock, [&] { return held; });
    }
    auto* model = QNEW cRectangle;
    model->SetSize(4.0f, 4.0f);
    model->Rebuild();
    model->EnsureSubsets(2);
    model->Clear();
    EXPECT_EQ(model->GetSubsetCount(), 0);
    delete model;
    {
        std::lock_guard<std::mutex> lock(gate);
        // Set under the gate, so that the holder cannot check the flag, find it false and then
        // miss the notification.
        done = true;
    }
    changed.notify_all();
    holder.join();
}

class cModelResourceTest : public cHeapCheckedTest
{
protected:
    // Opening the display in the constructor makes the renderer and its resource manager available
    // before a test body runs.
    cModelResourceTest() { display.Open(320, 240); }

    cResourceManager& Resources() { return *display.Renderer().GetResourceManager(); }
    cMaterial* Material(const char* name) { return Resources().GetMaterial(name, false); }

    // Declared before the display, so it is constructed first and destroyed last and spans the
    // display's whole life.
    cLogCapture log;
    cHeadlessDisplay display;
};

TEST_F(cModelResourceTest, UnknownMaterialNamesFallBackToTheDefault)
{
    cMaterial* fallback = Material("SYSTEM/default");
    ASSERT_NE(fallback, nullptr);
    {
        cModel model;
        model.EnsureSubsets(3);
        model.SetMaterialByName("no such material");
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(model.GetSubsetMaterial(i), fallback) << i;
        }
        // Holds are counted per subset, not per model. Giving subset 1 another material therefore
        // takes the default from 3 holders to 2 and brings the blended one to 1.
        EXPECT_EQ(fallback->GetHolderCount(), 3);
        model.SetSubsetMaterialByName(1, "SYSTEM/blended");
        EXPECT_EQ(model.GetSubsetMaterialName(1), "SYSTEM/blended");
        EXPECT_EQ(fallback->GetHolderCount(), 2);
        EXPECT_EQ(Material("SYSTEM/blended")->GetHolderCount(), 1);

        cModel single;
        single.SetSubsetMaterialByName(2, "SYSTEM/lighted");
        // Naming subset 2 makes subsets 0 and 1 as well, and those are left without a material
        // instead of getting the default.
        EXPECT_EQ(single.GetSubsetCount(), 3);
        EXPECT_EQ(single.GetSubsetMaterial(1), nullptr);
        EXPECT_EQ(Material("SYSTEM/lighted")->GetHolders()[0].subset, 2);
    }
    // Every hold ends with the models.
    EXPECT_EQ(fallback->GetHolderCount(), 0);
    EXPECT_EQ(Material("SYSTEM/blended")->GetHolderCount() + Material("SYSTEM/lighted")->GetHolderCount(), 0);
}

TEST_F(cModelResourceTest, WithoutTheDefaultMaterialNothingChanges)
{
    cModel model;
    model.SetSubsetMaterial(0, Material("SYSTEM/lighted"));
    ASSERT_TRUE(Resources().DestroyMaterialByName("SYSTEM/default", true));
    // Neither the name nor the default can be found now, so the subset must keep the material it
    // has rather than lose it.
    model.SetMaterialByName("no such material");
    EXPECT_EQ(model.GetSubsetMaterialName(0), "SYSTEM/lighted");
}

TEST_F(cModelResourceTest, SameManagedTextureTwiceLeavesOneHolderRecord)
{
    cTexture* texture = Resources().GetTexture("missing_texture", true);  // managed, without file
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->IsManaged());
    {
        cModel model;
        model.SetSubsetTexture(0, texture, 1);
        // Setting the same texture at the same stage again must not add a second record, or one
        // release would leave the texture held for good.
        model.SetSubsetTexture(0, texture, 1);
        ASSERT_EQ(texture->GetModelHolders().GetCount(), 1);
        EXPECT_EQ(texture->GetModelHolders()[0].stage, 1);
        // Replaces the texture at stage 1, which ends the hold on the first one. It is then taken
        // again at stage 2, so that the end of the scope has a hold to release.
        model.SetTextureByName("also_missing", 1);
        EXPECT_EQ(texture->GetModelHolders().GetCount(), 0);
        model.SetTextureByName("missing_texture", 2);
        EXPECT_EQ(model.GetSubsetTexture(0, 2), texture);
    }
    // Mended: clearing the model ends its texture holds too.
    EXPECT_EQ(texture->GetModelHolders().GetCount(), 0);
    Resources().PurgeUnused();
    // Passing false looks the texture up without creating it, so null proves that the purge
    // removed it.
    EXPECT_EQ(Resources().GetTexture("missing_texture", false), nullptr);
}

// Unmanaged textures take no holder records, but a purge still spares one a model shows.
TEST_F(cModelResourceTest, PurgeSparesUnmanagedTexturesThatModelsShow)
{
    cTexture* texture = Resources().CreateTexture("made", 64, 64, kTextureFormatArgb32, kTextureNormal, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_FALSE(texture->IsManaged());
    auto* model = QNEW cRectangle;
    model->SetTexture(texture);
    EXPECT_EQ(texture->GetModelHolders().GetCount(), 0);
    Resources().PurgeUnused();
    EXPECT_EQ(Resources().GetTexture("made", false), texture);
    // Taking the texture off and putting it back must balance. A use left over from either step
    // would make the purge after the delete spare the texture.
    model->SetSubsetTexture(0, nullptr, 0);
    model->SetSubsetTexture(0, texture, 0);
    delete model;
    Resources().PurgeUnused();
    EXPECT_EQ(Resources().GetTexture("made", false), nullptr);
}

// A resource destroyed while held lets go of the models first; they are left without it.
TEST_F(cModelResourceTest, DestroyedResourcesAreForgottenByTheirModels)
{
    cMaterial* material = Resources().CreateMaterial("TEST/doomed");
    cTexture* texture = Resources().GetTexture("doomed_texture", true);
    cModel model;
    model.EnsureSubsets(2);
    // Both subsets hold the material, so destroying it has to clear two places. The texture sits
    // on one subset at stage 3, away from the first subset and stage.
    model.SetMaterial(material);
    model.SetSubsetTexture(1, texture, 3);
    ASSERT_TRUE(Resources().DestroyMaterial(material, true));
    Resources().DestroyTexture("doomed_texture");
    EXPECT_EQ(model.GetSubsetMaterial(0), nullptr);
    EXPECT_EQ(model.GetSubsetMaterial(1), nullptr);
    EXPECT_EQ(model.GetSubsetTexture(1, 3), nullptr);
    model.Clear();  // releases nothing that is gone
    EXPECT_EQ(model.GetSubsetCount(), 0);
}

// A model that showed resources releases every hold when cleared, and one given new ones after
// a clear releases those too.
TEST_F(cModelResourceTest, AClearReleasesEveryHoldAndAClearedModelHoldsAnew)
{
    cMaterial* blended = Material("SYSTEM/blended");
    cTexture* texture = Resources().GetTexture("held_texture", true);
    ASSERT_NE(blended, nullptr);
    ASSERT_NE(texture, nullptr);
    auto* model = QNEW cModel;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Clear leaves no subsets, so each round has to make them again before SetMaterial finds
        // any to set.
        model->EnsureSubsets(2);
        model->SetMaterial(blended);
        model->SetSubsetTexture(1, texture, 2);
        EXPECT_EQ(blended->GetHolderCount(), 2);
        EXPECT_EQ(texture->GetModelHolders().GetCount(), 1);
        model->Clear();
        EXPECT_EQ(blended->GetHolderCount(), 0);
        EXPECT_EQ(texture->GetModelHolders().GetCount(), 0);
    }
    // Held again, then deleted: the destructor's clear lets go as well.
    model->SetSubsetMaterial(0, blended);
    EXPECT_EQ(blended->GetHolderCount(), 1);
    delete model;
    EXPECT_EQ(blended->GetHolderCount(), 0);
}

// Device buffers are processor copies: the model fills them through its locks wherever it is
// built, and nothing changes while no device exists.
TEST_F(cModelResourceTest, DeviceBuffersHoldVerticesAndIndicesBehindLocks)
{
    cModel model;
    // Chosen before any capacity is set, so that the storage made below is a device buffer from
    // the start.
    model.UseDeviceBuffers();
    model.SetVertexFormat(kVertexColor);
    model.SetVertexCapacity(3);
    model.SetVertexCount(3, false);
    ASSERT_NE(model.GetVertexBuffer(), nullptr);
    EXPECT_EQ(model.GetVertexBuffer()->GetSize(), 48u);
    // The data pointer is valid only between lock and unlock; outside a lock it is null even
    // though the buffer exists. The size checked above is 3 vertices of 16 bytes.
    EXPECT_EQ(model.GetVertexData(), nullptr);
    model.LockVertices();
    ASSERT_NE(model.GetVertexData(), nullptr);
    // Writes the last vertex of the old buffer, so a copy that stopped short when the capacity
    // grows would be noticed.
    reinterpret_cast<cColorVertex*>(model.GetVertexData())[2].color = 0xFF00FF00;
    model.UnlockVertices();
    EXPECT_EQ(model.GetVertexData(), nullptr);
    model.SetVertexCapacity(5);  // the contents move to the larger buffer
    model.LockVertices();
    EXPECT_EQ(reinterpret_cast<cColorVertex*>(model.GetVertexData())[2].color, 0xFF00FF00u);
    model.UnlockVertices();

    model.SetSubsetIndexCount(0, 3, true);
    ASSERT_NE(model.GetSubset(0)->indexBuffer, nullptr);
    EXPECT_EQ(model.GetSubset(0)->indexBuffer->GetIndexFormat(), DeviceFormat::Index16);
    // Left locked on purpose, so that Clear meets a buffer that is still in use.
    model.LockSubsetIndices(0);
    EXPECT_NE(model.GetSubsetIndexData(0), nullptr);
    model.Clear();  // unlocks and frees
    EXPECT_EQ(model.GetVertexBuffer(), nullptr);

    // The first model has been cleared by now and has given up its vertex buffer. Without a device
    // a capacity request is refused as a whole: it reports 0 bytes and no buffer.
    display.Renderer().ReleaseDevice();
    cModel early;
    early.UseDeviceBuffers();
    early.SetVertexCapacity(4);
    EXPECT_EQ(early.GetVertexCapacityBytes(), 0);
    EXPECT_EQ(early.GetVertexBuffer(), nullptr);
}

// Models are built on the job thread while the main thread draws frames.
TEST_F(cModelResourceTest, ModelsBuiltOnAnotherThreadTakeTheirMaterials)
{
    std::vector<cRectangle*> built(50, nullptr);
    std::thread job([&]() {
        // Iterates by reference, so the pointers land in the vector. The vector already has its 50
        // places, and the main thread does not read them before the join.
        for (cRectangle*& rectangle : built)
        {
            rectangle = QNEW cRectangle;
            rectangle->SetSize(10, 10);
            rectangle->MarkForRebuild();
            rectangle->SetMaterialByName("SYSTEM/blended");
            rectangle->UpdateTransform(cMatrix(), false);  // shown only once the world is handed over
        }
    });
    // Frames are drawn while the job runs, so taking a material and drawing can overlap.
    for (int frame = 0; frame < 20; ++frame)
    {
        display.Renderer().Frame(0.01f);
    }
    job.join();
    // Each rectangle takes one hold, so 50 proves that none was lost to the overlap. The count is
    // read after the join, when no other thread changes it.
    EXPECT_EQ(Material("SYSTEM/blended")->GetHolderCount(), 50);
    for (cRectangle* rectangle : built)
    {
        delete rectangle;
    }
    EXPECT_EQ(Material("SYSTEM/blended")->GetHolderCount(), 0);
}
}  // namespace
