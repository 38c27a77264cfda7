/*
 * Exercises the import dialogs: the free-space text, the options read from DlgImport, the
 * suggestion to import, and the progress dialog fed by a worker thread. The fixture supplies
 * settings, strings and a parent frame, and skips when there is no display. DlgImport needs its
 * drive set before InitControls, or before Show and a pump, because that is when the space text is
 * filled in. The progress tests post from a thread that is joined before the event queue is
 * pumped, so the posts wait in the queue until then.
 */
#include "ui/DlgImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "foundation/XpFileSys.h"
#include "shell/WxText.h"
#include "shell/XfApplication.h"
#include "shell/XfStrings.h"
#include "shell/tests/support/WindowFitCheck.h"
#include "ui/CDlgImportContent.h"
#include "ui/DlgProgressImportLog.h"
#include "ui/UiSettings.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"

namespace
{

// Builds the string from pointer and length, so a text with an embedded null character would be
// compared whole instead of being cut there.
std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

TEST(DlgImportSpace, FreeSpaceReadsAsPercentFreeThenFreeOfWholeSize)
{
    struct Case
    {
        uint64_t free;
        uint64_t total;
        const wchar_t* text;
    };
    // The percentage loses its fraction while the sizes are rounded. 524288 of 33554432 is 1.56%
    // and reads 1%; 270553382502 bytes are 251.97 GB in units of 2^30 and read 252 GB. In these
    // cases MB and TB values below ten keep one decimal, as in 1.5 MB.
    const Case cases[] = {
        {524288, 33554432, L"1% (512 KB of 32 MB)"},
        {921600, 16777216, L"5% (900 KB of 16 MB)"},
        {1572864, 16777216, L"9% (1.5 MB of 16 MB)"},
        {16777216, 16777216, L"100% (16 MB of 16 MB)"},
        // A card of about 252 GB, 84% free.
        {228717019546ULL, 270553382502ULL, L"84% (213 GB of 252 GB)"},
        {uint64_t(1) << 40, uint64_t(1) << 41, L"50% (1.0 TB of 2.0 TB)"},
        // A pseudo file system reports no size: no text rather than a division by zero.
        {0, 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.text), W(DlgImport::FormatDriveSpace(c.free, c.total)))
            << c.free << "/" << c.total;
}

class ImportDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is;
        // frame_ is then null, and resetting it does nothing.
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        XfGetApplication()->SetRegistryKey(L"Software/Tests", L"Trailmark");
        frame_ = std::make_unique<uitest::TestFrame>();
    }
    void TearDown() override { frame_.reset(); }

    uitest::ScopedHive hive_;
    uitest::ScopedStrings strings_{
        R"(<?xml version="1.0" encoding="utf-8"?><plist version="1.0"><dict/></plist>)"};
    uitest::WxAssertsFail asserts_;
    std::unique_ptr<uitest::TestFrame> frame_;
};

TEST_F(ImportDialogsTest, ImportDialogReadsDeleteLogsAndTheDaylightHour)
{
    // Must be stored before the dialog reads it. With nothing stored the answer is true, as
    // MissingDriveLeavesTheSpaceTextAlone expects, so a stored 0 is what proves that the setting
    // is read.
    UiSettings::WriteDword(L"DeleteLogs", 0);
    DlgImport dialog(frame_->Get());
    uitest::TempFolder drive;
    dialog.SetDrive(XpString(XpStringA(drive.Path().c_str())));
    dialog.InitControls();
    EXPECT_FALSE(dialog.GetDeleteLogs());
    EXPECT_FALSE(wxStaticCast(dialog.FindWindow(DlgImport::kIdDriveSpace), wxStaticText)
                     ->GetLabel()
                     .empty());
    // The bias is in minutes and is negative east of UTC. Daylight time takes off another hour:
    // -540 - 60 = -600; without it the bias stays as given.
    dialog.SetBias(-540, true);
    EXPECT_EQ(-600, dialog.GetEffectiveBias());
    dialog.SetBias(-540, false);
    EXPECT_EQ(-540, dialog.GetEffectiveBias());
}

TEST_F(ImportDialogsTest, ShownWithTheLoggerTheUsedSpaceTextIsWhole)
{
    DlgImport dialog(frame_->Get());
    uitest::TempFolder drive;
    dialog.SetDrive(XpString(XpStringA(drive.Path().c_str())));
    // Shown as a modal run shows it: the window first, then its initialisation fills it.
    dialog.Show();
    uitest::Pump();
    // An empty label would fit any width, so the fit check below means something only once the
    // text has been filled in.
    ASSERT_FALSE(dialog.FindWindow(DlgImport::kIdDriveSpace)->GetLabel().empty());
    windowfit::ExpectTextsFit(&dialog);
}

TEST_F(ImportDialogsTest, DriveWhoseNameIsNotUtf8StillShowsItsSpace)
{
    // A card's folder named in Latin-1 ("\xE9") must be asked under its own bytes.
    uitest::TempFolder parent;
    // A lone 0xE9 at the end is not valid UTF-8: it opens a sequence that never continues. The
    // escape also has to stand last in the literal, since a hex escape swallows every hex digit
    // after it.
    const std::string drive = parent.Path().string() + "/card\xE9";
    ASSERT_TRUE(std::filesystem::create_directory(drive));
    DlgImport dialog(frame_->Get());
    dialog.SetDrive(XpFileSys::FromNative(drive.c_str()));
    dialog.InitControls();
    EXPECT_FALSE(wxStaticCast(dialog.FindWindow(DlgImport::kIdDriveSpace), wxStaticText)
                     ->GetLabel()
                     .empty());
}

// The import suggestion comes when a picture got no position, whether or not a logger is
// connected: its texts are the strings file's, which promise neither.
TEST(ImportSuggestion, TextsComeFromTheStringsFileAndFit)
{
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    // The fixture above has an empty strings table. This test compares with the program's own
    // texts, so it stands outside the fixture, repeats the display check and installs the strings
    // before the dialog is built.
    uitest::ScopedStrings strings(uitest::ProgramStringsText());
    uitest::WxAssertsFail asserts;
    uitest::TestFrame frame;
    CDlgImportContent dialog(frame.Get());
    const auto text = [](const wchar_t* key)
    { return WxText::ToWx(XfGetString(XpString(L"Strings/ImportContentDlg/") + key)); };
    EXPECT_EQ(dialog.GetTitle(), text(L"Title"));
    wxString shown = dialog.FindWindow(CDlgImportContent::kIdText)->GetLabel();
    shown.Replace(wxT("\n"), wxT(" ")); // wrapped to the dialog's width
    EXPECT_EQ(shown, text(L"Text"));
    EXPECT_EQ(dialog.FindWindow(CDlgImportContent::kIdImport)->GetLabel(), text(L"Import"));
    EXPECT_EQ(text(L"Text").Find(wxT("is connected")), wxNOT_FOUND);
    dialog.Show();
    uitest::Pump();
    windowfit::ExpectTextsFit(&dialog);
}

TEST_F(ImportDialogsTest, MissingDriveLeavesTheSpaceTextAlone)
{
    DlgImport dialog(frame_->Get());
    dialog.SetDrive(L"/nonexistent/logger");
    dialog.InitControls();
    // No free space can be read for a path that does not exist, and the label then stays empty
    // instead of showing a made-up 0%.
    EXPECT_TRUE(wxStaticCast(dialog.FindWindow(DlgImport::kIdDriveSpace), wxStaticText)
                    ->GetLabel()
                    .empty());
    EXPECT_TRUE(dialog.GetDeleteLogs());
}

TEST_F(ImportDialogsTest, ProgressFollowsThePostsAndEndsWithTheImport)
{
    struct Case
    {
        const char* what;
        int code; // 0: the import ends normally
        // The code the dialog ends with: wxID_CANCEL after a normal end, the error's own code
        // after an error that stops the import.
        int result;
    };
    const Case cases[] = {
        {"normal end", 0, wxID_CANCEL},
        {"disk full", DlgProgressImportLog::kErrorDiskFull, DlgProgressImportLog::kErrorDiskFull},
        {"access denied", DlgProgressImportLog::kErrorAccessDenied,
         DlgProgressImportLog::kErrorAccessDenied},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* dialog = new DlgProgressImportLog(frame_->Get());
        dialog->Show();
        // 0 stands for "still open" here: the PumpUntil below waits for the return code to become
        // something else.
        dialog->SetReturnCode(0);
        // Joined before the queue is pumped, so none of these calls may wait for the main thread,
        // or the test would hang. The ImportError objects are locals of the thread and are gone by
        // the time the posts are handled.
        std::thread(
            [&]
            {
                dialog->PostProgress(40);
                dialog->PostFileCount(2, 5);
                // An error that does not end the import leaves the dialog open.
                ImportError other;
                other.code = XP_E_FILE_NOT_FOUND;
                dialog->OnImportError(&other);
                if (c.code == 0)
                {
                    dialog->OnImportEnd({}, 0);
                }
                else
                {
                    ImportError error;
                    error.code = c.code;
                    dialog->OnImportError(&error);
                }
            })
            .join();
        ASSERT_TRUE(uitest::PumpUntil([&] { return dialog->GetReturnCode() != 0; }));
        // The bar has ten steps for each unit posted: 40 gives 400. The last progress and count
        // stay readable after the dialog has ended, until Destroy.
        EXPECT_EQ(400, dialog->GetBarValue());
        EXPECT_EQ(wxString("2/5"), dialog->GetCounterText());
        EXPECT_EQ(c.result, dialog->GetReturnCode());
        dialog->Destroy();
    }
}

TEST_F(ImportDialogsTest, WorkQueuedForAProgressDialogThatWentIsDropped)
{
    auto* dialog = new DlgProgressImportLog(frame_->Get());
    std::thread(
        [&]
        {
            dialog->PostProgress(10);
            dialog->OnImportEnd({}, 0);
        })
        .join();
    // Deleted directly, because Destroy would put off the deletion of a top-level window. The two
    // posts are still queued at this point, and the pump must not deliver them to the freed
    // dialog; getting through it is the whole check.
    delete dialog;
    uitest::Pump();
}

} // namespace
