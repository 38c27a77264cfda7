// The movie group file's chunk tree: the writing walks produce the documented layout,
// the reading walk rebuilds the tree, and damaged files fail with the right code.

#include <gtest/gtest.h>

#include <string>

#include "foundation/XpMemoryFile.h"
#include "media/MoffReadHeaderVisitor.h"
#include "media/MoffTag.h"
#include "media/MoffWriteVisitors.h"
#include "media/tests/support/MoffTestData.h"

using namespace KfMoff;

namespace
{

// Two groups fix the numbers the tests check: the list header at 824, its two 28-byte records at
// 840, the first index list at 896 (16 bytes plus three 16-byte entries), the empty one at 960 and
// the bodies from 976. A change here moves those offsets.
MoffLayout TwoGroups()
{
    MoffLayout layout;
    MoffGroupLayout pictures;
    pictures.kind = 3;
    pictures.values = {1, 2, 3, 4};
    // Entry 11 has no body, so the body of entry 12 must follow that of entry 10 directly, at 976
    // + 11.
    pictures.entries = {
        {10, true, "JPEG", "abc"}, {11, false, "", ""}, {12, true, "JPEG", std::string(300, 'x')}};
    MoffGroupLayout empty;
    empty.kind = 6;
    empty.values = {9, 8, 7, 6};
    layout.groups = {pictures, empty};
    return layout;
}

// The layout's tree as the library's nodes.
XpSharedPtr<FileHeaderNode> TreeOf(const MoffLayout& layout)
{
    XpSharedPtr<FileHeaderNode> tree = MakeEmptyTree();
    // Each byte is widened to one wide character, which is right for ASCII movie names but not for
    // multi-byte ones.
    const std::wstring name(layout.movieName.begin(), layout.movieName.end());
    tree->data.SetMovieName(XpString(name.c_str()));
    tree->data.SetMovieSize(layout.movieSize);
    for (const MoffGroupLayout& g : layout.groups)
    {
        XpSharedPtr<GroupNode> group(new GroupNode());
        group->data.kind = g.kind;
        group->data.values = g.values;
        group->child = XpSharedPtr<IndexList>(new IndexList());
        for (const MoffEntryLayout& e : g.entries)
        {
            XpSharedPtr<IndexNode> entry(new IndexNode());
            entry->data.id = e.id;
            // An entry without a body keeps a null body pointer, which the writing walks have to
            // accept.
            if (e.hasBody)
                entry->body =
                    FileBody::Make(MoffGet32(e.type, 0), e.data.data(), uint32_t(e.data.size()));
            group->child->Add(entry);
        }
        tree->child->Add(group);
    }
    return tree;
}

// Serializes the tree in four walks whose order matters: the counter finds where the headers end,
// the offset walk stores body offsets from that point on, and only then can the header walk write
// records that hold them. The bodies go last because they lie behind the headers.
std::string Write(FileHeaderNode& tree)
{
    XpMemoryFile file;
    file.Open(XP_FILE_READ | XP_FILE_WRITE);
    HeaderSizeCounter counter;
    tree.Accept(counter);
    // For the two groups the total is 976, so the first body is placed at 976.
    WriteOffsetVisitor offsets(counter.GetTotal());
    tree.Accept(offsets);
    WriteHeaderVisitor headers(file);
    tree.Accept(headers);
    WriteBodyVisitor bodies(file);
    tree.Accept(bodies);
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return std::string(file.GetBufferConst(), size_t(file.GetSize()));
}

// Reads the bytes into a fresh tree; the thrown code, or 0.
XpError Read(std::string bytes, XpSharedPtr<FileHeaderNode>* out = nullptr)
{
    XpMemoryFile file(bytes.data(), bytes.size(), false);
    XpSharedPtr<FileHeaderNode> tree = MakeEmptyTree();
    // The tree is handed out before the walk starts, so a caller holds what was read even when the
    // walk throws.
    if (out)
        *out = tree;
    try
    {
        ReadHeaderVisitor reader(file);
        tree->Accept(reader);
    }
    catch (XpError code)
    {
        return code;
    }
    return XP_S_OK;
}

TEST(MoffTag, WritingGivesTheDocumentedLayout)
{
    const MoffLayout layout = TwoGroups();
    XpSharedPtr<FileHeaderNode> tree = TreeOf(layout);
    HeaderSizeCounter counter;
    tree->Accept(counter);
    EXPECT_EQ(counter.GetTotal(), 976u); // 824 + 16 + 2 * 28 + (16 + 3 * 16) + 16

    const std::string written = Write(*tree);
    EXPECT_EQ(written, BuildMoffFile(layout));
    // The first entry's body offset counts from its index list at 896.
    EXPECT_EQ(MoffGet32(written, 896 + 16) + 896, 976u);
    EXPECT_EQ(written.substr(976, 4), "JPEG");
    // Both group records hold 136, the distance from the first record at 840 to the first body at
    // 976. It does not count from the record itself: the second one lies at 868, and 868 + 136
    // would be 1004.
    EXPECT_EQ(MoffGet32(written, 840 + 8), 976u - 840);
    EXPECT_EQ(MoffGet32(written, 840 + 28 + 8), 976u - 840);
}

TEST(MoffTag, ReadingRebuildsTheHeaderTree)
{
    const MoffLayout layout = TwoGroups();
    XpSharedPtr<FileHeaderNode> tree;
    ASSERT_EQ(Read(BuildMoffFile(layout), &tree), XP_S_OK);
    EXPECT_EQ(tree->data.GetMovieName(), XpString(L"MOV001.MPG"));
    EXPECT_EQ(tree->data.GetMovieSize(), 1000u);
    GroupList& groups = *tree->child;
    EXPECT_EQ(groups.position, 824);
    // These are assertions because the lines below index the children.
    ASSERT_EQ(groups.GetChildCount(), 2);
    ASSERT_EQ(groups.header.count, 2u);
    EXPECT_EQ(groups.GetChild(0).data.kind, 3u);
    EXPECT_EQ(groups.GetChild(0).data.values, (std::array<uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(groups.GetChild(1).data.kind, 6u);
    IndexList& first = *groups.GetChild(0).child;
    EXPECT_EQ(first.position, 896);
    ASSERT_EQ(first.GetChildCount(), 3);
    EXPECT_EQ(first.GetChild(2).data.id, 12u);
    // Offsets count from the index list: 976 - 896 is 80. The first body takes 11 bytes, the 3 of
    // "abc" and 8 in front of them, so the next offset is 91.
    EXPECT_EQ(first.GetChild(0).data.bodyOffset, 976u - 896);
    EXPECT_EQ(first.GetChild(2).data.bodyOffset, 976u + 11 - 896);
    // The reading walk takes in the headers alone and leaves the bodies unloaded.
    EXPECT_TRUE(first.GetChild(0).body.IsNull());
    EXPECT_EQ(groups.GetChild(1).child->position, 896 + 16 + 48);
    EXPECT_EQ(groups.GetChild(1).child->GetChildCount(), 0);
}

TEST(MoffTag, ChunksLongerOrShorterThanKnownAreReadAsFarAsTheySay)
{
    MoffLayout layout = TwoGroups();
    const std::string plain = BuildMoffFile(layout);

    // A file header of 1000 bytes: 816 payload bytes are read, 176 skipped.
    std::string longHeader = plain.substr(0, 824) + std::string(176, '\x55') + plain.substr(824);
    // Only the size field at 4 is patched. The list now starts at 1000, and the reader can find it
    // there only by going by the stated size instead of the known 824.
    MoffPut32(longHeader, 4, 1000);
    XpSharedPtr<FileHeaderNode> tree;
    ASSERT_EQ(Read(longHeader, &tree), XP_S_OK);
    EXPECT_EQ(tree->child->position, 1000);
    EXPECT_EQ(tree->child->GetChildCount(), 2);
    EXPECT_EQ(tree->data.GetMovieSize(), 1000u);

    // A group list header of 8 bytes has no count: no group is read.
    std::string shortList = plain.substr(0, 832);
    // The file ends at 832, right behind the size field at 828, so a reader that took a count
    // anyway would fail with the end-of-data code.
    MoffPut32(shortList, 828, 8);
    ASSERT_EQ(Read(shortList, &tree), XP_S_OK);
    EXPECT_EQ(tree->child->GetChildCount(), 0);
    EXPECT_EQ(tree->child->header.count, 0u);
}

TEST(MoffTag, DamagedFilesFailWithTheirCode)
{
    const std::string plain = BuildMoffFile(TwoGroups());
    // Gives a copy of the good file with one 32-bit field replaced, so a case differs from a
    // readable file in that field and, where it is also cut, in its length.
    auto with = [&](size_t at, uint32_t value)
    {
        std::string bytes = plain;
        MoffPut32(bytes, at, value);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        XpError expected;
    };
    // The patched offsets are the file header's size at 4, the group list's signature at 824 and
    // count at 832, and the first index list's signature, size and count at 896, 900 and 904. In
    // the case with too few records the count says 3 while the file stops at 896, behind the
    // second one. The huge counts must end in the end-of-data code as well.
    const Case cases[] = {
        {"empty file", "", XP_E_END_OF_DATA},
        {"another signature", "MOFX" + plain.substr(4), XP_E_BAD_FILE_FORM},
        {"file header size below 8", with(4, 7), XP_E_BAD_FILE_FORM},
        {"file header cut short", plain.substr(0, 500), XP_E_END_OF_DATA},
        {"file header claims 4 GiB", with(4, 0xFFFFFFFF), XP_E_END_OF_DATA},
        {"group list of another signature", with(824, 0x58444E49), XP_E_BAD_FILE_FORM},
        {"more groups than records", with(832, 3).substr(0, 840 + 2 * 28), XP_E_END_OF_DATA},
        {"index list of another signature", with(896, 0x50555247), XP_E_BAD_FILE_FORM},
        {"index list size below 8", with(896 + 4, 0), XP_E_BAD_FILE_FORM},
        {"index count far beyond the file", with(896 + 8, 0xFFFFFFFF), XP_E_END_OF_DATA},
        {"group count far beyond the file", with(832, 0xFFFFFFFF), XP_E_END_OF_DATA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.bytes), c.expected) << c.what;
}

TEST(MoffTag, MovieNamesAreBoundedUtf16)
{
    FileHeader header;
    // 270 units fill the name field completely, which leaves no room for a terminator.
    std::u16string units(270, u'A');
    for (size_t i = 0; i < units.size(); ++i)
    {
        header.payload[FileHeader::kNameOffset + 2 * i] = uint8_t(units[i]);
        header.payload[FileHeader::kNameOffset + 2 * i + 1] = 0;
    }
    // No terminator anywhere: the name ends with the field, not in the size behind it.
    header.SetMovieSize(0x4141414141414141ull);
    // The size behind the name is set to nonzero bytes, so a read running past the field would
    // return more than 270 characters.
    EXPECT_EQ(header.GetMovieName().GetLength(), 270);

    header.SetMovieName(XpString(L"Clip \U0001F3AC.MTS"));
    EXPECT_EQ(header.GetMovieName(), XpString(L"Clip \U0001F3AC.MTS"));
    // Writing a name must leave the neighbouring size as it was.
    EXPECT_EQ(header.GetMovieSize(), 0x4141414141414141ull);

    // A long name is cut so that its terminator fits, never inside a surrogate pair.
    std::wstring longName(268, L'n');
    // In UTF-16 the last character takes two units, so the name needs 270 and a terminator has no
    // place. Cutting to 269 would fit but split the pair, hence 268.
    longName += L"\U0001F3AC";
    header.SetMovieName(XpString(longName.c_str()));
    EXPECT_EQ(header.GetMovieName().GetLength(), 268);
}

TEST(MoffTag, WritingRefusesABodyWhoseSizeDisagreesWithItsData)
{
    XpSharedPtr<FileHeaderNode> tree = TreeOf(TwoGroups());
    // The body was made from the 3 bytes of "abc", so a size of 5 would promise data that is not
    // there.
    tree->child->GetChild(0).child->GetChild(0).body->size = 5;
    EXPECT_THROW(Write(*tree), XpError);
}

} // namespace
