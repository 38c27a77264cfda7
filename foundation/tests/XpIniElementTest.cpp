/*
 * Exercises the in-memory tree of dicts, arrays and values, mostly through slash-separated paths
 * that start at a root dict. AddElement creates a node of a given kind under a parent that must
 * already exist, GetElement returns the node or null, and the typed getters report a mismatch by
 * code. The remaining tests cover array positions, key order, binary chunks and the release of
 * whole trees.
 */
#include "foundation/XpIniElement.h"

#include <gtest/gtest.h>

#include "foundation/XpIniArray.h"
#include "foundation/XpIniDict.h"
#include "foundation/XpIniMemChunk.h"
#include "foundation/XpMemoryFile.h"

namespace
{

XpString S(const wchar_t* text)
{
    return XpString(text);
}

// Each step of a path is a key in a dict or an index in an array, and -1 as the last step of an
// add appends. The two adds below therefore become items 0 and 1.
TEST(XpIniElement, PathsWalkDictsAndArrays)
{
    XpIniDict root;
    ASSERT_EQ(root.AddElement(S(L"a"), XP_INI_DICT), XP_S_OK);
    ASSERT_EQ(root.AddElement(S(L"a/b"), XP_INI_ARRAY), XP_S_OK);
    ASSERT_EQ(root.AddElement(S(L"a/b/-1"), XP_INI_STRING, {0, L"first"}), XP_S_OK);
    ASSERT_EQ(root.AddElement(S(L"a/b/-1"), XP_INI_INT, {42, nullptr}), XP_S_OK);

    XpString text;
    // Stops the test on null, since the next line dereferences the result.
    ASSERT_NE(root.GetElement(S(L"a/b/0")), nullptr);
    EXPECT_EQ(root.GetElement(S(L"a/b/0"))->GetString(&text), XP_S_OK);
    EXPECT_EQ(text, S(L"first"));
    // "c" is not a number, so it names item 0.
    EXPECT_EQ(root.GetElement(S(L"a/b/c")), root.GetElement(S(L"a/b/0")));
    int64_t n = 0;
    EXPECT_EQ(root.GetElement(S(L"a/b/1"))->GetInt64(&n), XP_S_OK);
    EXPECT_EQ(n, 42);
    // Index 2 equals the count and is already outside the array; a missing parent gives null in
    // the same way.
    EXPECT_EQ(root.GetElement(S(L"a/b/2")), nullptr);
    EXPECT_EQ(root.GetElement(S(L"missing/x")), nullptr);

    EXPECT_EQ(root.RemoveElement(S(L"a/b/0")), XP_S_OK);
    // Only the 42 is left after the removal.
    EXPECT_EQ(root.GetElement(S(L"a/b"))->GetCount(), 1);
    EXPECT_EQ(root.RemoveElement(S(L"a/nothing")), XP_E_VALUE_MISSING);
}

TEST(XpIniElement, AddingRespectsExistingAndMissingParents)
{
    XpIniDict root;
    // Parents are not created on the way: the add fails and the root stays empty.
    EXPECT_EQ(root.AddElement(S(L"x/y"), XP_INI_BOOL), XP_E_VALUE_MISSING);
    EXPECT_EQ(root.GetCount(), 0);
    ASSERT_EQ(root.AddElement(S(L"x"), XP_INI_STRING, {0, L"one"}), XP_S_OK);
    // A second add under the same key is refused and the first value stays, as the read below
    // shows.
    EXPECT_EQ(root.AddElement(S(L"x"), XP_INI_STRING, {0, L"two"}), XP_E_VALUE_EXISTS);
    XpString text;
    root.GetElement(S(L"x"))->GetString(&text);
    EXPECT_EQ(text, S(L"one"));
    EXPECT_EQ(root.AddElement(S(L"k"), 8), XP_E_VALUE_KIND);
}

// Builds 1, 2, then 1, 2, 3, then 0, 1, 2, 3, so that finally each item equals its index. Position
// 3 is refused while the count is 2, but position 2 is accepted.
TEST(XpIniElement, ArrayInsertPositions)
{
    XpIniArray array;
    ASSERT_EQ(array.InsertAt(-1, XP_INI_INT, {1, nullptr}), XP_S_OK);
    ASSERT_EQ(array.InsertAt(-1, XP_INI_INT, {2, nullptr}), XP_S_OK);
    EXPECT_EQ(array.InsertAt(3, XP_INI_INT, {9, nullptr}), XP_E_VALUE_MISSING);
    EXPECT_EQ(array.InsertAt(2, XP_INI_INT, {3, nullptr}), XP_S_OK) << "the count appends";
    EXPECT_EQ(array.InsertAt(0, XP_INI_INT, {0, nullptr}), XP_S_OK);
    ASSERT_EQ(array.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // Starts at -1 so that a getter that writes nothing cannot pass for item 0.
        int64_t n = -1;
        array.GetAt(i)->GetInt64(&n);
        EXPECT_EQ(n, i);
    }
    EXPECT_EQ(array.RemoveAt(4), XP_E_VALUE_MISSING);
    // Here -1 is just out of range; it means the end only when inserting.
    EXPECT_EQ(array.RemoveAt(-1), XP_E_VALUE_MISSING);
}

TEST(XpIniElement, WrongKindLeavesTheOutputAlone)
{
    XpIniDict root;
    // 2147483648 is one more than an int32_t can hold. Its low 32 bits are 80000000 hex, which
    // read as INT32_MIN.
    root.AddElement(S(L"n"), XP_INI_INT, {int64_t(1) << 31, nullptr});
    XpIniElement* node = root.GetElement(S(L"n"));
    XpString text(L"untouched");
    EXPECT_EQ(node->GetString(&text), XP_E_VALUE_NOT_SUPPORTED);
    EXPECT_EQ(text, S(L"untouched"));
    int32_t low = 0;
    EXPECT_EQ(node->GetInt(&low), XP_E_VALUE_RANGE);
    EXPECT_EQ(low, INT32_MIN) << "the low 32 bits are copied all the same";
    int64_t whole = 0;
    EXPECT_EQ(node->GetInt64(&whole), XP_S_OK);
    EXPECT_EQ(whole, int64_t(1) << 31);
    EXPECT_EQ(root.GetAt(0), nullptr) << "dicts are not indexed by GetAt";
}

// Keys go by code value, not alphabet or insertion order: B is 42 hex, a is 61 and b is 62.
TEST(XpIniElement, DictKeysSortByUtf16Units)
{
    XpIniDict root;
    for (const wchar_t* key : {L"b", L"B", L"a"})
        root.AddElement(S(key), XP_INI_BOOL);
    EXPECT_EQ(root.GetKeyAt(0), S(L"B"));
    EXPECT_EQ(root.GetKeyAt(1), S(L"a"));
    EXPECT_EQ(root.GetKeyAt(2), S(L"b"));
    EXPECT_EQ(root.GetValueAt(3), nullptr);
}

TEST(XpIniElement, MemChunkTakesARangeOfTheSource)
{
    char data[100];
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<char>(i);
    XpMemoryFile source(data, sizeof data, false);
    XpIniMemChunk chunk;
    // From offset 10 to the end of 100 bytes leaves 90, holding the values 10 to 99.
    ASSERT_EQ(chunk.SetMemChunk(source, 10, XP_INI_TO_END), XP_S_OK);
    ASSERT_EQ(chunk.Size(), 90u);
    EXPECT_EQ(chunk.Bytes()[0], 10);
    EXPECT_EQ(chunk.Bytes()[89], 99);

    // A source that ends early fails and keeps the old bytes.
    EXPECT_NE(chunk.SetMemChunk(source, 95, 20), XP_S_OK);
    // Only 5 bytes follow offset 95, so the request for 20 failed and the 90 from before remain.
    EXPECT_EQ(chunk.Size(), 90u);

    // The destination starts with 8 bytes and has to grow to 90. Its buffer comes from malloc and
    // is passed with true, whereas the stack array above is passed with false.
    XpMemoryFile out(static_cast<char*>(malloc(8)), 8, true);
    ASSERT_EQ(chunk.GetMemChunk(out), XP_S_OK);
    EXPECT_EQ(out.GetSize(), 90);

    XpIniMemChunk empty;
    EXPECT_EQ(empty.GetMemChunk(out), XP_S_OK) << "an empty chunk empties the destination";
    EXPECT_EQ(out.GetSize(), 0);
    source.Reset();
}

TEST(XpIniElement, OwnedDictsAreReleasedOthersAreNot)
{
    // The tree gets an array with a dict inside, so releasing the root has to free nested nodes
    // too.
    XpIniDict* heap = XpIniDict::Create();
    ASSERT_NE(heap, nullptr);
    heap->AddElement(S(L"k"), XP_INI_ARRAY);
    heap->AddElement(S(L"k/-1"), XP_INI_DICT);
    XpIniDict::Release(heap); // the sanitizer build sees a leak or a double free here

    // This dict was not made by Create, so Release must leave it alone; the add that follows shows
    // it still works.
    XpIniDict member;
    XpIniDict::Release(&member);
    EXPECT_EQ(member.AddElement(S(L"still"), XP_INI_BOOL), XP_S_OK);
}

} // namespace
