// Drives the engine as the main program does: through the exported factory and the
// public interfaces of libcartela.so only.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cartela/CMapEngineCreator.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackEvent.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/ILogTrackManagerEvent.h"
#include "cartela/ILogTrackPointSet.h"
#include "cartela/IMapEngine.h"
#include "cartela/IMarker.h"
#include "cartela/IMarkerEvent.h"
#include "cartela/IMarkerManager.h"
#include "cartela/IMarkerManagerEvent.h"
#include "cartela/MapResult.h"

namespace
{

using namespace Cartela::Map;
using LogTrack::ILogTrack;
using LogTrack::ILogTrackManager;
using Marker::IMarker;
using Marker::IMarkerManager;

// One recorded call. The id is that of the marker or track, except that an "offset" entry holds
// the new time offset there and "all removed" holds -1.
struct Heard
{
    std::string what;
    int32_t id;
    std::thread::id thread;
};

// Writes down every call with the thread it came on; lets a test wait for one of them.
class Recorder : public Marker::IMarkerEvent,
                 public Marker::IMarkerManagerEvent,
                 public LogTrack::ILogTrackEvent,
                 public LogTrack::ILogTrackManagerEvent
{
public:
    void OnPositionChanged(const void*, const MarkerPositionEvent* e) override
    {
        Add("position", e->markerId);
    }
    void OnSelected(const void*, const MarkerSelectEvent* e) override
    {
        // The flag goes into the label, so a test can tell the two cases apart by text alone;
        // track selections get labels of their own because this class hears both kinds of event.
        Add(e->selected ? "selected" : "deselected", e->markerId);
    }
    void OnMarkerCreated(const void*, IMarker* marker) override { Add("created", IdOf(marker)); }
    void OnMarkerRemoved(const void*, IMarker* marker) override { Add("removed", IdOf(marker)); }
    void OnAllMarkersRemoved(const void*) override { Add("all removed", -1); }
    void OnMatched(const void*, const LogTrackMatchEvent* e) override
    {
        Add(e->matched ? "matched" : "unmatched", e->trackId);
    }
    void OnSelected(const void*, const LogTrackSelectEvent* e) override
    {
        Add(e->selected ? "track selected" : "track deselected", e->trackId);
    }
    void OnTimeOffsetChanged(const void*, int32_t, int32_t newOffset) override
    {
        // The offset stands in for an id: SetTimeOffset(-540) is recorded as id -540, so a reader
        // of the list must handle "offset" before it looks anything up by id.
        Add("offset", newOffset);
    }
    void OnLogTrackCreated(const void*, ILogTrack* track) override
    {
        Add("track created", IdOf(track));
    }
    void OnLogTrackRemoved(const void*, ILogTrack* track) override
    {
        Add("track removed", IdOf(track));
    }

    // Waits (at most a generous while, so a fault cannot hang the run) for the call.
    bool WaitFor(const std::string& what, int32_t id)
    {
        std::unique_lock<std::mutex> lock(lock_);
        // The predicate is tested before the first sleep, so a call that was recorded before
        // WaitFor began is found at once. It runs with lock_ held, which Add also takes, so the
        // list cannot grow during the search.
        return changed_.wait_for(lock, std::chrono::seconds(60),
                                 [&]
                                 {
                                     return std::any_of(heard_.begin(), heard_.end(),
                                                        [&](const Heard& h)
                                                        { return h.what == what && h.id == id; });
                                 });
    }

    // Hands out a copy, so the caller can walk it without the lock while further events are still
    // being added.
    std::vector<Heard> All()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return heard_;
    }

private:
    template <class T> static int32_t IdOf(T* object)
    {
        // Stays -1 in the record if GetId does not write an id. The id is read during the
        // callback, so no pointer to the object is kept.
        int32_t id = -1;
        object->GetId(&id);
        return id;
    }

    void Add(const char* what, int32_t id)
    {
        {
            // The inner block releases the lock before the notify, so a woken waiter does not run
            // straight into a mutex that is still held.
            std::lock_guard<std::mutex> lock(lock_);
            heard_.push_back(Heard{what, id, std::this_thread::get_id()});
        }
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    // Guarded by lock_. Calls from several threads land in one list, so the order of the entries
    // is the order in which they took the lock.
    std::vector<Heard> heard_;
};

struct Managers
{
    IMapEngine* engine = nullptr;
    IMarkerManager* markers = nullptr;
    ILogTrackManager* tracks = nullptr;
};

// Threads of this process, as the kernel lists them.
size_t ThreadCount()
{
    // Linux keeps one entry per live thread in /proc/self/task, so the number of entries is the
    // number of threads.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Leaves a manager pointer null when the engine refuses it. The caller owns the engine and ends
// its use with Release.
Managers MakeEngine()
{
    Managers m;
    m.engine = CMapEngineCreator::CreateEngine();
    void* out = nullptr;
    // The manager comes back as void*, so the cast has to name exactly the interface that belongs
    // to the requested kind.
    if (m.engine->GetManager(IMapEngine::kMarkerManager, &out) == kMapOk)
        m.markers = static_cast<IMarkerManager*>(out);
    if (m.engine->GetManager(IMapEngine::kLogTrackManager, &out) == kMapOk)
        m.tracks = static_cast<ILogTrackManager*>(out);
    return m;
}

TEST(EngineExportTest, GetManagerHandsOutEachManagerOnceAndRefusesTheRest)
{
    IMapEngine* engine = CMapEngineCreator::CreateEngine();
    ASSERT_NE(engine, nullptr);
    // Taken after the engine exists, so later differences count only threads started by the calls
    // under test.
    const size_t threads = ThreadCount();
    for (int32_t kind : {IMapEngine::kMapManager, IMapEngine::kMarkerManager})
    {
        EXPECT_EQ(engine->GetManager(kind, nullptr), kMapFail) << kind;
        // A call without an out pointer starts no event thread.
        EXPECT_EQ(ThreadCount(), threads) << kind;
    }
    // Without a manager request no event thread runs: stopping is immediate and harmless.
    engine->Shutdown();

    const struct
    {
        int32_t kind;
        int32_t result;
    } refused[] = {{3, kMapFail}, {-1, kMapFail}};
    for (const auto& c : refused)
    {
        // Starts as a non-null value, so the null check below proves that a refused request writes
        // the pointer instead of leaving it alone.
        void* out = &out;
        EXPECT_EQ(engine->GetManager(c.kind, &out), c.result) << c.kind;
        EXPECT_EQ(out, nullptr) << c.kind;
    }
    // An unknown kind with an out pointer starts the event thread, once.
    EXPECT_EQ(ThreadCount(), threads + 1);
    for (int32_t kind :
         {IMapEngine::kMapManager, IMapEngine::kMarkerManager, IMapEngine::kLogTrackManager})
    {
        // Two requests for one kind must give the same object: a manager is shared, not made anew
        // for each caller.
        void* first = nullptr;
        void* second = nullptr;
        EXPECT_EQ(engine->GetManager(kind, &first), kMapOk);
        EXPECT_EQ(engine->GetManager(kind, &second), kMapOk);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first, second);
    }
    // The event thread runs by now, so the first call really stops it and the second one meets an
    // engine that is already stopped.
    engine->Shutdown();
    engine->Shutdown();
    engine->Release();
}

// Four threads create, move, restyle, select and remove markers and tracks at once.
TEST(EngineExportTest, EventsArriveOnTheEventThreadInOrderAndRemovalsOnTheCallingThread)
{
    Recorder recorder;
    Managers m = MakeEngine();
    ASSERT_NE(m.markers, nullptr);
    ASSERT_NE(m.tracks, nullptr);
    m.markers->AddListener(&recorder);
    m.tracks->AddListener(&recorder);

    constexpr int kThreads = 4;
    constexpr int kMarkersPerThread = 40;
    // Guards removedBy and keptMarkers while the workers fill them. After the joins the main
    // thread reads both without it.
    std::mutex idsLock;
    std::map<int32_t, std::thread::id> removedBy;
    std::vector<int32_t> keptMarkers;
    // Each worker runs the whole life of one track and forty markers, with its own ids. Sharing
    // only the recorder and the two result containers makes the expected event order of each
    // marker predictable.
    auto work = [&]
    {
        ILogTrack* track = nullptr;
        int reserved = 0;
        const std::wstring name = L"log";
        ASSERT_EQ(m.tracks->CreateLogTrack(&track, &reserved, 0, &name), kMapOk);
        track->AddListener(&recorder);
        int32_t trackId = -1;
        track->GetId(&trackId);
        for (int i = 0; i < 50; ++i)
        {
            const GeoPosition point(8340.0 + i, 2130.0 + i);
            // Only the last of the 50 points carries the notify flag. The times lie one second
            // apart: a day number plus i / 86400.
            track->GetPointSet()->AddPoint(45000.0 + i / 86400.0, &point, i == 49);
        }
        std::vector<int32_t> mine;
        for (int i = 0; i < kMarkersPerThread; ++i)
        {
            MarkerCreateInfo info;
            info.status = 2;
            const GeoPosition at(8340.0 + i, 2130.0);
            IMarker* marker = nullptr;
            // Creation writes the new marker's id into info, which the selection and the
            // bookkeeping below rely on.
            ASSERT_EQ(m.markers->CreateMarker(&marker, &info, &at, trackId), kMapOk);
            marker->AddListener(&recorder);
            const GeoPosition moved(8000.0 + i, 2000.0);
            marker->SetPosition(&moved);
            marker->SetStatus(i % 2 == 0 ? 3 : 1);
            m.markers->SelectMarker(info.id, true);
            mine.push_back(info.id);
        }
        // The track was created with offset 0, so this is a real change and its listeners are
        // called.
        track->SetTimeOffset(-540);
        // Held across the removals, so the workers remove one at a time. The listener calls made
        // meanwhile take the recorder's own lock, never this one, so they cannot deadlock on it.
        std::lock_guard<std::mutex> lock(idsLock);
        for (size_t i = 0; i < mine.size(); ++i)
        {
            // Every second marker goes: 20 of each worker's 40, which leaves 80 markers from the
            // four workers.
            if (i % 2 == 0)
            {
                removedBy[mine[i]] = std::this_thread::get_id();
                EXPECT_EQ(m.markers->RemoveMarkerById(mine[i]), kMapOk);
            }
            else
            {
                keptMarkers.push_back(mine[i]);
            }
        }
        // Marker and track ids share this map, which works only because the two kinds are numbered
        // from different ranges.
        removedBy[trackId] = std::this_thread::get_id();
        // The worker's kept markers are still linked to this track. Removing it must not remove
        // them, as the count after the joins checks.
        EXPECT_EQ(m.tracks->RemoveLogTrackById(trackId), kMapOk);
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back(work);
    std::vector<std::thread::id> workerIds;
    for (std::thread& worker : workers)
    {
        // Has to be read before the join: a joined std::thread no longer reports the id of the
        // thread it ran.
        workerIds.push_back(worker.get_id());
        worker.join();
    }

    // Events run in posting order: once the sentinel's creation is heard, every event
    // posted before it has been delivered.
    MarkerCreateInfo info;
    const GeoPosition nowhere;
    IMarker* sentinel = nullptr;
    ASSERT_EQ(m.markers->CreateMarker(&sentinel, &info, &nowhere, -1), kMapOk);
    ASSERT_TRUE(recorder.WaitFor("created", info.id));

    int32_t count = -1;
    m.markers->GetCount(&count);
    // The 80 kept markers and the sentinel make 81.
    EXPECT_EQ(count, static_cast<int32_t>(keptMarkers.size()) + 1);
    m.tracks->GetCount(&count);
    EXPECT_EQ(count, 0);
    for (int32_t id : keptMarkers)
    {
        IMarker* kept = nullptr;
        EXPECT_EQ(m.markers->Find(id, &kept), kMapOk);
    }

    const std::vector<Heard> heard = recorder.All();
    std::thread::id eventThread;
    std::map<int32_t, std::vector<std::string>> perMarker;
    for (const Heard& h : heard)
    {
        if (h.what == "removed" || h.what == "track removed")
        {
            // A removal is heard on the thread that asked for it. An id that no worker noted makes
            // at() throw, so an unexpected removal fails the test as well.
            EXPECT_EQ(h.thread, removedBy.at(h.id)) << h.what << " " << h.id;
            continue;
        }
        if (h.what == "offset")
        {
            // Offset changes are also delivered directly, but the entry does not say for which
            // track, so the check is only that some worker made the call.
            EXPECT_NE(std::find(workerIds.begin(), workerIds.end(), h.thread), workerIds.end());
            continue;
        }
        // A default id means that no queued event has been seen yet. The first one sets the thread
        // that all later ones must match.
        if (eventThread == std::thread::id())
            eventThread = h.thread;
        EXPECT_EQ(h.thread, eventThread) << h.what;
        // Only the three steps that a worker takes itself are compared. Deselections and track
        // events also depend on how the workers interleave, so their place is not fixed.
        if (h.what == "created" || h.what == "position" || h.what == "selected")
            perMarker[h.id].push_back(h.what);
    }
    EXPECT_EQ(std::find(workerIds.begin(), workerIds.end(), eventThread), workerIds.end());
    EXPECT_NE(eventThread, std::this_thread::get_id());
    // Each worker created, moved, then selected its marker: the events keep that order.
    for (const auto& [id, sequence] : perMarker)
    {
        // The sentinel was neither moved nor selected, so it has no such sequence.
        if (id == info.id)
            continue;
        ASSERT_GE(sequence.size(), 3u) << id;
        EXPECT_EQ(sequence[0], "created") << id;
        EXPECT_EQ(sequence[1], "position") << id;
        EXPECT_EQ(sequence[2], "selected") << id;
    }
    // 4 * 40 + 1 = 161: markers that were removed while their events were queued are still
    // reported.
    EXPECT_EQ(perMarker.size(), static_cast<size_t>(kThreads * kMarkersPerThread) + 1);

    m.engine->Shutdown();
    m.engine->Release();
}

// The main program stops the event thread first; a release without that must still stop
// it before anything the queued events use is freed.
TEST(EngineExportTest, ReleaseWithEventsStillQueuedIsClean)
{
    Recorder recorder;
    Managers m = MakeEngine();
    m.markers->AddListener(&recorder);
    m.tracks->AddListener(&recorder);
    int reserved = 0;
    ILogTrack* track = nullptr;
    m.tracks->CreateLogTrack(&track, &reserved, 0, nullptr);
    int32_t trackId = -1;
    track->GetId(&trackId);
    // Posts faster than the queue is likely to drain. Every third marker, 167 of 500, is removed
    // again, so queued events may refer to objects that have left the manager.
    for (int i = 0; i < 500; ++i)
    {
        MarkerCreateInfo info;
        const GeoPosition at(8340.0, 2130.0 + i);
        IMarker* marker = nullptr;
        m.markers->CreateMarker(&marker, &info, &at, trackId);
        marker->AddListener(&recorder);
        m.markers->SelectMarker(info.id, true);
        if (i % 3 == 0)
            m.markers->RemoveMarker(marker);
    }
    m.tracks->RemoveLogTrack(track);
    // Runs under the sanitizers: queued events hold markers that are already removed.
    m.engine->Release();
    // How many events ran before the release depends on timing, so only an upper bound is checked.
    // The recorder is declared before the engine is made and outlives it.
    const size_t heard = recorder.All().size();
    EXPECT_LE(heard, 5000u);
}

} // namespace
