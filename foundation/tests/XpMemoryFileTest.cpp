/*
 * Exercises a file held in a memory buffer, from its growth and position rules to who frees the
 * buffer. Reads, writes and seeks share one position, so most tests seek back before they read
 * what they wrote. A file either owns its buffer or borrows the caller's, and that decides what
 * Detach returns and what a growing write does.
 */
#include "foundation/XpMemoryFile.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(XpMemoryFileTest, GrowsInWholeStepsAboveTheNeed)
{
    XpMemoryFile file;
    const char ten[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ASSERT_EQ(file.Write(ten, 10), XP_S_OK);
    EXPECT_EQ(file.GetCapacity(), 65536u);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.Tell(), 10);

    XpMemoryFile big;
    const std::string block(65536, 'b');
    ASSERT_EQ(big.Write(block.data(), block.size()), XP_S_OK);
    // Capacity is the next multiple of 65536 above the size, so a size that is exactly one step
    // gets a second: 65536 bytes give 131072, and 0 bytes give 65536.
    EXPECT_EQ(big.GetCapacity(), 131072u);
    EXPECT_EQ(big.RoundCapacity(0), 65536u);
}

TEST(XpMemoryFileTest, RawShortReadSucceedsAndTheEndFails)
{
    XpMemoryFile file;
    file.Write("0123456789", 10);
    file.Seek(0, XP_SEEK_BEGIN);
    char buffer[20];
    uint64_t got = 0;
    EXPECT_EQ(file.Read(buffer, 20, &got), XP_S_OK);
    EXPECT_EQ(got, 10u);
    // Ten of twenty bytes still counted as success above; only a read that gets nothing reports
    // the end.
    EXPECT_EQ(file.Read(buffer, 20, &got), XP_E_END_OF_DATA);
    EXPECT_EQ(got, 0u);
}

TEST(XpMemoryFileTest, OpenForWritingEmptiesAndSetSizeClampsThePosition)
{
    XpMemoryFile file;
    file.Write("0123456789", 10);
    file.Seek(8, XP_SEEK_BEGIN);
    // The position 8 lies beyond the new size 5, so it moves back to 5.
    ASSERT_EQ(file.SetSize(5), XP_S_OK);
    EXPECT_EQ(file.Tell(), 5);
    ASSERT_EQ(file.Open(XP_FILE_WRITE), XP_S_OK);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetCapacity(), 65536u);

    XpMemoryFile bare;
    // A file that was neither opened nor written has no buffer to resize.
    EXPECT_EQ(bare.SetSize(4), XP_E_INVALID_STATE);
}

// Old heap bytes must never end up in a written file.
TEST(XpMemoryFileTest, WritingBeyondTheEndFillsTheGapWithZeros)
{
    XpMemoryFile file;
    file.Write("abc", 3);
    // The cut leaves only "a"; the later write at 6 must turn bytes 1 to 5 into zeros, not bring
    // "bc" back.
    file.SetSize(1);
    ASSERT_EQ(file.Seek(6, XP_SEEK_BEGIN), XP_S_OK);
    ASSERT_EQ(file.Write("z", 1), XP_S_OK);
    EXPECT_EQ(file.GetSize(), 7);
    EXPECT_EQ(std::string(file.GetBufferConst(), 7), std::string("a\0\0\0\0\0z", 7));
    // 7 - 8 would be -1, before the start, so the seek fails and the position stays at 7.
    EXPECT_EQ(file.Seek(-8, XP_SEEK_CURRENT), XP_E_INVALID_ARG);
    EXPECT_EQ(file.Tell(), 7);
}

TEST(XpMemoryFileTest, BorrowedBuffersAreHandedBackOwnedOnesFreed)
{
    char borrowed[4] = {'w', 'x', 'y', 'z'};
    XpMemoryFile file(borrowed, 4, false);
    EXPECT_EQ(file.GetOwnership(), XpMemoryFile::kBorrowed);
    EXPECT_EQ(file.Detach(), borrowed);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.GetBuffer(), nullptr);

    auto* owned = static_cast<char*>(std::malloc(4));
    XpMemoryFile ownedFile(owned, 4, true);
    EXPECT_EQ(ownedFile.Detach(), nullptr); // freed; ASan reports a leak otherwise
}

// The caller's memory is never reallocated or written beyond its end.
TEST(XpMemoryFileTest, GrowingABorrowedBufferCopiesItFirst)
{
    char borrowed[4] = {'w', 'x', 'y', 'z'};
    XpMemoryFile file(borrowed, 4, false);
    // At the end, position 4, a single byte no longer fits the caller's four and forces growth.
    file.Seek(0, XP_SEEK_END);
    ASSERT_EQ(file.Write("!", 1), XP_S_OK);
    EXPECT_EQ(file.GetOwnership(), XpMemoryFile::kOwned);
    EXPECT_NE(file.GetBufferConst(), borrowed);
    EXPECT_EQ(std::string(file.GetBufferConst(), 5), "wxyz!");
    EXPECT_EQ(std::string(borrowed, 4), "wxyz");
}

TEST(XpMemoryFileTest, TypedReadNeedsTheWholeValue)
{
    XpMemoryFile file;
    file.Write("\x01\x02", 2);
    file.Seek(0, XP_SEEK_BEGIN);
    uint32_t value = 0;
    EXPECT_EQ(file.ReadUInt32(&value, XP_ORDER_LITTLE), XP_E_END_OF_DATA);
    file.Seek(0, XP_SEEK_BEGIN);
    uint16_t small = 0;
    EXPECT_EQ(file.ReadUInt16(&small, XP_ORDER_LITTLE), XP_S_OK);
    // Little-endian puts the first byte lowest: 0x01 + (0x02 << 8) = 0x0201.
    EXPECT_EQ(small, 0x0201);
}

TEST(XpMemoryFileTest, BehavesAsAFileWithTimesAndName)
{
    XpMemoryFile file;
    XpDateTime created, modified;
    EXPECT_EQ(file.GetTimes(&created, &modified, nullptr), XP_S_OK);
    EXPECT_TRUE(created.IsValid());
    EXPECT_EQ(file.SetTimes(&created, nullptr, nullptr), XP_E_NOT_SUPPORTED);
    EXPECT_FALSE(file.IsReadOnly());
    EXPECT_TRUE(file.IsFile());
    EXPECT_EQ(file.GetName().Find(L"Memory File("), 0);
}

} // namespace
