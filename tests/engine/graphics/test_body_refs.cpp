// A registered reference tells its holder when the body it names is about to go, and only
// then; it follows reassignment, leaves with a deleted holder, is cleared when its body is
// deleted untold, and never dangles, even for a holder that fails to forget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/cBody.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

namespace
{
// Holds two references and writes down what it is told; a careless one keeps them.
class cHolder : public cBody
{
public:
    void ForgetEntity(const cBody* gone) override
    {
        told.push_back(gone);
        if (careless)
        {
            return;
        }
        if (first.Is(gone))
        {
            first = nullptr;
        }
        if (second.Is(gone))
        {
            second = nullptr;
        }
    }

    cBodyRef<cBody> first{this};
    cBodyRef<cBody> second{this};
    std::vector<const cBody*> told;
    bool careless = false;
};

// A body behind another base, so its address as a body differs from its own.
struct cPadding
{
    virtual ~cPadding() = default;
    double padding[3] = {};
};
class cOffsetBody : public cPadding, public cBody
{
};

class cBodyRefTest : public cHeapCheckedTest
{
};

TEST_F(cBodyRefTest, ADyingBodyTellsEachHolderOnceAndNoOtherBody)
{
    cBody target;
    cHolder both;
    cHolder one;
    cHolder other;
    cBody elsewhere;
    both.first = &target;
    both.second = &target;
    one.second = &target;
    other.first = &elsewhere;
    EXPECT_EQ(target.CountReferrers(), 3);

    target.TellReferrers();

    EXPECT_EQ(both.told, (std::vector<const cBody*>{&target}));
    EXPECT_EQ(one.told, (std::vector<const cBody*>{&target}));
    EXPECT_TRUE(other.told.empty());
    EXPECT_EQ(both.first, nullptr);
    EXPECT_EQ(both.second, nullptr);
    EXPECT_EQ(one.second, nullptr);
    EXPECT_EQ(other.first.Get(), &elsewhere);
    EXPECT_FALSE(target.HasReferrers());
    EXPECT_EQ(elsewhere.CountReferrers(), 1);
}

TEST_F(cBodyRefTest, AReferenceRegistersWithWhatItNamesNow)
{
    cBody a;
    cBody b;
    cHolder holder;
    struct cStep
    {
        const char* what;
        cBody* first;   // what holder.first is set to
        cBody* second;  // what holder.second is set to
        int countA;
        int countB;
    };
    const cStep steps[] = {
        {"first to a", &a, nullptr, 1, 0},
        {"second to a too", &a, &a, 2, 0},
        {"first again to a", &a, &a, 2, 0},
        {"first moves to b", &b, &a, 1, 1},
        {"second moves to b", &b, &b, 0, 2},
        {"both cleared", nullptr, nullptr, 0, 0},
    };
    for (const cStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        holder.first = step.first;
        holder.second = step.second;
        EXPECT_EQ(holder.first.Get(), step.first);
        EXPECT_EQ(a.CountReferrers(), step.countA);
        EXPECT_EQ(b.CountReferrers(), step.countB);
    }
    // One reference copied into another names the same body and registers once more.
    holder.first = &a;
    holder.second = holder.first;
    EXPECT_EQ(holder.second.Get(), &a);
    EXPECT_EQ(a.CountReferrers(), 2);
    holder.first = &b;
    b.TellReferrers();
    EXPECT_EQ(holder.told, (std::vector<const cBody*>{&b}));
    EXPECT_EQ(holder.second.Get(), &a);
}

TEST_F(cBodyRefTest, NothingDanglesWhicheverGoesFirst)
{
    // The holder first: its references leave the bodies' lists.
    auto* target = QNEW cBody;
    auto* holder = QNEW cHolder;
    auto* stays = QNEW cHolder;
    holder->first = target;
    stays->first = target;
    delete holder;
    EXPECT_EQ(target->CountReferrers(), 1);
    target->TellReferrers();
    EXPECT_EQ(stays->told, (std::vector<const cBody*>{target}));

    // The body first, untold (everything goes): the references it leaves read null.
    stays->first = target;
    stays->second = target;
    delete target;
    EXPECT_EQ(stays->first, nullptr);
    EXPECT_EQ(stays->second, nullptr);
    EXPECT_EQ(stays->told.size(), 1u);
    delete stays;
}

TEST_F(cBodyRefTest, AHolderThatKeepsAReferenceIsLoggedAndLosesIt)
{
    cLogCapture log;
    cBody target;
    target.SetName("Doomed");
    cHolder careless;
    careless.SetName("Careless");
    careless.careless = true;
    careless.first = &target;
    careless.second = &target;
    cHolder careful;
    careful.first = &target;

    target.TellReferrers();

    EXPECT_EQ(careless.first, nullptr);
    EXPECT_EQ(careless.second, nullptr);
    EXPECT_EQ(careless.told.size(), 1u);
    EXPECT_EQ(careful.told.size(), 1u);
    EXPECT_FALSE(target.HasReferrers());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text,
              "Cannot keep a reference to 'Doomed' that is about to be deleted. Reference cleared.");
    EXPECT_EQ(log.Lines()[0].name, "Careless");
}

TEST_F(cBodyRefTest, AReferenceReadsBackTheClassItHoldsBehindAnotherBase)
{
    cOffsetBody target;
    ASSERT_NE(static_cast<void*>(&target), static_cast<void*>(static_cast<cBody*>(&target)));
    struct cOffsetHolder : public cBody
    {
        cBodyRef<cOffsetBody> held{this};
    } holder;
    holder.held = &target;
    EXPECT_EQ(holder.held.Get(), &target);
    EXPECT_TRUE(holder.held.Is(&target));
    EXPECT_EQ(holder.held.GetBody(), static_cast<cBody*>(&target));
    EXPECT_EQ(target.CountReferrers(), 1);
}
}  // namespace
