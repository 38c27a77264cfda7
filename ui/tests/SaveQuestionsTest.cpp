#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

#include "ui/DlgNoGuarantee.h"
#include "ui/DlgOverwrite.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

class SaveQuestionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
    }
    uitest::ScopedStrings strings_{uitest::ProgramStringsText()};
    uitest::TestFrame frame_;
    uitest::WxAssertsFail assertsFail_;
};

struct OverwriteCase
{
    bool several;
    bool copyPossible;
    bool timeChanged;
    const wchar_t* text;
};

TEST_F(SaveQuestionsTest, OverwriteQuestionTextsAndCopyButton)
{
    const OverwriteCase cases[] = {
        {true, true, false, L"Write the positions into the picture files themselves?"},
        {true, true, true,
         L"Write the positions into the picture files themselves?\nThe camera time has been "
         L"fine-tuned; the new "
         L"capture times are not written."},
        {false, false, false, L"Write the position into the picture file itself?"},
    };
    for (const OverwriteCase& c : cases)
    {
        DlgOverwrite dialog(c.several, c.copyPossible, c.timeChanged, frame_.Get());
        EXPECT_EQ(dialog.GetText(), XpString(c.text));
        EXPECT_NE(dialog.FindWindow(DlgOverwrite::kTextId), nullptr);
        ASSERT_NE(dialog.FindWindow(kOverwriteInPlace), nullptr);
        EXPECT_TRUE(dialog.FindWindow(kOverwriteInPlace)->IsEnabled());
        EXPECT_EQ(dialog.FindWindow(kOverwriteCopies)->IsEnabled(), c.copyPossible);
    }
}

TEST_F(SaveQuestionsTest, NoGuaranteeShowsOnlyTheFileNameAndTheFormsButtons)
{
    DlgNoGuarantee several(false, frame_.Get());
    several.SetFileName(L"/home/u/Photos/IMG_0001.JPG");
    EXPECT_EQ(several.GetFileName(), XpString(L"IMG_0001.JPG"));
    EXPECT_EQ(several.GetText(),
              XpString(L"Writing GPS tags into IMG_0001.JPG and other files of other makers' "
                       L"cameras is not guaranteed. Write them anyway?"));
    EXPECT_NE(several.FindWindow(1051), nullptr);
    for (int id : {DlgNoGuarantee::kYes, DlgNoGuarantee::kNo, DlgNoGuarantee::kYesToAll,
                   DlgNoGuarantee::kNoToAll})
        EXPECT_NE(several.FindWindow(id), nullptr) << id;

    DlgNoGuarantee single(true, frame_.Get());
    single.SetFileName(L"/p/x.jpg");
    EXPECT_NE(single.GetText().Find(L"x.jpg (a file"), -1);
    EXPECT_NE(single.FindWindow(1057), nullptr);
    EXPECT_EQ(single.FindWindow(DlgNoGuarantee::kYesToAll), nullptr);
    EXPECT_EQ(single.FindWindow(DlgNoGuarantee::kNoToAll), nullptr);
}

} // namespace
