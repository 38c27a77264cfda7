/*
 * Checks the shortening of long log names and the dialog that shows them. FitText is tested alone
 * with a simple sentence and a width of one unit per character, so those cases need no display.
 * The fixture gives the dialog tests their strings, registry key and parent frame.
 */
#include "ui/CDlgLogDeleteConfirm.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>

#include "shell/XfApplication.h"
#include "shell/XfStrings.h"
#include "ui/tests/support/DialogTestSupport.h"

namespace
{

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// One unit of width per character.
XpString Sentence(const XpString& name)
{
    return XpString(L"Delete ") + name + XpString(L"?");
}
int Width(const XpString& text)
{
    return text.GetLength();
}

TEST(CDlgLogDeleteConfirmFit, NamesAreCutUntilTheSentenceFits)
{
    struct Case
    {
        const char* what;
        const wchar_t* name;
        int maxWidth;
        const wchar_t* expected;
    };
    // "Delete walk?" is 7 + 4 + 1 = 12 units wide. The cut sentence measures 7 + 8 + 3 + 1 = 19 of
    // the 20 allowed. With a limit of 3 even the bare dots are too wide at 11 units, yet that text
    // is returned.
    const Case cases[] = {
        {"fits", L"walk", 20, L"Delete walk?"},
        {"exactly the width still fits", L"walk", 12, L"Delete walk?"},
        {"cut with dots", L"long afternoon walk", 20, L"Delete long aft...?"},
        {"nothing fits: the name is used up and the loop ends", L"walk", 3, L"Delete ...?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.expected),
                  W(CDlgLogDeleteConfirm::FitText(c.name, c.maxWidth, Sentence, Width)))
            << c.what;
}

class CDlgLogDeleteConfirmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        XfGetApplication()->SetRegistryKey(L"Software/Tests", L"Trailmark");
        frame_ = std::make_unique<uitest::TestFrame>();
    }
    // The dialogs are locals of the tests, so they are gone before their parent frame is destroyed
    // here.
    void TearDown() override { frame_.reset(); }

    uitest::ScopedHive hive_;
    uitest::ScopedStrings strings_{R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict><key>Strings</key><dict><key>LogDeleteConfirmDlg</key><dict>
<key>DisplayInfo</key><string>Remove the log "%s" from the list?</string></dict></dict></dict></plist>)"};
    uitest::WxAssertsFail asserts_;
    std::unique_ptr<uitest::TestFrame> frame_;
};

TEST_F(CDlgLogDeleteConfirmTest, TheTrashChoiceIsRememberedAndCancelNeverTrashes)
{
    {
        // This dialog is destroyed before the second one is built, which can therefore know the
        // choice only from what was stored.
        CDlgLogDeleteConfirm dialog(L"walk", frame_->Get());
        EXPECT_EQ(L"Remove the log \"walk\" from the list?", W(dialog.GetShownText()));
        EXPECT_FALSE(dialog.GetMoveToGarbageBox());
        wxStaticCast(dialog.FindWindow(CDlgLogDeleteConfirm::kIdMoveToTrash), wxCheckBox)
            ->SetValue(true);
        dialog.Confirm();
        EXPECT_TRUE(dialog.GetMoveToGarbageBox());
    }
    CDlgLogDeleteConfirm again(L"walk", frame_->Get());
    EXPECT_TRUE(wxStaticCast(again.FindWindow(CDlgLogDeleteConfirm::kIdMoveToTrash), wxCheckBox)
                    ->GetValue());
    // The box is still ticked at this point, so the false below has to come from declining.
    again.Decline();
    EXPECT_FALSE(again.GetMoveToGarbageBox());
    EXPECT_EQ(wxID_CANCEL, again.GetReturnCode());
}

TEST_F(CDlgLogDeleteConfirmTest, AVeryLongNameEndsWithDots)
{
    CDlgLogDeleteConfirm dialog(XpString(std::wstring(400, L'w').c_str()), frame_->Get());
    const std::wstring shown = W(dialog.GetShownText());
    // The closing quote right after the dots shows that the name was cut and the sentence around
    // it kept.
    EXPECT_NE(std::wstring::npos, shown.find(L"w...\""));
    EXPECT_LT(shown.size(), 400U);
}

} // namespace
