/*
 * Holds one browser pane made by a factory and forwards window calls to it while it has a window.
 * Create must succeed before Navigate can; without a window, Show and Refresh do nothing and the
 * queries give false. Page texts travel the other way, through OnPageMessage to notify_. The lock
 * is recursive because methods that hold it call HasWindow, which takes it again.
 */
#include "cartela/CHtmlView.h"

#include "cartela/MapResult.h"

namespace Cartela::Map::MapView
{

CHtmlView::CHtmlView(IWebPane::Kind kind) : kind_(kind), notify_(this) {}

CHtmlView::~CHtmlView()
{
    DestroyWindow();
}

void CHtmlView::SetManagers(Marker::IInternalMarkerManager* markers,
                            LogTrack::IInternalLogTrackManager* tracks, IInternalMapManager* map)
{
    notify_.SetManagers(markers, tracks, map);
}

int32_t CHtmlView::Create(wxWindow* parent, const MapRect& rectangle, wxWindow* owner)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // These three are recorded even when the call fails below.
    owner_ = owner;
    parent_ = parent;
    rectangle_ = rectangle;
    if (parent == nullptr || factory_ == nullptr)
        return kMapNotFound;
    std::unique_ptr<IWebPane> pane = factory_(*this);
    if (!pane || !pane->Create(parent, rectangle, kind_))
        return kMapNotFound;
    // The pane is stored only once its own Create has succeeded, so a failed call leaves any
    // earlier pane in place.
    pane_ = std::move(pane);
    return kMapOk;
}

int32_t CHtmlView::Navigate(const std::wstring& address)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // The window is checked first, so an empty address without a window gives kMapFail, not
    // kMapNotFound.
    if (!HasWindow())
        return kMapFail;
    if (address.empty())
        return kMapNotFound;
    pane_->Load(address);
    return kMapOk;
}

bool CHtmlView::HasWindow() const
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return pane_ && pane_->HasWindow();
}

void CHtmlView::Show(bool show)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (HasWindow())
        pane_->Show(show);
}

bool CHtmlView::IsShown() const
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return HasWindow() && pane_->IsShown();
}

void CHtmlView::Move(const MapRect& rectangle)
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    rectangle_ = rectangle;
    if (HasWindow())
        pane_->Move(rectangle);
}

void CHtmlView::Refresh()
{
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (HasWindow())
        pane_->Refresh();
}

void CHtmlView::DestroyWindow()
{
    std::unique_ptr<IWebPane> pane;
    {
        // The pane is taken out under the lock but destroyed after its release, so other threads
        // find no window instead of waiting. A second call finds nothing to destroy, so the
        // destructor can follow an explicit call.
        std::lock_guard<std::recursive_mutex> lock(lock_);
        pane = std::move(pane_);
    }
    if (pane)
        pane->Destroy();
}

// Every text the page posts is a notification or nothing: the pane never navigates for
// it, so an unknown text is simply dropped.
void CHtmlView::OnPageMessage(const std::wstring& text)
{
    notify_.Intercept(text);
}

} // namespace Cartela::Map::MapView
