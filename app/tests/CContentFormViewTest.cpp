// The content pane inside the main window over a real model: a picture added shows in the
// list instead of the empty text, the save button follows the contents, the save request
// and the save of copies take their answers from the dialogs' seams.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include "app/CContentFormView.h"
#include "app/CLogFormView.h"
#include "app/DlgMurexMain.h"
#include "app/tests/support/MainWindowTestApplication.h"
#include "cartela/CMapEngineCreator.h"
#include "cartela/IMapEngine.h"
#include "cartela/IMarkerManager.h"
#include "foundation/XpRegistry.h"
#include "media/tests/support/JpegTestData.h"
#include "model/CApplicationModel.h"
#include "model/CStillContentParser.h"
#include "model/ContentData.h"
#include "model/IContentProvider.h"
#include "model/ShellFolders.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CResourceLibrary.h"
#include "shell/CfApplication.h"
#include "shell/LayoutMetrics.h"
#include "shell/XfRegistryAccess.h"
#include "shell/tests/support/AppTestFolder.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"
#include "ui/DlgOverwrite.h"
#include "ui/JpegListCtrl.h"

namespace
{

const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("app_CContentFormViewTest", WxTestEnvironment::WxChecks::FailTheTest));

// Answers every box with Yes or OK and keeps the texts.
class AnswerYes : public IMessageBoxPresenter
{
public:
    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(request.text);
        return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes
                                                           : MessageBoxAnswer::Ok;
    }
    std::vector<XpString> texts;
};

class CContentFormViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WxTestEnvironment::Ready())
            GTEST_SKIP() << "no display";
        MainWindowTestApplication::Start(folder_, &presenter_);
        dialog_ = new DlgMurexMain();
        EXPECT_TRUE(dialog_->Create(nullptr));
        dialog_->Show();
        Pump();
        pane_ = dynamic_cast<CContentFormView*>(dialog_->GetPane(DlgMurexMain::kContentPane));
        ASSERT_NE(pane_, nullptr);
        provider_ = CApplicationModel::GetInstance()->GetContentManager();
        ASSERT_NE(provider_, nullptr);
        // Without the map window the program has no marker manager, and a content needs its
        // marker: a headless engine of the map library gives one.
        engine_ = Cartela::Map::CMapEngineCreator::CreateEngine();
        ASSERT_NE(engine_, nullptr);
        void* markers = nullptr;
        ASSERT_EQ(engine_->GetManager(Cartela::Map::IMapEngine::kMarkerManager, &markers), 0);
        provider_->SetMarkerManager(static_cast<Cartela::Map::Marker::IMarkerManager*>(markers));
    }
    void TearDown() override
    {
        if (!WxTestEnvironment::Ready())
            return;
        if (dialog_ != nullptr)
        {
            dialog_->TearDown();
            dialog_->Destroy();
            Pump();
        }
        if (engine_ != nullptr)
        {
            engine_->Shutdown();
            engine_->Release();
        }
        MainWindowTestApplication::Stop();
    }
    static void Pump() { WxTestEnvironment::Pump(20, 5); }
    // Adds one generated picture through the pane and waits for its row.
    void AddPicture()
    {
        JpegSpec spec;
        spec.markers.push_back({0xE1, ExifSegment(ExifSpec{})});
        const std::filesystem::path path = folder_.Write("photo.jpg", EncodeJpeg(spec));
        pane_->AddFiles(provider_, {XpString(XpStringA(path.c_str()))});
        WxTestEnvironment::PumpUntil([this] { return pane_->GetList()->GetItemCount() != 0; });
    }
    bool SaveEnabled() { return dialog_->FindWindow(DlgMurexMain::kSaveButtonId)->IsEnabled(); }
    void PositionByHand()
    {
        provider_->GetContentDataAt(0)->setByHand = 1;
        AppMessageEvent update(DlgMurexMain::kUpdateSaveButton, 0, 0);
        dialog_->GetEventHandler()->ProcessEvent(update);
    }

    AppTestFolder folder_;
    AnswerYes presenter_;
    DlgMurexMain* dialog_ = nullptr;
    CContentFormView* pane_ = nullptr;
    IContentProvider* provider_ = nullptr;
    Cartela::Map::IMapEngine* engine_ = nullptr;
};

TEST_F(CContentFormViewTest, AddedPictureReplacesTheEmptyTextAndTheSaveButtonFollowsItsPosition)
{
    wxWindow* emptyText = pane_->FindWindow(CContentFormView::kEmptyTextId);
    wxWindow* deleteButton = pane_->FindWindow(CContentFormView::kDeleteButtonId);
    ASSERT_NE(emptyText, nullptr);
    EXPECT_TRUE(emptyText->IsShown());
    EXPECT_FALSE(pane_->GetList()->IsShown());
    EXPECT_FALSE(deleteButton->IsEnabled());
    EXPECT_EQ(pane_->RunSaveRequest(), -1);
    // The log pane beside it hosts the log-management panel.
    EXPECT_NE(dialog_->GetPane(DlgMurexMain::kLogPane)->FindWindow(CLogFormView::kPanelListId),
              nullptr);

    AddPicture();
    ASSERT_EQ(pane_->GetList()->GetItemCount(), 1);
    EXPECT_EQ(provider_->GetCount(), 1);
    EXPECT_TRUE(pane_->GetList()->IsShown());
    EXPECT_FALSE(emptyText->IsShown());
    EXPECT_TRUE(deleteButton->IsEnabled());
    // Without a position there is nothing to save and the request does nothing.
    EXPECT_FALSE(SaveEnabled());
    int asked = 0;
    CContentFormView::Dialogs dialogs;
    dialogs.overwrite = [&](wxWindow*, bool)
    {
        ++asked;
        return kOverwriteCancel;
    };
    pane_->SetDialogs(dialogs);
    EXPECT_EQ(pane_->RunSaveRequest(), -1);
    EXPECT_EQ(asked, 0);

    PositionByHand();
    EXPECT_TRUE(SaveEnabled());
    EXPECT_EQ(pane_->RunSaveRequest(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialog_->IsEnabled());

    // The selection and every kind the contents hold enable their menu items.
    EXPECT_EQ(pane_->ComputeDeleteState() & CContentFormView::kStateSelection, 0);
    EXPECT_NE(pane_->ComputeDeleteState() & CContentFormView::kStateAlways, 0);

    // Removing everything brings the empty text back and disables saving.
    provider_->RemoveContents(3, -1);
    WxTestEnvironment::PumpUntil([this] { return pane_->GetList()->GetItemCount() == 0; });
    EXPECT_EQ(pane_->GetList()->GetItemCount(), 0);
    EXPECT_TRUE(emptyText->IsShown());
    EXPECT_FALSE(deleteButton->IsEnabled());
}

TEST_F(CContentFormViewTest, ExistingCopyFolderIsReportedAndAskedForAgainWithItPreset)
{
    AddPicture();
    ASSERT_EQ(provider_->GetCount(), 1);
    PositionByHand();
    const std::filesystem::path existing = folder_.Path() / "copies";
    std::filesystem::create_directories(existing);
    const XpString existingText = XpString(XpStringA(existing.c_str()));

    std::vector<XpString> previous;
    int saves = 0;
    CContentFormView::Dialogs dialogs;
    dialogs.copyFolder = [&](wxWindow*, const XpString& last)
    {
        previous.push_back(last);
        return previous.size() == 1 ? existingText : XpString();
    };
    dialogs.save = [&](wxWindow*, IContentProvider*, const XpString&)
    {
        ++saves;
        return true;
    };
    pane_->SetDialogs(dialogs);

    EXPECT_FALSE(pane_->SaveCopies());
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_TRUE(previous[0].IsEmpty());
    EXPECT_EQ(previous[1], existingText);
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(presenter_.texts.size(), 1u);
    EXPECT_NE(presenter_.texts[0].Find(existingText.GetString()), -1);

    // A new folder is made and the save goes there.
    const XpString fresh = XpString(XpStringA((folder_.Path() / "fresh").c_str()));
    XpString savedTo;
    dialogs.copyFolder = [&](wxWindow*, const XpString&) { return fresh; };
    dialogs.save = [&](wxWindow*, IContentProvider*, const XpString& target)
    {
        savedTo = target;
        return true;
    };
    pane_->SetDialogs(dialogs);
    EXPECT_TRUE(pane_->SaveCopies());
    EXPECT_EQ(savedTo, fresh);
    EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() / "fresh"));
}

// The save as the user runs it: pictures added through the pane and given positions, the
// save button's request answered "into the files", and the program's own progress dialog
// writing several at once: every picture carries its position, the rows are gone, and no
// temporary file is left beside the pictures.
TEST_F(CContentFormViewTest, JourneySaveInPlaceWritesEveryPictureAndEmptiesTheList)
{
    constexpr int kPictures = 7;
    std::vector<XpString> paths;
    for (int i = 0; i < kPictures; ++i)
    {
        JpegSpec spec;
        spec.markers.push_back({0xE1, ExifSegment(ExifSpec{})});
        const std::filesystem::path path =
            folder_.Write("saved" + std::to_string(i) + ".jpg", EncodeJpeg(spec));
        paths.push_back(XpString(XpStringA(path.c_str())));
    }
    pane_->AddFiles(provider_, paths);
    WxTestEnvironment::PumpUntil([this] { return pane_->GetList()->GetItemCount() == kPictures; });
    ASSERT_EQ(provider_->GetCount(), kPictures);
    for (int i = 0; i < kPictures; ++i)
    {
        ContentData* data = provider_->GetContentDataAt(i);
        data->setByHand = 1;
        data->matchedPoint->position.latitude = 35 * 60 + 30;
        data->matchedPoint->position.longitude = 139 * 60;
    }
    AppMessageEvent update(DlgMurexMain::kUpdateSaveButton, 0, 0);
    dialog_->GetEventHandler()->ProcessEvent(update);
    ASSERT_TRUE(SaveEnabled());
    CContentFormView::Dialogs dialogs = CContentFormView::DefaultDialogs();
    dialogs.overwrite = [](wxWindow*, bool) { return kOverwriteInPlace; };
    pane_->SetDialogs(dialogs);

    EXPECT_EQ(pane_->RunSaveRequest(), 0);
    WxTestEnvironment::PumpUntil([this] { return pane_->GetList()->GetItemCount() == 0; });

    EXPECT_EQ(provider_->GetCount(), 0);
    EXPECT_EQ(pane_->GetList()->GetItemCount(), 0);
    EXPECT_TRUE(presenter_.texts.empty());
    for (const XpString& path : paths)
        EXPECT_TRUE(JpegHasGpsInfo(path)) << XpStringA(path).GetString();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        files += entry.path().filename().string().rfind("saved", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, static_cast<std::size_t>(kPictures));
}

} // namespace
