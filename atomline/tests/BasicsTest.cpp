// The parser's small building blocks: the chunked array, the overlapping copy, the
// big-endian reads at the end of a file, and the conversion of movie time stamps.

#include "atomline/BmffArray.h"
#include "atomline/BmffContext.h"
#include "atomline/BmffParse.h"
#include "atomline/tests/support/TestFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>

using namespace atomline;
using namespace atomline::test;

namespace
{

TEST(BasicsTest, ArrayInsertMovesElementsAcrossChunks)
{
    BmffArray array;
    // Five elements fill one chunk exactly, so the insert that follows has to open a second one.
    ASSERT_EQ(array.Create(sizeof(int), 5), kOk);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(array.Append(&i), kOk);
    EXPECT_EQ(array.ChunkCount(), 1u);
    int value = 99;
    // Inserting at the front shifts every element, and the 4 at the end of the first chunk must
    // cross into the new one.
    ASSERT_EQ(array.Insert(0, &value), kOk);
    EXPECT_EQ(array.ChunkCount(), 2u);
    EXPECT_EQ(array.Count(), 6u);
    std::vector<int> got(6);
    for (uint32_t i = 0; i < 6; ++i)
        ASSERT_EQ(array.Get(i, &got[i]), kOk);
    EXPECT_EQ(got, (std::vector<int>{99, 0, 1, 2, 3, 4}));
    // With six elements, index 6 is the first that Get and Set refuse; 8 lies beyond the end for
    // Insert as well.
    EXPECT_EQ(array.Get(6, &value), kIndexRange);
    EXPECT_EQ(array.Set(6, &value), kIndexRange);
    EXPECT_EQ(array.Insert(8, &value), kIndexRange);
}

TEST(BasicsTest, ArrayFindsChunksFromBothEnds)
{
    BmffArray array;
    ASSERT_EQ(array.Create(sizeof(uint32_t), 3), kOk);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(array.Append(&i), kOk);
    // With three elements to a chunk, 2 and 3 lie on either side of a boundary, as do 50 and 51,
    // and 99 is alone in the last chunk.
    for (uint32_t i : {0u, 2u, 3u, 50u, 51u, 97u, 99u})
    {
        uint32_t value = 0;
        ASSERT_EQ(array.Get(i, &value), kOk);
        EXPECT_EQ(value, i);
    }
}

TEST(BasicsTest, MemMoveCopiesOverlappingRanges)
{
    // Shifts of 1 and 3 overlap in both directions, 0 copies onto itself, and 20 is disjoint and
    // ends exactly at byte 40.
    for (int shift : {1, -1, 3, -3, 0, 20})
    {
        std::vector<uint8_t> buffer(40);
        std::iota(buffer.begin(), buffer.end(), 0);
        // The expected bytes are copied between two separate vectors, so overlap cannot disturb
        // them.
        std::vector<uint8_t> expected = buffer;
        std::copy(buffer.begin() + 10, buffer.begin() + 20, expected.begin() + 10 + shift);
        ASSERT_EQ(BmffMemMove(10, buffer.data() + 10, 10, buffer.data() + 10 + shift), kOk);
        EXPECT_EQ(buffer, expected) << shift;
    }
    uint8_t small[4] = {};
    // Sizes 2 and 3 do not fit together; the null source is refused although 1 byte would fit in
    // 2.
    EXPECT_EQ(BmffMemMove(2, small, 3, small + 1), kBadCopy);
    EXPECT_EQ(BmffMemMove(2, nullptr, 1, small), kBadCopy);
}

TEST(BasicsTest, GrowBufferKeepsThePrefixAndZeroesTheRest)
{
    void* buffer = malloc(4);
    memcpy(buffer, "abcd", 4);
    // Arguments are the new size, then the old one: bytes 4 to 7 must come back as zero.
    ASSERT_EQ(BmffGrowBuffer(&buffer, 8, 4), kOk);
    EXPECT_EQ(memcmp(buffer, "abcd\0\0\0\0", 8), 0);
    ASSERT_EQ(BmffGrowBuffer(&buffer, 2, 8), kOk);
    EXPECT_EQ(memcmp(buffer, "ab", 2), 0);
    // The helper may replace the block, so its result must still be one that free accepts.
    free(buffer);
}

TEST(BasicsTest, ShortReadAtTheEndSetsTheReadFlag)
{
    std::string path = WriteTemp({0x12, 0x34, 0x56});
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    BmffContext ctx;
    ctx.currentFd = fd;
    EXPECT_EQ(ctx.ReadU16(), 0x1234);
    EXPECT_EQ(ctx.errorFlags, 0u);
    // A read that cannot be filled gives 0 and not the leftover 0x56; only errorFlags tells it
    // from a stored zero.
    EXPECT_EQ(ctx.ReadU16(), 0); // one byte left
    EXPECT_EQ(ctx.errorFlags, uint32_t(kFlagShortRead));
    EXPECT_EQ(ctx.FileSize(), 3u);
    close(fd);
}

TEST(BasicsTest, SecondsSince1904BecomeCalendarFields)
{
    // The cases sit on edges. 1904 is a leap year, so 366 * 86400 = 31622400 is the first second
    // of 1905; 2000 is one too and has a 29 February; the last case is the largest 32-bit value.
    struct
    {
        uint32_t seconds;
        BmffDateTime expected; // second, minute, hour, day, month, year
    } cases[] = {
        {0, {0, 0, 0, 1, 1, 1904}},
        {31622399, {59, 59, 23, 31, 12, 1904}},
        {31622400, {0, 0, 0, 1, 1, 1905}},
        {2082844800, {0, 0, 0, 1, 1, 1970}},
        {3029529600, {0, 0, 0, 1, 1, 2000}},
        {3034627200, {0, 0, 0, 29, 2, 2000}},
        {3706597230, {30, 20, 10, 15, 6, 2021}},
        {4294967295, {15, 28, 6, 6, 2, 2040}},
    };
    for (const auto& c : cases)
    {
        BmffDateTime got;
        BmffSecondsToDate(c.seconds, &got);
        EXPECT_EQ(got.year, c.expected.year) << c.seconds;
        EXPECT_EQ(got.month, c.expected.month) << c.seconds;
        EXPECT_EQ(got.day, c.expected.day) << c.seconds;
        EXPECT_EQ(got.hour, c.expected.hour) << c.seconds;
        EXPECT_EQ(got.minute, c.expected.minute) << c.seconds;
        EXPECT_EQ(got.second, c.expected.second) << c.seconds;
    }
}

} // namespace
