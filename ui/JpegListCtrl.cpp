/*
 * Draws the picture list and keeps it in step with the content provider. Provider callbacks hand
 * their work to the UI thread through RunOnUi, where rows are inserted, deleted, selected or
 * repainted; OnAppMessage leads to the same row methods. User input goes the other way, to the
 * provider, as a selection, a marker or a removal. Names and times are read from the provider at
 * paint time, while thumbnails are requested, shrunk into a kept row picture and then released.
 * selectedRow_, activeRow_, hotRow_ and pressedRow_ are row indexes, so they have to be adjusted
 * when rows come and go.
 */
#include "ui/JpegListCtrl.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "foundation/XpDateTime.h"
#include "foundation/XpPath.h"
#include "model/CApplicationModel.h"
#include "model/CCommand_LoadThumbnail.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/IEventHandler.h"
#include "model/ShellMessages.h"
#include "shell/AppMessageEvent.h"
#include "shell/CMessageQueue.h"
#include "shell/CWindowRegistry.h"
#include "shell/KfClassicDraw.h"
#include "shell/ProgramBitmaps.h"
#include "shell/ShowDlg.h"
#include "shell/StartupFileFlags.h"
#include "shell/WxText.h"
#include "shell/XfStrings.h"
#include "shell/XpPixmapDrawToDC.h"
#include "ui/AddRefusalText.h"
#include "ui/IImageListHost.h"
#include "ui/MessageIds.h"

namespace
{

constexpr int kIconColumn = 20;
constexpr int kThumbLeft = 24;
constexpr int kThumbWidth = 48;
constexpr int kThumbHeight = 36;
constexpr int kTextLeft = 75;
// Thumbnails shrink bilinearly and grow by pixel repetition.
constexpr int kShrinkQuality = 1;
constexpr int kEnlargeQuality = 0;
constexpr int kDetailRemove = 20;
constexpr unsigned kSelectedFocused =
    CHeaderListCtrl::kStateSelected | CHeaderListCtrl::kStateFocused;

constexpr int kErrorNoCaptureTime = 6;
constexpr int kErrorNotSupported = 13;
constexpr int kKindError = 0;
constexpr int kKindAction = 7;
constexpr int kStartupSuppressQuestion = kStartupFilesNamed | kStartupLogDatabaseRead;

// Default way to ask for a thumbnail, used when no thumbnailRequester_ is set. It asks for 48 by
// 36 pixels, the size of the box in the row, and does nothing when there is no application model.
void RequestThroughModel(ThumbnailMonitorSet* monitors, IContentProvider* provider, int contentId,
                         int formatId)
{
    CApplicationModel* model = CApplicationModel::GetInstance();
    if (model == nullptr)
        return;
    ThumbnailRequest request;
    request.right = kThumbWidth;
    request.bottom = kThumbHeight;
    std::unique_ptr<IFCommand> command(
        CCommand_LoadThumbnail::Create(monitors, provider, contentId, request));
    model->GetEventHandler()->Post(std::move(command),
                                   CCommand_LoadThumbnail::GoesToPool(formatId));
}

// The pictures are drawn here rather than loaded: a target-like button in four looks and
// three status symbols.
void DrawButton(wxDC& dc, const wxRect& area, int look)
{
    // The looks are 0 plain, 1 hot, 2 pressed and 3 pressed and hot; FlipLook relies on this
    // numbering.
    const bool pressed = look >= 2;
    const bool hot = look == 1 || look == 3;
    dc.SetPen(wxPen(hot ? wxColour(0, 90, 200) : wxColour(90, 90, 90)));
    dc.SetBrush(wxBrush(pressed ? wxColour(255, 200, 60) : wxColour(245, 245, 245)));
    const wxPoint centre(area.x + area.width / 2, area.y + area.height / 2);
    dc.DrawCircle(centre, 8);
    dc.DrawCircle(centre, 4);
    // DrawLine leaves out its end point, so + 9 makes the cross reach as far on this side as - 8
    // does on the other.
    dc.DrawLine(centre.x - 8, centre.y, centre.x + 9, centre.y);
    dc.DrawLine(centre.x, centre.y - 8, centre.x, centre.y + 9);
}

// Picks one symbol by priority: a position set by hand hides whatever the match status would show,
// and a status outside the listed ones draws nothing. The symbol fits a 16 by 16 square at x, y.
void DrawStatusIcon(wxDC& dc, int x, int y, int status, bool setByHand)
{
    wxString mark;
    wxColour colour;
    if (setByHand)
    {
        mark = "!";
        colour = wxColour(230, 140, 0);
    }
    else if (status == ContentData::kLogFirstPoint || status == ContentData::kLogLastPoint)
    {
        mark = "?";
        colour = wxColour(0, 110, 200);
    }
    else if (status == ContentData::kNoPosition)
    {
        mark = "-";
        colour = wxColour(200, 30, 30);
    }
    else
    {
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawCircle(x + 8, y + 8, 7);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawLabel(mark, wxRect(x, y, 16, 16), wxALIGN_CENTRE);
}

} // namespace

JpegListCtrl::JpegListCtrl(wxWindow* parent, wxWindowID id, IImageListHost* host)
    : CHeaderListCtrl(parent, id, kRowHeight), host_(host),
      defaultPicture_(XpPixmapFromResource(ProgramBitmaps::kDefaultPicture))
{
    monitors_.Add(this);
    Bind(EVT_APP_MESSAGE, &JpegListCtrl::OnAppMessage, this);
    Bind(wxEVT_SIZE, &JpegListCtrl::OnSize, this);
    GetBody()->Bind(wxEVT_MOTION, &JpegListCtrl::OnMouseMove, this);
    GetBody()->Bind(wxEVT_MOUSEWHEEL, &JpegListCtrl::OnMouseWheel, this);
    GetBody()->Bind(wxEVT_SET_FOCUS, &JpegListCtrl::OnSetFocus, this);
    GetBody()->Bind(wxEVT_LEFT_DCLICK,
                    [this](wxMouseEvent& event)
                    {
                        // A double click on a position button is only a click.
                        const int row = HitTest(event.GetPosition());
                        if (row >= 0 && HitCheckBox(row, event.GetPosition()))
                            return;
                        ShowDetail();
                    });
}

JpegListCtrl::~JpegListCtrl()
{
    monitors_.Remove(this);
    // The model keeps its listeners; leave them so no thread reaches a list that is gone.
    if (registered_ && provider_ != nullptr)
        provider_->RemoveContentEvent(this);
}

bool JpegListCtrl::Initialize()
{
    SetColumnsResizable(false);
    InsertColumn(0, XpString(), kAlignLeft, 1);
    XpString key;
    key.Format(L"%s/%s/%d", L"Strings", L"JpgListHeader", 2);
    InsertColumn(1, XfGetString(key), kAlignLeft, 1);
    UpdateColumnWidth();
    // The flag keeps a second call from registering twice and tells the destructor whether there
    // is a registration to undo.
    if (provider_ != nullptr && !registered_)
    {
        provider_->AddContentEvent(this);
        registered_ = true;
    }
    if (dropTarget_ == nullptr)
    {
        // SetDropTarget takes ownership, so the body deletes this object and dropTarget_ is just a
        // borrowed pointer.
        dropTarget_ = new COleDropTargetEx(this, this);
        GetBody()->SetDropTarget(dropTarget_);
    }
    return true;
}

void JpegListCtrl::RunOnUi(std::function<void()> work)
{
    CWindowRegistry::RunOnUi(this, std::move(work));
}

// Geometry ------------------------------------------------------------------------------

wxRect JpegListCtrl::FitThumbnail(int width, int height)
{
    // Scales a picture into the 48 by 36 box, keeping its proportions, and centres it in the
    // direction that has room left. 160 by 90 has a ratio of 0.5625, so the width is the limit:
    // height 27, top 4. 90 by 160 gives width 20, left 14. A very flat picture can come out with
    // height 0, an empty rectangle from which RowPicture makes no picture.
    if (width <= 0 || height <= 0)
        return wxRect();
    if (static_cast<float>(height) / static_cast<float>(width) < 0.75f)
    {
        const int h = static_cast<int>(static_cast<int64_t>(height) * kThumbWidth / width);
        return wxRect(0, (kThumbHeight - h) / 2, kThumbWidth, h);
    }
    const int w = static_cast<int>(static_cast<int64_t>(width) * kThumbHeight / height);
    return wxRect((kThumbWidth - w) / 2, 0, w, kThumbHeight);
}

// The extents are running widths, one per character. With twelve characters of 10 pixels and a
// width of 85, eight fit, four of them give way to the dots, and four characters plus "..."
// remain. If four or fewer fit, just the dots are left.
XpString JpegListCtrl::FitText(const XpString& text, const std::vector<int>& partialExtents,
                               int width)
{
    if (partialExtents.empty() || partialExtents.back() <= width)
        return text;
    int fit = 0;
    while (fit < static_cast<int>(partialExtents.size()) && partialExtents[fit] <= width)
        ++fit;
    XpString cut = text.Left(std::max(0, fit - 4));
    cut.Append(L"...");
    return cut;
}

bool JpegListCtrl::HasGpsRecord(int row) const
{
    if (provider_ == nullptr)
        return false;
    IContentFile* content = provider_->GetContentAt(row);
    ContentData* data = content != nullptr ? content->GetData() : nullptr;
    return data != nullptr && data->fileGpsInfo != nullptr;
}

wxRect JpegListCtrl::ButtonArea(int row) const
{
    wxRect rect;
    if (!GetItemRect(row, &rect))
        return wxRect();
    const int right = kIconColumn + GetColumnWidth(1);
    return wxRect(wxPoint(right - 25, rect.y + 13), wxPoint(right - 7, rect.GetBottom() + 1 - 13));
}

bool JpegListCtrl::HitCheckBox(int row, const wxPoint& point) const
{
    if (!HasGpsRecord(row))
        return false;
    // The rectangle is built from two corners that both belong to it, which makes it 19 pixels
    // wide; the strict comparison with GetRight() leaves 18, the width DrawContent gives the
    // button.
    const wxRect area = ButtonArea(row);
    return point.x >= area.x && point.x < area.GetRight() && point.y >= area.y &&
           point.y < area.GetBottom();
}

void JpegListCtrl::InvalidateButton(int row)
{
    if (row < 0)
        return;
    RefreshRowArea(row, ButtonArea(row).Inflate(0, 1));
}

void JpegListCtrl::UpdateColumnWidth()
{
    if (GetColumnCount() < 2)
        return;
    // Column 1 always fills the client area, so it never needs a horizontal scroll bar.
    SetColumnWidth(0, kIconColumn);
    SetColumnWidth(1, std::max(0, GetBody()->GetClientSize().GetWidth() - kIconColumn));
}

void JpegListCtrl::OnSize(wxSizeEvent& event)
{
    // Skip lets the other size handlers run first; the deferred call then measures the body at its
    // new size.
    event.Skip();
    CallAfter([this] { UpdateColumnWidth(); });
}

// Position button -----------------------------------------------------------------------

void JpegListCtrl::FlipLook()
{
    // Toggles the hot half of the look: 0 with 1 and 2 with 3. hotRow_ must still name the row, as
    // that is the one repainted.
    static const int flipped[4] = {1, 0, 3, 2};
    buttonLook_ = flipped[buttonLook_ & 3];
    InvalidateButton(hotRow_);
}

void JpegListCtrl::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    const int row = HitTest(point);
    if (row >= 0 && HitCheckBox(row, point))
    {
        overButton_ = true;
        // Acts on entry only. The look is set to its cool form and FlipLook makes it hot, so
        // further moves over the button cause no repaint.
        if (hotRow_ < 0)
        {
            hotRow_ = row;
            buttonLook_ = row == pressedRow_ ? 2 : 0;
            FlipLook();
        }
        event.Skip();
        return;
    }
    overButton_ = false;
    if (hotRow_ >= 0)
    {
        // On leaving, the hot look is flipped back, and hotRow_ is cleared last because FlipLook
        // still needs it.
        buttonLook_ = hotRow_ == pressedRow_ ? 3 : 1;
        FlipLook();
        hotRow_ = -1;
    }
    event.Skip();
}

// Works as a toggle with at most one row pressed. Over a hot button in row 4 the look goes from 1
// to 3 and pressedRow_ becomes 4; a second click takes them back to 1 and -1. A click in another
// row moves the press there. The provider is told last, so it gets the outcome: a row with true,
// or -1 with false.
void JpegListCtrl::ClickButton(int row)
{
    // Cleared so that the next mouse move counts as entering the button again and works the look
    // out from the new pressedRow_.
    hotRow_ = -1;
    if (pressedRow_ < 0)
        pressedRow_ = row;
    if (row != pressedRow_)
    {
        buttonLook_ = 0;
        InvalidateButton(pressedRow_);
        buttonLook_ = 3;
        pressedRow_ = row;
        InvalidateButton(row);
    }
    else if (buttonLook_ == 1)
    {
        buttonLook_ = 3;
        InvalidateButton(row);
    }
    else if (buttonLook_ == 3)
    {
        buttonLook_ = 1;
        InvalidateButton(row);
        pressedRow_ = -1;
    }
    if (provider_ == nullptr)
        return;
    if (pressedRow_ >= 0)
        provider_->SelectMarker(pressedRow_, true);
    else
        provider_->SelectMarker(-1, false);
}

// Mouse, focus and keys -----------------------------------------------------------------

void JpegListCtrl::SelectAt(const wxPoint& point, bool withButton)
{
    // Shared by both mouse buttons, though only the left one can work the position button. With
    // navigating_ set, DrawRow paints the selected row in the highlight colour.
    navigating_ = true;
    const int row = HitTest(point);
    MoveFocusFrame(row);
    bool scroll = true;
    if (withButton && row >= 0 && HitCheckBox(row, point))
    {
        ClickButton(row);
        // A click that leaves a row pressed has already selected its marker, so the content is
        // then selected with scroll off.
        if (pressedRow_ >= 0)
            scroll = false;
    }
    if (row >= 0)
    {
        if (provider_ != nullptr)
            provider_->SelectContent(row, scroll);
        SelectOnly(row);
        selectedRow_ = row;
    }
    else
    {
        if (provider_ != nullptr)
            provider_->SelectContent(-1, false);
        SelectOnly(-1);
        activeRow_ = -1;
        selectedRow_ = -1;
    }
    RefreshRow(row);
}

void JpegListCtrl::OnBodyLeftDown(const wxPoint& point)
{
    SelectAt(point, true);
}

void JpegListCtrl::OnBodyRightDown(const wxPoint& point)
{
    SelectAt(point, false);
}

void JpegListCtrl::OnSetFocus(wxFocusEvent& event)
{
    // Brings back the active row that OnBodyKillFocus cleared, so the selected row is drawn active
    // again.
    if (selectedRow_ >= 0 && activeRow_ < 0)
        activeRow_ = selectedRow_;
    RefreshRow(FocusRow());
    event.Skip();
}

void JpegListCtrl::OnBodyKillFocus()
{
    navigating_ = false;
    const int old = FocusRow();
    activeRow_ = -1;
    RefreshRow(old);
    // A row selected by a click is drawn active without being the active row: it goes
    // inactive as a whole now, or a later repaint of a part of it (a marker moved on the
    // map) would leave patches of the inactive colour on it.
    if (selectedRow_ != old)
        RefreshRow(selectedRow_);
}

void JpegListCtrl::OnMouseWheel(wxMouseEvent& event)
{
    // Nothing to scroll while every row fits on the page.
    if (GetCountPerPage() < GetItemCount())
        event.Skip();
}

// Prepares activeRow_ and navigating_ for the movement keys and then leaves the key to the base
// class. OnBodyKeyUp tells the provider, so a held key need not select the content of every row it
// passes. Enter, Alt+D and a Delete that is carried out or ignored end here with handled set.
void JpegListCtrl::OnBodyKeyDown(int keyCode, int modifiers, bool& handled)
{
    const int last = GetItemCount() - 1;
    if ((keyCode == 'D' || keyCode == 'd') && (modifiers & wxMOD_ALT))
    {
        ShowDetail();
        handled = true;
        return;
    }
    switch (keyCode)
    {
    case WXK_HOME:
        EnsureVisible(0);
        activeRow_ = 0;
        break;
    case WXK_END:
        EnsureVisible(last);
        activeRow_ = last;
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        ShowDetail();
        handled = true;
        return;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        navigating_ = true;
        break;
    case WXK_DELETE:
    {
        // A second press before the list has shown the first removal is ignored.
        if (!redrawnSinceDelete_)
        {
            handled = true;
            return;
        }
        const int row = GetNextSelectedItem();
        if (row < 0 || provider_ == nullptr)
            return;
        // Both flags are set before the removal, because the callbacks it causes may reach
        // DeleteRowAt within the call: deleteByKey_ makes it keep an active row, and the cleared
        // redrawnSinceDelete_ blocks a repeated key until DrawRow or the deferred call there sets
        // it again.
        deleteByKey_ = true;
        redrawnSinceDelete_ = false;
        provider_->RemoveContents(0, row);
        if (provider_->GetCount() == 0 && host_ != nullptr)
            host_->MoveFocusForward();
        handled = true;
        return;
    }
    case WXK_UP:
        if (selectedRow_ == 0)
        {
            activeRow_ = 0;
        }
        else
        {
            activeRow_ = selectedRow_ - 1;
            navigating_ = true;
        }
        break;
    case WXK_DOWN:
        navigating_ = true;
        activeRow_ = selectedRow_ == last ? selectedRow_ : selectedRow_ + 1;
        break;
    default:
        break;
    }
    CHeaderListCtrl::OnBodyKeyDown(keyCode, modifiers, handled);
}

void JpegListCtrl::OnBodyKeyUp(int keyCode)
{
    if (provider_ == nullptr)
        return;
    switch (keyCode)
    {
    case WXK_UP:
    case WXK_DOWN:
        navigating_ = false;
        selectedRow_ = GetNextSelectedItem();
        provider_->SelectContent(selectedRow_, true);
        break;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        activeRow_ = selectedRow_;
        provider_->SelectContent(selectedRow_, true);
        RefreshRow(selectedRow_);
        navigating_ = false;
        break;
    case WXK_HOME:
        provider_->SelectContent(0, true);
        break;
    case WXK_END:
        provider_->SelectContent(GetItemCount() - 1, true);
        break;
    default:
        break;
    }
}

void JpegListCtrl::ShowDetail()
{
    // Enter or Alt+D with the pointer on a position button is swallowed once; the flag is cleared
    // so that a second try gets through.
    if (overButton_)
    {
        overButton_ = false;
        return;
    }
    const int row = GetNextSelectedItem();
    if (row < 0 || provider_ == nullptr || host_ == nullptr)
        return;
    provider_->SelectContent(row, true);
    host_->EnableMainWindow(false);
    // Marks the queue busy for as long as the dialog runs. The messages queued meanwhile are shown
    // at the end, after the main window has been enabled and the mark removed.
    SetMessageQueueBusy(true);
    if (host_->RunDetailDialog(row, provider_, &monitors_) == kDetailRemove)
        host_->RemoveSelectedContents();
    host_->EnableMainWindow(true);
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
    activeRow_ = selectedRow_;
    RefreshRow(activeRow_);
}

// Rows ----------------------------------------------------------------------------------

void JpegListCtrl::RequestThumbnail(int contentId)
{
    IContentFile* content = provider_ != nullptr ? provider_->GetContent(contentId) : nullptr;
    if (content == nullptr)
        return;
    if (thumbnailRequester_)
        thumbnailRequester_(&monitors_, provider_, contentId, content->GetFormatId());
    else
        RequestThroughModel(&monitors_, provider_, contentId, content->GetFormatId());
}

void JpegListCtrl::AskThumbnail(int contentId)
{
    // insert reports whether the id is new, so repeated calls ask once. RowPicture takes the id
    // out when its picture is made and ClearRows empties the set; a load that fails leaves it in,
    // which stops each repaint from asking again.
    if (thumbnailsAsked_.insert(contentId).second)
        RequestThumbnail(contentId);
}

// Returns the kept row picture or makes one from the loaded thumbnail; on null the caller draws
// the default picture. The result belongs to rowPictures_. Once it is made, the thumbnail is
// released and the id is freed, so the content can be read again if the kept picture is later
// dropped.
const XpPixmap24NoHandle* JpegListCtrl::RowPicture(int contentId, IContentFile* content)
{
    if (const XpPixmap24NoHandle* kept = rowPictures_.Find(contentId))
        return kept;
    const int state = content->GetLoadState();
    XpPixmap24NoHandle* thumbnail = state == kThumbnailLoaded ? content->GetThumbnail() : nullptr;
    if (thumbnail != nullptr && !thumbnail->IsEmpty())
    {
        const wxRect fit = FitThumbnail(thumbnail->GetWidth(), thumbnail->GetHeight());
        const XpPixmap24NoHandle* made =
            fit.IsEmpty() ? nullptr
                          : rowPictures_.Put(contentId, *thumbnail, fit.width, fit.height,
                                             kShrinkQuality, kEnlargeQuality);
        if (made != nullptr)
        {
            content->ReleaseThumbnail();
            thumbnailsAsked_.erase(contentId);
        }
        return made;
    }
    // Never loaded, or dropped after its row picture went: read again.
    if (state == kThumbnailNotLoaded || state == kThumbnailLoaded)
        AskThumbnail(contentId);
    return nullptr;
}

void JpegListCtrl::NewRow(int position, int contentId)
{
    if (contentId != -1)
        AskThumbnail(contentId);
    const int row = InsertItem(position, XpString());
    if (row < 0)
        return;
    SetItemData(row, contentId);
    IContentFile* content = provider_ != nullptr ? provider_->GetContent(contentId) : nullptr;
    ContentData* data = content != nullptr ? content->GetData() : nullptr;
    XpString name = data != nullptr ? XpPathGetFileName(data->GetPath()) : XpString();
    if (name.GetLength() > 260)
        name = name.Left(260);
    if (!SetItemText(row, 1, name))
    {
        DeleteItem(row);
        return;
    }
    if (pressedRow_ >= 0)
    {
        // A pressed row at or after the insertion point moves down by one: with row 3 pressed,
        // inserting at 1 makes it 4, and inserting at 5 leaves it.
        if (pressedRow_ >= row)
            ++pressedRow_;
        if (selectedRow_ != -1 && selectedRow_ >= row)
            ++selectedRow_;
        InvalidateButton(pressedRow_);
    }
    if (selectedRow_ >= 0)
        RefreshRow(selectedRow_);
}

void JpegListCtrl::DeleteRowAt(int position)
{
    redrawnSinceDelete_ = false;
    // Only a removal by the Delete key keeps an active row; the flag is used up below, where the
    // row now selected becomes active.
    if (!deleteByKey_)
        activeRow_ = -1;
    DeleteItem(position);
    const int count = GetItemCount();
    // Keeps the selection within the rows that remain: with the last of five deleted while
    // selected, 4 becomes 3, and an emptied list gives -1.
    if (selectedRow_ >= count - 1)
        selectedRow_ = count - 1;
    if (selectedRow_ != -1)
        SetItemState(selectedRow_, kStateSelected, kStateSelected);
    if (deleteByKey_)
    {
        deleteByKey_ = false;
        activeRow_ = selectedRow_;
    }
    buttonLook_ = 0;
    // The button is repainted before and after the index changes, because the pressed look has to
    // leave the old row and appear in the new one.
    InvalidateButton(pressedRow_);
    if (position == pressedRow_)
        pressedRow_ = -1;
    else if (pressedRow_ >= 0 && position < pressedRow_)
        --pressedRow_;
    InvalidateButton(pressedRow_);
    // An unexposed list never paints: let the next Delete through once this is done.
    CallAfter([this] { redrawnSinceDelete_ = true; });
}

void JpegListCtrl::ClearRows()
{
    // BeginRemoval has already emptied the list and told the host, so this one call leaves out
    // both. The indexes and the thumbnail stores are reset either way.
    if (suppressNextClear_)
    {
        suppressNextClear_ = false;
    }
    else
    {
        DeleteAllItems();
        if (host_ != nullptr)
            host_->OnListShown(false);
    }
    pressedRow_ = -1;
    selectedRow_ = -1;
    activeRow_ = -1;
    rowPictures_.Clear();
    thumbnailsAsked_.clear();
}

void JpegListCtrl::BeginRemoval(int kind)
{
    // When the one remaining row is to go, the list is hidden and emptied at once, and the next
    // ClearRows is told not to do it again.
    if (provider_ != nullptr && GetItemCount() == 1)
    {
        suppressNextClear_ = true;
        if (host_ != nullptr)
            host_->OnListShown(false);
        DeleteAllItems();
        pressedRow_ = -1;
        selectedRow_ = -1;
        activeRow_ = -1;
    }
    // Kept for OnContentRemoved: kind 3 clears the list in one go here, so the per-row deletions
    // that follow are left out.
    removalKind_ = kind;
    if (kind == 3)
        RunOnUi([this] { ClearRows(); });
}

void JpegListCtrl::ReportAddResults(int resultBits)
{
    SetMessageQueueBusy(true);
    if ((resultBits & kAddLogFailed) && provider_ != nullptr)
        provider_->ShowPendingMessages();
    CMessageQueue queue;
    // Files left out are named with their reasons; the bits alone speak only of a
    // refusal that names no file.
    const ContentAddRefusals refused = std::exchange(refused_, {});
    // refused_ is empty by now, so a later add without refusals doesn't repeat these boxes.
    for (const AddRefusalText::Box& box : AddRefusalText::Boxes(refused))
    {
        queue.Post(static_cast<wxWindow*>(this), kKindError, box.code, false, box.text);
        queue.Show();
    }
    if (refused.empty() && (resultBits & kAddNoCaptureTime))
    {
        queue.Post(static_cast<wxWindow*>(this), kKindError, kErrorNoCaptureTime, false,
                   XpString());
        queue.Show();
    }
    if (refused.empty() && (resultBits & kAddNotSupported))
    {
        queue.Post(static_cast<wxWindow*>(this), kKindError, kErrorNotSupported, false, XpString());
        queue.Show();
    }
    if (resultBits & kAddNoPosition)
    {
        // Started with files after the log database was read: the question is left out once.
        int expected = kStartupSuppressQuestion;
        // Succeeds only when the flags are exactly the two startup bits, and resets them to 0 in
        // the same step; the next add then fails the comparison and the question is asked.
        if (!StartupFileFlags.compare_exchange_strong(expected, 0))
        {
            queue.PostAction(
                static_cast<wxWindow*>(this), kKindAction,
                new ShowDlg<JpegListCtrl>(this, &JpegListCtrl::OpenImportQuestion, 0, 0), false, -1,
                XpString());
            queue.Show();
        }
    }
    SetMessageQueueBusy(false);
    ShowQueuedMessages();
}

void JpegListCtrl::OpenImportQuestion(int, int)
{
    if (host_ != nullptr)
        host_->AskImportLogs();
}

// Drops ---------------------------------------------------------------------------------

void JpegListCtrl::OnDropContents(const XpString& contentsListXml)
{
    if (provider_ == nullptr || host_ == nullptr)
        return;
    std::vector<XpString> files;
    provider_->ReadSelectedFromContentInfoXml(contentsListXml, &files);
    if (!files.empty())
        host_->AddFiles(provider_, files);
}

void JpegListCtrl::OnDropFiles(const std::vector<XpString>& paths)
{
    if (provider_ == nullptr || host_ == nullptr)
        return;
    std::vector<XpString> files;
    for (const XpString& path : paths)
        if (!path.IsEmpty())
            files.push_back(path);
    if (!files.empty())
        host_->AddFiles(provider_, files);
}

// Model listener ------------------------------------------------------------------------

void JpegListCtrl::OnContentSelected(int position, bool flag)
{
    RunOnUi(
        [this, position, flag]
        {
            if (!flag)
            {
                SetItemState(position, 0, kSelectedFocused);
                return;
            }
            if (position == -1)
            {
                SelectOnly(-1);
                return;
            }
            SelectOnly(position);
            selectedRow_ = position;
            // The frame follows the selection only while the list has the focus; otherwise
            // OnSetFocus catches up later.
            if (GetBody()->HasFocus())
                MoveFocusFrame(position);
            EnsureVisible(position);
        });
}

void JpegListCtrl::OnContentDataChanged(int position, int kind)
{
    if (kind == -1)
        return;
    RunOnUi(
        [this, position]
        {
            wxRect rect;
            if (!GetItemRect(position, &rect))
                return;
            // Repaints just the status symbol and the text lines, the parts that come from the
            // changed data; thumbnail and button are left alone.
            RefreshRowArea(position,
                           wxRect(wxPoint(rect.x, rect.y + 14), wxPoint(kIconColumn, rect.y + 30)));
            RefreshRowArea(position, wxRect(wxPoint(kTextLeft, rect.y + 4),
                                            wxPoint(rect.GetRight() - 32, rect.GetBottom() - 4)));
        });
}

void JpegListCtrl::OnContentAddBegin()
{
    RunOnUi(
        [this]
        {
            if (host_ != nullptr)
                host_->OnListShown(true);
        });
}

void JpegListCtrl::OnContentAdded(int position, int contentId)
{
    RunOnUi([this, position, contentId] { NewRow(position, contentId); });
}

void JpegListCtrl::OnContentAddRefused(const ContentAddRefusals& refused)
{
    // Copied into the closure because the work may run after the caller's list is gone.
    // ReportAddResults uses it up, so this has to come before OnContentAddEnd.
    RunOnUi([this, refused] { refused_ = refused; });
}

void JpegListCtrl::OnContentAddEnd(int resultBits)
{
    // The count is read at the time of the call, not when the UI thread gets to the work.
    const bool empty = provider_ != nullptr && provider_->GetCount() == 0;
    RunOnUi(
        [this, resultBits, empty]
        {
            ReportAddResults(resultBits);
            if (empty && host_ != nullptr)
                host_->OnListShown(false);
        });
}

void JpegListCtrl::OnContentSetEmpty()
{
    RunOnUi([this] { ClearRows(); });
}

void JpegListCtrl::OnContentRemoveBegin(int kind)
{
    RunOnUi([this, kind] { BeginRemoval(kind); });
}

void JpegListCtrl::OnContentRemoved(int formerPosition)
{
    RunOnUi(
        [this, formerPosition]
        {
            if (removalKind_ != 3)
                DeleteRowAt(formerPosition);
        });
}

void JpegListCtrl::OnContentRemoveEnd(int)
{
    RunOnUi(
        [this]
        {
            // The removal has shifted the rows, so the provider is told which one the list now has
            // selected.
            if (provider_ != nullptr && provider_->GetCount() > 0)
                provider_->SelectContent(selectedRow_, true);
        });
}

void JpegListCtrl::OnContentMatchingEnd(int)
{
    RunOnUi(
        [this]
        {
            if (provider_ != nullptr)
                provider_->ShowPendingMessages();
        });
}

void JpegListCtrl::OnThumbnailLoaded(int contentId)
{
    RunOnUi(
        [this, contentId]
        {
            if (provider_ == nullptr)
                return;
            // Made now, so the decoded thumbnail goes whether or not the row is shown.
            if (IContentFile* content = provider_->GetContent(contentId))
                RowPicture(contentId, content);
            // The row is looked up by id now, since rows may have been added or removed since the
            // request.
            RefreshRow(provider_->GetIndex(contentId));
        });
}

// Message path to the same work as the callbacks. Clear and navigation answer 1 and return early,
// the other known messages answer 0, and unknown ones are passed on with no result set.
void JpegListCtrl::OnAppMessage(AppMessageEvent& event)
{
    const int w = static_cast<int>(event.GetWParam());
    const int l = static_cast<int>(event.GetLParam());
    switch (event.GetMessage())
    {
    case kMsgAddResults:
        ReportAddResults(w);
        break;
    case kMsgNewRow:
        NewRow(w, l);
        break;
    case kMsgDeleteRow:
        DeleteRowAt(w);
        break;
    case kMsgSelectMarker:
        if (provider_ != nullptr)
            provider_->SelectMarker(w, l != 0);
        break;
    case kMsgClear:
        ClearRows();
        event.SetResult(1);
        return;
    case kMsgNavigation:
        navigating_ = w != 0;
        activeRow_ = l;
        event.SetResult(1);
        return;
    case kMsgPendingMessages:
        if (provider_ != nullptr)
            provider_->ShowPendingMessages();
        break;
    default:
        event.Skip();
        return;
    }
    event.SetResult(0);
}

// Painting ------------------------------------------------------------------------------

// The row the keyboard is on becomes the one with the frame; the row that had it is
// painted again without it, or an earlier click would leave its frame behind.
void JpegListCtrl::MoveFocusFrame(int row)
{
    const int old = FocusRow();
    activeRow_ = row;
    if (old != FocusRow())
        RefreshRow(old);
}

int JpegListCtrl::FocusRow() const
{
    return activeRow_ >= 0 ? activeRow_ : 0;
}

void JpegListCtrl::DrawRow(wxDC& dc, int row, const wxRect& rect)
{
    const bool selected = GetItemState(row, kSelectedFocused) != 0;
    // Painting also records the selection: selectedRow_ follows a change made by the base class as
    // soon as the row is drawn.
    if (selected)
        selectedRow_ = row;
    wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    if (selected)
    {
        // Highlighted while the user is navigating or on the active row; otherwise a selected row
        // gets the inactive colour, as after losing the focus.
        background = wxSystemSettings::GetColour((navigating_ || row == activeRow_)
                                                     ? wxSYS_COLOUR_HIGHLIGHT
                                                     : wxSYS_COLOUR_INACTIVEBORDER);
    }
    const wxRect cell(kIconColumn, rect.y, GetColumnWidth(1), rect.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(rect);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(wxRect(cell.x + 4, cell.y + 4, 48, cell.height - 8));
    DrawContent(dc, row, rect, cell);
    // A keyboard user sees where the list is, also before anything is selected.
    if (row == FocusRow() && GetBody()->HasFocus())
        KfClassicDraw::FocusRect(dc, wxRect(rect).Deflate(1));
    redrawnSinceDelete_ = true;
}

void JpegListCtrl::DrawContent(wxDC& dc, int row, const wxRect& rect, const wxRect& cell)
{
    IContentFile* content = provider_ != nullptr ? provider_->GetContentAt(row) : nullptr;
    ContentData* data = content != nullptr ? content->GetData() : nullptr;
    if (data == nullptr)
        return;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Ends the text short of the button: in a column 300 wide it gets 213 pixels, from 75 to 288,
    // and the button starts at 295.
    const int textWidth = std::max(0, GetColumnWidth(1) - 12 - kTextLeft);
    const XpDateTime time(data->captureTime);
    const XpString lines[2] = {XpPathGetFileName(data->GetPath()), time.Format(0, 2, false)};
    const bool shifted = data->captureTime != content->GetCaptureTime();
    for (int line = 0; line < 2; ++line)
    {
        // Measured and cut as shown: a name's bytes that are not UTF-8 show in stand-ins.
        const wxString text = WxText::ToWx(lines[line]);
        wxArrayInt extents;
        dc.GetPartialTextExtents(text, extents);
        const std::vector<int> widths(extents.begin(), extents.end());
        const XpString fitted = FitText(WxText::FromWx(text), widths, textWidth);
        dc.SetTextForeground(line == 1 && shifted ? wxColour(255, 0, 0) : *wxBLACK);
        dc.DrawText(WxText::ToWx(fitted), kTextLeft, rect.y + 4 + 18 * line);
    }
    dc.SetTextForeground(*wxBLACK);
    DrawStatusIcon(dc, rect.x + 2, rect.y + 14, data->status, data->setByHand != 0);
    const wxRect box(kThumbLeft, rect.y + 4, kThumbWidth, kThumbHeight);
    const int contentId = provider_->GetId(row);
    const XpPixmap24NoHandle* picture = contentId != -1 ? RowPicture(contentId, content) : nullptr;
    if (picture != nullptr)
    {
        const int w = picture->GetWidth();
        const int h = picture->GetHeight();
        // The kept picture already has its final size, so this yields just the offset that centres
        // it: 48 by 27 gives a top of 4.
        const wxRect fit = FitThumbnail(w, h);
        XpPixmapDrawToDC(*picture, w, dc, box.x + fit.x, box.y + fit.y, h, 0, 0, w, h,
                         kShrinkQuality, kEnlargeQuality);
    }
    else if (defaultPicture_ != nullptr)
    {
        const int w = defaultPicture_->GetWidth();
        const int h = defaultPicture_->GetHeight();
        XpPixmapDrawToDC(*defaultPicture_, w, dc, box.x + (box.width - w) / 2,
                         box.y + (box.height - h) / 2, h, 0, 0, w, h, kShrinkQuality,
                         kEnlargeQuality);
    }
    if (data->fileGpsInfo != nullptr)
    {
        // The hot row takes the live look, and a pressed row without the pointer is drawn as 2, so
        // buttonLook_ needs to describe just one button.
        int look = 0;
        if (row == hotRow_)
            look = buttonLook_;
        else if (row == pressedRow_)
            look = 2;
        DrawButton(dc, wxRect(cell.x + GetColumnWidth(1) - 25, rect.y + 13, 18, 19), look);
    }
}
