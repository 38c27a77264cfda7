#pragma once
// A log-track manager that behaves like the map library's where the log list relies on
// it (ids 2 << 16 | n that never repeat, removal heard on the removing thread, refused
// display before the page loads), and lets a test link pictures to a track and select a
// track as the user would. Creation is reported at once instead of on an event thread.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackEvent.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/ILogTrackManagerEvent.h"
#include "cartela/ILogTrackPointSet.h"

namespace logtest
{

class FakeLogTrack : public Cartela::Map::LogTrack::ILogTrack,
                     public Cartela::Map::LogTrack::ILogTrackPointSet
{
public:
    FakeLogTrack(int id, int offset, std::wstring name)
        : id_(id), offset_(offset), name_(std::move(name))
    {
    }

    int32_t AddListener(Cartela::Map::LogTrack::ILogTrackEvent* listener) override;
    int32_t RemoveListener(Cartela::Map::LogTrack::ILogTrackEvent* listener) override;
    Cartela::Map::LogTrack::ILogTrackPointSet* GetPointSet() override { return this; }
    int32_t SetTimeOffset(int32_t offset) override;
    int32_t GetTimeOffset() override { return offset_; }
    int32_t GetId(int32_t* id) override;
    int32_t SetName(const std::wstring* name) override;
    int32_t GetInfo(LogTrackInfo*) override { return 0; }
    int32_t GetMarkers(std::vector<Cartela::Map::Marker::IMarker*>&) override { return 0; }
    bool HasMarkers() override { return hasMarkers_; }
    int32_t AddPoint(double time, const GeoPosition* position, bool notify) override;

    // Links the first picture (true) or unlinks the last one (false), telling listeners.
    void SetMatched(bool matched);
    // The user clicks the track on the page.
    void UserSelects(bool selected);

    int ListenerCount() const { return static_cast<int>(listeners_.size()); }
    int PointCount() const { return points_; }
    const std::wstring& Name() const { return name_; }

private:
    int id_;
    int offset_;
    std::wstring name_;
    int points_ = 0;
    bool hasMarkers_ = false;
    std::set<Cartela::Map::LogTrack::ILogTrackEvent*> listeners_;
};

class FakeLogTrackManager : public Cartela::Map::LogTrack::ILogTrackManager
{
public:
    int32_t AddListener(Cartela::Map::LogTrack::ILogTrackManagerEvent* listener) override;
    int32_t RemoveListener(Cartela::Map::LogTrack::ILogTrackManagerEvent* listener) override;
    int32_t CreateLogTrack(Cartela::Map::LogTrack::ILogTrack** track, void* reserved,
                           int32_t timeOffset, const std::wstring* name) override;
    int32_t RemoveAllLogTracks() override;
    int32_t RemoveLogTrack(Cartela::Map::LogTrack::ILogTrack* track) override;
    int32_t RemoveLogTrackById(int32_t id) override;
    int32_t SelectLogTrack(int32_t id) override;
    int32_t ShowLogTracks(const std::vector<int32_t>& ids, bool show, bool adjustScope) override;
    int32_t GetCount(int32_t* count) override;
    int32_t GetAt(uint32_t index, Cartela::Map::LogTrack::ILogTrack** track) override;
    int32_t Find(int32_t id, Cartela::Map::LogTrack::ILogTrack** track) override;
    int32_t FitScopeToTracks() override;

    FakeLogTrack* Track(int id);
    bool IsShown(int id) const { return shown_.count(id) != 0; }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    bool pageLoaded = true;
    int selectedId = -1;
    int fits = 0;
    // Every ShowLogTracks call as "show 1,2 fit" / "hide 3".
    std::vector<std::string> showCalls;
    std::vector<int> removedIds;

private:
    int counter_ = 0;
    std::map<int, std::unique_ptr<FakeLogTrack>> tracks_;
    std::set<int> shown_;
    std::set<Cartela::Map::LogTrack::ILogTrackManagerEvent*> listeners_;
};

} // namespace logtest
