/*
 * Shows one picture of the provider's list with its preview, file and log data and GPS table,
 * steps to its neighbours and writes its position into the file or a copy. index_ is the cursor:
 * the arrows move it and tell the provider, and Refill then loads everything shown from the
 * content at that index. The provider, index and monitor set must be in place before the dialog is
 * initialised, when Start registers it and fills it first. A preview is copied at once if the
 * thumbnail is loaded; otherwise it arrives later through OnThumbnailLoaded. A successful save
 * closes the dialog with the same result as removing the picture.
 */
#include "ui/DlgDetail.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpPath.h"
#include "media/BrowserUpdateList.h"
#include "media/XpPixmap.h"
#include "model/CApplicationModel.h"
#include "model/CCommand_LoadThumbnail.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/MakeUniqueFilePath.h"
#include "model/ThumbnailMonitorSet.h"
#include "model/WritableFormat.h"
#include "shell/CMessageQueue.h"
#include "shell/KfThemePixmapButton.h"
#include "shell/ProgramBitmaps.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "shell/XpPixmapDrawToDC.h"
#include "ui/DialogEnd.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgNoGuarantee.h"
#include "ui/DlgOverwrite.h"
#include "ui/GPSListCtrl.h"
#include "ui/SaveErrorText.h"

namespace
{

// The preview shrinks bilinearly and grows by pixel repetition.
constexpr int kShrinkQuality = 1;
constexpr int kEnlargeQuality = 0;
// The value column is wide enough for a date and time, a status text and most names.
constexpr int kValueMinWidth = 300;

// These are the same five ids to which DefaultExtension gives something other than jpg, so a new
// one has to be added in both places.
bool IsRawFormat(int formatId)
{
    return formatId == 0x10010401 || formatId == 0x10010402 ||
           (formatId >= 0x10030401 && formatId <= 0x10030403);
}

// The dialog keeps its own clone, so the preview does not depend on how long the content keeps its
// picture. Null or empty input gives null, which makes PaintPreview fall back to the default
// picture.
std::unique_ptr<XpPixmapBase> CopyOf(const XpPixmap24NoHandle* picture)
{
    if (picture == nullptr || picture->IsEmpty())
        return nullptr;
    return std::unique_ptr<XpPixmapBase>(picture->Clone());
}

} // namespace

DlgDetail::DlgDetail(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    // Button events climb from the buttons to the dialog, so they are bound here by id.
    BuildControls();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(kResultRemove); }, kIdRemove);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSavePosition(); }, kIdSave);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, kIdClose);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreviousImage(); }, kIdPrevious);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextImage(); }, kIdNext);
    // The hook sees a key before the focused control does, which lets the arrows work with Ctrl
    // wherever the focus is.
    Bind(wxEVT_CHAR_HOOK, &DlgDetail::OnCharHook, this);
    // Escape (and the close box) press the close button.
    SetEscapeId(kIdClose);
    // Filling waits for this event because the constructor is given neither provider nor index.
    Bind(wxEVT_INIT_DIALOG,
         [this](wxInitDialogEvent& event)
         {
             event.Skip();
             Start();
         });
}

// A thumbnail finished after this point must not be reported to a destroyed dialog.
DlgDetail::~DlgDetail()
{
    if (monitors_ != nullptr)
        monitors_->Remove(this);
}

void DlgDetail::BuildControls()
{
    previewPanel_ =
        new wxPanel(this, kIdPreview, wxDefaultPosition, wxSize(320, 240), wxBORDER_SIMPLE);
    previewPanel_->Bind(wxEVT_PAINT, &DlgDetail::PaintPreview, this);
    // Names and paths of any length: the value column takes the room the dialog has, and
    // a value longer than that is shortened with an ellipsis (the whole text is its tool
    // tip) instead of being cut.
    const long valueStyle = wxST_NO_AUTORESIZE;
    fileName_ = new wxStaticText(this, kIdFileName, wxString(), wxDefaultPosition, wxDefaultSize,
                                 valueStyle | wxST_ELLIPSIZE_MIDDLE);
    folder_ = new wxStaticText(this, kIdFolder, wxString(), wxDefaultPosition, wxDefaultSize,
                               valueStyle | wxST_ELLIPSIZE_START);
    captureTime_ = new wxStaticText(this, kIdCaptureTime, wxString(), wxDefaultPosition,
                                    wxDefaultSize, valueStyle | wxST_ELLIPSIZE_END);
    logName_ = new wxStaticText(this, kIdLogName, wxString(), wxDefaultPosition, wxDefaultSize,
                                valueStyle | wxST_ELLIPSIZE_MIDDLE);
    logStatus_ = new wxStaticText(this, kIdLogStatus, wxString(), wxDefaultPosition, wxDefaultSize,
                                  valueStyle | wxST_ELLIPSIZE_END);
    previous_ =
        new KfThemePixmapButton(this, kIdPrevious, wxString(), wxDefaultPosition, wxSize(28, 28));
    next_ = new KfThemePixmapButton(this, kIdNext, wxString(), wxDefaultPosition, wxSize(28, 28));
    previous_->LoadBitmap(ProgramBitmaps::kPrevious);
    next_->LoadBitmap(ProgramBitmaps::kNext);
    previous_->SetToolTip(WxText::ToWx(XfGetString(L"Strings/DetailDlg/ButtonTooltip/Previous")));
    next_->SetToolTip(WxText::ToWx(XfGetString(L"Strings/DetailDlg/ButtonTooltip/Next")));
    tags_ = new GPSListCtrl(this, kIdTags);
    // The columns must exist before their widths are added up below.
    tags_->InitColumns();
    // All three columns in view, with room for the list's scroll bar and border.
    int tableWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + FromDIP(6);
    for (int column = 0; column < 3; ++column)
        tableWidth += tags_->GetColumnWidth(column);
    tags_->SetMinSize(wxSize(tableWidth, FromDIP(200)));
    save_ = new wxButton(this, kIdSave, wxT("Save position"));

    auto* info = new wxFlexGridSizer(2, FromDIP(4), FromDIP(8));
    info->AddGrowableCol(1, 1);
    // The order of the pairs is the order of the rows. Each value gets its minimum width here,
    // before the final fit computes the size of the dialog.
    for (auto [label, value] :
         {std::pair{wxT("File:"), fileName_}, std::pair{wxT("Folder:"), folder_},
          std::pair{wxT("Date:"), captureTime_}, std::pair{wxT("Status:"), logStatus_},
          std::pair{wxT("Log:"), logName_}})
    {
        info->Add(new wxStaticText(this, wxID_ANY, label));
        value->SetMinSize(wxSize(FromDIP(kValueMinWidth), -1));
        info->Add(value, 1, wxEXPAND);
    }
    auto* arrows = new wxBoxSizer(wxHORIZONTAL);
    arrows->Add(previous_, 0, wxRIGHT, 4);
    arrows->Add(next_);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The preview keeps its size when the dialog is resized; extra width goes to the texts beside
    // it and extra height to the tag table.
    top->Add(previewPanel_, 0, wxRIGHT, 8);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(info, 0, wxEXPAND);
    side->AddStretchSpacer();
    side->Add(arrows);
    top->Add(side, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdRemove, wxT("Remove from list")), 0, wxRIGHT, 4);
    buttons->Add(save_, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, kIdClose, wxT("Close")));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 8);
    column->Add(tags_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
}

// A value text and its tool tip, which holds the whole text when the value is shortened.
void DlgDetail::SetValue(wxStaticText* control, const wxString& text)
{
    control->SetLabel(text);
    control->SetToolTip(text);
}

// Registers before filling, because Refill may post a thumbnail load and its completion would
// otherwise find no monitor. Returns false when there is no content to show.
bool DlgDetail::Start()
{
    if (monitors_ != nullptr)
        monitors_->Add(this);
    Refill();
    if (content_ == nullptr || provider_ == nullptr)
        return false;
    const int count = provider_->GetCount();
    // An arrow that leads nowhere is disabled. At either end of the list the focus goes to the
    // arrow that still works; in the middle both stay enabled and the focus is left alone.
    if (count == 1)
    {
        previous_->Disable();
        next_->Disable();
    }
    else if (index_ == 0)
    {
        previous_->Disable();
        next_->SetFocus();
    }
    else if (index_ == count - 1)
    {
        next_->Disable();
        previous_->SetFocus();
    }
    return true;
}

// Several states share one text: both ends of the log have one, an exact and an interpolated point
// another. An unknown state gives an empty key, which Refill shows as an empty value.
XpString DlgDetail::LogStatusKey(int status)
{
    switch (status)
    {
    case ContentData::kLogFirstPoint:
    case ContentData::kLogLastPoint:
        return XpString(L"Strings/LogStatus/1");
    case ContentData::kExactPoint:
    case ContentData::kInterpolated:
        return XpString(L"Strings/LogStatus/0");
    case ContentData::kNoPosition:
        return XpString(L"Strings/LogStatus/011NomatchedLog");
    default:
        return XpString();
    }
}

void DlgDetail::Refill()
{
    // The table's rows are created once; later calls only put new values into them.
    if (!rowsFilled_)
    {
        tags_->InitRows();
        rowsFilled_ = true;
    }
    IContentFile* content = provider_ != nullptr ? provider_->GetContentAt(index_) : nullptr;
    // Without content the previous content_ and its texts stay as they are.
    if (content == nullptr || content->GetData() == nullptr)
        return;
    content_ = content;
    const ContentData& data = *content_->GetData();
    // There is something to save when the log gave a position or one was set by hand.
    save_->Enable(data.status != ContentData::kNoPosition || data.setByHand != 0);

    const XpString path = data.GetPath();
    const XpString name = XpPathGetFileName(path);
    XpString folder = XpPathGetFolder(path);
    XpPathRemoveBackslash(folder);
    SetTitle(name.IsEmpty() ? wxString(wxT("No File Name"))
                            : WxText::ToWx(XfFormatString(L"Strings/DetailDlgTitle", name)));
    // If either part is missing, both values show their placeholder.
    const bool named = !name.IsEmpty() && !folder.IsEmpty();
    SetValue(fileName_, named ? WxText::ToWx(name) : wxString(wxT("No File Name")));
    SetValue(folder_, named ? WxText::ToWx(folder) : wxString(wxT("No Directory Name")));
    SetValue(captureTime_, WxText::ToWx(XpDateTime(data.captureTime).Format(0, 2, false)));
    const XpString statusKey = LogStatusKey(data.status);
    SetValue(logStatus_, statusKey.IsEmpty() ? wxString() : WxText::ToWx(XfGetString(statusKey)));
    SetValue(logName_, WxText::ToWx(XpPathGetFileName(data.GetMatchedLogPath())));
    // Comes before LoadPreview, which reads the panel's size for its thumbnail request.
    Layout();
    LoadPreview();
    tags_->SetChangedFlag(data.setByHand != 0);
    tags_->Fill(data.fileGpsInfo.get(), data.matchedPoint.get());
}

// Three cases: a loaded thumbnail is copied at once, one being loaded is waited for, and any other
// is requested, provided there is a monitor set to report back to. Until a picture arrives the
// default one is shown.
void DlgDetail::LoadPreview()
{
    preview_.reset();
    const wxSize size = previewPanel_->GetClientSize();
    const ThumbnailRequest request{0, 0, size.GetWidth(), size.GetHeight()};
    const int state = content_->GetLoadState();
    if (state == kThumbnailLoaded)
    {
        preview_ = CopyOf(content_->LoadThumbnail(&request));
    }
    else if (state != kThumbnailLoading && monitors_ != nullptr)
    {
        CApplicationModel* model = CApplicationModel::GetInstance();
        // The request names the picture by id, which OnThumbnailLoaded turns back into an index.
        // The command is handed on to the event handler; without a model it is simply destroyed
        // here.
        std::unique_ptr<IFCommand> command(CCommand_LoadThumbnail::Create(
            monitors_, provider_, provider_->GetId(index_), request));
        const bool toPool = CCommand_LoadThumbnail::GoesToPool(content_->GetFormatId());
        if (model != nullptr)
            model->GetEventHandler()->Post(std::move(command), toPool);
    }
    // Loaded on first need and then kept for all further pictures.
    if (preview_ == nullptr && defaultPicture_ == nullptr)
        defaultPicture_ = XpPixmapFromResource(ProgramBitmaps::kDefaultPicture);
    previewPanel_->Refresh();
}

void DlgDetail::OnThumbnailLoaded(int contentId)
{
    // The preview is read and painted on the UI thread only.
    CWindowRegistry::RunOnUi(
        this,
        [this, contentId]
        {
            // The user may have moved on since the request: if the thumbnail of picture 3 arrives
            // while index_ is 4, it is ignored.
            if (provider_ == nullptr || content_ == nullptr ||
                provider_->GetIndex(contentId) != index_)
                return;
            // The size is read again because the panel may have changed since the request.
            const wxSize size = previewPanel_->GetClientSize();
            const ThumbnailRequest request{0, 0, size.GetWidth(), size.GetHeight()};
            preview_ = CopyOf(content_->LoadThumbnail(&request));
            previewPanel_->Refresh();
        });
}

void DlgDetail::PaintPreview(wxPaintEvent&)
{
    wxPaintDC dc(previewPanel_);
    const XpPixmapBase* picture = preview_ != nullptr ? preview_.get() : defaultPicture_.get();
    // Also protects the divisions by w and h below.
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    const wxSize area = previewPanel_->GetClientSize();
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    // The default picture is centred at its own size instead of being fitted: 100 pixels in an
    // area of 320 start at 110.
    if (picture == defaultPicture_.get())
    {
        XpPixmapDrawToDC(*picture, w, dc, (area.x - w) / 2, (area.y - h) / 2, h, 0, 0, w, h,
                         kShrinkQuality, kEnlargeQuality);
        return;
    }
    int width = area.x;
    int height = area.y;
    // Compares the proportions to find the side that limits the picture. In an area of 320 by 240,
    // a picture of 400 by 200 (0.5 against 0.75) keeps the width of 320 and gets a height of 160;
    // one of 200 by 400 keeps the height of 240 and gets a width of 120.
    if (static_cast<float>(h) / w < static_cast<float>(area.y) / area.x)
        height = area.x * h / w;
    else
        width = area.y * w / h;
    // An extremely narrow picture can round down to nothing: 1 by 1000 gives 240 * 1 / 1000 = 0.
    if (width <= 0 || height <= 0)
        return;
    XpPixmapDrawToDC(*picture, width, dc, (area.x - width) / 2, (area.y - height) / 2, height, 0, 0,
                     w, h, kShrinkQuality, kEnlargeQuality);
}

void DlgDetail::OnNextImage()
{
    if (provider_ == nullptr)
        return;
    previous_->Enable();
    const int count = provider_->GetCount();
    // Ctrl+Right gets here even while the button is disabled, so the end is checked again. The
    // index then stays on the last picture and nothing is reloaded.
    if (index_ + 1 >= count)
    {
        index_ = count - 1;
        return;
    }
    ++index_;
    // The provider is told of the new index before Refill asks it for the content there.
    provider_->SelectContent(index_, true);
    if (index_ == count - 1)
    {
        next_->Disable();
        // A disabled button cannot keep the focus, and OnCharHook acts on Enter only while one of
        // the arrows has it.
        previous_->SetFocus();
    }
    else
    {
        next_->SetFocus();
    }
    Refill();
}

// Mirrors OnNextImage: the index stops at 0, where a further step changes nothing.
void DlgDetail::OnPreviousImage()
{
    if (provider_ == nullptr)
        return;
    next_->Enable();
    if (index_ - 1 < 0)
    {
        index_ = 0;
        return;
    }
    --index_;
    provider_->SelectContent(index_, true);
    if (index_ == 0)
    {
        previous_->Disable();
        next_->SetFocus();
    }
    else
    {
        previous_->SetFocus();
    }
    Refill();
}

// Asks how to save, then writes. The default answer is to cancel, and a cancelled or failed save
// leaves the dialog open for another try.
void DlgDetail::OnSavePosition()
{
    if (content_ == nullptr || provider_ == nullptr)
        return;
    const bool copyPossible = IsWritableFormat(content_->GetFormatId());
    const bool timeChanged = provider_->GetFinetuneMode() != 0;
    int answer = kOverwriteCancel;
    // A question function that has been set replaces the dialog and gets the same two facts; the
    // other questions of the save path work alike.
    if (overwriteQuestion_)
    {
        answer = overwriteQuestion_(copyPossible, timeChanged);
    }
    else
    {
        DlgOverwrite question(false, copyPossible, timeChanged, this);
        answer = question.ShowModal();
    }
    bool saved = false;
    if (answer == kOverwriteInPlace)
        saved = SaveInPlace();
    else if (answer == kOverwriteCopies)
        saved = SaveAsCopy();
    // The caller cannot tell this from the remove button, since both end with the same result.
    if (saved)
        Finish(kResultRemove);
}

// Nothing is asked unless the content carries the flag. When asked, only a clear yes lets the
// write go on.
bool DlgDetail::AskNoGuarantee()
{
    const ContentData& data = *content_->GetData();
    if (data.writingNotGuaranteed == 0)
        return true;
    if (guaranteeQuestion_)
        return guaranteeQuestion_(data.GetPath());
    DlgNoGuarantee question(true, this);
    question.SetFileName(data.GetPath());
    return question.ShowModal() == wxID_YES;
}

void DlgDetail::ReportWriteError(int code, const XpString& path)
{
    CMessageQueue::ShowBox(this, SaveErrorText(code, path), MessageBoxButtons::Ok,
                           MessageBoxIcon::Exclamation);
}

bool DlgDetail::SaveInPlace()
{
    if (!AskNoGuarantee())
        return false;
    // An empty target and false ask for writing into the picture itself; SaveAsCopy passes a path
    // and true. Any result other than 0 is an error code.
    const int result = content_->WritePosition(XpString(), false);
    const ContentData& data = *content_->GetData();
    if (result != 0)
    {
        ReportWriteError(result, data.GetPath());
        return false;
    }
    // Reached only after a successful write, so a failed one announces no update.
    BrowserUpdateList update;
    update.Add(data.GetPath(), data.captureTime);
    update.NotifyUpdate();
    return true;
}

XpString DlgDetail::DefaultExtension(int formatId)
{
    if (formatId == 0x10010401)
        return XpString(L"VRF");
    if (formatId == 0x10010402)
        return XpString(L"VR2");
    if (formatId >= 0x10030401 && formatId <= 0x10030403)
        return XpString(L"QRW");
    return XpString(L"jpg");
}

// For raw formats the first entry, a description and its pattern, is cut off: "A|*.a|B|*.b|"
// becomes "B|*.b|". A filter with fewer than two bars is returned whole.
XpString DlgDetail::CopyFilter(const XpString& filter, int formatId)
{
    if (!IsRawFormat(formatId))
        return filter;
    const std::wstring text(filter.GetString(), static_cast<size_t>(filter.GetLength()));
    const size_t first = text.find(L'|');
    const size_t second =
        first == std::wstring::npos ? std::wstring::npos : text.find(L'|', first + 1);
    if (second == std::wstring::npos)
        return filter;
    const std::wstring rest = text.substr(second + 1);
    return XpString(rest.c_str(), static_cast<int>(rest.size()));
}

bool DlgDetail::SaveAsCopy()
{
    if (!AskNoGuarantee())
        return false;
    const ContentData& data = *content_->GetData();
    const int formatId = content_->GetFormatId();
    const XpString filter = CopyFilter(XfGetString(L"Strings/CommonDialog/002Filter"), formatId);
    // The proposal is derived from the original's path; if none can be made, the save ends without
    // a message.
    const XpString proposed = MakeUniqueFilePath(data.GetPath());
    const XpString extension = DefaultExtension(formatId);
    if (proposed.IsEmpty())
        return false;
    XpString target;
    if (copyChooser_)
    {
        target = copyChooser_(proposed, extension, filter);
    }
    else
    {
        DlgFileOpenSave dialog(false, extension, proposed, kFileHideReadOnly, filter, this);
        // Tells the file dialog which path is the original, so it can treat that one as excluded.
        dialog.SetExcludedPath(data.GetPath());
        dialog.SetCaption(XfGetString(L"Strings/CommonDialog/Caption/Dialog002"));
        if (dialog.DoModal() == kFileDialogOk)
            target = XpString(dialog.GetFileBuffer());
    }
    // A cancelled dialog leaves the target empty, which counts as not saved.
    if (target.IsEmpty())
        return false;
    const int result = content_->WritePosition(target, true);
    if (result != 0)
    {
        // The copy is what failed to be written, except when the source went missing.
        ReportWriteError(result, result == XP_E_FILE_NOT_FOUND ? data.GetPath() : target);
        return false;
    }
    // The update names the copy, as the original was not the target of the write.
    BrowserUpdateList update;
    update.Add(target, data.captureTime);
    update.NotifyUpdate();
    return true;
}

void DlgDetail::Finish(int result)
{
    DialogEnd::End(this, result);
}

// Ctrl+Left and Ctrl+Right step through the pictures from any control, and Enter does so when an
// arrow button has the focus. Returning without Skip ends the key's processing.
void DlgDetail::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    wxWindow* focus = FindFocus();
    if ((key == WXK_LEFT && event.ControlDown()) || (enter && focus == previous_))
    {
        OnPreviousImage();
        return;
    }
    if ((key == WXK_RIGHT && event.ControlDown()) || (enter && focus == next_))
    {
        OnNextImage();
        return;
    }
    // Enter anywhere else is swallowed, so it presses no button, not even a focused one. All other
    // keys go on, including Escape, which presses the close button.
    if (enter)
        return;
    event.Skip();
}
