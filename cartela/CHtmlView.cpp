#include "cartela/CHtmlView.h"

#include "cartela/MapResult.h"

namespace Cartela::Map::MapView
{

CHtmlView::CHtmlView(IWebPane::Kind kind) : m_kind(kind), m_notify(this) {}

CHtmlView::~CHtmlView()
{
    DestroyWindow();
}

void CHtmlView::SetManagers(Marker::IInternalMarkerManager* markers,
                            LogTrack::IInternalLogTrackManager* tracks, IInternalMapManager* map)
{
    m_notify.SetManagers(markers, tracks, map);
}

int32_t CHtmlView::Create(wxWindow* parent, const MapRect& rectangle, wxWindow* owner)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_owner = owner;
    m_parent = parent;
    m_rectangle = rectangle;
    if (parent == nullptr || m_factory == nullptr)
        return kMapNotFound;
    std::unique_ptr<IWebPane> pane = m_factory(*this);
    if (!pane || !pane->Create(parent, rectangle, m_kind))
        return kMapNotFound;
    m_pane = std::move(pane);
    return kMapOk;
}

int32_t CHtmlView::Navigate(const std::wstring& address)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!HasWindow())
        return kMapFail;
    if (address.empty())
        return kMapNotFound;
    m_pane->Load(address);
    return kMapOk;
}

bool CHtmlView::HasWindow() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_pane && m_pane->HasWindow();
}

void CHtmlView::Show(bool show)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (HasWindow())
        m_pane->Show(show);
}

bool CHtmlView::IsShown() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return HasWindow() && m_pane->IsShown();
}

void CHtmlView::Move(const MapRect& rectangle)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_rectangle = rectangle;
    if (HasWindow())
        m_pane->Move(rectangle);
}

void CHtmlView::Refresh()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (HasWindow())
        m_pane->Refresh();
}

void CHtmlView::DestroyWindow()
{
    std::unique_ptr<IWebPane> pane;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        pane = std::move(m_pane);
    }
    if (pane)
        pane->Destroy();
}

// Every text the page posts is a notification or nothing: the pane never navigates for
// it, so an unknown text is simply dropped.
void CHtmlView::OnPageMessage(const std::wstring& text)
{
    m_notify.Intercept(text);
}

} // namespace Cartela::Map::MapView
