#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <wx/app.h>

#include "model/IContentAddMonitor.h"

#include "media/XpGPSInfo.h"
#include "model/ContentData.h"
#include "model/tests/support/Gate.h"
#include "model/tests/support/ScriptedContentList.h"
#include "ui/CDlgProgressContentRemoved.h"
#include "ui/DlgProgressCalc.h"
#include "ui/ProgressDialogLayout.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"
#include "ui/tests/support/UiTestSupport.h"

namespace
{

using contenttest::ScriptedContentList;

class ContentProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
    }
    static XpString CounterText(wxDialog& dialog)
    {
        return XpString(
            static_cast<wxStaticText*>(dialog.FindWindow(kProgressCounterId))->GetLabel().wc_str());
    }
    uitest::ScopedStrings strings_{uitest::ProgramStringsText()};
    uitest::TestFrame frame_;
    uitest::WxAssertsFail assertsFail_;
};

TEST_F(ContentProgressTest, RemovesTheContentsThatCarryGpsTags)
{
    ScriptedContentList list;
    for (int i = 0; i < 10; ++i)
    {
        contenttest::ScriptedContent* content = list.Add(
            XpString(L"/p/") + XpString(std::to_wstring(i).c_str()), ContentData::kExactPoint);
        if (i % 3 == 1)
            content->GetData()->fileGpsInfo = std::make_unique<XpGPSInfo>();
    }
    {
        CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithGpsTags,
                                          frame_.Get());
        EXPECT_EQ(dialog.GetTotal(), 3);
        EXPECT_EQ(CounterText(dialog), XpString(L"0 / 3"));
        EXPECT_EQ(dialog.ShowModal(), 1);
        EXPECT_EQ(CounterText(dialog), XpString(L"3 / 3"));
    }
    EXPECT_EQ(list.GetCount(), 7);
}

TEST_F(ContentProgressTest, RemovingWhatCoversTheWholeListRemovesAll)
{
    ScriptedContentList list;
    list.Add(L"/p/a", ContentData::kNoPosition);
    list.Add(L"/p/b", ContentData::kNoPosition);
    CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithoutPosition,
                                      frame_.Get());
    EXPECT_EQ(dialog.GetKind(), CDlgProgressContentRemoved::kAll);
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(CounterText(dialog), XpString(L"2 / 2"));
}

TEST_F(ContentProgressTest, EndsWhenFewerContentsWereRemovedThanCounted)
{
    ScriptedContentList list;
    list.Add(L"/p/a", ContentData::kNoPosition);
    list.Add(L"/p/b", ContentData::kNoPosition);
    list.Add(L"/p/c", ContentData::kExactPoint);
    CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithoutPosition,
                                      frame_.Get());
    // A matching pass gave one of them a position after the count.
    list.GetContentDataAt(0)->status = ContentData::kExactPoint;
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(ContentProgressTest, AWorkerThatCannotStartEndsTheRemovalDialog)
{
    uitest::RecordingPresenter presenter;
    ScriptedContentList list;
    list.Add(L"/p/a", ContentData::kNoPosition);
    list.Add(L"/p/b", ContentData::kExactPoint);
    CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithoutPosition,
                                      frame_.Get());
    dialog.SetThreadStartFailsForTest(true);
    EXPECT_NE(dialog.ShowModal(), 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(presenter.Texts().size(), 1u);
}

TEST_F(ContentProgressTest, AddingReturnsOnlyOnceEveryFileIsListed)
{
    ScriptedContentList list;
    DlgProgressCalc calc(frame_.Get());
    calc.SetFiles(&list, {L"/p/1.jpg", L"/p/2.jpg", L"/p/3.jpg", L"/p/4.jpg", L"/p/5.jpg"});
    EXPECT_TRUE(calc.Run());
    EXPECT_EQ(list.GetCount(), 5);
    DlgProgressCalc unset(frame_.Get());
    EXPECT_FALSE(unset.Run());
}

// A list that reports each file to the monitor, as the model does, and stops after a
// number of files until the test lets it go on: the add is then still running for as
// long as the test needs, however fast or slow the machine is.
class HeldContentList : public ScriptedContentList
{
public:
    void AddFilesWithMonitor(const std::vector<XpString>& paths,
                             IContentAddMonitor* monitor) override
    {
        const int total = static_cast<int>(paths.size());
        for (int i = 0; i < total; ++i)
        {
            // Only ends a test whose window never lets the add go on.
            if (i == holdAt)
                released = release.WaitFor(std::chrono::seconds(120));
            Add(paths[static_cast<size_t>(i)], ContentData::kExactPoint);
            if (monitor != nullptr && !monitor->OnContentFileDone(i + 1, total))
                break;
        }
        // As the image list does with the end of an add: a report for the window.
        if (onEnd)
            onEnd();
    }
    int holdAt = 40;
    Gate release;
    std::atomic<bool> released{false};
    std::function<void()> onEnd;
};

wxDialog* ModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}

// In the moment before an add shows its progress, the windows go on painting: what the
// closed file dialog uncovered is drawn again at once, not left on the screen. The list
// here ends its add only once the window has painted.
TEST_F(ContentProgressTest, TheWindowPaintsWhileAnAddMayStillEndWithoutItsDialog)
{
    HeldContentList list;
    list.holdAt = 0;
    auto* panel = new wxPanel(frame_.Get());
    int paints = 0;
    bool dialogBeforePaint = false;
    // The panel's paint handler reads this test's locals: the panel goes before they do,
    // so a paint while the frame is taken down finds no handler.
    const std::unique_ptr<wxPanel, void (*)(wxPanel*)> panelGoesFirst(panel, [](wxPanel* p)
                                                                      { p->Destroy(); });
    panel->Bind(wxEVT_PAINT,
                [&](wxPaintEvent&)
                {
                    wxPaintDC dc(panel);
                    if (++paints == 1)
                        return;
                    dialogBeforePaint = dialogBeforePaint || ModalDialog() != nullptr;
                    list.release.Open();
                });
    frame_.Get()->SendSizeEvent();
    ASSERT_TRUE(uitest::PumpUntil([&] { return paints > 0; }));
    panel->Refresh();
    DlgProgressCalc calc(frame_.Get());
    calc.SetFiles(&list, {L"/p/1.jpg", L"/p/2.jpg"});
    EXPECT_TRUE(calc.Run());
    EXPECT_TRUE(list.released);
    EXPECT_FALSE(dialogBeforePaint) << "the window was painted only once the dialog ran";
    EXPECT_EQ(list.GetCount(), 2);
}

// A long add shows its progress while the window keeps running, and Cancel stops it
// after the file at hand, keeping what was added.
TEST_F(ContentProgressTest, ALongAddShowsItsProgressAndCancelStopsIt)
{
    HeldContentList list;
    std::vector<XpString> files;
    for (int i = 0; i < 1000; ++i)
        files.push_back(XpString(L"/p/") + XpString(std::to_wstring(i).c_str()) +
                        XpString(L".jpg"));
    // The window's own timer sees the progress and cancels; only then may the add go on.
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER,
                 [&](wxTimerEvent&)
                 {
                     wxDialog* dialog = ModalDialog();
                     if (dialog == nullptr || CounterText(*dialog) != XpString(L"40 / 1000"))
                         return;
                     watcher.Stop();
                     auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
                     ASSERT_NE(cancel, nullptr);
                     wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                     click.SetEventObject(cancel);
                     cancel->ProcessWindowEvent(click);
                     list.release.Open();
                 });
    watcher.Start(50);
    bool running = false;
    int endReports = 0;
    list.onEnd = [&]
    {
        wxTheApp->CallAfter(
            [&]
            {
                EXPECT_FALSE(running)
                    << "the end of the add was reported while the dialog still ran";
                ++endReports;
            });
    };
    DlgProgressCalc calc(frame_.Get());
    calc.SetFiles(&list, files);
    running = true;
    EXPECT_TRUE(calc.Run());
    running = false;
    watcher.Stop();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(endReports, 1);

    EXPECT_TRUE(list.released) << "no progress dialog showed 40 / 1000 while the add went on";
    // The file at hand when Cancel came is the last one listed.
    EXPECT_EQ(list.GetCount(), 41);
    EXPECT_EQ(ModalDialog(), nullptr);
}

} // namespace
