#pragma once
// The list of contents: the photos and movies the user added, each with its match, its
// marker on the map and the selection. Adding matches a file at once; every change of
// the logs or of the camera clock rematches the whole list in a matching pass on a pool
// handler, which a newer request cancels or supersedes.
//
// Threads and locks: adds run on a worker of the windowed part, passes on pool handlers,
// log events on the serial handler, marker events on the map library's threads, the rest
// on the UI thread. The list lock is re-entrant and guards the list, every content's
// record and the selection; it comes before the log manager's list lock. A pass matches
// a copy of each record without the lock and stores the result by content id, so a
// content removed meanwhile is simply skipped. The pass moves markers without the list
// lock, since the map's events come back into this manager on the map's own thread.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "cartela/GeoPosition.h"
#include "cartela/IMarker.h"
#include "cartela/IMarkerEvent.h"
#include "cartela/IMarkerManager.h"
#include "cartela/IMarkerManagerEvent.h"
#include "foundation/XpCriticalSection.h"
#include "foundation/XpManualEvent.h"
#include "model/ContentData.h"
#include "model/ContentEventSet.h"
#include "model/ContentKeyIndex.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/IEventHandler.h"
#include "model/ILogContentEvent.h"
#include "model/ILogDataProvider.h"
#include "model/IMatchingMonitor.h"
#include "model/ITimeFinetuneMonitor.h"
#include "model/KeyedList.h"
#include "model/PendingMessageList.h"

class ContentFileFactory;
class XpDateTime;
class XpGPSRational3;
class XpGPSRef;

class CContentManager : public ILogContentEvent,
                        public IContentProvider,
                        public Cartela::Map::Marker::IMarkerManagerEvent,
                        public Cartela::Map::Marker::IMarkerEvent,
                        public ITimeFinetuneMonitor,
                        public IMatchingMonitor
{
public:
    using IMarker = Cartela::Map::Marker::IMarker;
    using IMarkerManager = Cartela::Map::Marker::IMarkerManager;

    // Per-file results of an add, also the bits of IContentEvent::OnContentAddEnd.
    enum AddResult : int
    {
        kAddMatched = 0,
        kAddDuplicate = 0x01,
        kAddUnreadable = ContentAddRefusal::kNoCaptureTime,
        kAddNoPosition = 0x04,
        kAddUnsupported = ContentAddRefusal::kNotSupported,
        kAddLogEnd = 0x10,
        // Refusals that name their file (OnContentAddRefused): the path names nothing, or
        // a folder; the map numbers no more pictures in this run; the map could not make
        // this picture's marker.
        kAddNotFound = ContentAddRefusal::kNotFound,
        kAddFolder = ContentAddRefusal::kFolder,
        kAddLogFailed = 0x80,
        kAddOverLimit = ContentAddRefusal::kOverLimit,
        kAddNoMarker = ContentAddRefusal::kNoMarker,
    };

    // Reasons of a matching pass, also the change kind of its data-changed events.
    enum MatchReason : int
    {
        kReasonLogsAdded = 0,
        kReasonLogsRemoved = 1,
        kReasonLogsEmpty = 2,
        kReasonLogsMerged = 3,
        kReasonTimeShift = 4,
        kReasonLogChanged = 5,
    };

    static constexpr int kMarkerMovedByMap = -1;
    static constexpr int kMarkerMovedByUser = 6;
    static constexpr int kRequestWaitSeconds = 1;
    static constexpr int kDestroyWaitSeconds = 2;

    // Makes the content file of a path and kind; the default is the content-file factory.
    using ContentFileMaker = std::function<IContentFile*(const XpString& path, int kind)>;

    CContentManager();
    ~CContentManager() override;
    CContentManager(const CContentManager&) = delete;
    CContentManager& operator=(const CContentManager&) = delete;

    // Process-wide: where every event of the content list is posted.
    static void SetContentEventHandler(IEventHandler* handler);

    void SetLogDataProvider(ILogDataProvider* provider);
    // Before the first add; tests give files of their own.
    void SetContentFileMaker(ContentFileMaker maker);

    // IContentProvider
    void AddContentEvent(IContentEvent* listener) override;
    void RemoveContentEvent(IContentEvent* listener) override;
    int GetCount() override;
    IContentFile* SelectNext(bool* anotherFollows) override;
    IContentFile* SelectPrevious(bool* anotherPrecedes) override;
    IContentFile* GetSelectedContent() override;
    void AddFiles(const std::vector<XpString>& paths) override;
    void AddFilesWithMonitor(const std::vector<XpString>& paths,
                             IContentAddMonitor* monitor) override;
    void RemoveContent(int position) override;
    IContentFile* GetContentAt(int position) override;
    IContentFile* GetContent(int id) override;
    int GetIndex(int id) override;
    int GetId(int position) override;
    void SelectContent(int position, bool scroll) override;
    void SetMarkerManager(IMarkerManager* manager) override;
    void SelectMarker(int position, bool show) override;
    int GetFinetuneMode() override;
    void RefreshMarkers() override;
    bool ReadSelectedFromContentInfoXml(const XpString& contentsListXml,
                                        std::vector<XpString>* files) override;
    void RemoveContents(int kind, int position) override;
    ContentData* GetContentDataAt(int position) override;
    void ShowPendingMessages() override;

    // ILogContentEvent
    void OnLogSelected(const LogRef* log, bool flag) override;
    void OnLogMatched(const LogRef* log, bool matched) override;
    void OnLogDataChanged(const LogChange* change) override;
    void OnLogSetUpdate(const LogSetChange* change) override;
    void OnLogSetEmpty() override;
    void OnLogValidateCountChanged(int count) override;
    void OnLogMatchingEnd(int firstMatchedPosition, int matchedCount) override;

    // IMarkerManagerEvent
    void OnMarkerCreated(const void* sender, IMarker* marker) override;
    void OnMarkerRemoved(const void* sender, IMarker* marker) override;
    void OnAllMarkersRemoved(const void* sender) override;
    // IMarkerEvent
    void OnPositionChanged(const void* sender, const MarkerPositionEvent* event) override;
    void OnStatusChanged(const void* sender, const void* payload) override;
    void OnSelected(const void* sender, const MarkerSelectEvent* event) override;
    void OnReserved4(const void* sender, const void* payload) override;

    // ITimeFinetuneMonitor
    void OnTimeFinetune(int direction, int minutes, int seconds) override;

    // IMatchingMonitor
    void IsCancelled(bool* cancelled) override;
    void OnMatchingEnd(int reason) override;
    void ReportProgress(int progress, bool* cancelled) override;

    // The matching pass.
    // Stops a running pass (waiting up to a second) and posts a new one.
    void RequestMatching(int reason);
    // The pass itself, on a pool handler.
    void RunMatching(int reason, int generation);
    // Stops a running pass at its next poll, without waiting; the model's shutdown uses
    // it so that stopping the handlers does not wait for a long pass.
    void CancelMatching() { cancel_.store(true); }
    // A posted pass that the dispatcher dropped unrun: no pass runs for it.
    void AbandonMatching(int generation);
    // Matches one record: 0 inside a log, 16 at a log's end, 4 no position, 128 the
    // chosen log failed to load. The log id out is -1 when no log was used.
    int MatchOne(ContentData* record, int* logId, IMatchingMonitor* monitor, bool* cancelled);
    // True while a pass is posted or running.
    bool IsMatching();
    int GetGeneration() const { return generation_.load(); }

    // The signed arc-minutes of a GPS tag triple; the value stays as it was when the
    // tag is not set.
    static void GpsTagToArcMinutes(const XpGPSRational3& value, const XpGPSRef& reference,
                                   double* arcMinutes);
    // Adds field by field with one carry each, as the fine-tune dialog's inputs need.
    static void AddMinutesSeconds(XpDateTime* time, int minutes, int seconds);

    // Loads a content's thumbnail; a removal meanwhile frees the content only once the
    // load has ended. False when no content has the id.
    bool LoadThumbnail(int id, const ThumbnailRequest* request);

    // For the windowed part and tests.
    void GetBounds(GeoPosition* northWest, GeoPosition* southEast);
    PendingMessageList& GetPendingMessages() { return pending_; }

    // Added files are listed in runs of at least this many (or a quarter of the list,
    // when that is more), so a large add merges into the list a few times, not per file.
    static constexpr int kShortestRun = 256;

private:
    // A file read, matched and given its marker, waiting for its run to be listed.
    struct Prepared
    {
        int id;
        std::shared_ptr<IContentFile> content;
        int result;
        // A refused file whose reason the user is told with its name.
        bool named = false;
    };

    int AddFile(const XpString& path, Prepared* prepared);
    void ListRun(std::vector<Prepared>* run, int* bits);
    std::unique_ptr<IContentFile> ReadContentFile(const XpString& path, int* result);
    // Why a file refused as not supported was refused: that, unless the path names
    // nothing or a folder.
    static int RefusalReason(const XpString& path, int readResult);
    std::unique_ptr<IContentFile> MakeContentFile(const XpString& path, int kind);
    void DropPrepared(const Prepared& prepared);
    bool HasContents();
    int MatchWithRetry(ContentData* record, int* logId, IMatchingMonitor* monitor, bool* cancelled);
    bool IsLastLog(int logId);
    // The map's result; on success *markerId is the new marker's id.
    int CreateMarkerForContent(IContentFile* content, int logId, int* markerId);
    static bool CompareContents(IContentFile* a, IContentFile* b);

    void SelectById(int id, bool scroll, bool tellMarkerManager);
    IContentFile* SelectStep(bool* another, bool forward);
    void RemoveById(int id);
    void RemoveWhere(const std::function<bool(IContentFile*)>& test);
    void OnListEmptied();

    void MatchAll(bool* cancelled, int reason, int generation);
    bool IsSuperseded(int reason, int generation) const;
    bool MatchContent(int id, int reason, bool* cancelled);
    bool StoreMatch(int id, ContentData* fresh, int logId, int* status, GeoPosition* position);
    void UpdateMarker(int id, int status, GeoPosition position, int logId);
    void FinishPass(int reason, int generation);

    void ShiftAllCaptureTimes(int direction, int minutes, int seconds);

    void ComputeBounds();
    void FitMapToContents();
    void InvalidateBounds();

    // A share of a listed content, which keeps it alive after a removal; null when no
    // content has the id.
    std::shared_ptr<IContentFile> BeginUse(int id);

    IMarkerManager* Markers() const { return markers_.load(); }
    void Post(IFCommand* command, bool toPool);

    std::unique_ptr<ContentFileFactory> factory_;
    ContentFileMaker maker_;
    std::mutex makerLock_;
    std::atomic<int> selectedId_{-1};
    std::atomic<ILogDataProvider*> logProvider_{nullptr};
    std::atomic<IMarkerManager*> markers_{nullptr};
    ContentEventSet listeners_;
    std::atomic<int> finetuneDirection_{0};
    XpCriticalSection listLock_;
    std::atomic<bool> cancel_{false};
    XpManualEvent passFinished_;
    std::mutex boundsLock_;
    GeoPosition northWest_;
    GeoPosition southEast_;
    // The list holds a share of each file, and a thumbnail load holds another, so a file
    // removed while its thumbnail loads lives until the load ends. Every file goes before
    // the factory, whose parsers they borrow.
    KeyedList<IContentFile, std::shared_ptr<IContentFile>> contents_;
    // The path and file identity of every listed content and of those waiting in a run.
    ContentKeyIndex keys_;
    // Files matched and marked but still waiting in a run (guarded by the list lock), and
    // the pass to request again once they are listed, when one started meanwhile.
    int runPending_ = 0;
    std::atomic<bool> rematchAfterRun_{false};
    std::atomic<int> rematchReason_{0};
    std::atomic<int> generation_{0};
    std::atomic<int> logFailureSeen_{0};
    PendingMessageList pending_;
    // Ids of contents added while no marker manager is set; above every id the map hands
    // out.
    std::atomic<int> nextUnmarkedId_{0x40000000};
};
