#pragma once
// The content pane's list of pictures and movies: one 44-pixel row per content of the
// model's content list with its thumbnail, file name, capture time (red after a time fine
// tune), a status icon for the quality of its position and, for files that already carry
// GPS tags, a position button that shows that stored position on the map. Rows are drawn
// from the model by position; the list keeps no content data of its own.
//
// Model calls arrive on the model's threads; each hands its work to the UI thread in the
// order of the calls, so every row-state field is touched on the UI thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/IContentEvent.h"
#include "model/IThumbnailMonitor.h"
#include "model/ThumbnailMonitorSet.h"
#include "shell/CWindowRegistration.h"
#include "ui/CHeaderListCtrl.h"
#include "ui/COleDropTargetEx.h"
#include "ui/RowThumbnailCache.h"

class XpPixmapBase;
class IContentFile;
class AppMessageEvent;
class IContentProvider;
class IImageListHost;

class JpegListCtrl : public CHeaderListCtrl,
                     public IContentEvent,
                     public IThumbnailMonitor,
                     public IDropReceiver
{
public:
    static constexpr int kRowHeight = 44;
    // Result bits of an add.
    static constexpr int kAddNoCaptureTime = 0x02;
    static constexpr int kAddNoPosition = 0x04;
    static constexpr int kAddNotSupported = 0x08;
    static constexpr int kAddLogFailed = 0x80;

    // Asks for a content's thumbnail on the model's handlers; the default posts
    // CCommand_LoadThumbnail through the application model.
    using ThumbnailRequester = std::function<void(
        ThumbnailMonitorSet* monitors, IContentProvider* provider, int contentId, int formatId)>;

    JpegListCtrl(wxWindow* parent, wxWindowID id, IImageListHost* host);
    ~JpegListCtrl() override;

    void SetContentProvider(IContentProvider* provider) { provider_ = provider; }
    bool Initialize();
    void ShowDetail();
    bool HitCheckBox(int row, const wxPoint& point) const;
    void InvalidateItem(int row) { RefreshRow(row); }
    ThumbnailMonitorSet* GetThumbnailMonitors() { return &monitors_; }
    // How many row pictures are kept (tests make it small).
    void SetRowPictureCapacity(size_t capacity) { rowPictures_ = RowThumbnailCache(capacity); }

    int GetPressedButtonRow() const { return pressedRow_; }
    int GetSelectedRow() const { return selectedRow_; }
    int GetActiveRow() const { return activeRow_; }

    // IDropReceiver: on the UI thread, after the drop.
    void OnDropContents(const XpString& contentsListXml) override;
    void OnDropFiles(const std::vector<XpString>& paths) override;

    // IContentEvent and IThumbnailMonitor: any thread.
    void OnContentSelected(int position, bool flag) override;
    void OnContentDataChanged(int position, int kind) override;
    void OnContentAddBegin() override;
    void OnContentAdded(int position, int contentId) override;
    void OnContentAddRefused(const ContentAddRefusals& refused) override;
    void OnContentAddEnd(int resultBits) override;
    void OnContentSetEmpty() override;
    void OnContentRemoveBegin(int kind) override;
    void OnContentRemoved(int formerPosition) override;
    void OnContentRemoveEnd(int kind) override;
    void OnContentMatchingEnd(int reason) override;
    void OnThumbnailLoaded(int contentId) override;

    // Thumbnail size inside the 48 x 36 box (w, h > 0); the box offset of its top left.
    static wxRect FitThumbnail(int width, int height);
    // The text cut to its first n - 4 characters and "..." when wider than the space;
    // n is the number of characters that fit.
    static XpString FitText(const XpString& text, const std::vector<int>& partialExtents,
                            int width);

    // Replaces the default way this list asks for thumbnails (empty: the default).
    void SetThumbnailRequester(ThumbnailRequester requester)
    {
        thumbnailRequester_ = std::move(requester);
    }

    // The queued import question's call (both numbers unused).
    void OpenImportQuestion(int, int);

protected:
    void DrawRow(wxDC& dc, int row, const wxRect& rect) override;
    void OnBodyLeftDown(const wxPoint& point) override;
    void OnBodyRightDown(const wxPoint& point) override;
    void OnBodyKeyDown(int keyCode, int modifiers, bool& handled) override;
    void OnBodyKeyUp(int keyCode) override;
    void OnBodyKillFocus() override;

private:
    // The row that shows the keyboard focus.
    int FocusRow() const;
    void MoveFocusFrame(int row);
    bool HasGpsRecord(int row) const;
    wxRect ButtonArea(int row) const;
    void InvalidateButton(int row);
    void FlipLook();
    void ClickButton(int row);
    void SelectAt(const wxPoint& point, bool withButton);
    void NewRow(int position, int contentId);
    void DeleteRowAt(int position);
    void ClearRows();
    void ReportAddResults(int resultBits);
    void BeginRemoval(int kind);
    void RequestThumbnail(int contentId);
    // Asks once for a content's thumbnail; again only after its row picture was made.
    void AskThumbnail(int contentId);
    // The row picture of a content: kept, else made from its decoded thumbnail (which the
    // content then drops), else asked for; null until there is one.
    const XpPixmap24NoHandle* RowPicture(int contentId, IContentFile* content);
    void UpdateColumnWidth();
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnAppMessage(AppMessageEvent& event);
    void OnSize(wxSizeEvent& event);
    void DrawContent(wxDC& dc, int row, const wxRect& rect, const wxRect& cell);
    void RunOnUi(std::function<void()> work);

    IImageListHost* host_;
    // Drawn for a content whose thumbnail is not loaded yet.
    std::unique_ptr<XpPixmapBase> defaultPicture_;
    IContentProvider* provider_ = nullptr;
    ThumbnailRequester thumbnailRequester_;
    ThumbnailMonitorSet monitors_;
    // Row pictures of some thousand rows, a few screens' worth many times over.
    static constexpr size_t kRowPictureCapacity = 2000;
    RowThumbnailCache rowPictures_{kRowPictureCapacity};
    std::unordered_set<int> thumbnailsAsked_;
    int pressedRow_ = -1;
    int hotRow_ = -1;
    int selectedRow_ = -1;
    int activeRow_ = -1;
    int buttonLook_ = 0;
    int removalKind_ = -1;
    // The files the running add left out, told before its end (UI thread).
    ContentAddRefusals refused_;
    bool redrawnSinceDelete_ = true;
    bool deleteByKey_ = false;
    bool navigating_ = false;
    bool overButton_ = false;
    bool suppressNextClear_ = false;
    bool registered_ = false;
    COleDropTargetEx* dropTarget_ = nullptr;
    CWindowRegistration registration_{this};
};
