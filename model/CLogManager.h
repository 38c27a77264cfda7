#pragma once
// The list of GPS logs known to the program. Every log has a CLogContent and a track on
// the map, kept in list order; the id of a log is the id of its track. The manager adds,
// registers, removes, merges, reorders and selects logs, picks the log for a capture
// time, counts the logs with points and those with matched pictures, keeps the map's
// tracks shown by the rule "matched tracks, else the last five logs with points, and the
// selected one", and tells its observers about every change through posted events.
//
// Threads and locks: callers come from the UI thread, the dispatcher's pool threads and
// the map library's event thread. The list lock is re-entrant and guards the list, the
// pending change, the selection and the valid-log count; the count lock guards only the
// matched-log count. Order: the content manager's list lock, then this list lock, then
// the count lock; no track display runs while the count lock is held, and the content
// list is never asked while this list lock is held. Events are posted,
// never called (except OnLogMatchingEnd), so observers may call back into the manager.

#include <atomic>
#include <vector>

#include "cartela/ILogTrackEvent.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/ILogTrackManagerEvent.h"
#include "foundation/XpCriticalSection.h"
#include "model/CLogContent.h"
#include "model/DBManager.h"
#include "model/IContentEvent.h"
#include "model/IContentProvider.h"
#include "model/IEventHandler.h"
#include "model/ILogDataProvider.h"
#include "model/ILogMachingStrategy.h"
#include "model/ITimeZoneFinetuneMonitor.h"
#include "model/KeyedList.h"
#include "model/LogContentEventSet.h"
#include "model/LogReaderFactory.h"
#include "model/LogSetChange.h"

class CLogManager : public ILogDataProvider,
                    public Cartela::Map::LogTrack::ILogTrackManagerEvent,
                    public Cartela::Map::LogTrack::ILogTrackEvent,
                    public ITimeZoneFinetuneMonitor,
                    public IContentEvent
{
public:
    using ILogTrack = Cartela::Map::LogTrack::ILogTrack;
    using ILogTrackManager = Cartela::Map::LogTrack::ILogTrackManager;

    // Shown tracks when no picture is matched.
    static constexpr int kDefaultShownTracks = 5;

    CLogManager();
    ~CLogManager() override;
    CLogManager(const CLogManager&) = delete;
    CLogManager& operator=(const CLogManager&) = delete;

    // Process-wide: where every event of the log list is posted.
    static void SetLogEventHandler(IEventHandler* handler);

    void SetStrategy(ILogMachingStrategy* strategy);
    void SetContentProvider(IContentProvider* provider);
    // Registers this manager as listener of a new manager; null unregisters it from the
    // stored one.
    void SetLogTrackManager(ILogTrackManager* manager);
    // Stops a running database load at its next record; never undone in this run.
    void CancelLoadLogDB();

    // ILogDataProvider
    void AddLogContentEvent(ILogContentEvent* listener) override;
    void RemoveLogContentEvent(ILogContentEvent* listener) override;
    int GetCount() override;
    ILogContent* GetLogAt(int position, int* id, bool load, bool* ok) override;
    ILogContent* GetLog(int id, int* position, bool load, bool* ok) override;
    ILogContent* SelectLog(int id) override;
    HRESULT AddLogs(const std::vector<XpString>& paths, int biasMinutes, int flags) override;
    int RemoveLogAt(int position, bool deleteFile) override;
    int RemoveLog(int id, bool deleteFile) override;
    ILogContent* FindLogByPath(const wchar_t* path) override;
    ILogContent* ChooseLogForTime(double captureTime, IMatchingMonitor* monitor,
                                  bool* cancelled) override;
    void AddLogFromRecord(LogHeader* record, bool load, bool* loaded) override;
    HRESULT OpenLogDB(const wchar_t* path) override;
    void CloseLogDB() override;
    int SaveLogDB() override;
    int LoadLogDB(unsigned* count) override;
    int MergeLogs(int positionA, int positionB) override;
    void SetLogData(int position, LogHeader* data, bool flag) override;
    ILogContent* SelectNextLog(bool* moved) override;
    ILogContent* SelectPreviousLog(bool* moved) override;
    ILogContent* GetSelectedLog() override;
    int GetSelectedId() override;
    int GetSelectedIndex() override;
    void RefreshTracks(int unused) override;
    void SortLogs() override;
    void SetImportFileNotify(IImportFileNotify* sink) override;
    void ClearImportFileNotify() override;
    void EnablePointCache() override;
    void ReleasePointCaches() override;
    int GetMatchedLogCount() override;

    // Track display
    bool HasMatchedLogs();
    void ShowMatchedTracks(bool fitScope);
    void ShowTracksDefault(bool fitScope);

    // ILogTrackManagerEvent
    void OnLogTrackCreated(const void* sender, ILogTrack* track) override;
    void OnLogTrackRemoved(const void* sender, ILogTrack* track) override;
    // ILogTrackEvent
    void OnMatched(const void* sender, const LogTrackMatchEvent* event) override;
    void OnSelected(const void* sender, const LogTrackSelectEvent* event) override;
    void OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset) override;
    // ITimeZoneFinetuneMonitor
    void OnTimeZoneFinetune(int unused, int biasMinutes) override;
    // IContentEvent
    void OnContentSelected(int position, bool flag) override;
    void OnContentDataChanged(int position, int kind) override;
    void OnContentAddBegin() override;
    void OnContentAdded(int position, int contentId) override;
    void OnContentAddEnd(int resultBits) override;
    void OnContentSetEmpty() override;
    void OnContentRemoveBegin(int kind) override;
    void OnContentRemoved(int formerPosition) override;
    void OnContentRemoveEnd(int kind) override;
    void OnContentMatchingEnd(int reason) override;

    int GetValidLogCount();

private:
    CLogContent* CreateLogContent(const LogHeader& record, ILogVersionParser* reader, bool loadNow);
    // Adds one file to the pending change; false when it is not a log or cannot be made.
    bool AddLogFile(const XpString& path, int biasMinutes, int flags);
    // False, after telling the import sink which file it is, for a path the log database
    // cannot store: such a log would be gone at the next start.
    bool FitsLogDatabase(const XpString& path);
    void ReportFileResult(int code, const XpString& path);
    void ReplaceOldLog(CLogContent* old);
    [[nodiscard]] XpError RemoveLogInternal(int id, bool deleteFile, bool notify, bool merging);
    bool LoadNextFrom(int position);
    void IncValidCount();
    void DecValidCount(CLogContent* log);
    // contents: whether the content list holds anything, asked before the list lock.
    void SelectLogInternal(int id, bool selectOnMap, bool contents);
    ILogContent* SelectLogAt(int position, bool contents);
    ILogContent* SelectStep(bool* moved, int step);
    void ShowSelectedTrack();
    void ShowTracks(const std::vector<int>& shown, const std::vector<int>& hidden, bool fitScope);
    void DropMatchedCount(int by);
    int FirstMatchedPosition();
    std::vector<int> IdsInIdOrder();
    void PostPendingChange();
    void Post(IFCommand* command, bool toPool = false);
    bool HasContents();

    KeyedList<CLogContent> logs_;
    LogContentEventSet observers_;
    ILogTrackManager* trackManager_ = nullptr;
    LogReaderFactory readers_;
    ILogMachingStrategy* strategy_ = nullptr;
    DBManager database_;
    XpCriticalSection listLock_;
    LogSetChange pending_;
    int selectedId_ = -1;
    IImportFileNotify* importNotify_ = nullptr;
    std::atomic<IContentProvider*> contentProvider_{nullptr};
    XpCriticalSection countLock_;
    std::atomic<int> matchedCountAtAdd_{0};
    int matchedCount_ = 0;
    std::atomic<bool> cancelLoad_{false};
    int validCount_ = 0;
    // Ids of logs made while no track manager is set; above every id the map hands out.
    int nextUntrackedId_ = 0x40000000;
};
