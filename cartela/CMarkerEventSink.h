#pragma once

#include <atomic>
#include <cstdint>

#include "cartela/IMarkerEvent.h"
#include "cartela/IMarkerManagerEvent.h"
#include "foundation/XpThread.h"

namespace Cartela::Map::MapView
{

class CMapView;
class PageScript;

// What OnStatusChanged carries: the marker, then the new status as its third word.
struct MarkerStatusPayload
{
    Marker::IMarker* marker = nullptr;
    int32_t reserved = 0;
    int32_t status = 0;
};

// Keeps the page in step with what the main program does to markers. Changes that came
// from the page (the view is their sender) are already shown there and never echoed.
class CMarkerEventSink : public Marker::IMarkerEvent, public Marker::IMarkerManagerEvent
{
public:
    void Init(PageScript* script, CMapView* view, XpThreadId viewThread);

    // IMarkerManagerEvent
    void OnMarkerCreated(const void* sender, Marker::IMarker* marker) override;
    void OnMarkerRemoved(const void* sender, Marker::IMarker* marker) override;
    void OnAllMarkersRemoved(const void* sender) override;

    // IMarkerEvent
    void OnPositionChanged(const void* sender, const MarkerPositionEvent* event) override;
    void OnStatusChanged(const void* sender, const void* payload) override;
    void OnSelected(const void* sender, const MarkerSelectEvent* event) override;

private:
    bool FromPage(const void* sender) const;
    static int32_t IdOf(Marker::IMarker* marker);

    std::atomic<PageScript*> script_{nullptr};
    std::atomic<CMapView*> view_{nullptr};
    std::atomic<XpThreadId> viewThread_{0};
};

} // namespace Cartela::Map::MapView
