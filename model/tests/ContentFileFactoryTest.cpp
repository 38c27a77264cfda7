/*
 * Checks how the factory chooses the content class, the format id and the companion path for a
 * file, and how it reads a selection list from XML. With an explicit kind the factory goes by the
 * path; with kind 0 it detects the format from the file and accepts it only if its id is in the
 * supported list. Tests therefore write just enough bytes for detection, or none when the kind is
 * given. A movie may end up as a still when a thumbnail file lies beside it, and the caller can
 * then ask again for the movie kind.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "media/KfContentInfoXML.h"
#include "media/XpFormatChecker.h"
#include "media/tests/support/JpegTestData.h"
#include "model/CRawContent.h"
#include "model/CStillContentFile.h"
#include "model/CVideoContentFile.h"
#include "model/ContentData.h"
#include "model/ContentFileFactory.h"
#include "support/ContentExifBuilder.h"

namespace
{

XpString Wide(const std::string& path)
{
    return XpString(XpStringA(path.c_str()));
}

// The supported ids handed to the fixture's factory. A format that is not listed here is no
// content when detected with kind 0.
std::vector<int> AllContentIds()
{
    return {XP_FORMAT_JPEG,          XP_FORMAT_JPEG_MAKER_VARIANT,
            XP_FORMAT_JPEG_VARIANT3, XP_FORMAT_JPEG_VARIANT4,
            XP_FORMAT_VRF,           XP_FORMAT_VR2,
            XP_FORMAT_QRW_0100,      XP_FORMAT_QRW_0300,
            XP_FORMAT_QRW_0301,      XP_FORMAT_AVI_DV,
            XP_FORMAT_AVI_MJPEG,     XP_FORMAT_MPEG1_SYSTEM,
            XP_FORMAT_MPEG2_PROGRAM, XP_FORMAT_MPEG2_TS_TSHV,
            XP_FORMAT_MPEG2_TS_HDMV, XP_FORMAT_MP4_VISUAL,
            XP_FORMAT_MP4_AVC};
}

class FactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { folder_ = MakeTempFolder(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Writes a small JPEG with an Exif block in its APP1 segment (marker 0xE1), so that ReadInfo
    // has metadata to read.
    void WriteJpeg(const std::string& name)
    {
        JpegSpec spec;
        spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
        WriteBytes(Path(name), EncodeJpeg(spec));
    }

    // Gives access to the path getters, which the tests do not reach through IContentFile. The
    // result is null if the object is of another class, and the file keeps its owner.
    static IContentFileImp* Imp(IContentFile* file) { return dynamic_cast<IContentFileImp*>(file); }

    std::string folder_;
    ContentFileFactory factory_{AllContentIds()};
};

} // namespace

TEST_F(FactoryTest, CompanionPathsByKind)
{
    struct Case
    {
        const char* name;
        int kind;
        const char* companion;
    };
    // None of these files exists on disk, so the companion comes from the name and kind alone.
    // Only the last extension is replaced: two.dots.mts becomes two.dots.modd.
    const Case cases[] = {
        {"a.jpg", ContentFileFactory::kStill, "a.jpg"},
        {"m.mp4", ContentFileFactory::kMovie, "m.modd"},
        {"r.vrf", ContentFileFactory::kRaw, "r.rodd"},
        {"two.dots.mts", ContentFileFactory::kMovie, "two.dots.modd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IContentFile> file(factory_.CreateContentFile(Wide(Path(c.name)), c.kind));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Imp(file.get())->GetCompanionPath(), Wide(Path(c.companion)));
        EXPECT_EQ(Imp(file.get())->GetFilePath(), Wide(Path(c.name)));
        // Nothing was detected because the kind was given, so the format id stays 0.
        EXPECT_EQ(file->GetFormatId(), 0);
    }
    // A value that is none of the known kinds yields no object.
    EXPECT_EQ(factory_.CreateContentFile(Wide(Path("x.jpg")), 4), nullptr);
}

TEST_F(FactoryTest, CompanionFoundInAnotherCase)
{
    // The name derived from M.mp4 would end in .modd; the spelling found on disk has to win, or a
    // second companion would be created on a case-sensitive file system.
    WriteBytes(Path("M.MODD"), "x");
    std::unique_ptr<IContentFile> file(
        factory_.CreateContentFile(Wide(Path("M.mp4")), ContentFileFactory::kMovie));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Imp(file.get())->GetCompanionPath(), Wide(Path("M.MODD")));
}

TEST_F(FactoryTest, DetectsJpegAsStillWithItselfAsCompanion)
{
    WriteJpeg("a.jpg");
    std::unique_ptr<IContentFile> file(factory_.CreateContentFile(Wide(Path("a.jpg")), 0));
    ASSERT_NE(dynamic_cast<CStillContentFile*>(file.get()), nullptr);
    EXPECT_EQ(Imp(file.get())->GetCompanionPath(), Wide(Path("a.jpg")));
    EXPECT_EQ(file->GetFormatId(), XP_FORMAT_JPEG);
    EXPECT_EQ(file->ReadInfo(), 0);
}

TEST_F(FactoryTest, UnsupportedOrUnknownFilesAreNoContent)
{
    WriteJpeg("a.jpg");
    WriteBytes(Path("notes.txt"), "hello");
    // The same valid JPEG is refused once its id is missing from the supported list.
    ContentFileFactory withoutJpeg(std::vector<int>{XP_FORMAT_VRF});
    EXPECT_EQ(withoutJpeg.CreateContentFile(Wide(Path("a.jpg")), 0), nullptr);
    EXPECT_EQ(factory_.CreateContentFile(Wide(Path("notes.txt")), 0), nullptr);
    EXPECT_EQ(factory_.DetectKind(Wide(Path("notes.txt"))), 0);
}

TEST_F(FactoryTest, SharesOneParserPerKind)
{
    std::unique_ptr<IContentFile> a(factory_.CreateContentFile(Wide(Path("a.mp4")), 2));
    std::unique_ptr<IContentFile> b(factory_.CreateContentFile(Wide(Path("b.mp4")), 2));
    // The files appear only now, so creating the objects with a given kind did not need them.
    WriteBytes(Path("a.mp4"), "a");
    WriteBytes(Path("b.mp4"), "b");
    EXPECT_EQ(a->ReadInfo(), 0);
    EXPECT_EQ(b->ReadInfo(), 0);
    // Both reads are done before either path is checked: if the shared parser kept the record
    // itself, the second read would show up in the first file.
    EXPECT_EQ(a->GetData()->GetPath(), Wide(Path("a.mp4")));
    EXPECT_EQ(b->GetData()->GetPath(), Wide(Path("b.mp4")));
}

TEST(ContentInfoSelection, ReadsFirstFileOfSelectedEntries)
{
    KfContentInfoXML document;
    ASSERT_EQ(document.SetHeader(L"Browser", nullptr, nullptr), 0);
    struct Entry
    {
        const wchar_t* group;
        const wchar_t* file;
        bool selected;
    };
    const Entry entries[] = {
        {L"g1", L"/p/one.jpg", true},
        {L"g1", L"/p/two.jpg", false},
        {L"g2", L"/p/three.mp4", true},
    };
    XpIniElement* group = nullptr;
    const wchar_t* groupName = L"";
    for (const Entry& e : entries)
    {
        // A group is opened whenever the name changes, so entries of one group must stand next to
        // each other in the table. The empty start value makes the first entry open one.
        if (XpString(e.group) != XpString(groupName))
        {
            group = document.AddGroup(e.group);
            groupName = e.group;
        }
        ASSERT_NE(group, nullptr);
        XpIniElement* contents = KfContentInfoXML::AddContents(group);
        ASSERT_NE(contents, nullptr);
        ASSERT_EQ(KfContentInfoXML::AddFile(contents, e.file), 0);
        // Each entry gets a second file, which must not turn up in the result: only the first file
        // of an entry counts.
        ASSERT_EQ(KfContentInfoXML::AddFile(contents, L"/p/second-file.THM"), 0);
        ASSERT_EQ(contents->AddElement(L"Selected", XP_INI_BOOL, XpIniInit{e.selected ? 1 : 0}), 0);
    }
    const std::string folder = MakeTempFolder();
    const XpString path = Wide(folder + "/list.xml");
    ASSERT_EQ(document.SaveFile(path), 0);

    // The existing element shows that the reader appends to the list instead of clearing it.
    std::vector<XpString> files{L"/kept"};
    EXPECT_TRUE(ContentFileFactory::ReadSelectedFromContentInfoXml(path, &files));
    const std::vector<XpString> expected{L"/kept", L"/p/one.jpg", L"/p/three.mp4"};
    EXPECT_EQ(files, expected);

    XpString text;
    ASSERT_EQ(document.SaveText(&text), 0);
    std::vector<XpString> fromText;
    EXPECT_TRUE(ContentFileFactory::ReadSelectedFromContentInfoXmlText(text, &fromText));
    // The list starts empty this time, so only the two selected entries are in it.
    EXPECT_EQ(fromText.size(), 2u);

    std::vector<XpString> none;
    // Malformed text and a missing file both return false and add nothing.
    EXPECT_FALSE(ContentFileFactory::ReadSelectedFromContentInfoXmlText(L"<plist><broken", &none));
    EXPECT_FALSE(
        ContentFileFactory::ReadSelectedFromContentInfoXml(Wide(folder + "/missing.xml"), &none));
    EXPECT_TRUE(none.empty());
}

namespace
{

void WriteMpeg1(const std::string& path)
{
    // The length is passed because the data starts with zero bytes; without it the string would
    // end at the first one and be empty.
    WriteBytes(path, std::string("\x00\x00\x01\xBA\x21\x00\x01\x00\x01\x80\x00\x01", 12));
}

} // namespace

TEST_F(FactoryTest, MovieWithThumbnailIsReadAsStillThroughIt)
{
    WriteMpeg1(Path("clip.mpg"));
    JpegSpec spec;
    spec.markers.push_back({0xE1, BuildContentExif(ContentExifSpec())});
    WriteBytes(Path("clip.thm"), EncodeJpeg(spec));

    std::unique_ptr<IContentFile> file(factory_.CreateContentFile(Wide(Path("clip.mpg")), 0));
    ASSERT_NE(dynamic_cast<CStillContentFile*>(file.get()), nullptr);
    // The thumbnail is the companion the metadata comes from, while the format id and the record's
    // path remain those of the movie.
    EXPECT_EQ(Imp(file.get())->GetCompanionPath(), Wide(Path("clip.thm")));
    EXPECT_EQ(file->GetFormatId(), XP_FORMAT_MPEG1_SYSTEM);
    ASSERT_EQ(file->ReadInfo(), 0);
    EXPECT_EQ(file->GetData()->GetPath(), Wide(Path("clip.mpg")));
}

TEST_F(FactoryTest, UnusableThumbnailSendsMovieToTheMoviePath)
{
    WriteMpeg1(Path("old.mpg"));
    ContentExifSpec oldExif;
    // This Exif version makes the thumbnail unusable. Creation still succeeds, and the refusal
    // shows only when ReadInfo returns 32.
    oldExif.exifVersion = "0200";
    JpegSpec spec;
    spec.markers.push_back({0xE1, BuildContentExif(oldExif)});
    WriteBytes(Path("old.THM"), EncodeJpeg(spec));

    std::unique_ptr<IContentFile> still(factory_.CreateContentFile(Wide(Path("old.mpg")), 0));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->ReadInfo(), 32);
    // Asking for the movie kind passes over the thumbnail: the companion is now old.modd, and the
    // read succeeds although that file does not exist.
    std::unique_ptr<IContentFile> movie(
        factory_.CreateContentFile(Wide(Path("old.mpg")), ContentFileFactory::kMovie));
    ASSERT_NE(dynamic_cast<CVideoContentFile*>(movie.get()), nullptr);
    EXPECT_EQ(movie->ReadInfo(), 0);
    EXPECT_EQ(Imp(movie.get())->GetCompanionPath(), Wide(Path("old.modd")));
}

TEST_F(FactoryTest, MovieKindsByContent)
{
    WriteMpeg1(Path("plain.mpg"));
    WriteBytes(Path("unknown.mpg"), "no pack header here");
    EXPECT_EQ(factory_.DetectKind(Wide(Path("plain.mpg"))), ContentFileFactory::kMovie);
    EXPECT_EQ(factory_.DetectKind(Wide(Path("unknown.mpg"))), 0);
    // Refers to the latest detection, so this has to follow the call for unknown.mpg. The file is
    // taken for some movie, but that id is not in the supported list, which is why its kind is 0.
    EXPECT_EQ(factory_.GetLastFormatId(), XP_FORMAT_ANY_MOVIE);
}
