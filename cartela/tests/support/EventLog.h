/*
 * Collects the callbacks of markers, log tracks and their managers in one list, so a test can
 * compare the order of events across all four interfaces. Each entry keeps the text apart from the
 * thread and the sender, so a test can compare plain strings first and look at the other two only
 * where they matter.
 */
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cartela/ILogTrackEvent.h"
#include "cartela/ILogTrackManagerEvent.h"
#include "cartela/IMarkerEvent.h"
#include "cartela/IMarkerManagerEvent.h"

namespace CartelaTest
{

// Listens to everything and writes each call down as text ("Selected 65536 1 1"),
// with the thread it arrived on.
class EventLog : public Cartela::Map::Marker::IMarkerEvent,
                 public Cartela::Map::Marker::IMarkerManagerEvent,
                 public Cartela::Map::LogTrack::ILogTrackEvent,
                 public Cartela::Map::LogTrack::ILogTrackManagerEvent
{
public:
    struct Entry
    {
        std::string text;
        std::thread::id thread;
        // Only an address to compare with; the entry does not own the sender or keep it alive.
        const void* sender;
    };

    // Returned by value, so the caller's list does not change when further events arrive.
    std::vector<std::string> Texts();
    std::vector<Entry> Entries();
    void Clear();

    // IMarkerEvent
    void OnPositionChanged(const void* sender, const MarkerPositionEvent* event) override;
    void OnSelected(const void* sender, const MarkerSelectEvent* event) override;
    // IMarkerManagerEvent
    void OnMarkerCreated(const void* sender, Cartela::Map::Marker::IMarker* marker) override;
    void OnMarkerRemoved(const void* sender, Cartela::Map::Marker::IMarker* marker) override;
    void OnAllMarkersRemoved(const void* sender) override;
    // ILogTrackEvent
    void OnMatched(const void* sender, const LogTrackMatchEvent* event) override;
    // Differs from the marker's OnSelected only in the event type, so a bare nullptr as the event
    // would be ambiguous.
    void OnSelected(const void* sender, const LogTrackSelectEvent* event) override;
    void OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset) override;
    // ILogTrackManagerEvent
    void OnLogTrackCreated(const void* sender, Cartela::Map::LogTrack::ILogTrack* track) override;
    void OnLogTrackRemoved(const void* sender, Cartela::Map::LogTrack::ILogTrack* track) override;

private:
    void Add(const void* sender, const std::string& text);

    std::mutex lock_;
    std::vector<Entry> entries_;
};

} // namespace CartelaTest
