// Typed transfers and the text layer belong to XpAbstractFile, so every case here runs
// on a disk file and on a memory file alike.

#include "foundation/XpAbstractFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/XpFile.h"
#include "foundation/XpMemoryFile.h"
#include "support/XpTestFolder.h"

namespace
{

// The test parameter: Reader, Writer and Written branch on it, so the test bodies need not know
// which file they use.
enum class Kind
{
    Disk,
    Memory
};

class XpAbstractFileTest : public testing::TestWithParam<Kind>
{
protected:
    // A file holding `bytes`, opened for reading with the extra flags.
    std::unique_ptr<XpAbstractFile> Reader(const std::string& bytes, int flags = 0)
    {
        if (GetParam() == Kind::Disk)
        {
            folder_.Write("data", bytes);
            auto file = std::make_unique<XpFile>(folder_.Path("data"));
            EXPECT_EQ(file->Open(XP_FILE_READ | flags), XP_S_OK);
            return file;
        }
        auto file = std::make_unique<XpMemoryFile>();
        // The memory file is filled through its own Write and then rewound, so that reading starts
        // at the first byte. Empty content skips the Write.
        if (!bytes.empty())
            file->Write(bytes.data(), bytes.size());
        file->Seek(0, XP_SEEK_BEGIN);
        file->Open(XP_FILE_READ | flags);
        return file;
    }

    std::unique_ptr<XpAbstractFile> Writer(int flags = 0)
    {
        if (GetParam() == Kind::Disk)
        {
            // Written reads the disk result back under this same name, "out".
            auto file = std::make_unique<XpFile>(folder_.Path("out"));
            EXPECT_EQ(file->Open(XP_FILE_WRITE | flags), XP_S_OK);
            return file;
        }
        auto file = std::make_unique<XpMemoryFile>();
        file->Open(XP_FILE_WRITE | flags);
        return file;
    }

    // Returns the bytes that a file from Writer now holds. On disk this closes the file, so it
    // belongs at the end of a test.
    std::string Written(XpAbstractFile& file)
    {
        if (GetParam() == Kind::Disk)
        {
            file.Close();
            return folder_.Read("out");
        }
        // The cast relies on Writer having made an XpMemoryFile for this parameter. The size is
        // passed along so that zero bytes would not cut the string short.
        auto& memory = static_cast<XpMemoryFile&>(file);
        return std::string(memory.GetBufferConst(), static_cast<size_t>(memory.GetSize()));
    }

    // Every character until the read fails; the failure goes to *end.
    std::wstring ReadAllChars(XpAbstractFile& file, XpError* end)
    {
        // The code that ends the loop stays in *end, so the caller can tell the end of the data
        // from another failure.
        std::wstring chars;
        wchar_t ch = 0;
        while ((*end = file.ReadChar(&ch)) == XP_S_OK)
            chars.push_back(ch);
        return chars;
    }

    // The test framework builds a new fixture object for each test, so no test sees another one's
    // "data" or "out".
    XpTestFolder folder_;
};

// All eight bytes differ, so a wrong order, width or starting offset shows up as a different
// value.
const std::string kEightBytes("\x12\x34\x56\x78\x9A\xBC\xDE\xF0", 8);

struct TypedCase
{
    // Width in bits; it selects the read call. The expected value is held in 64 bits so that one
    // table serves every width.
    int width;
    int order;
    uint64_t expected;
};

TEST_P(XpAbstractFileTest, TypedReadsFollowTheByteOrderOfEachCall)
{
    const TypedCase cases[] = {
        {16, XP_ORDER_BIG, 0x1234},
        {16, XP_ORDER_LITTLE, 0x3412},
        {16, XP_ORDER_KEEP, 0x1234}, // never set: big-endian
        {32, XP_ORDER_BIG, 0x12345678},
        {32, XP_ORDER_LITTLE, 0x78563412},
        {64, XP_ORDER_BIG, 0x123456789ABCDEF0ull},
        {64, XP_ORDER_LITTLE, 0xF0DEBC9A78563412ull},
        {8, XP_ORDER_LITTLE, 0x12},
    };
    for (const TypedCase& c : cases)
    {
        // A new file for each row: the byte order sticks to the file, so with a shared one the
        // XP_ORDER_KEEP row would inherit little-endian from the row before it.
        auto file = Reader(kEightBytes);
        uint64_t value = 0;
        // Starts as a failure, so success has to come from the read itself.
        XpError result = XP_E_GENERIC;
        if (c.width == 8)
        {
            uint8_t v = 0;
            result = file->ReadUInt8(&v, c.order);
            value = v;
        }
        else if (c.width == 16)
        {
            uint16_t v = 0;
            result = file->ReadUInt16(&v, c.order);
            value = v;
        }
        else if (c.width == 32)
        {
            uint32_t v = 0;
            result = file->ReadUInt32(&v, c.order);
            value = v;
        }
        else
        {
            result = file->ReadUInt64(&value, c.order);
        }
        EXPECT_EQ(result, XP_S_OK) << c.width << "/" << c.order;
        EXPECT_EQ(value, c.expected) << c.width << "/" << c.order;
    }
}

TEST_P(XpAbstractFileTest, AnOrderGivenOnceStaysForLaterCalls)
{
    auto file = Reader(kEightBytes);
    uint16_t first = 0, second = 0;
    int8_t single = 0;
    // Bytes 12 34 give 0x3412 and the single read takes 56. The remaining pair 78 9A then gives
    // 0x9A78 in the kept little-endian order; big-endian would give 0x789A.
    ASSERT_EQ(file->ReadUInt16(&first, XP_ORDER_LITTLE), XP_S_OK);
    ASSERT_EQ(file->ReadInt8(&single, XP_ORDER_BIG), XP_S_OK); // 8-bit reads leave the order alone
    ASSERT_EQ(file->ReadUInt16(&second, XP_ORDER_KEEP), XP_S_OK);
    EXPECT_EQ(first, 0x3412);
    EXPECT_EQ(single, 0x56);
    EXPECT_EQ(second, 0x9A78);
    // An unknown order is refused and leaves the current one in force.
    EXPECT_EQ(file->SetByteOrder(7), XP_E_GENERIC);
    EXPECT_EQ(file->GetByteOrder(), XP_ORDER_LITTLE);
}

TEST_P(XpAbstractFileTest, SignedReadsKeepTheSign)
{
    // FF FE read little-endian is 0xFEFF, which is -257 as a signed 16-bit value; big-endian would
    // give -2. The four FF bytes are -1 in either order.
    auto file = Reader(std::string("\xFF\xFE\xFF\xFF\xFF\xFF", 6));
    int16_t small = 0;
    int32_t wide = 0;
    ASSERT_EQ(file->ReadInt16(&small, XP_ORDER_LITTLE), XP_S_OK);
    ASSERT_EQ(file->ReadInt32(&wide, XP_ORDER_BIG), XP_S_OK);
    EXPECT_EQ(small, -257);
    EXPECT_EQ(wide, -1);
}

// A truncated EXIF or TIFF block must not hand out a half-read value as a whole one.
TEST_P(XpAbstractFileTest, TypedReadOfTooFewBytesFails)
{
    auto file = Reader(std::string("\x01\x02\x03", 3));
    uint32_t value = 0;
    EXPECT_EQ(file->ReadUInt32(&value, XP_ORDER_BIG), XP_E_END_OF_DATA);

    auto shortFile = Reader(std::string("\x01", 1));
    uint16_t small = 0;
    EXPECT_EQ(shortFile->ReadUInt16(&small, XP_ORDER_BIG), XP_E_END_OF_DATA);
    uint8_t byte = 0;
    // One byte was there, yet this read fails too: the failed 16-bit read before it has used that
    // byte up.
    EXPECT_EQ(shortFile->ReadUInt8(&byte), XP_E_END_OF_DATA);
}

TEST_P(XpAbstractFileTest, TypedWritesLayOutBytesInTheChosenOrder)
{
    auto file = Writer();
    ASSERT_EQ(file->WriteUInt32(0x11223344, XP_ORDER_BIG), XP_S_OK);
    ASSERT_EQ(file->WriteUInt32(0x11223344, XP_ORDER_LITTLE), XP_S_OK);
    // -2 is 0xFFFE. The order kept from the call above is little-endian, so FE is expected before
    // FF.
    ASSERT_EQ(file->WriteInt16(-2, XP_ORDER_KEEP), XP_S_OK);
    ASSERT_EQ(file->WriteUInt64(0x0102030405060708ull, XP_ORDER_BIG), XP_S_OK);
    ASSERT_EQ(file->WriteInt8(-1), XP_S_OK);
    // The length is the sum of the writes: 4 + 4 + 2 + 8 + 1 = 19 bytes.
    EXPECT_EQ(Written(*file), std::string("\x11\x22\x33\x44\x44\x33\x22\x11\xFE\xFF"
                                          "\x01\x02\x03\x04\x05\x06\x07\x08\xFF",
                                          19));
}

struct TextCase
{
    const char* name;
    std::string bytes;
    int flags;
    std::wstring expected;
};

TEST_P(XpAbstractFileTest, TextModeReadsCrLfAsLf)
{
    // A byte that is not valid UTF-8 is expected as 0xDC00 plus its value, so FF reads as 0xDCFF.
    // In a broken sequence only the bad byte is escaped and the "(" after it survives; a truncated
    // one yields an escape per byte. The "invalid byte" literal is split because the hex escape
    // would otherwise take in the "b".
    const TextCase cases[] = {
        {"crlf", "a\r\nb", XP_FILE_TEXT, L"a\nb"},
        {"lone cr", "a\rb", XP_FILE_TEXT, L"a\rb"},
        {"final cr", "a\r", XP_FILE_TEXT, L"a"},
        {"binary keeps cr", "a\r\nb", 0, L"a\r\nb"},
        // After a CR the reader must step back over the whole next character.
        {"cr before two-byte char", "\r\xC3\xA9x", XP_FILE_TEXT, L"\r\u00E9x"},
        {"cr before four-byte char", "\r\xF0\x9F\x98\x80", XP_FILE_TEXT,
         std::wstring(L"\r") + wchar_t(0x1F600)},
        {"utf-8", "caf\xC3\xA9", 0, L"caf\u00E9"},
        {"invalid byte",
         "a\xFF"
         "b",
         0, std::wstring(L"a") + wchar_t(0xDCFF) + L"b"},
        {"broken sequence", "\xC3(", 0, std::wstring(1, wchar_t(0xDCC3)) + L"("},
        {"truncated sequence", "\xE2\x82", 0, std::wstring{wchar_t(0xDCE2), wchar_t(0xDC82)}},
    };
    for (const TextCase& c : cases)
    {
        auto file = Reader(c.bytes, c.flags);
        XpError end = XP_S_OK;
        EXPECT_EQ(ReadAllChars(*file, &end), c.expected) << c.name;
        // Damaged bytes must not stop the reading: even those rows run to the end of the data.
        EXPECT_EQ(end, XP_E_END_OF_DATA) << c.name;
    }
}

TEST_P(XpAbstractFileTest, TextModeWritesLfAsCrLfInUtf8)
{
    auto file = Writer(XP_FILE_TEXT);
    ASSERT_EQ(file->WriteChar(L'\n'), XP_S_OK);
    ASSERT_EQ(file->WriteString(L"caf\u00E9\n"), XP_S_OK);
    ASSERT_EQ(file->WriteChar(wchar_t(0xDCFF)), XP_S_OK); // an escaped byte goes back as itself
    // The null string adds nothing to the output, as the expected bytes below show.
    EXPECT_EQ(file->WriteString(nullptr), XP_E_INVALID_ARG);
    // Both line feeds gain a CR, whether written by WriteChar or within a string.
    EXPECT_EQ(Written(*file), std::string("\r\ncaf\xC3\xA9\r\n\xFF"));
}

TEST_P(XpAbstractFileTest, LineBufferTooSmallIsReported)
{
    // Four cells take the line "ab", and also "cd", which ends with the file instead of a line
    // feed. The three letters of "abc" are already refused.
    wchar_t buffer[4];
    auto fits = Reader("ab\ncd");
    EXPECT_EQ(fits->ReadLineBuf(buffer, 4), XP_S_OK);
    EXPECT_EQ(std::wstring(buffer), L"ab");
    EXPECT_EQ(fits->ReadLineBuf(buffer, 4), XP_S_OK);
    EXPECT_EQ(std::wstring(buffer), L"cd");

    auto tooLong = Reader("abc\n");
    EXPECT_EQ(tooLong->ReadLineBuf(buffer, 4), XP_E_BUFFER_TOO_SMALL);
    // A capacity of 1 and a null buffer are argument errors, kept apart from a line that is too
    // long.
    EXPECT_EQ(tooLong->ReadLineBuf(buffer, 1), XP_E_INVALID_ARG);
    EXPECT_EQ(tooLong->ReadLineBuf(nullptr, 4), XP_E_INVALID_ARG);
}

TEST_P(XpAbstractFileTest, ReadLineTakesWholeLinesOfAnyLength)
{
    const std::string thousand(1000, 'x');
    const std::string huge(100000, 'y');
    // The lines differ widely in length and in ending: CR LF, a bare LF, and none at the end of
    // the file.
    auto file = Reader(thousand + "\r\n" + huge + "\nlast", XP_FILE_TEXT);
    XpString line;
    ASSERT_EQ(file->ReadLine(line), XP_S_OK);
    EXPECT_EQ(line.GetLength(), 1000);
    // The position is exactly behind the line, 1000 characters plus CR and LF, so any reading
    // ahead must not show in Tell.
    EXPECT_EQ(file->Tell(), 1002);
    ASSERT_EQ(file->ReadLine(line), XP_S_OK);
    EXPECT_EQ(line.GetLength(), 100000);
    ASSERT_EQ(file->ReadLine(line), XP_S_OK);
    EXPECT_EQ(std::string(line.ToNarrow().GetString()), "last");
    // At the end of the file ReadLine still succeeds and gives an empty line. A loop that waits
    // for an error would not end here; comparing Tell with GetSize does tell the end.
    ASSERT_EQ(file->ReadLine(line), XP_S_OK);
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(file->Tell(), file->GetSize());
}

TEST_P(XpAbstractFileTest, ReadLineOutsideTextModeKeepsTheCr)
{
    // Without XP_FILE_TEXT only the LF counts as the line's end, so the CR is left as its last
    // character.
    auto file = Reader("ab\r\n");
    XpString line;
    ASSERT_EQ(file->ReadLine(line), XP_S_OK);
    EXPECT_EQ(std::string(line.ToNarrow().GetString()), "ab\r");
}

// Runs every TEST_P above once for each kind; the lambda puts "Disk" or "Memory" in the test name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(BothKinds, XpAbstractFileTest, testing::Values(Kind::Disk, Kind::Memory),
                         [](const testing::TestParamInfo<Kind>& info)
                         { return info.param == Kind::Disk ? "Disk" : "Memory"; });

} // namespace
