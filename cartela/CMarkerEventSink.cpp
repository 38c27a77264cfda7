/*
 * Passes marker changes made by the main program on to the page. The sink joins a marker's
 * listeners when the marker is created, and status and selection events then become page commands
 * run on the view thread. Events sent by the view itself are dropped, so the page is not told what
 * it already shows. Until Init has set the script and the view, those events are dropped too.
 */
#include "cartela/CMarkerEventSink.h"

#include "cartela/CCommand_ChangeStatus.h"
#include "cartela/CCommand_SelectMarker.h"
#include "cartela/CMapView.h"
#include "cartela/IMarker.h"

namespace Cartela::Map::MapView
{

void CMarkerEventSink::Init(PageScript* script, CMapView* view, XpThreadId viewThread)
{
    script_.store(script);
    view_.store(view);
    viewThread_.store(viewThread);
}

bool CMarkerEventSink::FromPage(const void* sender) const
{
    CMapView* view = view_.load();
    return view != nullptr && sender == view->Sender();
}

int32_t CMarkerEventSink::IdOf(Marker::IMarker* marker)
{
    // Stays -1 for a null marker, or when GetId writes nothing; the callers take -1 as nothing to
    // send.
    int32_t id = -1;
    if (marker != nullptr)
        marker->GetId(&id);
    return id;
}

void CMarkerEventSink::OnMarkerCreated(const void* sender, Marker::IMarker* marker)
{
    // The sink does not leave the marker's listeners itself, so it has to live as long as that
    // marker can still fire events.
    if (!FromPage(sender) && marker != nullptr)
        marker->AddListener(this);
}

// A removed marker leaves the page through the marker manager itself.
void CMarkerEventSink::OnMarkerRemoved(const void* /*sender*/, Marker::IMarker* /*marker*/) {}

void CMarkerEventSink::OnAllMarkersRemoved(const void* /*sender*/) {}

// Moves reach the page through the marker itself.
void CMarkerEventSink::OnPositionChanged(const void* /*sender*/,
                                         const MarkerPositionEvent* /*event*/)
{
}

void CMarkerEventSink::OnStatusChanged(const void* sender, const void* payload)
{
    // The payload arrives untyped, so whoever fires it must lay it out exactly as
    // MarkerStatusPayload.
    const auto* change = static_cast<const MarkerStatusPayload*>(payload);
    // Each pointer is loaded once, so the value checked below is the value used.
    CMapView* view = view_.load();
    PageScript* script = script_.load();
    if (FromPage(sender) || change == nullptr || change->marker == nullptr || view == nullptr ||
        script == nullptr)
        return;
    const int32_t id = IdOf(change->marker);
    if (id != -1)
        view->RunOnViewThread(CCommand_ChangeStatus::Create(*script, id, change->status),
                              viewThread_.load());
}

void CMarkerEventSink::OnSelected(const void* sender, const MarkerSelectEvent* event)
{
    CMapView* view = view_.load();
    PageScript* script = script_.load();
    if (FromPage(sender) || event == nullptr || event->marker == nullptr || view == nullptr ||
        script == nullptr)
        return;
    // The command is given the id and not the marker, so the marker may be gone by the time it
    // runs.
    const int32_t id = IdOf(event->marker);
    if (id != -1)
        view->RunOnViewThread(
            CCommand_SelectMarker::Create(*script, id, event->selected != 0, event->scroll != 0),
            viewThread_.load());
}

} // namespace Cartela::Map::MapView
