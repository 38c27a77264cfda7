// The command-line GPS-tag removal: one box when no listed file has tags; after "Yes" the
// tags go and the photo browser hears of exactly the files that changed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/GpsTagRemover.h"
#include "media/KfContentInfoXML.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "media/tests/support/BrowserKey.h"
#include "media/tests/support/JpegTestData.h"
#include "media/tests/support/TiffTestData.h"
#include "model/CStillContentParser.h"
#include "shell/CMessageQueue.h"
#include "shell/CfApplication.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/AppTestFolder.h"

namespace
{

// Stands in for the real message box: each request is answered Yes at once, so Run never waits for
// a person, and its text is kept. The size of texts is therefore the number of boxes a run has put
// up.
class RecordingPresenter : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(XpStringA(request.text).GetString());
        return MessageBoxAnswer::Yes;
    }
    std::vector<std::string> texts;
};

TEST(GpsTagRemoverTest, FilesWithoutTagsGetOnlyTheNoTagBoxAndStayUntouched)
{
    AppTestFolder folder;
    const auto plain = folder.Write("plain.jpg", "not really a picture");
    // The application comes first because the strings are loaded through it. The expected texts
    // are looked up with XfGetString, so those lookups also have to come before
    // XfDestroyApplication.
    XfSetApplication(new CfApplication());
    XfGetApplication()->LoadStrings(
        {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
    RecordingPresenter presenter;
    // The queue is given the address of a local object, so each test sets the presenter back to
    // null before that object goes out of scope.
    CMessageQueue::SetPresenter(&presenter);

    // Neither entry counts as tagged: the first exists but holds plain text, the second does not
    // exist. Run still returns true for such a list. With two names the box uses the general
    // string, not the one that names a file.
    GpsTagRemover remover({XpString(XpStringA(plain.c_str())), XpString(L"/nonexistent/a.jpg")}, 0);
    EXPECT_FALSE(remover.HasGpsTags());
    EXPECT_TRUE(remover.Run());
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_EQ(presenter.texts[0],
              std::string(XpStringA(XfGetString(L"Errors/Normal/019NoGPSTag")).GetString()));
    EXPECT_TRUE(remover.GetRemoved().empty());
    std::ifstream in(plain);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "not really a picture");

    CMessageQueue::SetPresenter(nullptr);
    XfDestroyApplication();
}

XpString Wide(const std::filesystem::path& path)
{
    return XpString(XpStringA(path.c_str()));
}

// A shell script named by the machine hive as the photo browser; it writes its last
// argument (the list file) to "record.txt" beside itself.
void InstallRecordingBrowser(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path exe = folder / "browser";
    // The loop leaves the last argument in "last", and printf writes it without a newline so that
    // it can be used as a path unchanged. The text goes to record.tmp and is then renamed, so
    // whoever sees record.txt finds it complete.
    std::ofstream(exe) << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n"
                          "printf '%s' \"$last\" > \"$(dirname \"$0\")/record.tmp\"\n"
                          "mv \"$(dirname \"$0\")/record.tmp\" \"$(dirname \"$0\")/record.txt\"\n";
    ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
    NameBrowserInMachineHive(folder.string(), L"browser");
}

std::filesystem::path TaggedJpeg(const AppTestFolder& folder, const std::string& name)
{
    JpegSpec spec;
    spec.markers.push_back({0xE1, ExifSegment(OrientedExif(1))});
    const std::filesystem::path path = folder.Write(name, EncodeJpeg(spec));
    XpGPSInfo gps;
    gps.GPSLatitudeRef.Set('N');
    // Three pairs of numerator and denominator: 35/1 degrees, 30/1 minutes and 0/1000 seconds,
    // which is 35.5 degrees, north by the reference above.
    gps.GPSLatitude.Set(35, 1, 30, 1, 0, 1000);
    XpImageIoJpeg jpeg;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_EQ(jpeg.WriteGPSInfo(Wide(path), gps, true), XP_S_OK);
    EXPECT_TRUE(JpegHasGpsInfo(Wide(path)));
    return path;
}

// One file named on the command line is named in the box, not called "the files".
TEST(GpsTagRemoverTest, OneFileIsNamedInTheBox)
{
    AppTestFolder folder;
    // Comes before InstallRecordingBrowser, which names its script in the machine hive.
    folder.UseOwnRegistry();
    // Puts the per-user data directory inside the test folder, replacing a value already set. The
    // setting holds for the whole process and is not put back afterwards.
    setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    InstallRecordingBrowser(folder.Path() / "browser");
    XfSetApplication(new CfApplication());
    XfGetApplication()->LoadStrings(
        {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
    const struct
    {
        std::filesystem::path file;
        const wchar_t* key;
    } cases[] = {
        {TaggedJpeg(folder, "tagged.jpg"), L"Messages/Normal/010ContinueDeletingGPSTagNamed"},
        {folder.Write("plain.jpg", "not really a picture"), L"Errors/Normal/019NoGPSTagNamed"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.file.string());
        // A new presenter for each case, so the count of one box below belongs to this file alone.
        RecordingPresenter presenter;
        CMessageQueue::SetPresenter(&presenter);
        GpsTagRemover remover({Wide(each.file)}, 0);
        EXPECT_TRUE(remover.Run());
        ASSERT_EQ(presenter.texts.size(), 1u);
        const XpString expected = XfFormatString(each.key, Wide(each.file));
        EXPECT_EQ(presenter.texts[0], std::string(XpStringA(expected).GetString()));
        // The comparison above would also hold if the format string dropped its argument on both
        // sides; this one proves that the path itself is in the text.
        EXPECT_NE(presenter.texts[0].find(each.file.string()), std::string::npos);
        CMessageQueue::SetPresenter(nullptr);
    }
    XfDestroyApplication();
}

TEST(GpsTagRemoverTest, YesRemovesTheTagsAndHandsOnlyTheChangedFilesToTheBrowser)
{
    AppTestFolder folder;
    folder.UseOwnRegistry();
    setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    InstallRecordingBrowser(folder.Path() / "browser");
    const auto tagged = TaggedJpeg(folder, "tagged.jpg");
    const auto locked = TaggedJpeg(folder, "locked.jpg");
    // Write permission goes only after TaggedJpeg has finished, since that helper writes the tags
    // into the file. The run is then expected to leave this file's tags in place and out of
    // GetRemoved.
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    const auto plain = folder.Write("plain.jpg", "not really a picture");
    XfSetApplication(new CfApplication());
    XfGetApplication()->LoadStrings(
        {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
    RecordingPresenter presenter;
    CMessageQueue::SetPresenter(&presenter);

    GpsTagRemover remover({Wide(plain), Wide(tagged), Wide(locked)}, 0);
    EXPECT_TRUE(remover.Run());
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_EQ(
        presenter.texts[0],
        std::string(
            XpStringA(XfGetString(L"Messages/Normal/010ContinueDeletingGPSTag")).GetString()));
    EXPECT_FALSE(JpegHasGpsInfo(Wide(tagged)));
    EXPECT_TRUE(JpegHasGpsInfo(Wide(locked)));
    EXPECT_EQ(remover.GetRemoved(), std::vector<XpString>{Wide(tagged)});

    const std::filesystem::path record = folder.Path() / "browser" / "record.txt";
    // The script is a process of its own and may still be running when Run returns. The wait is at
    // most 3000 times 10 ms, about 30 seconds; if no record appears, listPath stays empty and the
    // LoadFile check fails.
    for (int i = 0; i < 3000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    const std::string listPath((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    KfContentInfoXML sent;
    ASSERT_EQ(sent.LoadFile(XpString(XpStringA(listPath.c_str()))), XP_S_OK) << listPath;
    XpIniElement* group = sent.GetGroup(0);
    // Exactly one entry, although three files were listed: neither the plain nor the locked file
    // may be sent along.
    ASSERT_EQ(KfContentInfoXML::GetContentsCount(group), 1);
    XpString path;
    ASSERT_EQ(KfContentInfoXML::GetFile(KfContentInfoXML::GetContents(group, 0), 0, &path),
              XP_S_OK);
    EXPECT_EQ(path, Wide(tagged));

    chmod(locked.c_str(), 0644);
    CMessageQueue::SetPresenter(nullptr);
    XfDestroyApplication();
}

// Only the files that had tags are changed and reported; the others keep their bytes
// and their modification time.
TEST(GpsTagRemoverTest, OnlyFilesWithTagsAreChangedAndReported)
{
    AppTestFolder folder;
    JpegSpec spec;
    // Both pictures start from the same bytes with an Exif segment, and GPS data is then written
    // into one of them. Having Exif data is thus not enough to get a file changed.
    spec.markers = {{0xE1, ExifSegment(ExifSpec{})}};
    const std::string picture = EncodeJpeg(spec);
    const auto tagged = folder.Write("tagged.jpg", picture);
    const auto plain = folder.Write("plain.jpg", picture);
    XpGPSInfo gps;
    FillCameraGps(gps);
    XpImageIoJpeg jpeg;
    ASSERT_EQ(jpeg.WriteGPSInfo(XpString(XpStringA(tagged.c_str())), gps, true), XP_S_OK);
    struct stat before
    {
    };
    ASSERT_EQ(stat(plain.c_str(), &before), 0);
    XfSetApplication(new CfApplication());
    XfGetApplication()->LoadStrings(
        {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
    RecordingPresenter presenter;
    CMessageQueue::SetPresenter(&presenter);

    const XpString taggedName(XpStringA(tagged.c_str()));
    // The untagged file comes first, so the run has to pass over it and still reach the tagged
    // one.
    GpsTagRemover remover({XpString(XpStringA(plain.c_str())), taggedName}, 0);
    EXPECT_TRUE(remover.Run());
    EXPECT_EQ(remover.GetRemoved(), std::vector<XpString>{taggedName});
    EXPECT_FALSE(JpegHasGpsInfo(taggedName));
    EXPECT_EQ(ReadBytes(plain.string()), picture);
    struct stat after
    {
    };
    ASSERT_EQ(stat(plain.c_str(), &after), 0);
    // Seconds and nanoseconds are both compared: a rewrite with identical bytes within the same
    // second would pass the content check and show only in the nanoseconds.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    CMessageQueue::SetPresenter(nullptr);
    XfDestroyApplication();
}

} // namespace
