/*
 * Turns each map request into one line of text in calls_, which a test reads back or searches. The
 * six Notify methods leave no line, and every method with an int32_t result returns 0, so the
 * managers see no failure from here. The two yes-or-no questions are answered from flags the test
 * sets. The list and the flags share lock_, which Record takes itself, so it must not be called
 * with the lock held.
 */
#include "FakeMapPage.h"

#include <algorithm>

#include "cartela/ILogTrack.h"
#include "cartela/IMarker.h"

namespace CartelaTest
{

namespace
{

// Also used for flags: a bool converts to int32_t, so true is written as "1" and false as "0".
std::string Id(int32_t id)
{
    return std::to_string(id);
}

std::string MarkerId(Cartela::Map::Marker::IMarker* marker)
{
    // The -1 shows up in the recorded text if GetId writes nothing.
    int32_t id = -1;
    marker->GetId(&id);
    return Id(id);
}

std::string TrackId(Cartela::Map::LogTrack::ILogTrack* track)
{
    int32_t id = -1;
    track->GetId(&id);
    return Id(id);
}

// Longitude comes first and fractions are cut toward zero: longitude 13.9 and latitude 52.5 give
// "(13,52)". Two positions within the same whole degrees therefore look alike in the record.
std::string Where(const GeoPosition& position)
{
    return "(" + std::to_string(static_cast<int>(position.longitude)) + "," +
           std::to_string(static_cast<int>(position.latitude)) + ")";
}

} // namespace

std::vector<std::string> FakeMapPage::Calls()
{
    std::lock_guard<std::mutex> lock(lock_);
    return calls_;
}

void FakeMapPage::ClearCalls()
{
    std::lock_guard<std::mutex> lock(lock_);
    calls_.clear();
}

bool FakeMapPage::Called(const std::string& call)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Matches a whole line, not a beginning: "ShowMarker 7" does not find "ShowMarker 7 1".
    return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

void FakeMapPage::SetLoaded(bool loaded)
{
    std::lock_guard<std::mutex> lock(lock_);
    loaded_ = loaded;
}

void FakeMapPage::SetOutsideScope(bool outside)
{
    std::lock_guard<std::mutex> lock(lock_);
    outside_ = outside;
}

void FakeMapPage::Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back(call);
}

void FakeMapPage::NotifyZoom(const void*, int32_t) {}

void FakeMapPage::NotifyScopeChanged(const void*, int32_t, const GeoPosition*, const GeoPosition*)
{
}

int32_t FakeMapPage::AdjustScope(int32_t, const GeoPosition* northWest,
                                 const GeoPosition* southEast)
{
    // Both corners are dereferenced, so neither may be null; the first argument is not recorded.
    Record("AdjustScope " + Where(*northWest) + " " + Where(*southEast));
    return 0;
}

void FakeMapPage::NotifyLoadComplete(int32_t) {}

void FakeMapPage::NotifyLoadError(int32_t) {}

int32_t FakeMapPage::NotifyConnectResult(int32_t)
{
    return 0;
}

// Reads the marker back as the real map manager does: the current marker shows its own
// position, any other marker its assigned position.
int32_t FakeMapPage::AddMarker(Cartela::Map::Marker::IMarker* marker, int32_t, bool current)
{
    GeoPosition position;
    if (current)
        marker->GetPosition(&position);
    else
        marker->GetAssignedPosition(&position);
    // The text is complete before Record takes lock_, so the marker's getters run without the lock
    // held.
    Record("AddMarker " + MarkerId(marker) + " " + Where(position) + " current=" + Id(current));
    return 0;
}

int32_t FakeMapPage::ShowMarker(Cartela::Map::Marker::IMarker* marker, bool show)
{
    Record("ShowMarker " + MarkerId(marker) + " " + Id(show));
    return 0;
}

int32_t FakeMapPage::RemoveMarker(Cartela::Map::Marker::IMarker*, int32_t id, bool current)
{
    // Uses the id passed in and never touches the marker, so this works even when the pointer is
    // null or the marker is already gone.
    Record("RemoveMarker " + Id(id) + " current=" + Id(current));
    return 0;
}

int32_t FakeMapPage::AddLogTrack(Cartela::Map::LogTrack::ILogTrack* track, int32_t)
{
    Record("AddLogTrack " + TrackId(track));
    return 0;
}

int32_t FakeMapPage::ShowLogTrack(Cartela::Map::LogTrack::ILogTrack* track, bool show)
{
    Record("ShowLogTrack " + TrackId(track) + " " + Id(show));
    return 0;
}

int32_t FakeMapPage::RemoveLogTrack(Cartela::Map::LogTrack::ILogTrack* track)
{
    Record("RemoveLogTrack " + TrackId(track));
    return 0;
}

int32_t FakeMapPage::ChangeMarkerStatus(int32_t id, int32_t status)
{
    Record("ChangeMarkerStatus " + Id(id) + " " + Id(status));
    return 0;
}

int32_t FakeMapPage::MoveMarker(int32_t id, const GeoPosition* position)
{
    Record("MoveMarker " + Id(id) + " " + Where(*position));
    return 0;
}

int32_t FakeMapPage::NotifyNavigate(const void*, int32_t)
{
    return 0;
}

bool FakeMapPage::IsOutsideScope(const GeoPosition*, const GeoPosition*)
{
    std::lock_guard<std::mutex> lock(lock_);
    // The corners play no part: the answer stays the same for any area until SetOutsideScope
    // changes it.
    return outside_;
}

bool FakeMapPage::IsPageLoaded()
{
    std::lock_guard<std::mutex> lock(lock_);
    return loaded_;
}

int32_t FakeMapPage::SetScope(const GeoPosition* northWest, const GeoPosition* southEast)
{
    Record("SetScope " + Where(*northWest) + " " + Where(*southEast));
    return 0;
}

} // namespace CartelaTest
