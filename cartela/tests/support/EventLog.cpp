/*
 * Turns marker and track events into short texts that a test can compare as a list. Each handler
 * formats its event and passes it to Add, which stores the text with the sender and the calling
 * thread. Events may arrive on the engine's thread while a test reads on its own, so all access to
 * the entries goes through one lock.
 */
#include "EventLog.h"

#include "cartela/ILogTrack.h"
#include "cartela/IMarker.h"

namespace CartelaTest
{

namespace
{

// Takes 64 bits so that ids, flags and truncated coordinates share one formatter.
std::string Num(int64_t value)
{
    return std::to_string(value);
}

} // namespace

std::vector<std::string> EventLog::Texts()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<std::string> texts;
    for (const Entry& entry : entries_)
        texts.push_back(entry.text);
    return texts;
}

// Returns a copy made under the lock, so the caller can walk it while further events are added.
std::vector<EventLog::Entry> EventLog::Entries()
{
    std::lock_guard<std::mutex> lock(lock_);
    return entries_;
}

// Removes only what has arrived so far; an event still waiting in the engine's queue is logged
// afterwards, so flush first when earlier events must not appear.
void EventLog::Clear()
{
    std::lock_guard<std::mutex> lock(lock_);
    entries_.clear();
}

// The thread id is taken here, in the handler's own call, and so names the thread that delivered
// the event.
void EventLog::Add(const void* sender, const std::string& text)
{
    std::lock_guard<std::mutex> lock(lock_);
    entries_.push_back(Entry{text, std::this_thread::get_id(), sender});
}

void EventLog::OnPositionChanged(const void* sender, const MarkerPositionEvent* event)
{
    // Longitude comes first, and the casts cut the fraction toward zero: 8340.25 and 2130.5 are
    // logged as (8340,2130). Moves smaller than one arc-minute may therefore look the same.
    Add(sender, "PositionChanged " + Num(event->markerId) + " kind=" + Num(event->positionKind) +
                    " (" + Num(static_cast<int64_t>(event->position.longitude)) + "," +
                    Num(static_cast<int64_t>(event->position.latitude)) + ")");
}

void EventLog::OnSelected(const void* sender, const MarkerSelectEvent* event)
{
    // The text begins with MarkerSelected because the track event has a handler of the same name;
    // the differing first words keep the two apart in one list.
    Add(sender, "MarkerSelected " + Num(event->markerId) + " " + Num(event->selected) + " " +
                    Num(event->scroll));
}

void EventLog::OnMarkerCreated(const void* sender, Cartela::Map::Marker::IMarker* marker)
{
    // Starts at -1, so a GetId that writes nothing shows up as -1 in the text instead of a random
    // number.
    int32_t id = -1;
    marker->GetId(&id);
    Add(sender, "MarkerCreated " + Num(id));
}

void EventLog::OnMarkerRemoved(const void* sender, Cartela::Map::Marker::IMarker* marker)
{
    int32_t id = -1;
    // Asks the marker itself for its id, so the marker must still be alive while its removal is
    // being reported.
    marker->GetId(&id);
    Add(sender, "MarkerRemoved " + Num(id));
}

void EventLog::OnAllMarkersRemoved(const void* sender)
{
    Add(sender, "AllMarkersRemoved");
}

void EventLog::OnMatched(const void* sender, const LogTrackMatchEvent* event)
{
    Add(sender, "Matched " + Num(event->trackId) + " " + Num(event->matched));
}

void EventLog::OnSelected(const void* sender, const LogTrackSelectEvent* event)
{
    Add(sender, "TrackSelected " + Num(event->trackId) + " " + Num(event->selected) + " " +
                    Num(event->scroll));
}

void EventLog::OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset)
{
    // The old offset comes first, and no track id is logged; the stored sender is what tells one
    // track's change from another's.
    Add(sender, "TimeOffsetChanged " + Num(oldOffset) + " " + Num(newOffset));
}

void EventLog::OnLogTrackCreated(const void* sender, Cartela::Map::LogTrack::ILogTrack* track)
{
    int32_t id = -1;
    track->GetId(&id);
    Add(sender, "TrackCreated " + Num(id));
}

void EventLog::OnLogTrackRemoved(const void* sender, Cartela::Map::LogTrack::ILogTrack* track)
{
    int32_t id = -1;
    // As with markers, the removed track is still called here and must outlive the event.
    track->GetId(&id);
    Add(sender, "TrackRemoved " + Num(id));
}

} // namespace CartelaTest
