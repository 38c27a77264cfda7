/*
 * Keeps the ordered list of GPS logs together with its selection, its counts and the tracks shown
 * on the map. Calls from the program, the map and the content list change this state under
 * listLock_, and listeners hear of it through posted events, except for the end of matching, which
 * is fired directly. Changes to the list are gathered in pending_, then copied into an event and
 * cleared. Methods call one another with listLock_ held, so it must be re-entrant. countLock_
 * guards only the matched count and may be taken inside listLock_, not around it.
 */
#include "model/CLogManager.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "cartela/MapResult.h"
#include "foundation/XpFileOperation.h"
#include "model/CEvent_LogDataChanged.h"
#include "model/CEvent_LogMatched.h"
#include "model/CEvent_LogSelected.h"
#include "model/CEvent_LogSetEmpty.h"
#include "model/CEvent_LogSetUpdate.h"
#include "model/CEvent_LogValidateCountChanged.h"
#include "model/CScopedLock.h"
#include "model/IImportFileNotify.h"
#include "model/IMatchingMonitor.h"
#include "model/LogRefusalReport.h"

using Cartela::Map::LogTrack::ILogTrackEvent;
using Cartela::Map::LogTrack::ILogTrackManagerEvent;

namespace
{

// Shared by all managers in the process. While it is null, Post destroys the events it is given.
std::atomic<IEventHandler*> logEventHandler{nullptr};

// Flags the callers give to logs the user adds during this run.
constexpr int8_t kClearedOnRegister = LogHeader::kFlagAddedThisRun;

// Logs with equal local starts keep the order they came in, so the caller's input order decides
// ties.
void StableSortByLocalStart(std::vector<CLogContent*>& logs)
{
    std::stable_sort(logs.begin(), logs.end(),
                     [](CLogContent* a, CLogContent* b)
                     { return a->GetHeader()->GetLocalStart() < b->GetHeader()->GetLocalStart(); });
}

// True for a log whose load was tried and left no points in its cache. A log that was never loaded
// gives false here and in IsLoadedWithPoints, so neither is the opposite of the other.
bool IsLoadedWithoutPoints(CLogContent* log)
{
    bool loaded = false;
    bool hasPoints = false;
    log->GetLoadState(&loaded, &hasPoints);
    return loaded && !hasPoints;
}

bool IsLoadedWithPoints(CLogContent* log)
{
    bool loaded = false;
    // Must start as false, because GetLoadState leaves it unwritten for a log that is not loaded
    // yet.
    bool hasPoints = false;
    log->GetLoadState(&loaded, &hasPoints);
    return loaded && hasPoints;
}

} // namespace

CLogManager::CLogManager() = default;

// Unsubscribes so that the track manager does not call a destroyed listener. The track manager
// must still exist here unless it was replaced or set to null before.
CLogManager::~CLogManager()
{
    if (trackManager_ != nullptr)
    {
        trackManager_->RemoveListener(this);
    }
}

void CLogManager::SetLogEventHandler(IEventHandler* handler)
{
    logEventHandler.store(handler);
}

// A log takes this pointer when it is created and logs already listed keep theirs, so the strategy
// has to be set before logs are added.
void CLogManager::SetStrategy(ILogMachingStrategy* strategy)
{
    CScopedLock lock(&listLock_);
    strategy_ = strategy;
}

void CLogManager::SetContentProvider(IContentProvider* provider)
{
    contentProvider_.store(provider);
}

// Moves the subscription along with the pointer. Setting the same manager twice does not subscribe
// twice, and null just detaches from the old one.
void CLogManager::SetLogTrackManager(ILogTrackManager* manager)
{
    CScopedLock lock(&listLock_);
    if (trackManager_ != nullptr && trackManager_ != manager)
    {
        trackManager_->RemoveListener(this);
    }
    if (manager != nullptr && manager != trackManager_)
    {
        manager->AddListener(this);
    }
    trackManager_ = manager;
}

// Takes no lock on purpose: LoadLogDB holds listLock_ for the whole load, so waiting for it would
// delay the cancel until the load is over.
void CLogManager::CancelLoadLogDB()
{
    cancelLoad_.store(true);
}

// ---- posting -------------------------------------------------------------------------

void CLogManager::Post(IFCommand* command, bool toPool)
{
    // Ownership is taken first, so the command is freed even when no handler is set.
    std::unique_ptr<IFCommand> owned(command);
    if (IEventHandler* handler = logEventHandler.load())
    {
        handler->Post(std::move(owned), toPool);
    }
}

void CLogManager::PostPendingChange()
{
    Post(CEvent_LogSetUpdate::Create(&observers_, pending_));
    // The event holds its own copy by now. A caller with a second change to announce has to fill
    // in the kind and the lists again.
    pending_.Clear();
}

// ---- observers and plain queries -----------------------------------------------------

void CLogManager::AddLogContentEvent(ILogContentEvent* listener)
{
    observers_.Add(listener);
}

void CLogManager::RemoveLogContentEvent(ILogContentEvent* listener)
{
    observers_.Remove(listener);
}

int CLogManager::GetCount()
{
    CScopedLock lock(&listLock_);
    return logs_.GetCount();
}

ILogContent* CLogManager::GetLogAt(int position, int* id, bool load, bool* ok)
{
    // Held across both lookups, so the position cannot come to mean another log between them.
    CScopedLock lock(&listLock_);
    const int found = logs_.GetIdAt(position);
    if (id != nullptr)
    {
        *id = found;
    }
    return GetLog(found, nullptr, load, ok);
}

// Finds a log and, when load is set, makes sure that a load was tried. ok is written only for a
// log that was found with load set. The pointer belongs to the list and is good only until the log
// is removed.
ILogContent* CLogManager::GetLog(int id, int* position, bool load, bool* ok)
{
    CScopedLock lock(&listLock_);
    CLogContent* log = nullptr;
    const bool found = logs_.Get(id, &log);
    if (position != nullptr)
    {
        *position = found ? logs_.GetIndex(id) : -1;
    }
    if (!found || !load)
    {
        return found ? log : nullptr;
    }
    bool loaded = false;
    bool hasPoints = false;
    log->GetLoadState(&loaded, &hasPoints);
    if (!loaded)
    {
        bool loadedNow = false;
        log->LoadAndShowPoints(&loadedNow);
        // Only a first load that succeeds raises the count; asking again for a loaded log leaves
        // it alone.
        if (loadedNow)
        {
            IncValidCount();
        }
        hasPoints = loadedNow;
    }
    if (ok != nullptr)
    {
        *ok = hasPoints;
    }
    return log;
}

// Compares paths exactly, including case. If several logs had the same path, the one with the
// lowest id would be returned.
ILogContent* CLogManager::FindLogByPath(const wchar_t* path)
{
    if (path == nullptr)
    {
        return nullptr;
    }
    CScopedLock lock(&listLock_);
    for (int id : IdsInIdOrder())
    {
        CLogContent* log = nullptr;
        if (logs_.Get(id, &log) &&
            std::wcsncmp(log->GetHeader()->path, path, LogHeader::kPathSize) == 0)
        {
            return log;
        }
    }
    return nullptr;
}

// Gives walks over the logs an order that does not depend on how the list is sorted at the moment.
std::vector<int> CLogManager::IdsInIdOrder()
{
    std::vector<int> ids = logs_.GetIds();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The content manager takes its list lock before this one, so its list is asked only
// while this manager's list lock is not held.
bool CLogManager::HasContents()
{
    // Read once, so the null test and the call use the same provider even if it is exchanged
    // meanwhile.
    IContentProvider* provider = contentProvider_.load();
    return provider != nullptr && provider->GetCount() != 0;
}

// Uses its own lock, so the count can be read without waiting for a long load under listLock_.
int CLogManager::GetMatchedLogCount()
{
    CScopedLock lock(&countLock_);
    return matchedCount_;
}

int CLogManager::GetValidLogCount()
{
    CScopedLock lock(&listLock_);
    return validCount_;
}

// ---- creating and adding logs --------------------------------------------------------

CLogContent* CLogManager::CreateLogContent(const LogHeader& record, ILogVersionParser* reader,
                                           bool loadNow)
{
    // The log is the list's once listed; until then it goes with `owned`.
    auto owned = std::make_unique<CLogContent>(reader, record);
    // Stays usable after the list has taken ownership, since only the owner changes and not the
    // object.
    CLogContent* log = owned.get();
    log->SetStrategy(strategy_);
    // The track comes before loading and listing: the log takes its id from it, and its points are
    // drawn into it.
    ILogTrack* track = nullptr;
    // Without the map library the logs are still listed and matched, only not drawn.
    if (trackManager_ == nullptr)
    {
        // Ids are counted up here because there is no track to supply one.
        log->SetUntrackedId(nextUntrackedId_++);
    }
    else
    {
        int32_t reserved = 0;
        const std::wstring name(record.name);
        if (trackManager_->CreateLogTrack(&track, &reserved, record.bias, &name) !=
                Cartela::Map::kMapOk ||
            track == nullptr)
        {
            return nullptr;
        }
        log->SetTrack(track);
    }
    // Undoes the track on the later failure paths, so that no track stays on the map without a
    // listed log. A non-null track implies a track manager, hence no test for one.
    auto dropTrack = [&]
    {
        if (track != nullptr)
        {
            trackManager_->RemoveLogTrack(track);
        }
    };
    if (loadNow)
    {
        bool ok = false;
        log->LoadAndShowPoints(&ok);
        if (!ok)
        {
            dropTrack();
            return nullptr;
        }
        IncValidCount();
    }
    // After every log that starts at the same time or earlier.
    const int position = logs_.InsertSorted(
        log->GetId(), std::move(owned),
        [](CLogContent* added, CLogContent* existing)
        { return existing->GetHeader()->startTime > added->GetHeader()->startTime; });
    // A negative position means that the list did not take the log.
    if (position < 0)
    {
        dropTrack();
        return nullptr;
    }
    return log;
}

// Adds each file in turn and announces all additions in one event. One success is enough for S_OK:
// with one good file, one unreadable and one whose path is too long, the result is S_OK,
// someFailed is true because of the unreadable one, and the event names one log.
HRESULT CLogManager::AddLogs(const std::vector<XpString>& paths, int biasMinutes, int flags)
{
    CScopedLock lock(&listLock_);
    HRESULT result = E_FAIL;
    bool someFailed = false;
    pending_.Clear();
    pending_.kind = LogSetChange::kAdded;
    // OnContentMatchingEnd compares against this to see whether matching changed the number of
    // matched logs since the add.
    matchedCountAtAdd_.store(GetMatchedLogCount());
    for (const XpString& path : paths)
    {
        // Skipped paths do not set someFailed; a path that is too long is reported by
        // FitsLogDatabase itself.
        if (path.IsEmpty() || !FitsLogDatabase(path))
        {
            continue;
        }
        if (AddLogFile(path, biasMinutes, flags))
        {
            result = S_OK;
        }
        else
        {
            someFailed = true;
            // Named, so the user learns which log was turned away and its importer can
            // take its copy back out of the log folder.
            ReportRefusedLog(path);
            ReportFileResult(ImportFileResult::kNotALog, path);
        }
    }
    if (result == E_FAIL)
    {
        pending_.Clear();
    }
    else
    {
        PostPendingChange();
    }
    if (importNotify_ != nullptr)
    {
        importNotify_->OnLogsAdded(someFailed);
    }
    // HasContents must not run under listLock_, so the lock is given up before the end of the
    // scope.
    lock.Unlock();
    if (!HasContents())
    {
        ShowTracksDefault(true);
    }
    return result;
}

// Tries out the database format on a record that holds nothing but the path, and throws the
// formatted line away. A file that could be listed but not saved is thus refused before it is
// read.
bool CLogManager::FitsLogDatabase(const XpString& path)
{
    LogHeader probe;
    std::string line;
    if (probe.SetPath(path) && DBManager::FormatRecord(probe, &line))
    {
        return true;
    }
    ReportFileResult(ImportFileResult::kPathTooLong, path);
    return false;
}

void CLogManager::ReportFileResult(int code, const XpString& path)
{
    if (importNotify_ != nullptr)
    {
        // Lives on the stack, so the sink may use the address only during the call.
        const ImportFileResult result{code, path, 0};
        importNotify_->OnFileResult(&result);
    }
}

// Checks the file, builds and loads the new log, and only then removes an older log of the same
// path. A failure at any step therefore leaves the older log listed.
bool CLogManager::AddLogFile(const XpString& path, int biasMinutes, int flags)
{
    ILogVersionParser* reader = readers_.GetReaderForFile(path);
    if (reader == nullptr)
    {
        return false;
    }
    LogHeader header;
    LogReaderFactory::ReadFirstLine(path, header);
    if (Failed(reader->CheckFile(path, &header)))
    {
        return false;
    }
    // Added after the check, so the caller's flags join those already in the header.
    header.flags = static_cast<int8_t>(header.flags | flags);
    header.bias = biasMinutes;
    // Looked up before the new log is listed, because from then on two logs share this path.
    CLogContent* old = static_cast<CLogContent*>(FindLogByPath(path.GetString()));
    if (old != nullptr)
    {
        // The same file again is the same log (the importer keeps a different log of
        // that name apart): it keeps what the user set for it, above all its fine-tuned
        // time zone, which the matches of its pictures rest on.
        header.bias = old->GetHeader()->bias;
        header.SetName(old->GetHeader()->GetName());
    }
    CLogContent* added = CreateLogContent(header, reader, true);
    if (added == nullptr)
    {
        return false;
    }
    if (old != nullptr)
    {
        ReplaceOldLog(old);
    }
    // Recorded after the old log has left, so that its place is not counted: with the old log at 0
    // and the new one at 1, the new one is announced at 0.
    pending_.ids.push_back(added->GetId());
    pending_.positions.push_back(logs_.GetIndex(added->GetId()));
    return true;
}

// The same file added again: the new log takes the old one's place.
void CLogManager::ReplaceOldLog(CLogContent* old)
{
    // Asked while the track still exists, since a log is matched when its track has markers.
    if (old->HasMatchedContents())
    {
        DropMatchedCount(1);
    }
    const int id = old->GetId();
    if (id == -1)
    {
        return;
    }
    // Read before the removal destroys the log; the id was copied above for the same reason.
    const bool hadPoints = IsLoadedWithPoints(old);
    if (trackManager_ != nullptr)
    {
        trackManager_->RemoveLogTrackById(id);
    }
    logs_.Remove(id);
    if (hadPoints)
    {
        // The new log was counted when it loaded, so replacing a lone log goes from 2 back to 1
        // and no zero is announced. Null is passed because the old log no longer exists.
        DecValidCount(nullptr);
    }
}

// Lists a stored log and appends it to pending_ without clearing or posting; LoadLogDB clears
// before its load and posts once afterwards. The caller's record is changed on the way.
void CLogManager::AddLogFromRecord(LogHeader* record, bool load, bool* loaded)
{
    if (record == nullptr)
    {
        return;
    }
    CScopedLock lock(&listLock_);
    const XpString path = record->GetPath();
    ILogVersionParser* reader = readers_.GetReaderForFile(path);
    // Here the old log goes before the new one is created, unlike in AddLogFile.
    if (ILogContent* old = FindLogByPath(record->path); old != nullptr)
    {
        const int id = old->GetId();
        if (trackManager_ != nullptr)
        {
            trackManager_->RemoveLogTrackById(id);
        }
        logs_.Remove(id);
    }
    // A log that comes from a record was not added in this run, whatever its stored flags say.
    record->flags = static_cast<int8_t>(record->flags & ~kClearedOnRegister);
    LogReaderFactory::ReadFirstLine(path, *record);
    // Without a reader a load would fail and the log would be dropped, so it is listed unloaded
    // instead.
    CLogContent* log = CreateLogContent(*record, reader, load && reader != nullptr);
    if (loaded != nullptr)
    {
        *loaded = load;
    }
    if (log != nullptr)
    {
        pending_.ids.push_back(log->GetId());
        pending_.positions.push_back(logs_.GetIndex(log->GetId()));
    }
}

// ---- the database --------------------------------------------------------------------

HRESULT CLogManager::OpenLogDB(const wchar_t* path)
{
    CScopedLock lock(&listLock_);
    return database_.Open(path);
}

void CLogManager::CloseLogDB()
{
    CScopedLock lock(&listLock_);
    database_.Close();
}

int CLogManager::SaveLogDB()
{
    // Held during the write, so the list cannot change while the database goes through it.
    CScopedLock lock(&listLock_);
    const XpError written = database_.RewriteAll(this);
    if (written == XP_S_OK)
        return 0;
    // Callers only learn that the save failed; the reason goes to the diagnostic output.
    std::fprintf(stderr, "trailmark: the log list could not be saved (error 0x%X)\n",
                 static_cast<unsigned>(written));
    return E_FAIL;
}

// Loads the stored list and announces it in one event, whose flags can report an empty database
// and missing files together. The count is written even when the load was cancelled.
int CLogManager::LoadLogDB(unsigned* count)
{
    CScopedLock lock(&listLock_);
    pending_.Clear();
    pending_.kind = LogSetChange::kDatabaseLoaded;
    pending_.loadFlags = 0;
    unsigned found = 0;
    const int result = database_.LoadAll(&found, cancelLoad_, this);
    if (count != nullptr)
    {
        *count = found;
    }
    // A cancelled load announces nothing and returns 0.
    if (cancelLoad_.load())
    {
        pending_.Clear();
        return 0;
    }
    if (found == 0)
    {
        pending_.loadFlags |= LogSetChange::kDatabaseEmpty;
    }
    if (result == DBManager::kLoadSomeMissing)
    {
        pending_.loadFlags |= LogSetChange::kStoredFileMissing;
    }
    PostPendingChange();
    // The first log with points has announced itself through IncValidCount. With none, this call
    // leaves the count at 0 and posts that zero, so listeners get a count either way.
    if (validCount_ == 0)
    {
        DecValidCount(nullptr);
    }
    return result;
}

// ---- removing and merging ------------------------------------------------------------

int CLogManager::RemoveLogAt(int position, bool deleteFile)
{
    // The position is turned into an id under the same lock as the removal, so no other log can
    // slip into its place.
    CScopedLock lock(&listLock_);
    return RemoveLog(logs_.GetIdAt(position), deleteFile);
}

int CLogManager::RemoveLog(int id, bool deleteFile)
{
    CScopedLock lock(&listLock_);
    return RemoveLogInternal(id, deleteFile, true, false);
}

// The file goes to the recycle bin before anyone hears of the removal, so a failed
// delete leaves the log listed and announces nothing.
XpError CLogManager::RemoveLogInternal(int id, bool deleteFile, bool notify, bool merging)
{
    int position = -1;
    auto* log = static_cast<CLogContent*>(GetLog(id, &position, false, nullptr));
    // An unknown id counts as removed already.
    if (log == nullptr)
    {
        return XP_S_OK;
    }
    if (deleteFile)
    {
        const XpError result =
            XpDeletePathWithProgress(log->GetHeader()->GetPath(), true, false, nullptr);
        if (result != XP_S_OK)
        {
            return result;
        }
    }
    // During a merge MergeLogs posts its own events and corrects the counts itself, so both are
    // left out here.
    const bool announce = notify && !merging;
    if (announce)
    {
        pending_.Clear();
        pending_.kind = LogSetChange::kRemoving;
        pending_.ids.push_back(id);
        pending_.positions.push_back(position);
        PostPendingChange();
    }
    if (!merging)
    {
        if (log->HasMatchedContents())
        {
            DropMatchedCount(1);
            // Carries the position from before the removal, as the log has none afterwards.
            Post(CEvent_LogMatched::Create(&observers_, LogRef{id, position}, false));
        }
        // If the last log with points is leaving, another is loaded first. The count then goes 1,
        // 2, 1 and listeners never hear a zero; if no other log loads, it drops to 0 and that is
        // posted.
        if (validCount_ == 1)
        {
            LoadNextFrom(position);
        }
        DecValidCount(log);
    }
    // Destroys the log, so everything below works with the saved id and position.
    logs_.Remove(id);
    const bool empty = logs_.GetCount() == 0;
    if (announce)
    {
        pending_.kind = empty ? LogSetChange::kRemovedNowEmpty : LogSetChange::kRemovedSomeLeft;
        pending_.ids.push_back(id);
        pending_.positions.push_back(position);
        PostPendingChange();
    }
    if (trackManager_ != nullptr)
    {
        trackManager_->RemoveLogTrackById(id);
    }
    if (notify && empty)
    {
        Post(CEvent_LogSetEmpty::Create(&observers_));
    }
    // With no logs left, neither the selected id nor the count may refer to the ones that are
    // gone.
    if (empty)
    {
        selectedId_ = -1;
        validCount_ = 0;
    }
    return XP_S_OK;
}

// Loads the first log that yields points, going from the place after position to the end and then
// from the start up to it. With five logs and position 2 the order is 3, 4, 0, 1; the log at
// position itself is left out.
bool CLogManager::LoadNextFrom(int position)
{
    auto tryRange = [this](int from, int to)
    {
        for (int at = from; at < to; ++at)
        {
            CLogContent* log = nullptr;
            if (!logs_.GetAt(at, &log))
            {
                return false;
            }
            bool ok = false;
            log->LoadAndShowPoints(&ok);
            if (ok)
            {
                IncValidCount();
                return true;
            }
        }
        return false;
    };
    return tryRange(position + 1, logs_.GetCount()) || tryRange(0, position);
}

// Merges the log at the second position into the one at the first. Returns 1 without announcing
// anything if a position holds no log or both name the same one, otherwise the result of the file
// work.
int CLogManager::MergeLogs(int positionA, int positionB)
{
    CScopedLock lock(&listLock_);
    const int idA = logs_.GetIdAt(positionA);
    const int idB = logs_.GetIdAt(positionB);
    if (idA == -1 || idB == -1 || idA == idB)
    {
        return 1;
    }
    // Needed twice, because posting the begin event empties the lists. Both events carry the
    // positions from before the merge.
    auto addEntries = [&]
    {
        pending_.ids.insert(pending_.ids.end(), {idA, idB});
        pending_.positions.insert(pending_.positions.end(), {positionA, positionB});
    };
    pending_.Clear();
    pending_.kind = LogSetChange::kMergeBegins;
    addEntries();
    PostPendingChange();
    pending_.kind = LogSetChange::kMergeEnded;

    CLogContent* logA = nullptr;
    CLogContent* logB = nullptr;
    logs_.Get(idA, &logA);
    logs_.Get(idB, &logB);
    // Counted before the merge, since removing B destroys it and takes its track along.
    const int matched = (logA->HasMatchedContents() ? 1 : 0) + (logB->HasMatchedContents() ? 1 : 0);
    const int withPoints = (IsLoadedWithPoints(logA) ? 1 : 0) + (IsLoadedWithPoints(logB) ? 1 : 0);

    // The log picked first lives on; the file work puts the points in time order.
    const int result = database_.MergeLogFiles(positionA, positionB, this);
    if (result != 0)
    {
        pending_.Clear();
        return result;
    }
    addEntries();
    // Only B's entry goes here (the merge took care of its file): without a file to
    // delete the removal cannot fail.
    (void)RemoveLogInternal(idB, false, true, true);
    // Done here for both logs, because RemoveLogInternal leaves the counts alone when merging.
    DropMatchedCount(matched);
    PostPendingChange();
    // Each of the two that had points is taken out of the count: if both had and the count was 5,
    // it ends at 3.
    for (int i = 0; i < withPoints; ++i)
    {
        DecValidCount(nullptr);
    }
    return 0;
}

// ---- counts --------------------------------------------------------------------------

void CLogManager::IncValidCount()
{
    // Only the step from 0 to 1 is posted; later rises are silent, so listeners learn that there
    // are logs with points, not how many.
    if (validCount_++ == 0)
    {
        Post(CEvent_LogValidateCountChanged::Create(&observers_, validCount_));
    }
}

// With a log given, lowers the count only if that log has points. Null lowers it unconditionally,
// for a log that is gone already. A count of 0 stays there and is posted again, which some callers
// use to announce the zero.
void CLogManager::DecValidCount(CLogContent* log)
{
    if (log != nullptr && !IsLoadedWithPoints(log))
    {
        return;
    }
    if (validCount_ > 0)
    {
        --validCount_;
    }
    if (validCount_ == 0)
    {
        Post(CEvent_LogValidateCountChanged::Create(&observers_, 0));
    }
}

void CLogManager::DropMatchedCount(int by)
{
    CScopedLock lock(&countLock_);
    // Held at 0, so a repeated or late drop cannot make the count negative.
    matchedCount_ = std::max(0, matchedCount_ - by);
}

bool CLogManager::HasMatchedLogs()
{
    CScopedLock lock(&countLock_);
    return matchedCount_ != 0;
}

// ---- choosing and ordering -----------------------------------------------------------

ILogContent* CLogManager::ChooseLogForTime(double captureTime, IMatchingMonitor* monitor,
                                           bool* cancelled)
{
    // Held until the strategy has chosen, so no candidate can be removed while it is being looked
    // at.
    CScopedLock lock(&listLock_);
    std::vector<CLogContent*> candidates;
    for (int id : IdsInIdOrder())
    {
        CLogContent* log = nullptr;
        // Logs not loaded yet stay in, as they may still turn out to have points.
        if (logs_.Get(id, &log) && !IsLoadedWithoutPoints(log))
        {
            candidates.push_back(log);
        }
    }
    bool stop = false;
    // Gives the user a chance to cancel before the strategy starts. cancelled is only ever set to
    // true here, so the caller has to initialise it.
    if (monitor != nullptr)
    {
        monitor->ReportProgress(0, &stop);
    }
    if (stop)
    {
        if (cancelled != nullptr)
        {
            *cancelled = true;
        }
        return nullptr;
    }
    if (strategy_ == nullptr)
    {
        return nullptr;
    }
    // The candidates come in id order, so of two logs with the same local start the one with the
    // lower id goes first.
    StableSortByLocalStart(candidates);
    // The strategy takes interface pointers, and a vector of one pointer type does not convert to
    // a vector of another.
    const std::vector<ILogContent*> logs(candidates.begin(), candidates.end());
    return strategy_->ChooseLog(logs, captureTime, monitor, cancelled);
}

// Puts matched logs before the others, each group by local start. With A unmatched at 10, B
// matched at 20 and C unmatched at 5, the order becomes B, C, A.
void CLogManager::SortLogs()
{
    CScopedLock lock(&listLock_);
    std::vector<CLogContent*> matched;
    std::vector<CLogContent*> others;
    for (int id : logs_.GetIds())
    {
        CLogContent* log = nullptr;
        logs_.Get(id, &log);
        (log->HasMatchedContents() ? matched : others).push_back(log);
    }
    StableSortByLocalStart(matched);
    StableSortByLocalStart(others);
    std::vector<int> order;
    for (CLogContent* log : matched)
    {
        order.push_back(log->GetId());
    }
    for (CLogContent* log : others)
    {
        order.push_back(log->GetId());
    }
    // Each id went into exactly one of the groups, so the new order neither loses nor repeats a
    // log.
    logs_.SetOrder(std::move(order));
}

// Overwrites the header of a listed log. A new start time does not move the log in the list; that
// takes a call to SortLogs. Null data or a position without a log is ignored.
void CLogManager::SetLogData(int position, LogHeader* data, bool flag)
{
    if (data == nullptr)
    {
        return;
    }
    CScopedLock lock(&listLock_);
    CLogContent* log = nullptr;
    if (!logs_.GetAt(position, &log))
    {
        return;
    }
    LogHeader* header = log->GetHeader();
    header->flags = data->flags;
    std::copy(std::begin(data->path), std::end(data->path), header->path);
    std::copy(std::begin(data->name), std::end(data->name), header->name);
    header->startTime = data->startTime;
    header->endTime = data->endTime;
    header->bias = data->bias;
    Post(CEvent_LogDataChanged::Create(&observers_,
                                       LogChange{log->GetId(), position, flag ? 1 : 0}));
}

// ---- selection -----------------------------------------------------------------------

ILogContent* CLogManager::SelectLog(int id)
{
    // Asked before the lock below, as HasContents requires, and handed down from here.
    const bool contents = HasContents();
    CScopedLock lock(&listLock_);
    if (id == -1)
    {
        SelectLogInternal(-1, true, contents);
        return nullptr;
    }
    bool ok = false;
    ILogContent* log = GetLog(id, nullptr, true, &ok);
    // A log whose points fail to load is still selected; an unknown id leaves the selection as it
    // was.
    if (log != nullptr)
    {
        SelectLogInternal(id, true, contents);
    }
    return log;
}

// Runs under the caller's listLock_. selectOnMap is false when the map itself made the selection,
// so it is not told again. An id of -1 clears the selection.
void CLogManager::SelectLogInternal(int id, bool selectOnMap, bool contents)
{
    if (id != selectedId_)
    {
        // Set before the tracks are redrawn, because ShowMatchedTracks spares the selected track
        // from hiding.
        selectedId_ = id;
        Post(CEvent_LogSelected::Create(&observers_, LogRef{id, logs_.GetIndex(id)}, true));
        if (contents && HasMatchedLogs())
        {
            ShowMatchedTracks(false);
        }
        else
        {
            ShowTracksDefault(false);
        }
        if (selectOnMap && trackManager_ != nullptr)
        {
            trackManager_->SelectLogTrack(id);
            // Comes after the redraw, which may just have hidden this track.
            trackManager_->ShowLogTracks({id}, true, false);
        }
        return;
    }
    // Selecting the same log again posts nothing and only repeats the selection on the map.
    if (selectOnMap && trackManager_ != nullptr)
    {
        trackManager_->SelectLogTrack(id);
    }
}

// Takes no lock; the caller must hold listLock_ and have asked HasContents before taking it.
ILogContent* CLogManager::SelectLogAt(int position, bool contents)
{
    const int id = logs_.GetIdAt(position);
    bool ok = false;
    ILogContent* log = id != -1 ? GetLog(id, nullptr, true, &ok) : nullptr;
    if (log != nullptr)
    {
        SelectLogInternal(id, true, contents);
    }
    return log;
}

// Moves the selection by step without wrapping round. With five logs and position 4, a step of 1
// gives 5, so log 4 is selected again and moved stays false.
ILogContent* CLogManager::SelectStep(bool* moved, int step)
{
    const bool contents = HasContents();
    CScopedLock lock(&listLock_);
    if (moved != nullptr)
    {
        *moved = false;
    }
    const int count = logs_.GetCount();
    if (count == 0)
    {
        return nullptr;
    }
    const int position = logs_.GetIndex(selectedId_);
    int target = position + step;
    // With nothing selected, a step in either direction starts at the first log.
    if (position == -1)
    {
        target = 0;
    }
    else if (target < 0 || target >= count)
    {
        return SelectLogAt(position, contents);
    }
    ILogContent* log = SelectLogAt(target, contents);
    if (moved != nullptr)
    {
        *moved = true;
    }
    return log;
}

ILogContent* CLogManager::SelectNextLog(bool* moved)
{
    return SelectStep(moved, 1);
}

ILogContent* CLogManager::SelectPreviousLog(bool* moved)
{
    return SelectStep(moved, -1);
}

// Loads the points of the selected log if that was not tried before; null when nothing is
// selected.
ILogContent* CLogManager::GetSelectedLog()
{
    CScopedLock lock(&listLock_);
    return GetLog(selectedId_, nullptr, true, nullptr);
}

int CLogManager::GetSelectedId()
{
    CScopedLock lock(&listLock_);
    return selectedId_;
}

int CLogManager::GetSelectedIndex()
{
    CScopedLock lock(&listLock_);
    return logs_.GetIndex(selectedId_);
}

// ---- small settings ------------------------------------------------------------------

void CLogManager::SetImportFileNotify(IImportFileNotify* sink)
{
    CScopedLock lock(&listLock_);
    importNotify_ = sink;
}

void CLogManager::ClearImportFileNotify()
{
    CScopedLock lock(&listLock_);
    importNotify_ = nullptr;
}

void CLogManager::EnablePointCache()
{
    CLogContent::EnablePointCache();
}

// The logs stay marked as loaded, so they count as loaded without points from then on and
// ChooseLogForTime passes them over.
void CLogManager::ReleasePointCaches()
{
    CScopedLock lock(&listLock_);
    for (int id : logs_.GetIds())
    {
        CLogContent* log = nullptr;
        if (logs_.Get(id, &log))
        {
            log->ClearPointCache();
        }
    }
}

// ---- tracks on the map ---------------------------------------------------------------

void CLogManager::ShowTracks(const std::vector<int>& shown, const std::vector<int>& hidden,
                             bool fitScope)
{
    if (trackManager_ == nullptr)
    {
        return;
    }
    // Only the tracks to be shown may move the map; hiding never does.
    trackManager_->ShowLogTracks(shown, true, fitScope);
    trackManager_->ShowLogTracks(hidden, false, false);
}

// Shows every matched log and hides the rest, except for the selected one, which keeps its present
// state.
void CLogManager::ShowMatchedTracks(bool fitScope)
{
    CScopedLock lock(&listLock_);
    std::vector<int> shown;
    std::vector<int> hidden;
    for (int id : IdsInIdOrder())
    {
        CLogContent* log = nullptr;
        logs_.Get(id, &log);
        if (log->HasMatchedContents())
        {
            shown.push_back(id);
        }
        else if (id != selectedId_)
        {
            hidden.push_back(id);
        }
    }
    ShowTracks(shown, hidden, fitScope);
}

// Shows up to kDefaultShownTracks logs that have points, taken from the end of the list, and hides
// all others. Logs not tried yet are loaded on the way.
void CLogManager::ShowTracksDefault(bool fitScope)
{
    CScopedLock lock(&listLock_);
    // Without a log with points the tracks stay as they are and only the zero count is posted
    // again.
    if (validCount_ == 0)
    {
        DecValidCount(nullptr);
        return;
    }
    std::vector<int> shown;
    std::vector<int> hidden;
    for (int position = logs_.GetCount() - 1; position >= 0; --position)
    {
        CLogContent* log = nullptr;
        if (!logs_.GetAt(position, &log))
        {
            continue;
        }
        bool hasPoints = false;
        // Once enough tracks are found, hasPoints stays false for the rest, so they are hidden
        // without being loaded.
        if (shown.size() < static_cast<std::size_t>(kDefaultShownTracks))
        {
            bool loaded = false;
            log->GetLoadState(&loaded, &hasPoints);
            if (!loaded)
            {
                // Shown because it has points, not counted: the count follows the list.
                log->LoadAndShowPoints(&hasPoints);
            }
        }
        (hasPoints ? shown : hidden).push_back(log->GetId());
    }
    ShowTracks(shown, hidden, fitScope);
    // Done last, when the tracks to be left out are hidden already.
    if (fitScope && trackManager_ != nullptr)
    {
        trackManager_->FitScopeToTracks();
    }
}

// Matched tracks take precedence, but only while there are contents; the map is fitted only in the
// default view.
void CLogManager::RefreshTracks(int)
{
    const bool contents = HasContents();
    CScopedLock lock(&listLock_);
    if (contents && HasMatchedLogs())
    {
        ShowMatchedTracks(false);
    }
    else
    {
        ShowTracksDefault(true);
    }
}

void CLogManager::ShowSelectedTrack()
{
    CScopedLock lock(&listLock_);
    if (selectedId_ != -1 && trackManager_ != nullptr)
    {
        trackManager_->ShowLogTracks({selectedId_}, true, false);
    }
}

// ---- map listeners -------------------------------------------------------------------

void CLogManager::OnLogTrackCreated(const void*, ILogTrack* track)
{
    if (track != nullptr)
    {
        // Through this subscription the track's matching and selection events reach OnMatched and
        // OnSelected.
        track->AddListener(this);
    }
}

void CLogManager::OnLogTrackRemoved(const void*, ILogTrack* track)
{
    if (track != nullptr)
    {
        track->RemoveListener(this);
    }
}

// Takes the two locks one after the other. Holding countLock_ while asking for listLock_ would
// reverse the order used elsewhere, as in RemoveLogInternal, and could deadlock.
void CLogManager::OnMatched(const void*, const LogTrackMatchEvent* event)
{
    if (event == nullptr || event->track == nullptr)
    {
        return;
    }
    int32_t id = -1;
    event->track->GetId(&id);
    int position = -1;
    {
        CScopedLock lock(&listLock_);
        position = logs_.GetIndex(id);
    }
    Post(CEvent_LogMatched::Create(&observers_, LogRef{id, position}, event->matched != 0));
    bool rose = false;
    {
        CScopedLock lock(&countLock_);
        // Only the values 1 and 0 change the count, though any value but 0 is posted as matched.
        if (event->matched == 1)
        {
            ++matchedCount_;
            rose = true;
        }
        else if (event->matched == 0)
        {
            matchedCount_ = std::max(0, matchedCount_ - 1);
        }
    }
    // Redrawn outside countLock_, because ShowMatchedTracks takes listLock_. A falling count does
    // not redraw.
    if (rose)
    {
        ShowMatchedTracks(false);
    }
}

void CLogManager::OnSelected(const void* sender, const LogTrackSelectEvent* event)
{
    // The program's own selections come back without sender; they are done already.
    if (sender == nullptr || event == nullptr)
    {
        return;
    }
    const bool contents = HasContents();
    CScopedLock lock(&listLock_);
    if (event->selected != 0)
    {
        SelectLogInternal(event->trackId, false, contents);
    }
    else if (event->trackId == selectedId_)
    {
        // Only the selected track can clear the selection. If 7 has been selected and the map then
        // reports 3 as deselected, the selection stays at 7.
        SelectLogInternal(-1, false, contents);
    }
}

void CLogManager::OnTimeOffsetChanged(const void*, int32_t, int32_t) {}

// Gives all matched logs the same time zone. If three matched logs have 60, 60 and 120 and the new
// value is 120, two are changed and posted one by one, followed by a single closing event.
void CLogManager::OnTimeZoneFinetune(int, int biasMinutes)
{
    CScopedLock lock(&listLock_);
    bool changed = false;
    for (int id : IdsInIdOrder())
    {
        CLogContent* log = nullptr;
        logs_.Get(id, &log);
        if (!log->HasMatchedContents() || log->GetHeader()->bias == biasMinutes)
        {
            continue;
        }
        log->GetHeader()->bias = biasMinutes;
        Post(CEvent_LogDataChanged::Create(&observers_, LogChange{id, logs_.GetIndex(id), 0}));
        changed = true;
    }
    if (changed)
    {
        // Names no log and goes to the pool, once for the whole change; it is left out if no log
        // changed.
        Post(CEvent_LogDataChanged::Create(&observers_, LogChange{-1, -1, 1}), true);
    }
}

// ---- content listener ----------------------------------------------------------------

void CLogManager::OnContentSelected(int, bool) {}
void CLogManager::OnContentDataChanged(int, int) {}
void CLogManager::OnContentAddBegin() {}
void CLogManager::OnContentAdded(int, int) {}
void CLogManager::OnContentRemoveBegin(int) {}
void CLogManager::OnContentRemoved(int) {}

void CLogManager::OnContentAddEnd(int)
{
    if (HasMatchedLogs())
    {
        ShowMatchedTracks(false);
    }
}

void CLogManager::OnContentSetEmpty()
{
    {
        // The scope ends before the tracks are redrawn, since that takes listLock_.
        CScopedLock lock(&countLock_);
        matchedCount_ = 0;
    }
    ShowTracksDefault(true);
    // The default view may have hidden the selected track, so it is shown again afterwards.
    ShowSelectedTrack();
}

void CLogManager::OnContentRemoveEnd(int)
{
    if (HasMatchedLogs())
    {
        ShowMatchedTracks(false);
        return;
    }
    // With contents left but no match the default view returns; with none left the other tracks
    // stay as they are.
    if (HasContents())
    {
        ShowTracksDefault(true);
    }
    ShowSelectedTrack();
}

// Only a reason of 0 may clear the selection or fire the matching result. The tracks are redrawn
// for any reason.
void CLogManager::OnContentMatchingEnd(int reason)
{
    const bool contents = HasContents();
    const bool matched = HasMatchedLogs();
    if (matched)
    {
        // The map moves only if the matched count differs from the one stored by AddLogs: 2 then
        // and 3 now fits the view, 2 and 2 leaves it.
        ShowMatchedTracks(reason == 0 && GetMatchedLogCount() != matchedCountAtAdd_.load());
    }
    else
    {
        ShowTracksDefault(true);
        if (reason == 0)
        {
            CScopedLock lock(&listLock_);
            // Uses the answer taken before the lock; with no log matched, the selection is
            // dropped.
            SelectLogInternal(-1, true, contents);
        }
    }
    ShowSelectedTrack();
    if (matched && reason == 0)
    {
        CScopedLock lock(&listLock_);
        // Called directly with listLock_ held, so the listeners run on this thread before the
        // method returns, and position and count belong to the same list.
        observers_.FireLogMatchingEnd(FirstMatchedPosition(), GetMatchedLogCount());
    }
}

// Returns the number of logs when none is matched, so 4 for a list of four. The caller must hold
// listLock_.
int CLogManager::FirstMatchedPosition()
{
    const int count = logs_.GetCount();
    for (int position = 0; position < count; ++position)
    {
        CLogContent* log = nullptr;
        if (logs_.GetAt(position, &log) && log->HasMatchedContents())
        {
            return position;
        }
    }
    return count;
}
