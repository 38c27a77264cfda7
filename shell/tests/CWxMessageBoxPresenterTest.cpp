// The message box as the user gets it: a real modal box, looked at while it is open.

#include <gtest/gtest.h>

#include <string>

#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "shell/CWxMessageBoxPresenter.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WindowFitCheck.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(new WxTestEnvironment(
    "shell_CWxMessageBoxPresenterTest", WxTestEnvironment::WxChecks::LeaveToWx));

// The open box among the top-level windows, once it is shown.
wxDialog* OpenBox()
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
        if (box != nullptr && box->IsShown() && box->IsModal())
            return box;
    }
    return nullptr;
}

// A refusal names the whole path of the picture in one long sentence; the box still fits
// on the screen and shows the whole sentence, not a line cut at the screen's edge.
TEST(CWxMessageBoxPresenterTest, ABoxWithALongSentenceFitsOnTheScreen)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    std::wstring path = L"/media/user/CARD";
    for (int folder = 0; folder < 12; ++folder)
        path += L"/holiday_pictures_of_the_summer";
    MessageBoxRequest request;
    request.text = XpString((path + L"/DSC00001.JPG was left unchanged because the camera's own "
                                    L"data in it could not be kept in place: writing the position "
                                    L"would have moved or changed what the camera wrote.")
                                .c_str());
    request.buttons = MessageBoxButtons::Ok;
    request.icon = MessageBoxIcon::Exclamation;

    wxRect shown;
    bool textsChecked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   wxDialog* box = OpenBox();
                   if (box == nullptr)
                       return;
                   timer.Stop();
                   shown = box->GetRect();
                   // Every line of the text lies whole inside the box.
                   windowfit::ExpectTextsFit(box);
                   textsChecked = true;
                   box->EndModal(wxID_OK);
               });
    timer.Start(20);
    EXPECT_EQ(CWxMessageBoxPresenter().Present(request), MessageBoxAnswer::Ok);

    const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    ASSERT_FALSE(shown.IsEmpty()) << "the box was never shown";
    EXPECT_TRUE(textsChecked);
    EXPECT_TRUE(screen.Contains(shown))
        << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
}

// Lines the text breaks itself stay as they are, and breaking adds or drops no character
// but spaces.
TEST(CWxMessageBoxPresenterTest, TheBoxTextKeepsItsOwnLinesAndEveryCharacter)
{
    if (!WxTestEnvironment::Ready())
        GTEST_SKIP() << "no display";
    wxString folder = "/home/user/Documents/Trailmark/Log";
    for (int depth = 0; depth < 8; ++depth)
        folder += "/imported_from_the_logger_drive";
    const wxString text = "No log in the log folder was replaced.\nThe imported log was kept as " +
                          folder +
                          "/trip(1).log beside the existing trip.log, because they differ.";
    const wxString boxText = CWxMessageBoxPresenter::BoxText(text);
    EXPECT_TRUE(boxText.StartsWith("No log in the log folder was replaced.\n"));
    EXPECT_GT(boxText.Freq('\n'), text.Freq('\n'));
    const auto bare = [](wxString value)
    {
        value.Replace("\n", "");
        value.Replace(" ", "");
        return value;
    };
    EXPECT_EQ(bare(boxText), bare(text));
}

} // namespace
