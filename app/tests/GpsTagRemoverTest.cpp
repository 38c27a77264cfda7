// The command-line GPS-tag removal when no listed file has tags: one box, nothing changed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "../../media/tests/support/JpegTestData.cpp"
#include "../../media/tests/support/TiffTestData.cpp"

#include "app/CMessageQueue.h"
#include "app/CfApplication.h"
#include "app/GpsTagRemover.h"
#include "app/XfStrings.h"
#include "app/tests/support/AppTestFolder.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "model/CStillContentParser.h"

namespace {

class RecordingPresenter : public IMessageBoxPresenter {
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
    XfSetApplication(new CfApplication());
    XfGetApplication()->LoadStrings({XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
    RecordingPresenter presenter;
    CMessageQueue::SetPresenter(&presenter);

    GpsTagRemover remover({XpString(XpStringA(plain.c_str())), XpString(L"/nonexistent/a.jpg")}, 0);
    EXPECT_FALSE(remover.HasGpsTags());
    EXPECT_TRUE(remover.Run());
    ASSERT_EQ(presenter.texts.size(), 1u);
    EXPECT_EQ(presenter.texts[0], std::string(XpStringA(XfGetString(L"Errors/Normal/019NoGPSTag")).GetString()));
    EXPECT_TRUE(remover.GetRemoved().empty());
    std::ifstream in(plain);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "not really a picture");

    CMessageQueue::SetPresenter(nullptr);
    XfDestroyApplication();
}

// Only the files that had tags are changed and reported; the others keep their bytes
// and their modification time.
TEST(GpsTagRemoverTest, OnlyFilesWithTagsAreChangedAndReported)
{
    AppTestFolder folder;
    JpegSpec spec;
    spec.markers = {{0xE1, ExifSegment(ExifSpec{})}};
    const std::string picture = EncodeJpeg(spec);
    const auto tagged = folder.Write("tagged.jpg", picture);
    const auto plain = folder.Write("plain.jpg", picture);
    XpGPSInfo gps;
    FillCameraGps(gps);
    XpImageIoJpeg jpeg;
    ASSERT_EQ(jpeg.WriteGPSInfo(XpString(XpStringA(tagged.c_str())), gps, true), XP_S_OK);
    struct stat before {};
    ASSERT_EQ(stat(plain.c_str(), &before), 0);
    XfSetApplication(new CfApplication());
    XfGetApplication()->LoadStrings({XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
    RecordingPresenter presenter;
    CMessageQueue::SetPresenter(&presenter);

    const XpString taggedName(XpStringA(tagged.c_str()));
    GpsTagRemover remover({XpString(XpStringA(plain.c_str())), taggedName}, 0);
    EXPECT_TRUE(remover.Run());
    EXPECT_EQ(remover.GetRemoved(), std::vector<XpString>{taggedName});
    EXPECT_FALSE(JpegHasGpsInfo(taggedName));
    EXPECT_EQ(ReadBytes(plain.string()), picture);
    struct stat after {};
    ASSERT_EQ(stat(plain.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    CMessageQueue::SetPresenter(nullptr);
    XfDestroyApplication();
}

} // namespace
