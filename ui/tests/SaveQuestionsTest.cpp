/*
 * Tests the questions asked around saving positions: whether to write into the pictures or into
 * copies, and whether to write into files of other makers' cameras. The dialogs are built but
 * never run modally; the tests read their texts and look up their buttons by window id. One test
 * builds the save's dialogs from a pane at the window's edge and compares their centres with the
 * window's. The fixture supplies the program's strings and a parent frame, and skips when there is
 * no display.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "ui/DlgDuplicateSave.h"
#include "ui/DlgNoGuarantee.h"
#include "ui/DlgOverwrite.h"
#include "ui/ProgressDialogLayout.h"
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

// The three flags go to the dialog's constructor in this order, and the rest is what it must then
// show. The text is a wstring because some cases join two constants.
struct OverwriteCase
{
    bool several;
    bool copyPossible;
    bool timeChanged;
    std::wstring text;
    const wchar_t* inPlace;
    const wchar_t* copies;
};

// The added line about a camera-time fine tune says what the save then does.
const std::wstring kFineTuned =
    L"\nThe camera time has been fine-tuned: every picture that gets a position also gets the "
    L"fine-tuned capture time written into it (a movie, into its companion file).";
const std::wstring kSeveral = L"Write the positions into the picture files themselves?";
const std::wstring kSingle = L"Write the position into the picture file itself?";

TEST_F(SaveQuestionsTest, OverwriteQuestionTextsAndButtonsForOneFileOrSeveral)
{
    // The first flag picks the wording of question and buttons, the third adds the fine-tune line,
    // and the second changes no wording: it just enables or disables the copies button.
    const OverwriteCase cases[] = {
        {true, true, false, kSeveral, L"Write into the files", L"Write copies..."},
        {true, true, true, kSeveral + kFineTuned, L"Write into the files", L"Write copies..."},
        {false, false, false, kSingle, L"Write into the file", L"Write a copy..."},
        {false, true, true, kSingle + kFineTuned, L"Write into the file", L"Write a copy..."},
    };
    for (const OverwriteCase& c : cases)
    {
        DlgOverwrite dialog(c.several, c.copyPossible, c.timeChanged, frame_.Get());
        EXPECT_EQ(dialog.GetText(), XpString(c.text.c_str()));
        EXPECT_NE(dialog.FindWindow(DlgOverwrite::kTextId), nullptr);
        // Must stop the test on failure, since the next lines use the pointer.
        ASSERT_NE(dialog.FindWindow(kOverwriteInPlace), nullptr);
        EXPECT_TRUE(dialog.FindWindow(kOverwriteInPlace)->IsEnabled());
        EXPECT_EQ(dialog.FindWindow(kOverwriteInPlace)->GetLabel(), wxString(c.inPlace));
        EXPECT_EQ(dialog.FindWindow(kOverwriteCopies)->GetLabel(), wxString(c.copies));
        // Without the possibility of a copy the button stays in place with its label, but greyed
        // out.
        EXPECT_EQ(dialog.FindWindow(kOverwriteCopies)->IsEnabled(), c.copyPossible);
    }
}

// Asked from the content pane at the window's right edge, a dialog of the save still sits
// in the middle of the window, not centred on the pane and past the window's edge: the
// question, the folder of the copies and the progress (over which the no-guarantee
// question is asked).
TEST_F(SaveQuestionsTest, SaveDialogsSitOverTheMiddleOfTheWindowNotOfThePane)
{
    wxFrame* window = frame_.Get();
    // The numbers keep the two centres far apart: the window's middle is at x = 100 + 450 = 550,
    // the pane's near 100 + 700 + 100 = 900. A dialog centred on the pane and wider than 200 would
    // pass the window's right edge.
    window->SetSize(100, 100, 900, 600);
    auto* pane = new wxPanel(window, wxID_ANY, wxPoint(700, 0), wxSize(200, 600));
    window->Show();
    // Lets the window system settle the frame's place and size before they are read below; it need
    // not grant exactly what was asked.
    uitest::Pump();
    const struct
    {
        const char* name;
        // A factory, so each dialog is built in its own turn and destroyed before the next one.
        std::function<std::unique_ptr<wxDialog>()> make;
    } cases[] = {
        {"overwrite question",
         [pane] { return std::make_unique<DlgOverwrite>(true, true, false, pane); }},
        {"folder of the copies", [pane] { return std::make_unique<DlgDuplicateSave>(pane); }},
        {"progress",
         [pane]
         {
             // Left without a window at first: CreateProgressDialog creates it with the pane as
             // parent.
             auto dialog = std::make_unique<wxDialog>();
             CreateProgressDialog(dialog.get(), pane, XpString(L"Saving"));
             return dialog;
         }},
    };
    const wxRect area = window->GetScreenRect();
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::unique_ptr<wxDialog> dialog = each.make();
        const wxRect box = dialog->GetRect();
        // One pixel of slack for halves rounded down: a box 401 wide in a window 900 wide starts
        // at 249, and 249 + 200 = 449 against 450.
        EXPECT_NEAR(box.x + box.width / 2, area.x + area.width / 2, 1);
        EXPECT_NEAR(box.y + box.height / 2, area.y + area.height / 2, 1);
    }
}

TEST_F(SaveQuestionsTest, NoGuaranteeShowsOnlyTheFileNameAndTheFormsButtons)
{
    DlgNoGuarantee several(false, frame_.Get());
    // Takes the full path but keeps the last part, which is also what the question shows.
    several.SetFileName(L"/home/u/Photos/IMG_0001.JPG");
    EXPECT_EQ(several.GetFileName(), XpString(L"IMG_0001.JPG"));
    EXPECT_EQ(several.GetText(),
              XpString(L"Writing GPS tags into IMG_0001.JPG and other files of other makers' "
                       L"cameras is not guaranteed. Write them anyway?"));
    EXPECT_NE(several.FindWindow(1051), nullptr);
    for (int id : {DlgNoGuarantee::kYes, DlgNoGuarantee::kNo, DlgNoGuarantee::kYesToAll,
                   DlgNoGuarantee::kNoToAll})
        EXPECT_NE(several.FindWindow(id), nullptr) << id;

    // With a single file there is nothing for an answer to carry over to, so both "to all" buttons
    // are absent and the text speaks of one file.
    DlgNoGuarantee single(true, frame_.Get());
    single.SetFileName(L"/p/x.jpg");
    EXPECT_NE(single.GetText().Find(L"x.jpg (a file"), -1);
    EXPECT_NE(single.FindWindow(1057), nullptr);
    EXPECT_EQ(single.FindWindow(DlgNoGuarantee::kYesToAll), nullptr);
    EXPECT_EQ(single.FindWindow(DlgNoGuarantee::kNoToAll), nullptr);
}

} // namespace
