#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "media/XpGPSInfo.h"
#include "model/ContentData.h"
#include "ui/CDlgProgressContentRemoved.h"
#include "ui/DlgProgressCalc.h"
#include "ui/ProgressDialogLayout.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/SaveDialogsTestSupport.h"
#include "ui/tests/support/ScriptedContentList.h"
#include "ui/tests/support/UiTestSupport.h"

namespace {

using uitest::ScriptedContentList;

class ContentProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
    }
    static XpString CounterText(wxDialog& dialog)
    {
        return XpString(static_cast<wxStaticText*>(dialog.FindWindow(kProgressCounterId))->GetLabel().wc_str());
    }
    uitest::ScopedStrings strings_{uitest::ProgramStringsText()};
    uitest::TestFrame frame_;
    uitest::WxAssertsFail assertsFail_;
};

TEST_F(ContentProgressTest, RemovesTheContentsThatCarryGpsTags)
{
    ScriptedContentList list;
    for (int i = 0; i < 10; ++i) {
        uitest::ScriptedContent* content = list.Add(XpString(L"/p/") + XpString(std::to_wstring(i).c_str()),
                                                    ContentData::kExactPoint);
        if (i % 3 == 1)
            content->GetData()->fileGpsInfo = std::make_unique<XpGPSInfo>();
    }
    {
        CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithGpsTags, frame_.Get());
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
    CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithoutPosition, frame_.Get());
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
    CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithoutPosition, frame_.Get());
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
    CDlgProgressContentRemoved dialog(&list, CDlgProgressContentRemoved::kWithoutPosition, frame_.Get());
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

} // namespace
