#include "ui/DlgDetail.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "model/ContentData.h"
#include "shell/CMessageQueue.h"
#include "shell/tests/support/WindowFitCheck.h"
#include "ui/DlgOverwrite.h"
#include "ui/GPSListCtrl.h"
#include "ui/tests/support/DialogTestSupport.h"
#include "ui/tests/support/FakeContentProvider.h"

namespace
{

// Disk-full has two texts here: number 9 under File names no file, while 024DiskFullWriting does.
// A failed save has to show the second one.
const char kStrings[] = R"(<?xml version="1.0" encoding="utf-8"?>
<plist version="1.0"><dict>
<key>Strings</key><dict><key>ApplicationName</key><string>Trailmark</string></dict>
<key>Errors</key><dict>
  <key>File</key><dict><key>5</key><string>%s not found.</string><key>9</key><string>The disk is full.</string>
    <key>27</key><string>%s was changed meanwhile.</string></dict>
  <key>Normal</key><dict><key>021FailedSavingPosition</key><string>Could not write %s.</string>
    <key>028CameraDataKept</key><string>Kept %s as the camera wrote it.</string>
    <key>024DiskFullWriting</key><string>The disk is full: %s was not written.</string></dict>
</dict>
</dict></plist>)";

std::wstring W(const XpString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

TEST(DlgDetailCopy, RawFormatsGetTheirExtensionAndLoseTheFirstFilterPair)
{
    // A wildcard filter is a run of description and pattern pairs split by bars, so losing the
    // first pair removes "JPEG (*.jpg)|*.jpg|" and leaves the entry for all files.
    const XpString filter(L"JPEG (*.jpg)|*.jpg|All files (*.*)|*.*");
    struct Case
    {
        int formatId;
        const wchar_t* extension;
        const wchar_t* filter;
    };
    const Case cases[] = {
        {0x10000101, L"jpg", L"JPEG (*.jpg)|*.jpg|All files (*.*)|*.*"},
        {0x10010401, L"VRF", L"All files (*.*)|*.*"},
        {0x10010402, L"VR2", L"All files (*.*)|*.*"},
        {0x10030403, L"QRW", L"All files (*.*)|*.*"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::wstring(c.extension), W(DlgDetail::DefaultExtension(c.formatId)))
            << c.formatId;
        EXPECT_EQ(std::wstring(c.filter), W(DlgDetail::CopyFilter(filter, c.formatId)))
            << c.formatId;
    }
    // A status outside the known range gives an empty key instead of an index below zero.
    EXPECT_EQ(L"", W(DlgDetail::LogStatusKey(-1)));
}

class ScriptedContent : public uitest::FakeContent
{
public:
    using FakeContent::FakeContent;
    // Records the target and the flag for another file, then returns the scripted result without
    // writing anything. An empty targets list thus proves that no write was tried.
    XpError WritePosition(const XpString& target, bool toAnotherFile) override
    {
        targets.emplace_back(W(target), toAnotherFile);
        return result;
    }
    XpError result = 0;
    std::vector<std::pair<std::wstring, bool>> targets;
};

class ScriptedProvider : public uitest::FakeContentProvider
{
public:
    IContentFile* GetContentAt(int position) override
    {
        // Only position 0 is replaced, and only while scripted is set. The count still comes from
        // the base class, so a test has to add at least one content before position 0 exists for
        // the dialog.
        return position == 0 && scripted != nullptr ? scripted.get()
                                                    : FakeContentProvider::GetContentAt(position);
    }
    std::unique_ptr<ScriptedContent> scripted;
};

class Presenter : public IMessageBoxPresenter
{
public:
    // Answers Ok at once, so no message box waits for a user.
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(W(request.text));
        return MessageBoxAnswer::Ok;
    }
    std::vector<std::wstring> texts;
};

class DlgDetailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!uitest::WxReady())
            GTEST_SKIP() << "no display";
        frame_ = std::make_unique<uitest::TestFrame>();
        CMessageQueue::SetPresenter(&presenter_);
    }
    void TearDown() override
    {
        // The presenter is a member of the fixture and the queue is static, so the pointer is
        // taken back before the member dies. Messages still waiting are dropped so that they don't
        // show up in the next test.
        CMessageQueue::SetPresenter(nullptr);
        CMessageQueue::DiscardAll();
        frame_.reset();
    }

    std::unique_ptr<DlgDetail> Open(int index)
    {
        auto dialog = std::make_unique<DlgDetail>(frame_->Get());
        dialog->SetContentProvider(&provider_);
        dialog->SetIndex(index);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns the dialog.
        EXPECT_TRUE(dialog->Start());
        return dialog;
    }
    void AddContents(int count)
    {
        // Read once before the loop, because each Add raises the count. Numbering goes on from
        // there: after one content, AddContents(2) adds p1 and p2 with ids 65538 and 65539.
        const int first = provider_.GetCount();
        for (int i = first; i < first + count; ++i)
            provider_.Add(65537 + i, (L"/photos/p" + std::to_wstring(i) + L".jpg").c_str());
    }

    uitest::ScopedStrings strings_{kStrings};
    uitest::WxAssertsFail asserts_;
    std::unique_ptr<uitest::TestFrame> frame_;
    ScriptedProvider provider_;
    Presenter presenter_;
};

TEST_F(DlgDetailTest, ArrowsFollowTheEndsOfTheList)
{
    AddContents(1);
    {
        // The block closes this dialog before the list grows.
        auto single = Open(0);
        EXPECT_FALSE(single->FindWindow(DlgDetail::kIdPrevious)->IsEnabled());
        EXPECT_FALSE(single->FindWindow(DlgDetail::kIdNext)->IsEnabled());
    }
    AddContents(2);
    auto dialog = Open(2);
    EXPECT_FALSE(dialog->FindWindow(DlgDetail::kIdNext)->IsEnabled());
    // At the last of three pictures the call must change nothing: the index stays 2 and the
    // provider is not told of a selection.
    dialog->OnNextImage();
    EXPECT_EQ(2, dialog->GetIndex());
    EXPECT_TRUE(provider_.selectContentCalls_.empty());

    dialog->OnPreviousImage();
    EXPECT_EQ(1, dialog->GetIndex());
    // One call in all, for index 1: the refused step forward left no trace, and the step back told
    // the provider once.
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}}), provider_.selectContentCalls_);
    EXPECT_TRUE(dialog->FindWindow(DlgDetail::kIdNext)->IsEnabled());
    EXPECT_EQ(wxString("p1.jpg"),
              dynamic_cast<wxStaticText*>(dialog->FindWindow(DlgDetail::kIdFileName))->GetLabel());
}

TEST_F(DlgDetailTest, FailedWritesKeepTheDialogOpenAndNameTheRightFile)
{
    AddContents(1);
    provider_.scripted =
        std::make_unique<ScriptedContent>(65537, L"/photos/p0.jpg", 45000.0, 0x10000101);
    provider_.scripted->GetData()->status = ContentData::kExactPoint;
    // With 0 here the guarantee question has no part in this test, and each save goes on to the
    // write.
    provider_.scripted->GetData()->writingNotGuaranteed = 0;
    struct Case
    {
        const char* what;
        int answer;
        XpError code;
        std::wstring message;
    };
    // The message depends on the error code and on where the write went: in place it names the
    // picture, while a failed copy names the chosen copy, /copies/p0(1).jpg. Two codes have texts
    // of their own because the file was left alone on purpose or had changed in between.
    const Case cases[] = {
        {"disk full in place", kOverwriteInPlace, XP_E_DISK_FULL,
         L"The disk is full: /photos/p0.jpg was not written."},
        {"other error in place", kOverwriteInPlace, XP_E_INVALID_STATE,
         L"Could not write /photos/p0.jpg."},
        {"a copy that fails names the copy", kOverwriteCopies, XP_E_INVALID_STATE,
         L"Could not write /copies/p0(1).jpg."},
        {"refused to keep the camera's data", kOverwriteInPlace, XP_E_IMAGE_FAILED,
         L"Kept /photos/p0.jpg as the camera wrote it."},
        {"another program changed the file", kOverwriteInPlace, XP_E_SOURCE_CHANGED,
         L"/photos/p0.jpg was changed meanwhile."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The presenter and the scripted content outlive each dialog, so texts and result are set
        // anew for every case.
        presenter_.texts.clear();
        provider_.scripted->result = c.code;
        auto dialog = Open(0);
        // Gives the return code a known start, so that kResultRemove afterwards could only come
        // from the save.
        dialog->SetReturnCode(0);
        // These two callbacks take the place of the modal overwrite question and the file dialog,
        // which would wait for a user.
        dialog->SetOverwriteQuestion([&](bool, bool) { return c.answer; });
        dialog->SetCopyChooser([](const XpString&, const XpString&, const XpString&)
                               { return XpString(L"/copies/p0(1).jpg"); });
        dialog->OnSavePosition();
        EXPECT_EQ(std::vector<std::wstring>{c.message}, presenter_.texts);
        EXPECT_NE(DlgDetail::kResultRemove, dialog->GetReturnCode());
    }
}

TEST_F(DlgDetailTest, ADeclinedGuaranteeQuestionWritesNothing)
{
    AddContents(1);
    provider_.scripted =
        std::make_unique<ScriptedContent>(65537, L"/photos/p0.jpg", 45000.0, 0x10000101);
    provider_.scripted->GetData()->status = ContentData::kExactPoint;
    // A non-zero value makes the save ask the guarantee question first; the overwrite answer alone
    // would let the write go on.
    provider_.scripted->GetData()->writingNotGuaranteed = 1;
    auto dialog = Open(0);
    dialog->SetOverwriteQuestion([](bool, bool) { return kOverwriteInPlace; });
    dialog->SetGuaranteeQuestion([](const XpString&) { return false; });
    dialog->OnSavePosition();
    EXPECT_TRUE(provider_.scripted->targets.empty());
    // Declining is the user's choice and not an error, so no message is shown either.
    EXPECT_TRUE(presenter_.texts.empty());
}

// With the program's own texts: at its default size the dialog shows every label, button
// and value of an ordinary picture whole, and the tag table names its three columns.
TEST(DlgDetailLayout, AtItsDefaultSizeNoTextIsCutAndTheTagColumnsHaveCaptions)
{
    if (!uitest::WxReady())
        GTEST_SKIP() << "no display";
    std::ifstream file(TRAILMARK_SOURCE_DIR "/resources/Strings.xml");
    // The extra parentheses round the first iterator keep the line from being read as a function
    // declaration.
    const std::string program((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    // A stream that failed to open reads as empty without an error, so a wrong path is caught here
    // and not as missing labels later.
    ASSERT_FALSE(program.empty());
    // Installed before the dialog is built and, being declared earlier, destroyed after it, so the
    // texts last as long as the window.
    uitest::ScopedStrings strings(program);
    uitest::WxAssertsFail asserts;
    uitest::TestFrame frame;
    uitest::FakeContentProvider provider;
    uitest::FakeContent* content =
        provider.Add(65537, L"/home/user/Pictures/Summer trip 2023/IMG_20230315_093000.jpg");
    content->GetData()->status = ContentData::kLogLastPoint;
    content->GetData()->SetMatchedLogPath(L"/home/user/Documents/Trailmark/Log/20230315_0800.log");

    DlgDetail dialog(frame.Get());
    dialog.SetContentProvider(&provider);
    dialog.SetIndex(0);
    // Shown as a modal run shows it: the window first, then its initialisation fills it.
    dialog.Show();
    uitest::Pump();
    windowfit::ExpectTextsFit(&dialog);
    fprintf(stderr, "DIALOG %d x %d\n", dialog.GetClientSize().x, dialog.GetClientSize().y);
    // Prints the geometry of some controls to help with a failed layout; nothing in this loop
    // decides the result.
    for (int id : {1031, 1032, 1033, 1079, 1037})
    {
        wxRect r = dialog.FindWindow(id)->GetRect();
        fprintf(stderr, "ID %d %d,%d %dx%d best %d\n", id, r.x, r.y, r.width, r.height,
                dialog.FindWindow(id)->GetBestSize().x);
    }
    for (int id : {DlgDetail::kIdFileName, DlgDetail::kIdFolder, DlgDetail::kIdCaptureTime,
                   DlgDetail::kIdLogStatus, DlgDetail::kIdLogName})
    {
        wxWindow* value = dialog.FindWindow(id);
        ASSERT_NE(value, nullptr);
        // An empty label would pass the width check below without showing anything, so it is ruled
        // out first.
        EXPECT_FALSE(value->GetLabel().empty()) << id;
        // The best size is the width the text needs; a narrower control would cut it.
        EXPECT_GE(value->GetSize().x, value->GetBestSize().x) << id << " " << value->GetLabel();
    }

    auto* tags = dynamic_cast<GPSListCtrl*>(dialog.FindWindow(DlgDetail::kIdTags));
    ASSERT_NE(tags, nullptr);
    int columns = 0;
    for (int column = 0; column < 3; ++column)
    {
        EXPECT_FALSE(tags->GetColumnCaption(column).IsEmpty()) << column;
        // Adds up the three widths for the check against the client area, which leaves out the
        // table's borders.
        columns += tags->GetColumnWidth(column);
    }
    // The third column ends inside the table.
    EXPECT_LE(columns, tags->GetClientSize().x);
}

} // namespace
