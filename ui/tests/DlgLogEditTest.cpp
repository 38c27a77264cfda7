/*
 * Exercises the properties dialog of one log: it loads a record into the controls, shows its times
 * in the chosen zone and hands an edited record back. The fixture fills the shared zone list
 * before building the dialog and clears it once dialog and frame have been told to go. The tests
 * pass record_ in with SetLogRecord and read the result with GetLogRecord, where a new zone
 * appears after Confirm.
 */
#include "ui/DlgLogEdit.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/XpDateTime.h"
#include "shell/TimeZoneLists.h"
#include "shell/WxText.h"
#include "ui/TimeZoneChoices.h"
#include "ui/tests/support/DialogTestSupport.h"

namespace
{

const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict><key>LogEditDlgTitle</key><string>Properties of %s</string></dict>
</dict></plist>)";

class DlgLogEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        TimeZoneLists::Clear();
        // The test of the zone choice relies on this order: bias 0 is the second entry, so index 1
        // is expected to be selected.
        for (int bias : {-540, 0, 300})
            TimeZoneLists::AddZone(bias, 0);
        TimeZoneLists::Finish();
        frame_ = std::make_unique<uitest::TestFrame>();
        dialog_ = new DlgLogEdit(frame_->Get());
        record_.SetPath(L"/home/user/Trailmark/Log/walk.log");
        record_.SetName(L"Walk");
        record_.startTime = XpDateTime(2024, 5, 1, 1, 0, 0).GetDays();
        record_.endTime = XpDateTime(2024, 5, 1, 3, 0, 0).GetDays();
        record_.bias = 0;
    }
    void TearDown() override
    {
        // Null when SetUp skipped for want of a display.
        if (dialog_ != nullptr)
            dialog_->Destroy();
        frame_.reset();
        // The zone list is static, so zones left in it would still be there for whichever test
        // runs next.
        TimeZoneLists::Clear();
    }

    wxString Label(int id) const
    {
        return wxStaticCast(dialog_->FindWindow(id), wxStaticText)->GetLabel();
    }
    wxChoice* Zone() const
    {
        return wxStaticCast(dialog_->FindWindow(DlgLogEdit::kIdZone), wxChoice);
    }
    void ChooseZone(int bias)
    {
        // SetSelection changes a wxChoice without sending an event, so the handler that redraws
        // the times is called by hand.
        Zone()->SetSelection(TimeZoneChoices::IndexOf(TimeZoneChoices::ZoneBiases(), bias));
        dialog_->OnTimeZoneSelChange();
    }

    uitest::ScopedStrings strings_{kStrings};
    uitest::WxAssertsFail asserts_;
    std::unique_ptr<uitest::TestFrame> frame_;
    DlgLogEdit* dialog_ = nullptr;
    LogHeader record_;
};

TEST_F(DlgLogEditTest, ShowsTheRecordAndFollowsTheZoneWithoutChangingIt)
{
    dialog_->SetLogRecord(record_);
    EXPECT_EQ(wxString("walk.log"), Label(DlgLogEdit::kIdFileName));
    EXPECT_EQ(wxString("/home/user/Trailmark/Log"), Label(DlgLogEdit::kIdFolder));
    EXPECT_EQ(wxString("Properties of walk.log"), dialog_->GetTitle());
    EXPECT_EQ(1, Zone()->GetSelection());

    // Local time is the stored time minus the bias: -540 minutes moves 01:00 to 10:00 and 03:00 to
    // 12:00.
    ChooseZone(-540);
    EXPECT_EQ(WxText::ToWx(XpDateTime(2024, 5, 1, 10, 0, 0).Format(0, 2, false)),
              Label(DlgLogEdit::kIdStart));
    EXPECT_EQ(WxText::ToWx(XpDateTime(2024, 5, 1, 12, 0, 0).Format(0, 2, false)),
              Label(DlgLogEdit::kIdEnd));
    LogHeader out;
    dialog_->GetLogRecord(&out);
    // Choosing a zone changes what is shown, not the record; the new bias is taken over by
    // Confirm.
    EXPECT_EQ(0, out.bias);

    dialog_->Confirm();
    dialog_->GetLogRecord(&out);
    EXPECT_EQ(-540, out.bias);
    EXPECT_EQ(wxID_OK, dialog_->GetReturnCode());
}

TEST_F(DlgLogEditTest, LongNamesAreCutTo255Characters)
{
    dialog_->SetLogRecord(record_);
    auto* name = wxStaticCast(dialog_->FindWindow(DlgLogEdit::kIdName), wxTextCtrl);
    // Typing goes on past the limit; the field keeps the first 255 characters.
    name->ChangeValue(wxString(wxT('n'), 255));
    name->SetInsertionPointEnd();
    name->WriteText(wxString(wxT('x'), 45));
    dialog_->Confirm();
    LogHeader out;
    dialog_->GetLogRecord(&out);
    EXPECT_EQ(std::wstring(255, L'n'), std::wstring(out.name));
}

TEST_F(DlgLogEditTest, ABiasOutsideTheListSelectsNothingAndOkKeepsIt)
{
    // Lies between the listed -540 and 0 and matches neither. With nothing selected, Confirm must
    // keep the record's own bias and not take one from the list.
    record_.bias = -345;
    dialog_->SetLogRecord(record_);
    EXPECT_EQ(wxNOT_FOUND, Zone()->GetSelection());
    dialog_->Confirm();
    LogHeader out;
    dialog_->GetLogRecord(&out);
    EXPECT_EQ(-345, out.bias);
    EXPECT_EQ(std::wstring(L"Walk"), std::wstring(out.name));
}

} // namespace
