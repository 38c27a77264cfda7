#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "cartela/IWebPane.h"
#include "cartela/IWebPaneClient.h"
#include "cartela/MapRect.h"
#include "cartela/PageNotifyTable.h"

namespace Cartela::Map::MapView
{

// What the map view and the guide view share: one browser pane inside the main
// program's window, and the table that turns the page's notifications into calls with
// this view as sender.
class CHtmlView : public IWebPaneClient
{
public:
    explicit CHtmlView(IWebPane::Kind kind);
    ~CHtmlView() override;

    CHtmlView(const CHtmlView&) = delete;
    CHtmlView& operator=(const CHtmlView&) = delete;

    // Tests put a pane of their own in place of the browser; before Create.
    void SetPaneFactory(WebPaneFactory factory) { factory_ = factory; }
    void SetManagers(Marker::IInternalMarkerManager* markers,
                     LogTrack::IInternalLogTrackManager* tracks, IInternalMapManager* map);

    // 0, or 1 when parent is no window or the pane cannot be made.
    int32_t Create(wxWindow* parent, const MapRect& rectangle, wxWindow* owner);
    // 0 started, 1 empty address, kMapFail without a window.
    int32_t Navigate(const std::wstring& address);

    bool HasWindow() const;
    void Show(bool show);
    bool IsShown() const;
    void Move(const MapRect& rectangle);
    void Refresh();
    void DestroyWindow();

    // The sender of every call this view's page causes.
    const void* Sender() const { return this; }
    IWebPane* Pane() const { return pane_.get(); }

    // IWebPaneClient
    void OnPageMessage(const std::wstring& text) override;
    void OnWake() override {}

private:
    const IWebPane::Kind kind_;
    WebPaneFactory factory_ = &CreateBrowserPane;
    PageNotifyTable notify_;
    // Creation and navigation come from different threads.
    mutable std::recursive_mutex lock_;
    std::unique_ptr<IWebPane> pane_;
    wxWindow* owner_ = nullptr;
    wxWindow* parent_ = nullptr;
    MapRect rectangle_;
};

} // namespace Cartela::Map::MapView
