/*
 * Checks a list that keeps named objects sorted by name, renumbers an object whose name is taken,
 * and can hold a second view ordered by priority. Most tests build cNamed objects, put them in
 * with Add and read the result back through Names, Find, FindIndex or the priority view. Two long
 * seeded runs compare the chosen names with a reference that counts up one name at a time. The
 * list holds plain pointers and its destructor deletes nothing, so the tests own the objects
 * unless they call DeleteAll, and empty the list before owners that die first.
 */
#include "source/base/cSearchableList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "source/base/cRandom.h"
#include "tests/support/cHeapLeakCheck.h"

namespace
{
class cSearchableListTest : public cHeapCheckedTest
{
};

// Counts its destructor runs, which is how the tests tell whether the list deleted its objects or
// merely let go of them.
class cNamed : public cSearchable
{
public:
    explicit cNamed(const char* text, int key = 0)
    {
        SetName(text);
        SetPriority(key);
    }
    ~cNamed() override { ++destroyed; }
    static int destroyed;
};
// One counter for the whole program: cNamed objects on a test's stack raise it too, so a test that
// reads it sets it to zero first.
int cNamed::destroyed = 0;

// Copies the names in list order, so one comparison with a vector checks both which names are held
// and how they are sorted.
std::vector<std::string> Names(const cSearchableList& list)
{
    std::vector<std::string> names;
    for (const cSearchable* object : list)
    {
        names.emplace_back(object->GetName().GetText());
    }
    return names;
}

TEST_F(cSearchableListTest, TakenNamesCountUpTheirTrailingDigits)
{
    struct Case
    {
        std::string name;
        std::string next;
    };
    // "Body" has no digits and gets a 1. In "Body09" the 9 carries into the 0, giving "Body10" at
    // the same width, while "Body99" carries out of its last digit and grows to "Body100". In
    // "a0b19" the 0 is not part of the trailing digits and stays.
    const Case cases[] = {
        {"Body", "Body1"},
        {"Body1", "Body2"},
        {"Body09", "Body10"},
        {"Body9", "Body10"},
        {"Body99", "Body100"},
        {"", "1"},
        {"007", "008"},
        {"999", "1000"},
        {"a0b19", "a0b20"},
        // Longer than any integer: counted as text.
        {"cell" + std::string(30, '9'), "cell1" + std::string(30, '0')},
        {"123456789012345678901234567890", "123456789012345678901234567891"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cString name(c.name.c_str());
        cSearchableList::NextUniqueName(name);
        EXPECT_STREQ(name.GetText(), c.next.c_str());
        // A carry can lengthen the text, and the text comparison above stops at the terminator, so
        // the stored length is checked by itself.
        EXPECT_EQ(name.GetStoredLength(), int(c.next.size()));
    }
}

TEST_F(cSearchableListTest, AddRenumbersUntilTheNameIsFree)
{
    cNamed body1("Body"), body2("Body"), body3("Body");
    cNamed nine1("Body99"), nine2("Body99");
    cNamed zero1("Body09"), zero2("Body09");
    cNamed empty1(""), empty2("");
    cSearchableList list;
    // An empty list answers -1, not the place 0 where the name would go.
    EXPECT_EQ(list.FindIndex("Body"), -1);
    // The order matters: the first object of a name keeps it and the later ones count on. body3
    // passes "Body" and "Body1", both taken by then, and ends at "Body2".
    for (cNamed* object : {&body1, &body2, &body3, &nine1, &nine2, &zero1, &zero2, &empty1, &empty2})
    {
        list.Add(object);
    }
    EXPECT_STREQ(body2.GetName().GetText(), "Body1");
    EXPECT_STREQ(body3.GetName().GetText(), "Body2");
    EXPECT_STREQ(nine2.GetName().GetText(), "Body100");
    EXPECT_STREQ(zero2.GetName().GetText(), "Body10");
    EXPECT_STREQ(empty2.GetName().GetText(), "1");
    // The order is that of text, not of numbers: "Body10" and "Body100" come before "Body2"
    // because '1' is less than '2'.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"", "1", "Body", "Body09", "Body1", "Body10", "Body100",
                                                      "Body2", "Body99"}));
    EXPECT_EQ(list.Find("Body10"), &zero2);
    EXPECT_EQ(list.Find(cString("Body100")), &nine2);
    EXPECT_EQ(list.Find(""), &empty1);
    EXPECT_EQ(list.Find("Body3"), nullptr);
    EXPECT_EQ(list.Find("zzz"), nullptr);
}

// Renumbering resumes where the last run of the same name stopped; the names must be those a
// count from the start gives, also when runs of several names interleave, a name a run passed
// through is freed (by any of the ways out of the list) and taken again, or one name's run
// walks into names another object already holds.
TEST_F(cSearchableListTest, ManyObjectsOfOneNameGetTheNamesOfACountFromTheStart)
{
    // The starts are chosen so that their runs meet: the count from "Body" walks through "Body1"
    // and "Body8", and the one from "Body98" gains a digit at "Body100".
    const char* const starts[] = {"Body", "Body8", "Body1", "", "x09", "Body98"};
    enum Way
    {
        kRemove,
        kRemoveByName,
        kRemoveIf,
    };
    for (Way way : {kRemove, kRemoveByName, kRemoveIf})
    {
        SCOPED_TRACE(int(way));
        cSearchableList list;
        std::vector<std::unique_ptr<cNamed>> objects;
        std::set<std::string> taken;  // the reference: counts up one name at a time
        cRandom random;
        for (int step = 0; step < 3000; ++step)
        {
            // The remainder by 8 picks the action and the quotient picks the object or name, so
            // the two choices use different bits. About one step in eight removes, so the list
            // grows long.
            uint32_t roll = random.Next() >> 8;
            if (roll % 8 == 0 && !objects.empty())
            {
                size_t doomed = (roll / 8) % objects.size();
                // The name the object holds now, which may be a renumbered one and not the start
                // it was built with.
                std::string name = objects[doomed]->GetName().GetText();
                if (way == kRemove)
                {
                    list.Remove(objects[doomed].get());
                }
                else if (way == kRemoveByName)
                {
                    list.RemoveByName(name.c_str());
                }
                else
                {
                    cNamed* picked = objects[doomed].get();
                    // The test is on the pointer, so exactly one object goes, as with the other
                    // two ways.
                    list.RemoveIf([picked](cSearchable* object) { return object == picked; });
                }
                taken.erase(name);
                // Comes after the removal from the list because it deletes the object, and the
                // list held a plain pointer to it.
                objects.erase(objects.begin() + std::ptrdiff_t(doomed));
                continue;
            }
            const char* start = starts[(roll / 8) % (sizeof(starts) / sizeof(starts[0]))];
            cString expected(start);
            // With "Body" and "Body1" taken, the walk from "Body" stops at "Body2". It starts
            // afresh at each step, so a freed name is found again.
            while (taken.count(expected.GetText()) != 0)
            {
                cSearchableList::NextUniqueName(expected);
            }
            objects.push_back(std::make_unique<cNamed>(start));
            list.Add(objects.back().get());
            ASSERT_STREQ(objects.back()->GetName().GetText(), expected.GetText()) << "step " << step;
            taken.insert(expected.GetText());
        }
        ASSERT_EQ(list.GetCount(), int(taken.size()));
        // A std::set of strings compares characters as unsigned bytes, which is the list's order
        // too, so the two can be compared place by place.
        EXPECT_EQ(Names(list), std::vector<std::string>(taken.begin(), taken.end()));
        list.Clear();
        cNamed again("Body");
        list.Add(&again);
        EXPECT_STREQ(again.GetName().GetText(), "Body");  // a cleared list holds no name
        // The object was declared after the list and is destroyed before it, so the list has to
        // let go of it here.
        list.Clear();
    }
}

// The free name a count gives must be the plain walk's (Find, then NextUniqueName until free)
// whatever left the list before: remembered counts are shortened, never trusted past a name
// that went. Several starts interleave (more than the counts remembered), names are freed by
// every way out of the list and by renaming (out and back in, as a module does), and starts
// are asked for without an object following, so a count can run ahead of the adds.
TEST_F(cSearchableListTest, FreeNameIsThePlainWalksWhateverLeftTheList)
{
    // Runs overlap here as well: "" counts through "9", "bug" through "bug1", "bug8" and "bug9",
    // and "x0" reaches "x10", the name that follows "x09".
    const char* const starts[] = {"bug", "bug8", "bug1", "", "x09", "bug98", "bug9", "9", "z099", "x0"};
    constexpr size_t kStarts = sizeof(starts) / sizeof(starts[0]);
    enum Way
    {
        kRemove,
        kRemoveByName,
        kRemoveIf,
        kRename,
    };
    for (Way way : {kRemove, kRemoveByName, kRemoveIf, kRename})
    {
        for (uint32_t seed : {1u, 2u, 3u})
        {
            SCOPED_TRACE(testing::Message() << "way " << int(way) << " seed " << seed);
            cSearchableList list;
            std::vector<std::unique_ptr<cNamed>> objects;
            // The reference walk: it begins at the start name on each call and carries nothing
            // over from earlier calls, at the price of one look-up for each taken name it passes.
            auto plainWalk = [&list](const char* start)
            {
                cString name(start);
                while (list.Find(name) != nullptr)
                {
                    cSearchableList::NextUniqueName(name);
                }
                return std::string(name.GetText());
            };
            cRandom random;
            random.state = seed;
            for (int step = 0; step < 4000; ++step)
            {
                const uint32_t roll = random.Next() >> 8;
                const char* start = starts[(roll / 16) % kStarts];
                // Of 16 outcomes, 0 to 4 take an object out or rename it, 5 and 6 ask for a free
                // name without adding, and 7 to 15 add. With no objects yet, 0 to 4 fall through
                // and count as asking.
                if (roll % 16 < 5 && !objects.empty())
                {
                    const size_t doomed = (roll / 16) % objects.size();
                    cNamed* object = objects[doomed].get();
                    if (way == kRemove)
                    {
                        list.Remove(object);
                    }
                    else if (way == kRemoveByName)
                    {
                        list.RemoveByName(object->GetName());
                    }
                    else if (way == kRemoveIf)
                    {
                        list.RemoveIf([object](cSearchable* listed) { return listed == object; });
                    }
                    else
                    {
                        // The name changes while the object is out of the list, since the list is
                        // sorted by it. Add may then renumber the new name. The object stays in
                        // the vector, so this branch skips the erase below.
                        list.Remove(object);
                        object->SetName(start);
                        list.Add(object);
                        continue;
                    }
                    objects.erase(objects.begin() + std::ptrdiff_t(doomed));
                    continue;
                }
                // Worked out before FreeName and Add, because Add takes the name and the walk
                // would then go one further.
                const std::string expected = plainWalk(start);
                ASSERT_EQ(list.FreeName(start).GetText(), expected) << "step " << step << " start " << start;
                if (roll % 16 < 7)
                {
                    continue;  // asked only
                }
                objects.push_back(std::make_unique<cNamed>(start));
                list.Add(objects.back().get());
                // Add has to settle on the very name FreeName has just given for the same start.
                ASSERT_EQ(objects.back()->GetName().GetText(), expected) << "step " << step;
            }
            EXPECT_EQ(list.GetCount(), int(objects.size()));
            // Empties the list while its objects still live: the vector was declared after the
            // list and is destroyed first.
            list.Clear();
            EXPECT_STREQ(list.FreeName("bug").GetText(), "bug");
        }
    }
}

// Counting back across a carry: freeing the names around one that gained a digit.
TEST_F(cSearchableListTest, FreeNameCountsBackAcrossACarry)
{
    struct Case
    {
        const char* start;
        int count;          // objects of that name added
        const char* freed;  // then this name leaves
        const char* free;   // and this is the free name
    };
    // Twelve objects named "bug" hold "bug" and "bug1" to "bug11", so "bug12" is free until an
    // earlier name leaves. Freeing "bug10" makes that the answer. "bug010" is a different text
    // that no object holds, so nothing leaves and "bug12" stays the answer. Likewise "x09" three
    // times holds "x09", "x10" and "x11", and asking to free "x9" changes nothing.
    const Case cases[] = {
        {"bug", 12, "bug10", "bug10"}, {"bug", 12, "bug9", "bug9"},    {"bug", 12, "bug", "bug"},
        {"bug", 12, "bug11", "bug11"}, {"bug", 12, "bug12", "bug12"},  {"bug", 12, "bug010", "bug12"},
        {"x09", 3, "x10", "x10"},      {"x09", 3, "x9", "x12"},        {"x99", 3, "x100", "x100"},
        {"", 11, "1", "1"},            {"", 12, "10", "10"},           {"", 11, "01", "11"},
        {"b0", 12, "b10", "b10"},      {"b0", 12, "b9", "b9"},         {"b0", 12, "b00", "b12"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.freed);
        cSearchableList list;
        std::vector<std::unique_ptr<cNamed>> objects;
        for (int i = 0; i < c.count; ++i)
        {
            objects.push_back(std::make_unique<cNamed>(c.start));
            list.Add(objects.back().get());
        }
        list.RemoveByName(c.freed);
        EXPECT_STREQ(list.FreeName(c.start).GetText(), c.free);
        list.Clear();
    }
}

TEST_F(cSearchableListTest, NamesOrderByUnsignedBytes)
{
    // The byte E9 is negative where char is signed and would then sort before 'Z'. Compared as
    // unsigned it comes after '~', which is 7E.
    cNamed a9("a9"), a10("a10"), lowerA("a"), upperZ("Z"), accented("\xE9t\xE9"), tilde("~");
    cSearchableList list;
    for (cNamed* object : {&a9, &a10, &lowerA, &upperZ, &accented, &tilde})
    {
        list.Add(object);
    }
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Z", "a", "a10", "a9", "~", "\xE9t\xE9"}));
    // A name that is not held gives its insertion place: "a5" goes behind "Z", "a" and "a10" and
    // in front of "a9". A name greater than all of them gives the count, here 6.
    EXPECT_EQ(list.FindIndex("a5"), 3);  // where it would go
    EXPECT_EQ(list.FindIndex("\xFF"), 6);
    EXPECT_EQ(list.Find("\xE9t\xE9"), &accented);
}

// A key in two parts (as the interpreter's tag + "/" + name) is found by the list's own
// bisection without being joined: its index, else where it would go.
TEST_F(cSearchableListTest, FindIndexByFindsAKeyNotHeldAsOneText)
{
    // Written in sorted order, so a key's place in this array is also its index in the list.
    cNamed keys[] = {cNamed("BODY/Move"), cNamed("BODY/Turn"), cNamed("GUI/Show"), cNamed("SYSTEM/sp"),
                     cNamed("SYSTEM/sq")};
    struct Case
    {
        std::string tag;
        std::string name;
        int index;
    };
    // Misses give the insertion place: "BODY/Moves" falls between "BODY/Move" and "BODY/Turn", so
    // 1, and "GUI/Sho" goes just before "GUI/Show", so 2. An empty tag and name make "/", which
    // sorts before 'B', so 0.
    const Case cases[] = {
        {"BODY", "Move", 0}, {"BODY", "Turn", 1}, {"SYSTEM", "sq", 4}, {"A", "x", 0},     {"BODY", "", 0},
        {"BODY", "Moves", 1}, {"GUI", "Sho", 2},  {"ZZZ", "z", 5},     {"SYSTEM", "t", 5}, {"", "", 0},
    };
    cSearchableList list;
    auto indexOf = [&list](const Case& c)
    {
        // The callback returns the order of the wanted key against the stored one: negative when
        // the key comes first, zero on a match, positive when it comes after.
        return list.FindIndexBy(
            [&c](const cString& stored)
            {
                // Compares as many bytes as the tag has. A stored name shorter than the tag
                // already differs at its terminator, so when this gives zero the stored text has
                // at least the tag's length and the offset below stays inside it.
                int order = std::strncmp(c.tag.c_str(), stored.GetText(), c.tag.size());
                if (order != 0)
                {
                    return order;
                }
                // With tag "SYSTEM" and stored "SYSTEM/sq" this compares "/" plus the name with
                // "/sq".
                return std::strcmp(("/" + c.name).c_str(), stored.GetText() + c.tag.size());
            });
    };
    EXPECT_EQ(indexOf(cases[0]), -1);  // empty, as FindIndex
    for (cNamed& key : keys)
    {
        list.Add(&key);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag + "/" + c.name);
        EXPECT_EQ(indexOf(c), c.index);
        // The same key joined into one text has to give the same index, for hits and for misses.
        EXPECT_EQ(list.FindIndex((c.tag + "/" + c.name).c_str()), c.index);
    }
}

TEST_F(cSearchableListTest, RemoveTakesOnlyThatVeryObject)
{
    // The stranger has the name of a listed object but is not in the list itself.
    cNamed listed("Sound"), stranger("Sound"), other("Music");
    cSearchableList list;
    list.Add(&listed);
    list.Add(&other);
    // Turned on so that the counts below also show whether the priority view keeps step with the
    // list by name.
    list.EnablePriorityOrder();
    // Looking up "Sound" leads to the other object, so Remove has to compare pointers before it
    // takes anything out.
    list.Remove(&stranger);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetPriorityView().GetCount(), 2);
    list.RemoveByName("Nothing");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetPriorityView().GetCount(), 2);

    list.Remove(&listed);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Music"}));
    EXPECT_EQ(list.GetPriorityView().GetCount(), 1);
    list.RemoveByName("Music");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetPriorityView().GetCount(), 0);
}

TEST_F(cSearchableListTest, RemoveFindsAnObjectRenamedWhileListed)
{
    cNamed first("alpha"), second("beta");
    cSearchableList list;
    list.Add(&first);
    list.Add(&second);
    first.SetName("zulu");  // out of order now
    // The list now reads "zulu", "beta". A bisection for "zulu" goes to the right of "beta" and
    // misses it, so the object has to be found by its pointer.
    list.Remove(&first);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"beta"}));
}

TEST_F(cSearchableListTest, DeleteAllDeletesButTheDestructorDoesNot)
{
    cNamed::destroyed = 0;
    auto* kept = QNEW cNamed("kept");
    {
        cSearchableList list;
        list.Add(kept);
    }
    // The list above has gone out of scope while holding the object, which is still alive and can
    // go into the next list.
    EXPECT_EQ(cNamed::destroyed, 0);

    cSearchableList list;
    list.Add(kept);
    list.Add(QNEW cNamed("other"));
    list.EnablePriorityOrder();
    for (int i = 0; i < 20; ++i)
    {
        list.Add(QNEW cNamed("more"));
    }
    // Read while 22 objects are listed, to show below that DeleteAll keeps the storage.
    int capacity = list.GetByName().GetCapacity();
    list.DeleteAll();
    // These are "kept", "other" and the twenty named from "more".
    EXPECT_EQ(cNamed::destroyed, 22);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetPriorityView().GetCount(), 0);
    EXPECT_TRUE(list.IsPriorityOrderEnabled());
    EXPECT_EQ(list.GetByName().GetCapacity(), capacity);
}

// Objects that leave their list when deleted (as modules leave their parent's).
class cSelfRemoving : public cSearchable
{
public:
    // The name is set before Add, which sorts by it. The object keeps a reference to the list, so
    // the list has to outlive it.
    cSelfRemoving(cSearchableList& owner, const char* text) : list(owner)
    {
        SetName(text);
        list.Add(this);
    }
    // Runs before the cSearchable part is destroyed, so the list can still read the object's name
    // while it looks for it.
    ~cSelfRemoving() override { list.Remove(this); }

private:
    cSearchableList& list;
};

TEST_F(cSearchableListTest, AFewObjectsTakeNoBlockAndDeleteAllKeepsOnlyAHeapBlock)
{
    // Up to six objects stay in the list itself; a longer list keeps its block for the next filling.
    struct cCase
    {
        int count;
        int blocks;
    };
    // Six and seven lie on either side of the limit; thirty shows that a longer list still ends up
    // with a single block.
    const cCase cases[] = {{0, 0}, {1, 0}, {6, 0}, {7, 1}, {30, 1}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " objects");
        std::vector<cSearchable*> objects;
        for (int i = 0; i < c.count; ++i)
        {
            objects.push_back(QNEW cNamed(("n" + std::to_string(i)).c_str()));
        }
        // Taken after the objects are made, so their blocks are not counted and what remains is
        // what the list itself allocates.
        const uint32_t mark = MemGlobalHeap().Mark();
        cSearchableList list;
        // Added from last to first, so "n0" comes in at the end and has to be sorted to the front.
        for (int i = c.count - 1; i >= 0; --i)
        {
            list.Add(objects[size_t(i)]);
        }
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), c.blocks);
        ASSERT_EQ(list.GetCount(), c.count);
        if (c.count > 0)
        {
            EXPECT_EQ(std::string(list[0]->GetName().GetText()), "n0");
            EXPECT_EQ(list.Find("n" + cString::FromInt(c.count - 1)), objects.back());
        }
        cNamed::destroyed = 0;
        list.DeleteAll();
        EXPECT_EQ(cNamed::destroyed, c.count);
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), c.blocks);
        list.Add(QNEW cNamed("again"));
        list.DeleteAll();
        // The added object was made after the mark, so the count would be one too high had it not
        // been deleted. An equal count also shows that refilling took no further block.
        EXPECT_EQ(MemGlobalHeap().CountLiveSince(mark), c.blocks);
    }
}

TEST_F(cSearchableListTest, DeleteAllCopesWithObjectsThatRemoveThemselves)
{
    cSearchableList list;
    for (int i = 0; i < 5; ++i)
    {
        // No pointer is kept: the constructor puts the object into the list, and DeleteAll below
        // is what frees it. The names become "child" and "child1" to "child4".
        QNEW cSelfRemoving(list, "child");
    }
    ASSERT_EQ(list.GetCount(), 5);
    // Each destructor calls Remove on the list that is being emptied, so DeleteAll cannot rely on
    // the list staying unchanged while it deletes.
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(cSearchableListTest, PriorityViewIsSortedWhenAskedFor)
{
    cNamed low("a", 1), high("b", 9), tieFirst("c", 5), tieSecond("d", 5);
    cSearchableList list;
    list.Add(&low);
    list.Add(&high);
    EXPECT_FALSE(list.IsPriorityOrderEnabled());
    // The first read by priority turns the order on and takes in the objects added before it.
    EXPECT_EQ(list.GetByPriority(0), &high);
    EXPECT_TRUE(list.IsPriorityOrderEnabled());
    list.Add(&tieFirst);
    list.Add(&tieSecond);
    // Appended unsorted until the next read.
    EXPECT_EQ(list.GetPriorityView().Get(2), &tieFirst);
    // This read sorts the view, highest key first: 9, 5, 5, 1.
    EXPECT_EQ(list.GetByPriority(0), &high);
    EXPECT_EQ(list.GetByPriority(1), &tieFirst);  // equal keys keep their order
    EXPECT_EQ(list.GetByPriority(2), &tieSecond);
    EXPECT_EQ(list.GetByPriority(3), &low);

    // The key rises from 1 to 10, above the 9 of the first object, after the view was already
    // sorted. The explicit sort then brings the object to the front.
    low.SetPriority(10);
    list.SortByPriority();  // sorts even when marked sorted
    EXPECT_EQ(list.GetByPriority(0), &low);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetPriorityView().GetCount(), 0);
    // Clear has left the priority order turned on, so the object enters both views again, under
    // its new name.
    list.AddNamed(&low, "renamed");
    EXPECT_STREQ(low.GetName().GetText(), "renamed");
    EXPECT_EQ(list.GetPriorityView().GetCount(), 1);
}
TEST_F(cSearchableListTest, RemoveIfMatchesRemovingOneAtATime)
{
    // Each mask picks objects 0..5 by bit; both views must end as Remove leaves them.
    const unsigned masks[] = {0x00, 0x3f, 0x01, 0x20, 0x15, 0x2a, 0x0c, 0x33};
    // For example 0x15 has bits 0, 2 and 4 set and picks every other object, 0x0c picks the two in
    // the middle, and 0x33 picks two at each end.
    for (unsigned mask : masks)
    {
        for (bool priority : {false, true})
        {
            // The two keys of 8 make a tie, whose order has to survive both ways of removing. The
            // names differ, so Add renumbers none of them although each object goes into two
            // lists.
            cNamed objects[] = {cNamed("f", 3), cNamed("b", 8), cNamed("d", 1),
                                cNamed("a", 5), cNamed("e", 8), cNamed("c", 0)};
            cSearchableList bulk;
            cSearchableList single;
            if (priority)
            {
                bulk.EnablePriorityOrder();
                single.EnablePriorityOrder();
            }
            for (cNamed& object : objects)
            {
                bulk.Add(&object);
                single.Add(&object);
            }
            int picked = 0;
            for (int i = 0; i < 6; ++i)
            {
                if (mask & (1u << i))
                {
                    single.Remove(&objects[i]);
                    ++picked;
                }
            }
            const int removed = bulk.RemoveIf([&](cSearchable* object) {
                // The objects lie in one array, so the difference of the pointers is the index and
                // thus the bit in the mask.
                const auto index = static_cast<cNamed*>(object) - objects;
                return (mask & (1u << index)) != 0;
            });
            EXPECT_EQ(removed, picked) << mask;
            EXPECT_EQ(Names(bulk), Names(single)) << mask;
            ASSERT_EQ(bulk.GetPriorityView().GetCount(), single.GetPriorityView().GetCount()) << mask;
            for (int i = 0; i < single.GetPriorityView().GetCount(); ++i)
            {
                EXPECT_EQ(bulk.GetPriorityView().Get(i), single.GetPriorityView().Get(i)) << mask;
            }
            // GetByPriority would turn the order on in lists meant to be without it, and an empty
            // list has no place 0.
            if (priority && bulk.GetCount() > 0)
            {
                EXPECT_EQ(bulk.GetByPriority(0), single.GetByPriority(0)) << mask;
            }
            for (cNamed& object : objects)
            {
                // An object has to be in both lists or in neither.
                EXPECT_EQ(bulk.Find(object.GetName()) == &object, single.Find(object.GetName()) == &object);
            }
        }
    }
}
}  // namespace
