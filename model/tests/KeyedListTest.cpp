/*
 * Tests the keyed list with three kinds of holder: the default one, filled from std::unique_ptr, a
 * plain pointer and std::shared_ptr. Most cases change a list and keep a plain vector of ids as
 * the model of what it should hold, then pass both to ExpectConsistent, which compares ids,
 * positions and both lookups. Sorted inserts share the StartsLater predicate, and tests of
 * ownership hand each Entry a counter that its destructor raises. The random tests use fixed
 * seeds, so a failure comes back on the next run.
 */
#include "model/KeyedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{

// An entry that knows its sort key and counts how often it was destroyed.
struct Entry
{
    Entry(int key, int* deaths) : key(key), deaths(deaths) {}
    // The counter is optional: tests that don't look at ownership pass null. Where one is given,
    // it must outlive the entry, because the destructor writes through the pointer.
    virtual ~Entry()
    {
        if (deaths != nullptr)
        {
            ++*deaths;
        }
    }
    int key;
    int* deaths;
};

// Tells whether an existing entry belongs behind the added one. The comparison must stay strict:
// adding key 5 to keys 5 and 9 gives false for the 5 and true for the 9, so the new entry lands at
// position 1, after its equal. With >= it would land before it.
bool StartsLater(const Entry* added, const Entry* existing)
{
    return existing->key > added->key;
}

// Every id must be found at the position the id vector gives it, and the id vector
// must match the expected order exactly.
template <class Holder>
void ExpectConsistent(const KeyedList<Entry, Holder>& list, const std::vector<int>& expectedIds)
{
    // A failed ASSERT leaves only this helper, not the calling test. It has to come before the
    // loop, which indexes expectedIds by the list's own count.
    ASSERT_EQ(list.GetCount(), static_cast<int>(expectedIds.size()));
    for (int i = 0; i < list.GetCount(); ++i)
    {
        int id = expectedIds[static_cast<std::size_t>(i)];
        EXPECT_EQ(list.GetIdAt(i), id) << "position " << i;
        EXPECT_EQ(list.GetIndex(id), i) << "id " << id;
        Entry* byPosition = nullptr;
        Entry* byId = nullptr;
        ASSERT_TRUE(list.GetAt(i, &byPosition));
        ASSERT_TRUE(list.Get(id, &byId));
        EXPECT_EQ(byPosition, byId);
    }
}

TEST(KeyedListTest, OutOfRangeAndNoneGiveNone)
{
    KeyedList<Entry, Entry*> list;
    Entry a(1, nullptr);
    Entry b(2, nullptr);
    ASSERT_TRUE(list.InsertAt(0, 10, &a));
    ASSERT_TRUE(list.InsertAt(1, 20, &b));

    struct Case
    {
        int position;
        int id;
    };
    // Position and id are separate probes that share a row. With two entries listed, 2 is the
    // first position past the end, while 30 and 12345 are ids that were never inserted.
    const Case outside[] = {{-1, -1}, {2, 30}, {100, 12345}, {-7, -7}};
    for (const Case& c : outside)
    {
        // Starts at a real entry rather than null, so that a lookup that cleared the pointer on
        // failure would be noticed.
        Entry* object = &a;
        EXPECT_EQ(list.GetIdAt(c.position), -1) << c.position;
        EXPECT_EQ(list.GetIndex(c.id), -1) << c.id;
        EXPECT_FALSE(list.GetAt(c.position, &object)) << c.position;
        EXPECT_FALSE(list.Get(c.id, &object)) << c.id;
        EXPECT_EQ(object, &a) << "a failed lookup leaves the out alone";
    }
}

TEST(KeyedListTest, InsertSortedKeepsEqualKeysInInsertionOrder)
{
    KeyedList<Entry> list;
    EXPECT_EQ(list.InsertSorted(100, std::make_unique<Entry>(5, nullptr), StartsLater), 0);

    struct Step
    {
        int id;
        int key;
        int expectedPosition;
    };
    const Step steps[] = {
        {101, 9, 1}, // later than all: appended
        {102, 1, 0}, // earlier than all: first
        {103, 5, 2}, // equal to 100: after it
        {104, 5, 3}, // equal again: after 103
        {105, 7, 4}, // between the fives and the nine
    };
    // Each expected position depends on the steps before it, so the rows can't be reordered. The
    // keys finish as 1, 5, 5, 5, 7, 9.
    for (const Step& s : steps)
    {
        EXPECT_EQ(list.InsertSorted(s.id, std::make_unique<Entry>(s.key, nullptr), StartsLater),
                  s.expectedPosition)
            << "id " << s.id;
    }
    ExpectConsistent(list, {102, 100, 103, 104, 105, 101});
}

// A run inserted in one pass must give the list and the positions that one insert per
// entry gives: keys drawn from a small range make many ties, both between the run and
// the list and inside the run; refused ids (listed already, repeated in the run, -1)
// stay out without disturbing the others, and stay with the caller.
TEST(KeyedListTest, InsertRunEqualsOneInsertPerEntry)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        KeyedList<Entry> merged;
        KeyedList<Entry> oneByOne;
        int nextId = 1;
        // Can be 0, so some rounds may merge into an empty list; the listed > 0 test below then
        // also prevents a modulo by zero.
        const int listed = static_cast<int>(random() % 30);
        for (int i = 0; i < listed; ++i, ++nextId)
        {
            // Drawn once and used for both lists, which each own an Entry of their own. A second
            // draw would make them differ from the start.
            const int key = static_cast<int>(random() % 8);
            merged.InsertSorted(nextId, std::make_unique<Entry>(key, nullptr), StartsLater);
            oneByOne.InsertSorted(nextId, std::make_unique<Entry>(key, nullptr), StartsLater);
        }
        std::vector<std::pair<int, std::unique_ptr<Entry>>> run;
        std::vector<int> expected;
        const int added = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < added; ++i)
        {
            int id = nextId++;
            const unsigned pick = random() % 10;
            if (pick == 0 && listed > 0)
            {
                id = 1 + static_cast<int>(random() % static_cast<unsigned>(listed));
            }
            else if (pick == 1 && !run.empty())
            {
                // Repeats the id of the run's first entry. If that one was itself refused, this
                // one is refused for the same reason.
                id = run.front().first;
            }
            else if (pick == 2)
            {
                id = -1;
            }
            const int key = static_cast<int>(random() % 8);
            run.emplace_back(id, std::make_unique<Entry>(key, nullptr));
            // Records the position at the moment of insertion, not the final one. Keys 5 and then
            // 1 put into an empty list give 0 and 0, although the 5 ends at position 1; InsertRun
            // has to report the same numbers.
            expected.push_back(
                oneByOne.InsertSorted(id, std::make_unique<Entry>(key, nullptr), StartsLater));
        }
        std::vector<int> positions;
        merged.InsertRun(run, StartsLater, &positions);
        EXPECT_EQ(positions, expected);
        ExpectConsistent(merged, oneByOne.GetIds());
        for (std::size_t i = 0; i < run.size(); ++i)
        {
            // InsertRun empties the holders of the entries it lists and leaves the refused ones
            // filled, so a non-null holder must go together with position -1.
            EXPECT_EQ(run[i].second != nullptr, positions[i] == -1) << "entry " << i;
        }
    }
}

TEST(KeyedListTest, RemovingRenumbersTheRest)
{
    struct Case
    {
        int removedId;
        std::vector<int> remaining;
    };
    // Removes the first, middle and last entry, then an id that isn't listed and the none id,
    // which must both change nothing.
    const Case cases[] = {
        {1, {2, 3}}, {2, {1, 3}}, {3, {1, 2}}, {99, {1, 2, 3}}, {-1, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.removedId);
        KeyedList<Entry> list;
        for (int id = 1; id <= 3; ++id)
        {
            ASSERT_TRUE(list.InsertAt(id - 1, id, std::make_unique<Entry>(id, nullptr)));
        }
        list.Remove(c.removedId);
        ExpectConsistent(list, c.remaining);
    }
}

TEST(KeyedListTest, InsertAtRefusesWhatWouldBreakTheIndex)
{
    KeyedList<Entry, Entry*> list;
    Entry a(1, nullptr);
    Entry other(2, nullptr);
    ASSERT_TRUE(list.InsertAt(0, 7, &a));

    EXPECT_FALSE(list.InsertAt(0, 7, &other)) << "duplicate id";
    EXPECT_FALSE(list.InsertAt(0, -1, &other)) << "the none id";
    // With one entry listed, position 1 would append and is the highest one allowed; 2 would leave
    // a gap.
    EXPECT_FALSE(list.InsertAt(2, 8, &other)) << "past the end";
    EXPECT_FALSE(list.InsertAt(-1, 8, &other)) << "negative position";
    EXPECT_EQ(list.InsertSorted(7, &other, StartsLater), -1);
    ExpectConsistent(list, {7});

    Entry* found = nullptr;
    ASSERT_TRUE(list.Get(7, &found));
    EXPECT_EQ(found, &a) << "a refused insert must not replace the listed object";

    KeyedList<Entry> owning;
    ASSERT_TRUE(owning.InsertAt(0, 7, std::make_unique<Entry>(1, nullptr)));
    auto refused = std::make_unique<Entry>(2, nullptr);
    // std::move only casts, so the object stays in refused as long as InsertAt doesn't take it
    // over. Taking the holder by value would empty refused here and fail the last check.
    EXPECT_FALSE(owning.InsertAt(0, 7, std::move(refused)));
    EXPECT_EQ(owning.InsertSorted(7, std::move(refused), StartsLater), -1);
    EXPECT_NE(refused, nullptr) << "a refused object stays with the caller";
}

TEST(KeyedListTest, RandomInsertsAndRemovalsStayConsistent)
{
    KeyedList<Entry> list;
    std::vector<int> reference;
    std::mt19937 random(20261217);
    // Ids start at 65536, far above any position reached in 2000 steps, so code that mixed up ids
    // and positions could not pass by chance.
    int nextId = 1 << 16;
    for (int step = 0; step < 2000; ++step)
    {
        // An empty reference forces an insert, since the removal branch takes a modulo by its
        // size. Otherwise about two steps in three insert, and the list grows to several hundred
        // entries.
        bool insert = reference.empty() || random() % 3 != 0;
        if (insert)
        {
            // The + 1 lets the position equal the size, which appends.
            int position = static_cast<int>(random() % (reference.size() + 1));
            int id = nextId++;
            ASSERT_TRUE(list.InsertAt(position, id, std::make_unique<Entry>(id, nullptr)));
            reference.insert(reference.begin() + position, id);
        }
        else
        {
            int id = reference[random() % reference.size()];
            list.Remove(id);
            std::erase(reference, id);
        }
    }
    ExpectConsistent(list, reference);
}

TEST(KeyedListTest, OwningListDeletesEachObjectExactlyOnce)
{
    int deaths = 0;
    {
        KeyedList<Entry> list;
        for (int id = 1; id <= 5; ++id)
        {
            // Inserting at 0 reverses the order to 5, 4, 3, 2, 1, so the removals below take one
            // entry from inside the list and then the first.
            list.InsertAt(0, id, std::make_unique<Entry>(id, &deaths));
        }
        list.Remove(2);
        EXPECT_EQ(deaths, 1);
        list.Remove(2);
        EXPECT_EQ(deaths, 1) << "a second removal of the same id deletes nothing";
        list.Remove(5);
        EXPECT_EQ(deaths, 2);
    }
    EXPECT_EQ(deaths, 5) << "destroying the list deletes the three left";
}

// A view deletes nothing; a shared list lets go of its share, and the object lives on in
// the shares others took.
TEST(KeyedListTest, ViewAndSharedListsLeaveTheObjectsToTheirOtherOwners)
{
    // Declared before the entries, so it is still alive when a and b are destroyed at the end of
    // the test and count themselves.
    int deaths = 0;
    Entry a(1, &deaths);
    Entry b(2, &deaths);
    {
        KeyedList<Entry, Entry*> view;
        view.InsertAt(0, 1, &a);
        view.InsertAt(1, 2, &b);
        view.Remove(1);
        view.Clear();
    }
    EXPECT_EQ(deaths, 0);

    auto kept = std::make_shared<Entry>(3, &deaths);
    KeyedList<Entry, std::shared_ptr<Entry>> shared;
    // Passes a copy, so the object has two owners while it is listed: kept and the list.
    shared.InsertAt(0, 3, std::shared_ptr<Entry>(kept));
    ASSERT_NE(shared.Find(3), nullptr);
    EXPECT_EQ(*shared.Find(3), kept);
    EXPECT_EQ(shared.Find(4), nullptr);
    shared.Remove(3);
    // The list is the sole owner of this entry, so Clear must destroy it and bring deaths to 1.
    shared.InsertAt(0, 4, std::make_shared<Entry>(4, &deaths));
    EXPECT_EQ(kept.use_count(), 1) << "the removal let go of the list's share";
    shared.Clear();
    EXPECT_EQ(deaths, 1) << "only the object nobody else shared went with Clear";
}

TEST(KeyedListTest, SetOrderAcceptsOnlyARearrangement)
{
    KeyedList<Entry> list;
    for (int id = 1; id <= 3; ++id)
    {
        list.InsertAt(id - 1, id, std::make_unique<Entry>(id, nullptr));
    }
    struct Case
    {
        std::vector<int> order;
        bool accepted;
    };
    // The cases run on one list. After the first is accepted, the refused ones must leave 3, 1, 2
    // in place: one id too few, one too many, a repeated 1 that hides the missing 3, and an
    // unknown 9.
    const Case cases[] = {
        {{3, 1, 2}, true},  {{1, 2}, false},    {{1, 2, 3, 4}, false},
        {{1, 1, 2}, false}, {{1, 2, 9}, false},
    };
    std::vector<int> current = {1, 2, 3};
    for (const Case& c : cases)
    {
        EXPECT_EQ(list.SetOrder(c.order), c.accepted);
        if (c.accepted)
        {
            current = c.order;
        }
        ExpectConsistent(list, current);
    }
}

} // namespace
