// The command-line GPS-tag removal when no listed file has tags: one box, nothing changed.

#include <gtest/gtest.h>

#include <fstream>

#include "app/CMessageQueue.h"
#include "app/CfApplication.h"
#include "app/GpsTagRemover.h"
#include "app/XfStrings.h"
#include "app/tests/support/AppTestFolder.h"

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

} // namespace
