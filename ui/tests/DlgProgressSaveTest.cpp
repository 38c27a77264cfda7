/*
 * Runs the save progress dialog over a scripted list of pictures whose writes succeed or fail as
 * told. ShowModal starts the save, the dialog puts its questions and errors to the asker callback
 * and the recording presenter, and it ends by itself with kSaveRan. Both answer without a user, so
 * the modal runs finish unattended. The asker and the thread failure switch have to be set before
 * ShowModal.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "model/ContentData.h"
#include "model/tests/support/ScriptedContentList.h"
#include "ui/DlgProgressSave.h"
#include "ui/ProgressDialogLayout.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

using contenttest::ScriptedContentList;

class DlgProgressSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
    }
    XpString CounterText(wxDialog& dialog)
    {
        return XpString(
            static_cast<wxStaticText*>(dialog.FindWindow(kProgressCounterId))->GetLabel().wc_str());
    }
    // These are the program's real texts, so the messages expected below must change along with
    // the strings file.
    uitest::ScopedStrings strings_{uitest::ProgramStringsText()};
    uitest::TestFrame frame_;
    uitest::RecordingPresenter presenter_;
    uitest::WxAssertsFail assertsFail_;
};

// The whole exchange: question over the dialog, an error box, removals, and the dialog
// ending itself with 1 once the save thread is done.
TEST_F(DlgProgressSaveTest, SavesAsksReportsAndEndsByItself)
{
    ScriptedContentList list;
    // Nine pictures are added. The true flag makes a.jpg the one that needs a question before it
    // is written, the next seven fail with a different code each, and none.jpg has no position to
    // save. It is left out of the count, which gives the total of 8.
    list.Add(L"/p/a.jpg", ContentData::kExactPoint, true);
    list.Add(L"/p/full.jpg", ContentData::kExactPoint)->writeResult = XP_E_DISK_FULL;
    list.Add(L"/p/gone.jpg", ContentData::kExactPoint)->writeResult = XP_E_FILE_NOT_FOUND;
    list.Add(L"/p/other.jpg", ContentData::kExactPoint)->writeResult = XP_E_GENERIC;
    list.Add(L"/p/card.jpg", ContentData::kExactPoint)->writeResult = XP_E_IO_DEVICE;
    list.Add(L"/p/mount.jpg", ContentData::kExactPoint)->writeResult = XP_E_NOT_SAME_DEVICE;
    list.Add(L"/p/kept.jpg", ContentData::kExactPoint)->writeResult = XP_E_IMAGE_FAILED;
    list.Add(L"/p/changed.jpg", ContentData::kExactPoint)->writeResult = XP_E_SOURCE_CHANGED;
    list.Add(L"/p/none.jpg", ContentData::kNoPosition);
    std::vector<XpString> asked;
    {
        DlgProgressSave dialog(&list, XpString(), frame_.Get());
        dialog.SetNoGuaranteeAsker(
            [&asked](wxWindow*, const XpString& path, bool)
            {
                asked.push_back(path);
                return kAnswerYes;
            });
        EXPECT_EQ(dialog.GetTotal(), 8);
        // The counter already shows the total before the save has started.
        EXPECT_EQ(CounterText(dialog), XpString(L"0 / 8"));
        EXPECT_EQ(dialog.ShowModal(), kSaveRan);
        // Failed pictures count as handled too, so the counter reaches 8 although one write
        // succeeded.
        EXPECT_EQ(CounterText(dialog), XpString(L"8 / 8"));
    }
    EXPECT_EQ(asked, std::vector<XpString>{L"/p/a.jpg"});
    // The saved a.jpg has left the list. The failed ones stay in their old order, still available
    // for another save, and so does none.jpg, which was never part of this one.
    EXPECT_EQ(list.Paths(), (std::vector<XpString>{L"/p/full.jpg", L"/p/gone.jpg", L"/p/other.jpg",
                                                   L"/p/card.jpg", L"/p/mount.jpg", L"/p/kept.jpg",
                                                   L"/p/changed.jpg", L"/p/none.jpg"}));
    // One message for each failed picture, in list order. No failure stops the run: even after the
    // full disk the remaining pictures are tried.
    EXPECT_EQ(presenter_.Texts(),
              (std::vector<XpString>{
                  L"The disk is full: /p/full.jpg could not be written.",
                  L"The file /p/gone.jpg cannot be found.",
                  L"The position could not be saved in /p/other.jpg.",
                  L"/p/card.jpg could not be written: the disk or memory card reported an error. "
                  L"Check it before you try again.",
                  L"/p/mount.jpg could not be replaced: the new file cannot be moved there from "
                  L"another file system.",
                  L"/p/kept.jpg was left unchanged because the camera's own data in it could not "
                  L"be kept in place: writing the position would have moved or changed what the "
                  L"camera wrote.",
                  L"Another program changed /p/changed.jpg, or had it open for writing, while the "
                  L"position was being saved. The position was not written, so that program's "
                  L"work is kept; save again once it is done."}));
}

// The question speaks of "other files" and offers "Yes to all" only when the save has
// other pictures; a save of one picture asks about that one alone.
TEST_F(DlgProgressSaveTest, TheQuestionSpeaksOfOtherFilesOnlyWhenThereAreSome)
{
    const struct
    {
        int pictures;
        bool several;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.pictures);
        ScriptedContentList list;
        // Only this picture carries the flag that leads to the question. With b.jpg added the
        // asker is still called once, so forms holds a single entry, and several tells whether the
        // save has other pictures.
        list.Add(L"/p/a.jpg", ContentData::kExactPoint, true);
        if (each.pictures > 1)
            list.Add(L"/p/b.jpg", ContentData::kExactPoint);
        std::vector<bool> forms;
        DlgProgressSave dialog(&list, XpString(), frame_.Get());
        dialog.SetNoGuaranteeAsker(
            [&forms](wxWindow*, const XpString&, bool several)
            {
                forms.push_back(several);
                return kAnswerYes;
            });
        EXPECT_EQ(dialog.ShowModal(), kSaveRan);
        EXPECT_EQ(forms, std::vector<bool>{each.several});
    }
}

TEST_F(DlgProgressSaveTest, AThreadThatCannotStartIsReportedAndEndsTheDialog)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", ContentData::kExactPoint);
    DlgProgressSave dialog(&list, XpString(), frame_.Get());
    // Simulates a save thread that does not start. Nothing would then report the end of the save,
    // so the dialog has to end on its own, with a result other than kSaveRan, one message and no
    // picture written.
    dialog.SetThreadStartFailsForTest(true);
    EXPECT_NE(dialog.ShowModal(), kSaveRan);
    EXPECT_EQ(presenter_.Texts(), std::vector<XpString>{L"An unexpected error occurred."});
    EXPECT_TRUE(list.Writes().empty());
}

TEST_F(DlgProgressSaveTest, TheUserCannotEndARunningSave)
{
    ScriptedContentList list;
    list.Add(L"/p/a.jpg", ContentData::kExactPoint);
    DlgProgressSave dialog(&list, XpString(), frame_.Get());
    // Close returns false when the dialog vetoes the close event. It does so even here, where
    // ShowModal has not been called.
    EXPECT_FALSE(dialog.Close());
    // With neither style set, the title bar does not ask for a close button or a system menu that
    // the dialog would have to refuse.
    EXPECT_EQ(dialog.GetWindowStyleFlag() & (wxSYSTEM_MENU | wxCLOSE_BOX), 0);
}

} // namespace
