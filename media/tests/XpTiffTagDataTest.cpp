// Typed entries: texts of values and reading one entry from a file in either byte order.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "support/TiffTestData.h"

namespace
{

// Builds single tag entries and checks their text, their copies and how they are read from a file.
// Make and Ascii fill entries directly in memory for the text and clone tests. ReadOne instead
// lays out a small block with a value field and the bytes behind it, and lets CreateFromFile pick
// the entry class, find the value and swap its bytes. The read cases are a table, and a refused
// value shows as a null entry.
template <typename Entry, typename Value>
std::unique_ptr<Entry> Make(uint32_t count, std::initializer_list<Value> values)
{
    auto entry = std::make_unique<Entry>(300, count);
    size_t i = 0;
    // The count sets the size of the storage, so it must be at least the number of values; this
    // loop does not check it.
    for (const Value& v : values)
        entry->Values()[i++] = v;
    return entry;
}

std::unique_ptr<XpTiffTagAscii> Ascii(uint32_t count, const char* bytes)
{
    auto entry = std::make_unique<XpTiffTagAscii>(300, count);
    // The count alone says how many bytes are copied, so an entry can be made without its closing
    // NUL: "ABCD" with 4 leaves out the one the literal brings along.
    std::memcpy(entry->Values(), bytes, count);
    return entry;
}

TEST(XpTiffTagData, TextsOfValues)
{
    static const uint8_t undefinedBytes[] = {'A', 'B', 0, 'C', 'D'};
    auto undefined = std::make_unique<XpTiffTagUndefined>(300, 5);
    std::memcpy(undefined->Values(), undefinedBytes, 5);
    auto utf8 = std::make_unique<XpTiffTagUtf8>(300, 4);
    std::memcpy(utf8->Values(), "\xC3\xA9t\0", 4);

    struct Case
    {
        const char* name;
        std::unique_ptr<XpTiffTagDataBase> entry;
        const wchar_t* text;
    };
    // Text without a closing NUL gives an empty string. The bytes C3 A9 are one character in UTF-8
    // and come out as such. A LONG is printed as a signed number, so 4294967295 reads as -1, and
    // fractions keep their numerator and denominator. The array is not const because entries are
    // moved into it.
    Case cases[] = {
        {"ascii with NUL", Ascii(5, "ABCD\0"), L"ABCD"},
        {"ascii without NUL", Ascii(4, "ABCD"), L""},
        {"ascii count 0", Ascii(0, ""), L""},
        {"undefined stops at NUL", std::move(undefined), L"AB"},
        {"utf-8 text", std::move(utf8), L"\u00e9t"},
        {"rational", Make<XpTiffTagRational, XpTiffRational>(1, {{1, 3}}), L"1/3"},
        {"srational", Make<XpTiffTagSRational, XpTiffSRational>(1, {{-1, 3}}), L"-1/3"},
        {"long prints signed", Make<XpTiffTagLong, uint32_t>(1, {4294967295u}), L"-1"},
        {"float", Make<XpTiffTagFloat, float>(1, {0.5f}), L"0.500000"},
        {"double", Make<XpTiffTagDouble, double>(1, {-2.25}), L"-2.250000"},
        {"sshort", Make<XpTiffTagSShort, int16_t>(1, {-7}), L"-7"},
        {"byte", Make<XpTiffTagByte, uint8_t>(1, {200}), L"200"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.entry->ToString(0).GetString(), c.text) << c.name;
}

TEST(XpTiffTagData, CloneCopiesValuesAndIsIndependent)
{
    auto entry = Make<XpTiffTagShort, uint16_t>(3, {1, 2, 3});
    std::unique_ptr<XpTiffTagDataBase> copy(entry->Clone());
    // The original is changed after the copy was made; a copy sharing its storage would show 99
    // instead of 2.
    entry->Values()[1] = 99;
    ASSERT_EQ(copy->GetCount(), 3u);
    EXPECT_EQ(static_cast<XpTiffTagShort*>(copy.get())->Values()[1], 2);
    EXPECT_EQ(copy->GetType(), XP_TIFF_SHORT);
}

// One entry to read and what should come of it. With expectEntry false the last two members are
// not looked at.
struct ReadCase
{
    const char* name;
    bool bigEndian;
    uint16_t type;
    uint16_t tag;
    uint32_t count;
    std::vector<uint8_t> field; // the 4-byte value field
    std::vector<uint8_t> tail;  // bytes from block offset 12 on
    bool expectEntry;
    uint16_t expectType;
    std::vector<uint8_t> expectBytes; // the entry's data in processor order
};

// The block: header (8 bytes), the value field at offset 8, further bytes at offset 12.
std::unique_ptr<XpTiffTagDataBase> ReadOne(const ReadCase& c)
{
    TiffBytes block(c.bigEndian);
    block.Header().Raw(c.field).Raw(c.tail);
    // The 8 is the offset of the value field. CreateFromFile is given tag, type and count as
    // arguments, so the block needs no directory.
    TiffMemoryFile memory(block.Bytes(), 8);
    // The caller owns the entry that is returned; the pointer is null when the value was refused.
    return std::unique_ptr<XpTiffTagDataBase>(
        XpTiffTagDataBase::CreateFromFile(c.tag, c.type, c.count, 0, memory.file, c.bigEndian));
}

TEST(XpTiffTagData, CreateFromFile)
{
    // Values of more than four bytes are stored elsewhere and the field holds their offset. Here
    // that is 12, directly behind the field, where the tail begins.
    const std::vector<uint8_t> at12 = {12, 0, 0, 0};
    const std::vector<uint8_t> at12Big = {0, 0, 0, 12};
    // Up to four bytes are taken from the field itself: two SHORTs fit, five characters do not.
    // Among the refused ones, 12 + 6 = 18 bytes would pass the end of a block of 17. A count of
    // 0x20000000 with eight bytes each is exactly 2^32, which in 32 bits would look like a size of
    // 0. Type 13 becomes an IFD pointer for the Exif tag and a plain LONG for tag 500.
    const ReadCase cases[] = {
        {"short count 2 inline",
         false,
         XP_TIFF_SHORT,
         300,
         2,
         {1, 0, 2, 0},
         {},
         true,
         XP_TIFF_SHORT,
         {1, 0, 2, 0}},
        {"big-endian short inline",
         true,
         XP_TIFF_SHORT,
         274,
         1,
         {0, 6, 0, 0},
         {},
         true,
         XP_TIFF_SHORT,
         {6, 0}},
        {"ascii count 4 inline",
         false,
         XP_TIFF_ASCII,
         300,
         4,
         {'A', 'B', 'C', 0},
         {},
         true,
         XP_TIFF_ASCII,
         {'A', 'B', 'C', 0}},
        {"long count 1 inline",
         false,
         XP_TIFF_LONG,
         300,
         1,
         {1, 2, 3, 4},
         {},
         true,
         XP_TIFF_LONG,
         {1, 2, 3, 4}},
        {"ascii count 5 out of line",
         false,
         XP_TIFF_ASCII,
         300,
         5,
         at12,
         {'h', 'e', 'l', 'l', 0},
         true,
         XP_TIFF_ASCII,
         {'h', 'e', 'l', 'l', 0}},
        {"big-endian rational swaps each half",
         true,
         XP_TIFF_RATIONAL,
         300,
         1,
         at12Big,
         {0, 0, 0, 1, 0, 0, 0, 3},
         true,
         XP_TIFF_RATIONAL,
         {1, 0, 0, 0, 3, 0, 0, 0}},
        {"big-endian double swaps all eight",
         true,
         XP_TIFF_DOUBLE,
         300,
         1,
         at12Big,
         {1, 2, 3, 4, 5, 6, 7, 8},
         true,
         XP_TIFF_DOUBLE,
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"utf-8 kept like ascii",
         false,
         XP_TIFF_UTF8,
         300,
         2,
         {'x', 0, 0, 0},
         {},
         true,
         XP_TIFF_UTF8,
         {'x', 0}},
        {"type 13 Exif pointer",
         false,
         XP_TIFF_IFD,
         XP_TAG_EXIF_IFD,
         1,
         {26, 0, 0, 0},
         {},
         true,
         XP_TIFF_IFD_POINTER,
         {26, 0, 0, 0}},
        {"type 13 other tag is LONG",
         false,
         XP_TIFF_IFD,
         500,
         1,
         {26, 0, 0, 0},
         {},
         true,
         XP_TIFF_LONG,
         {26, 0, 0, 0}},
        {"value past the end",
         false,
         XP_TIFF_ASCII,
         300,
         6,
         at12,
         {'h', 'e', 'l', 'l', 0},
         false,
         0,
         {}},
        {"offset past the end",
         false,
         XP_TIFF_ASCII,
         300,
         5,
         {0xF0, 0xFF, 0xFF, 0xFF},
         {},
         false,
         0,
         {}},
        {"huge count", false, XP_TIFF_DOUBLE, 300, 0x20000001, at12, {}, false, 0, {}},
        {"count that wraps 32 bits",
         false,
         XP_TIFF_RATIONAL,
         300,
         0x20000000,
         at12,
         {},
         false,
         0,
         {}},
        {"unknown type 0", false, 0, 300, 1, {}, {}, false, 0, {}},
        {"unknown type 14", false, 14, 300, 1, {0, 0, 0, 0}, {}, false, 0, {}},
        {"truncated inline field", false, XP_TIFF_LONG, 300, 1, {1, 2}, {}, false, 0, {}},
    };
    for (const ReadCase& c : cases)
    {
        auto entry = ReadOne(c);
        // An ASSERT, so that the checks below run only when an entry was both expected and
        // returned.
        ASSERT_EQ(entry != nullptr, c.expectEntry) << c.name;
        if (!entry)
            continue;
        EXPECT_EQ(entry->GetType(), c.expectType) << c.name;
        EXPECT_EQ(entry->GetCount(), c.count) << c.name;
        // The sizes must agree first, because the comparison below reads that many bytes from the
        // entry. The expected bytes have the low byte first, as on a little-endian processor: a
        // big-endian 0, 6 becomes 6, 0.
        ASSERT_EQ(entry->GetDataSize(), c.expectBytes.size()) << c.name;
        EXPECT_EQ(std::memcmp(entry->GetBytes(), c.expectBytes.data(), c.expectBytes.size()), 0)
            << c.name;
    }
}

} // namespace
