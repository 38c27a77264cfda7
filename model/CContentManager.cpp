#include "model/CContentManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <iterator>

#include "cartela/MapResult.h"
#include "foundation/XpDateTime.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpThread.h"
#include "media/XpGPSElement.h"
#include "model/CEvent_ContentDataChagned.h"
#include "model/CEvent_ContentMatchingEnd.h"
#include "model/CEvent_ContentReCalculate.h"
#include "model/CEvent_ContentRemoveEnd.h"
#include "model/CEvent_ContentSelected.h"
#include "model/CEvent_ContentSetEmpty.h"
#include "model/CScopedLock.h"
#include "model/ContentFileFactory.h"
#include "model/IContentAddMonitor.h"
#include "model/IContentReader.h"
#include "model/ILogContent.h"
#include "model/LogHeader.h"

namespace
{

std::atomic<IEventHandler*> contentEventHandler{nullptr};

constexpr int kLogFailureSeen = 0x80;
constexpr int kMatchLogFailed = 128;

// The match of a newly added file is not part of any pass, so a new pass must not cut
// it short: the file would be listed as matched without a position, and a pass that
// counted the list before the insert would never look at it again.
class AddMatchMonitor : public IMatchingMonitor
{
public:
    void IsCancelled(bool* cancelled) override { *cancelled = false; }
    void OnMatchingEnd(int) override {}
    void ReportProgress(int, bool* cancelled) override { *cancelled = false; }
};

// Lets the thread of a pass that was just told to stop run to its end.
void GiveUpProcessor()
{
    XpThread::Yield();
    XpThread::Sleep(0);
}

// Paths of equal capture times are ordered by lower-case folding.
int ComparePathsNoCase(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b)
    {
        const wint_t x = std::towlower(static_cast<wint_t>(*a));
        const wint_t y = std::towlower(static_cast<wint_t>(*b));
        if (x != y || x == 0)
        {
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
}

GeoPosition SignedPosition(const GPSLogPoint* point)
{
    if (point == nullptr)
    {
        return GeoPosition();
    }
    return point->position.ToGeoPosition();
}

// The message names the picture; the diagnostic output adds what the map said.
void ReportNoMarker(const XpString& path, int mapResult)
{
    if (mapResult == Cartela::Map::kMapOutOfMemory)
        std::fprintf(stderr, "trailmark: %s was not added: no memory for its map marker\n",
                     path.ToNarrow().GetString());
    else
        std::fprintf(stderr, "trailmark: %s was not added: the map refused its marker (0x%X)\n",
                     path.ToNarrow().GetString(), static_cast<unsigned>(mapResult));
}

bool HasPosition(int status)
{
    return status != ContentData::kNoPosition && status != ContentData::kNotMatched;
}

void SetUnsigned(double value, uint8_t* negativeFlag, double* magnitude)
{
    *negativeFlag = value < 0 ? 1 : 0;
    *magnitude = std::fabs(value);
}

} // namespace

CContentManager::CContentManager()
{
    passFinished_.SetState(true);
}

CContentManager::~CContentManager()
{
    if (IMarkerManager* markers = Markers())
    {
        markers->RemoveListener(this);
        // The markers outlive this manager when the engine is released after it.
        for (int id : contents_.GetIds())
        {
            IMarker* marker = nullptr;
            if (markers->Find(id, &marker) == Cartela::Map::kMapOk && marker != nullptr)
            {
                marker->RemoveListener(this);
            }
        }
    }
    if (!passFinished_.IsSet())
    {
        cancel_.store(true);
        // A bounded wait: a pass still running after it is left to end on its own.
        (void)passFinished_.TimedLock(kDestroyWaitSeconds);
    }
    pending_.SetLogProvider(nullptr);
    contents_.Clear();
}

void CContentManager::SetContentEventHandler(IEventHandler* handler)
{
    contentEventHandler.store(handler);
}

void CContentManager::Post(IFCommand* command, bool toPool)
{
    std::unique_ptr<IFCommand> owned(command);
    if (IEventHandler* handler = contentEventHandler.load())
    {
        handler->Post(std::move(owned), toPool);
    }
}

void CContentManager::SetLogDataProvider(ILogDataProvider* provider)
{
    logProvider_.store(provider);
    pending_.SetLogProvider(provider);
    if (provider != nullptr)
    {
        provider->EnablePointCache();
    }
}

void CContentManager::SetContentFileMaker(ContentFileMaker maker)
{
    std::lock_guard<std::mutex> lock(makerLock_);
    maker_ = std::move(maker);
}

// ---- listeners and plain accessors -------------------------------------------------

void CContentManager::AddContentEvent(IContentEvent* listener)
{
    if (listener != nullptr)
    {
        listeners_.Add(listener);
    }
}

void CContentManager::RemoveContentEvent(IContentEvent* listener)
{
    if (listener != nullptr)
    {
        listeners_.Remove(listener);
    }
}

// Every reader takes the list lock: adds, removals and passes change the list from
// other threads.
int CContentManager::GetCount()
{
    CScopedLock lock(&listLock_);
    return contents_.GetCount();
}

IContentFile* CContentManager::GetContentAt(int position)
{
    CScopedLock lock(&listLock_);
    IContentFile* content = nullptr;
    return contents_.GetAt(position, &content) ? content : nullptr;
}

IContentFile* CContentManager::GetContent(int id)
{
    CScopedLock lock(&listLock_);
    IContentFile* content = nullptr;
    return contents_.Get(id, &content) ? content : nullptr;
}

// Files matched for an add but not listed yet count: a log change must rematch them too.
bool CContentManager::HasContents()
{
    CScopedLock lock(&listLock_);
    return contents_.GetCount() > 0 || runPending_ > 0;
}

int CContentManager::GetIndex(int id)
{
    CScopedLock lock(&listLock_);
    return contents_.GetIndex(id);
}

int CContentManager::GetId(int position)
{
    CScopedLock lock(&listLock_);
    return contents_.GetIdAt(position);
}

IContentFile* CContentManager::GetSelectedContent()
{
    return GetContent(selectedId_.load());
}

ContentData* CContentManager::GetContentDataAt(int position)
{
    IContentFile* content = GetContentAt(position);
    return content != nullptr ? content->GetData() : nullptr;
}

int CContentManager::GetFinetuneMode()
{
    return finetuneDirection_.load();
}

bool CContentManager::ReadSelectedFromContentInfoXml(const XpString& contentsListXml,
                                                     std::vector<XpString>* files)
{
    return ContentFileFactory::ReadSelectedFromContentInfoXmlText(contentsListXml, files);
}

void CContentManager::ShowPendingMessages()
{
    pending_.ShowAll();
}

// ---- adding -------------------------------------------------------------------------

void CContentManager::AddFiles(const std::vector<XpString>& paths)
{
    AddFilesWithMonitor(paths, nullptr);
}

// Each file is read, matched and given its marker on its own; the files are listed in
// runs, each merged into the list in one pass. The listeners still hear of every listed
// file in the order of the paths, with the position it would have had if listed alone.
void CContentManager::AddFilesWithMonitor(const std::vector<XpString>& paths,
                                          IContentAddMonitor* monitor)
{
    listeners_.FireContentAddBegin();
    int bits = 0;
    std::vector<Prepared> run;
    ContentAddRefusals refused;
    const int total = static_cast<int>(paths.size());
    int done = 0;
    bool overLimit = false;
    for (const XpString& path : paths)
    {
        Prepared prepared{-1, nullptr, 0};
        // Once the map numbers no more pictures, the rest are not read only to be refused.
        const int result = overLimit ? int(kAddOverLimit) : AddFile(path, &prepared);
        overLimit = result == kAddOverLimit;
        if (logFailureSeen_.load() == kLogFailureSeen)
        {
            bits |= kAddLogFailed;
        }
        switch (result)
        {
        case kAddMatched:
        case kAddNoPosition:
        case kAddLogEnd:
            run.push_back(prepared);
            break;
        case kAddUnsupported:
        case kAddNotFound:
        case kAddFolder:
        case kAddOverLimit:
        case kAddNoMarker:
            refused.push_back({path, result});
            bits |= result;
            break;
        case kAddUnreadable:
            // Read without a capture time; the other causes of this bit name no file.
            if (prepared.named)
                refused.push_back({path, result});
            bits |= result;
            break;
        case kAddDuplicate:
            bits |= result;
            break;
        default:
            break;
        }
        if (static_cast<int>(run.size()) >= std::max(kShortestRun, GetCount() / 4))
        {
            ListRun(&run, &bits);
        }
        if (monitor != nullptr && !monitor->OnContentFileDone(++done, total))
        {
            break;
        }
    }
    ListRun(&run, &bits);
    // A pass that started while files waited in a run did not see them.
    if (rematchAfterRun_.exchange(false))
    {
        RequestMatching(rematchReason_.load());
    }
    FitMapToContents();
    if (!refused.empty())
        listeners_.FireContentAddRefused(refused);
    listeners_.FireContentAddEnd(bits);
    logFailureSeen_.store(0);
}

// Reads, matches and marks one file; on success the prepared content waits for its run.
int CContentManager::AddFile(const XpString& path, Prepared* prepared)
{
    // A path the record cannot hold whole would name another file.
    if (path.IsEmpty() || path.GetLength() >= ContentData::kPathCapacity)
    {
        return kAddUnreadable;
    }
    // The same file is refused however it is named: by the same text or, through another
    // link or another spelling on a case-folding card, by its identity on disk.
    const FileIdentity identity = ContentKeyIndex::IdentityOf(path);
    {
        CScopedLock lock(&listLock_);
        if (keys_.Find(path, identity) != -1)
        {
            return kAddDuplicate;
        }
    }
    int result = kAddMatched;
    std::shared_ptr<IContentFile> content = ReadContentFile(path, &result);
    if (content == nullptr)
    {
        prepared->named = true;
        return result == kAddUnsupported ? RefusalReason(path, result) : result;
    }
    CScopedLock lock(&listLock_);
    // Another add may have taken the file while this one was reading it.
    if (keys_.Find(path, identity) != -1)
    {
        return kAddDuplicate;
    }
    ContentData* data = content->GetData();
    AddMatchMonitor monitor;
    bool cancelled = false;
    int logId = -1;
    int match = MatchWithRetry(data, &logId, &monitor, &cancelled);
    content->SetMatchedLogId(logId);
    content->SetCaptureTime(data->captureTime);
    int markerId = -1;
    const int marked = CreateMarkerForContent(content.get(), logId, &markerId);
    if (marked == Cartela::Map::kMapIdsUsedUp)
    {
        // The map numbers at most 65,535 pictures in one run of the program.
        return kAddOverLimit;
    }
    if (marked != Cartela::Map::kMapOk)
    {
        ReportNoMarker(path, marked);
        return kAddNoMarker;
    }
    if (keys_.Has(markerId) || contents_.GetIndex(markerId) != -1)
    {
        // The map handed out an id that is taken already: the list index would break.
        if (IMarkerManager* markers = Markers())
        {
            markers->RemoveMarkerById(markerId);
        }
        return kAddUnreadable;
    }
    keys_.Add(markerId, path, identity);
    ++runPending_;
    match = match == kMatchLogFailed ? kAddMatched : match;
    *prepared = Prepared{markerId, content, match};
    return match;
}

// Lists a run of prepared files and tells the listeners, in the run's order.
void CContentManager::ListRun(std::vector<Prepared>* run, int* bits)
{
    if (run->empty())
    {
        return;
    }
    std::vector<std::pair<int, std::shared_ptr<IContentFile>>> entries;
    entries.reserve(run->size());
    for (const Prepared& prepared : *run)
    {
        entries.emplace_back(prepared.id, prepared.content);
    }
    std::vector<int> positions;
    {
        CScopedLock lock(&listLock_);
        contents_.InsertRun(entries, CompareContents, &positions);
        runPending_ -= static_cast<int>(run->size());
    }
    for (std::size_t i = 0; i < run->size(); ++i)
    {
        const Prepared& prepared = (*run)[i];
        if (positions[i] == -1)
        {
            DropPrepared(prepared);
            *bits |= kAddUnreadable;
            continue;
        }
        *bits |= prepared.result;
        listeners_.FireContentAdded(positions[i], prepared.id);
    }
    run->clear();
}

void CContentManager::DropPrepared(const Prepared& prepared)
{
    {
        CScopedLock lock(&listLock_);
        keys_.Remove(prepared.id);
    }
    if (IMarkerManager* markers = Markers())
    {
        markers->RemoveMarkerById(prepared.id);
    }
}

std::unique_ptr<IContentFile> CContentManager::ReadContentFile(const XpString& path, int* result)
{
    std::unique_ptr<IContentFile> content = MakeContentFile(path, ContentFileFactory::kDetect);
    if (content == nullptr)
    {
        *result = kAddUnsupported;
        return nullptr;
    }
    int read = content->ReadInfo();
    if (read == kContentReadTryAsMovie)
    {
        content = MakeContentFile(path, ContentFileFactory::kMovie);
        if (content == nullptr)
        {
            *result = kAddUnsupported;
            return nullptr;
        }
        read = content->ReadInfo();
    }
    if (read == kContentReadUnsupported || read == kContentReadNoCaptureTime)
    {
        *result = read;
        return nullptr;
    }
    return content;
}

int CContentManager::RefusalReason(const XpString& path, int readResult)
{
    const XpPathStatus status = XpGetPathStatus(path);
    if (status.IsFolder())
        return kAddFolder;
    if (!status.Exists() && status.failure == XpPathStatus::Failure::NotFound)
        return kAddNotFound;
    return readResult;
}

std::unique_ptr<IContentFile> CContentManager::MakeContentFile(const XpString& path, int kind)
{
    std::lock_guard<std::mutex> lock(makerLock_);
    if (maker_)
    {
        return std::unique_ptr<IContentFile>(maker_(path, kind));
    }
    if (!factory_)
    {
        factory_ = std::make_unique<ContentFileFactory>();
    }
    return factory_->CreateContentFile(path, kind);
}

bool CContentManager::CompareContents(IContentFile* added, IContentFile* listed)
{
    const ContentData* a = added->GetData();
    const ContentData* b = listed->GetData();
    if (b->captureTime != a->captureTime)
    {
        return b->captureTime > a->captureTime;
    }
    return ComparePathsNoCase(b->path.c_str(), a->path.c_str()) > 0;
}

int CContentManager::CreateMarkerForContent(IContentFile* content, int logId, int* markerId)
{
    IMarkerManager* markers = Markers();
    if (markers == nullptr)
    {
        // Without the map library the pictures are still listed, matched and saved; the
        // list only needs an id of its own for each.
        *markerId = nextUnmarkedId_++;
        return Cartela::Map::kMapOk;
    }
    ContentData* data = content->GetData();
    MarkerCreateInfo info;
    info.status = data->status;
    info.filePosition.time = data->captureTime;
    if (data->fileGpsInfo)
    {
        GpsTagToArcMinutes(data->fileGpsInfo->GPSLatitude, data->fileGpsInfo->GPSLatitudeRef,
                           &info.filePosition.latitude);
        GpsTagToArcMinutes(data->fileGpsInfo->GPSLongitude, data->fileGpsInfo->GPSLongitudeRef,
                           &info.filePosition.longitude);
    }
    // A content without a match has only a zeroed point: placing the marker there would
    // put it at 0 N 0 E on the map.
    GeoPosition position;
    if (HasPosition(data->status))
    {
        position = SignedPosition(data->matchedPoint.get());
    }
    IMarker* marker = nullptr;
    const int result = markers->CreateMarker(&marker, &info, &position, logId);
    if (result != Cartela::Map::kMapOk)
    {
        return result;
    }
    if (marker == nullptr)
    {
        return Cartela::Map::kMapFail;
    }
    *markerId = info.id;
    return Cartela::Map::kMapOk;
}

void CContentManager::GpsTagToArcMinutes(const XpGPSRational3& value, const XpGPSRef& reference,
                                         double* arcMinutes)
{
    uint32_t num[3] = {};
    uint32_t den[3] = {};
    if (!value.Get(&num[0], &den[0], &num[1], &den[1], &num[2], &den[2]))
    {
        return;
    }
    // Numerators reach 2^32: the products are taken in double.
    double result = 0.0;
    if (den[0] != 0)
    {
        result += static_cast<double>(num[0]) * 60.0 / den[0];
    }
    if (den[1] != 0)
    {
        result += static_cast<double>(num[1]) / den[1];
    }
    if (den[2] != 0)
    {
        result += static_cast<double>(num[2]) / den[2] / 60.0;
    }
    uint16_t letter = 0;
    if (reference.Get(&letter) && (letter == 'S' || letter == 'W'))
    {
        result = -result;
    }
    *arcMinutes = result;
}

// ---- matching one content -------------------------------------------------------------

int CContentManager::MatchOne(ContentData* record, int* logId, IMatchingMonitor* monitor,
                              bool* cancelled)
{
    *logId = -1;
    ILogDataProvider* provider = logProvider_.load();
    if (provider == nullptr)
    {
        // No logs to look in: the record stays unmatched, which is "no position".
        return kAddNoPosition;
    }
    ILogContent* log = provider->ChooseLogForTime(record->captureTime, monitor, cancelled);
    if (*cancelled)
    {
        return kAddMatched;
    }
    if (log == nullptr)
    {
        record->status = ContentData::kNoPosition;
        return kAddNoPosition;
    }
    const int failure = log->LocatePosition(record->captureTime, record->matchedPoint.get(),
                                            &record->status, monitor, cancelled);
    if (*cancelled)
    {
        return kAddMatched;
    }
    if (failure != 0)
    {
        record->status = ContentData::kNoPosition;
        const int id = log->GetId();
        if (pending_.AddFailedLog(id))
        {
            logFailureSeen_.store(kLogFailureSeen);
            pending_.QueueLogFailure(id, failure);
        }
        *logId = id;
        return kMatchLogFailed;
    }
    if (!HasPosition(record->status))
    {
        return kAddNoPosition;
    }
    record->SetMatchedLogPath(log->GetHeader()->GetPath());
    *logId = log->GetId();
    const bool atLogEnd = record->status == ContentData::kLogFirstPoint ||
                          record->status == ContentData::kLogLastPoint;
    return atLogEnd ? kAddLogEnd : kAddMatched;
}

// A log that failed to load stays out of the next choice, so the content tries the
// remaining logs; the failed log is forgotten as the content's log.
int CContentManager::MatchWithRetry(ContentData* record, int* logId, IMatchingMonitor* monitor,
                                    bool* cancelled)
{
    ILogDataProvider* provider = logProvider_.load();
    int attempts = provider != nullptr ? provider->GetCount() + 1 : 1;
    int result = MatchOne(record, logId, monitor, cancelled);
    while (result == kMatchLogFailed && !*cancelled && !IsLastLog(*logId) && --attempts > 0)
    {
        result = MatchOne(record, logId, monitor, cancelled);
    }
    if (result == kMatchLogFailed)
    {
        *logId = -1;
    }
    return result;
}

bool CContentManager::IsLastLog(int logId)
{
    ILogDataProvider* provider = logProvider_.load();
    if (provider == nullptr)
    {
        return true;
    }
    int position = -1;
    if (provider->GetLog(logId, &position, false, nullptr) == nullptr)
    {
        return true;
    }
    return position >= provider->GetCount() - 1;
}

// ---- selection -------------------------------------------------------------------------

void CContentManager::SelectById(int id, bool scroll, bool tellMarkerManager)
{
    if (id != selectedId_.load())
    {
        selectedId_.store(id);
        Post(CEvent_ContentSelected::Create(&listeners_, id == -1 ? -1 : GetIndex(id), true),
             false);
    }
    if (tellMarkerManager)
    {
        if (IMarkerManager* markers = Markers())
        {
            markers->SelectMarker(id, scroll);
        }
    }
}

void CContentManager::SelectContent(int position, bool scroll)
{
    CScopedLock lock(&listLock_);
    if (position == -1)
    {
        SelectById(-1, true, true);
        return;
    }
    const int id = contents_.GetIdAt(position);
    if (id != -1)
    {
        SelectById(id, scroll, true);
    }
}

IContentFile* CContentManager::SelectNext(bool* anotherFollows)
{
    return SelectStep(anotherFollows, true);
}

IContentFile* CContentManager::SelectPrevious(bool* anotherPrecedes)
{
    return SelectStep(anotherPrecedes, false);
}

// Returns the content that was current before the step; the newly selected one is
// announced through the listeners.
IContentFile* CContentManager::SelectStep(bool* another, bool forward)
{
    CScopedLock lock(&listLock_);
    *another = false;
    IContentFile* result = nullptr;
    bool selectedFirst = false;
    if (selectedId_.load() == -1)
    {
        SelectContent(0, true);
        result = GetContentAt(0);
        selectedFirst = true;
    }
    if (selectedId_.load() == -1)
    {
        return result;
    }
    const int position = contents_.GetIndex(selectedId_.load());
    SelectContent(position, true);
    const int last = contents_.GetCount() - 1;
    const int end = forward ? last : 0;
    if (position == end)
    {
        SelectMarker(position, true);
        return GetContentAt(position);
    }
    *another = true;
    if (selectedFirst)
    {
        SelectMarker(position, true);
        return result;
    }
    result = GetContentAt(position);
    const int next = forward ? position + 1 : position - 1;
    SelectContent(next, true);
    if (next == end)
    {
        *another = false;
    }
    return result;
}

void CContentManager::SelectMarker(int position, bool show)
{
    IMarkerManager* markers = Markers();
    if (markers == nullptr)
    {
        return;
    }
    if (!show)
    {
        markers->ShowCurrentMarker(-1, false);
        return;
    }
    const int id = GetId(position);
    if (id != -1)
    {
        markers->ShowCurrentMarker(id, true);
    }
}

void CContentManager::SetMarkerManager(IMarkerManager* manager)
{
    if (manager != nullptr)
    {
        manager->AddListener(this);
    }
    else if (IMarkerManager* held = Markers())
    {
        held->RemoveListener(this);
    }
    markers_.store(manager);
}

void CContentManager::RefreshMarkers()
{
    IMarkerManager* markers = Markers();
    if (markers == nullptr)
    {
        return;
    }
    std::vector<int> ids;
    {
        CScopedLock lock(&listLock_);
        for (int id : contents_.GetIds())
        {
            IContentFile* content = nullptr;
            if (contents_.Get(id, &content) && HasPosition(content->GetData()->status))
            {
                ids.push_back(id);
            }
        }
    }
    for (int id : ids)
    {
        markers->RefreshMarker(id, 1);
    }
    if (GetCount() > 0)
    {
        FitMapToContents();
    }
}

// ---- removal ---------------------------------------------------------------------------

void CContentManager::RemoveContent(int position)
{
    CScopedLock lock(&listLock_);
    const int id = contents_.GetIdAt(position);
    if (id == -1)
    {
        return;
    }
    RemoveById(id);
    listeners_.FireContentRemoved(position);
}

void CContentManager::RemoveById(int id)
{
    CScopedLock lock(&listLock_);
    IContentFile* content = nullptr;
    if (contents_.Get(id, &content))
    {
        contents_.Remove(id);
        keys_.Remove(id);
    }
    // A selection of a content that is gone would make the next step start nowhere.
    int selected = id;
    selectedId_.compare_exchange_strong(selected, -1);
    if (IMarkerManager* markers = Markers())
    {
        markers->RemoveMarkerById(id);
    }
}

void CContentManager::RemoveWhere(const std::function<bool(IContentFile*)>& test)
{
    CScopedLock lock(&listLock_);
    int position = 0;
    while (position < contents_.GetCount())
    {
        IContentFile* content = nullptr;
        if (contents_.GetAt(position, &content) && test(content))
        {
            RemoveContent(position);
        }
        else
        {
            ++position;
        }
    }
}

void CContentManager::RemoveContents(int kind, int position)
{
    listeners_.FireContentRemoveBegin(kind);
    switch (kind)
    {
    case 0:
        if (position != -1)
        {
            RemoveContent(position);
        }
        break;
    case 1:
        RemoveWhere(
            [](IContentFile* content)
            {
                const ContentData* data = content->GetData();
                return data->status == ContentData::kNoPosition && data->setByHand == 0;
            });
        break;
    case 2:
        RemoveWhere([](IContentFile* content)
                    { return content->GetData()->fileGpsInfo != nullptr; });
        break;
    case 3:
        if (IMarkerManager* markers = Markers())
        {
            markers->RemoveAllMarkers();
        }
        while (GetCount() > 0)
        {
            RemoveContent(0);
        }
        break;
    default:
        break;
    }
    Post(CEvent_ContentRemoveEnd::Create(&listeners_, kind), false);
    if (GetCount() == 0)
    {
        OnListEmptied();
    }
}

void CContentManager::OnListEmptied()
{
    Post(CEvent_ContentSetEmpty::Create(&listeners_), false);
    finetuneDirection_.store(0);
    InvalidateBounds();
    selectedId_.store(-1);
}

std::shared_ptr<IContentFile> CContentManager::BeginUse(int id)
{
    CScopedLock lock(&listLock_);
    const std::shared_ptr<IContentFile>* listed = contents_.Find(id);
    return listed == nullptr ? nullptr : *listed;
}

bool CContentManager::LoadThumbnail(int id, const ThumbnailRequest* request)
{
    std::shared_ptr<IContentFile> content = BeginUse(id);
    if (content == nullptr)
    {
        return false;
    }
    content->LoadThumbnail(request);
    return true;
}

// ---- bounding box ----------------------------------------------------------------------

void CContentManager::InvalidateBounds()
{
    std::lock_guard<std::mutex> lock(boundsLock_);
    northWest_.SetInvalid();
    southEast_.SetInvalid();
}

void CContentManager::GetBounds(GeoPosition* northWest, GeoPosition* southEast)
{
    std::lock_guard<std::mutex> lock(boundsLock_);
    *northWest = northWest_;
    *southEast = southEast_;
}

void CContentManager::ComputeBounds()
{
    std::vector<GeoPosition> positions;
    {
        CScopedLock lock(&listLock_);
        for (int id : contents_.GetIds())
        {
            IContentFile* content = nullptr;
            if (contents_.Get(id, &content) && HasPosition(content->GetData()->status))
            {
                positions.push_back(SignedPosition(content->GetData()->matchedPoint.get()));
            }
        }
    }
    std::lock_guard<std::mutex> lock(boundsLock_);
    for (const GeoPosition& p : positions)
    {
        if (!northWest_.IsValid() && !southEast_.IsValid())
        {
            northWest_ = p;
            southEast_ = p;
            continue;
        }
        northWest_.latitude = std::max(northWest_.latitude, p.latitude);
        northWest_.longitude = std::min(northWest_.longitude, p.longitude);
        southEast_.latitude = std::min(southEast_.latitude, p.latitude);
        southEast_.longitude = std::max(southEast_.longitude, p.longitude);
    }
}

void CContentManager::FitMapToContents()
{
    ComputeBounds();
    IMarkerManager* markers = Markers();
    GeoPosition northWest;
    GeoPosition southEast;
    GetBounds(&northWest, &southEast);
    if (markers != nullptr && northWest.IsValid() && southEast.IsValid())
    {
        markers->SetScope(&northWest, &southEast);
    }
}

// ---- log events ------------------------------------------------------------------------

void CContentManager::OnLogSelected(const LogRef*, bool) {}
void CContentManager::OnLogMatched(const LogRef*, bool) {}
void CContentManager::OnLogValidateCountChanged(int) {}
void CContentManager::OnLogMatchingEnd(int, int) {}

void CContentManager::OnLogDataChanged(const LogChange* change)
{
    if (change != nullptr && change->flag == 1 && HasContents())
    {
        RequestMatching(kReasonLogChanged);
    }
}

void CContentManager::OnLogSetUpdate(const LogSetChange* change)
{
    if (change == nullptr || !HasContents())
    {
        return;
    }
    switch (change->kind)
    {
    case LogSetChange::kAdded:
        RequestMatching(kReasonLogsAdded);
        break;
    case LogSetChange::kRemovedSomeLeft:
        for (int id : change->ids)
        {
            pending_.RemoveFailedLog(id);
        }
        RequestMatching(kReasonLogsRemoved);
        break;
    case LogSetChange::kMergeEnded:
        RequestMatching(kReasonLogsMerged);
        break;
    default:
        break;
    }
}

void CContentManager::OnLogSetEmpty()
{
    InvalidateBounds();
    RequestMatching(kReasonLogsEmpty);
    pending_.ClearFailedLogs();
}

// ---- marker events ---------------------------------------------------------------------

void CContentManager::OnMarkerCreated(const void*, IMarker* marker)
{
    if (marker != nullptr)
    {
        marker->AddListener(this);
    }
}

void CContentManager::OnMarkerRemoved(const void*, IMarker* marker)
{
    if (marker != nullptr)
    {
        marker->RemoveListener(this);
    }
}

void CContentManager::OnAllMarkersRemoved(const void*) {}
void CContentManager::OnStatusChanged(const void*, const void*) {}
void CContentManager::OnReserved4(const void*, const void*) {}

void CContentManager::OnSelected(const void* sender, const MarkerSelectEvent* event)
{
    // Only a click on the page; the program's own selections are already known here.
    if (sender == nullptr || event == nullptr)
    {
        return;
    }
    if (event->selected != 0)
    {
        // The page learns the selection from the model, like every other selection: it
        // does not mark a clicked marker itself, and the marker it marked before is
        // unmarked only by this.
        SelectById(event->markerId, false, true);
    }
    else if (event->markerId == selectedId_.load())
    {
        SelectById(-1, false, false);
    }
}

void CContentManager::OnPositionChanged(const void* sender, const MarkerPositionEvent* event)
{
    if (event == nullptr)
    {
        return;
    }
    int32_t id = event->markerId;
    if (event->marker != nullptr)
    {
        event->marker->GetId(&id);
    }
    CScopedLock lock(&listLock_);
    IContentFile* content = nullptr;
    if (!contents_.Get(id, &content))
    {
        return;
    }
    const int position = contents_.GetIndex(id);
    if (sender == nullptr)
    {
        Post(CEvent_ContentDataChagned::Create(&listeners_, position, kMarkerMovedByMap), false);
        return;
    }
    // The user dragged the marker: the record is written under the list lock, since a
    // pass may be exchanging its point at the same moment.
    ContentData* data = content->GetData();
    if (event->positionKind == 1 || event->positionKind == 2)
    {
        GPSLogPosition& point = data->matchedPoint->position;
        SetUnsigned(event->position.longitude, &point.west, &point.longitude);
        SetUnsigned(event->position.latitude, &point.south, &point.latitude);
    }
    data->setByHand = event->positionKind == 2 ? 1 : 0;
    Post(CEvent_ContentDataChagned::Create(&listeners_, position, kMarkerMovedByUser), false);
}

// ---- the matching pass -----------------------------------------------------------------

void CContentManager::IsCancelled(bool* cancelled)
{
    *cancelled = cancel_.load();
}

void CContentManager::ReportProgress(int, bool* cancelled)
{
    *cancelled = cancel_.load();
}

void CContentManager::OnMatchingEnd(int reason)
{
    Post(CEvent_ContentMatchingEnd::Create(&listeners_, reason), true);
    GiveUpProcessor();
    passFinished_.SetState(true);
}

bool CContentManager::IsMatching()
{
    return !passFinished_.IsSet();
}

void CContentManager::RequestMatching(int reason)
{
    {
        CScopedLock lock(&listLock_);
        if (runPending_ > 0)
        {
            rematchReason_.store(reason);
            rematchAfterRun_.store(true);
        }
    }
    if (!passFinished_.IsSet())
    {
        cancel_.store(true);
        // A bounded wait: a pass still running after it is given up just below.
        (void)passFinished_.TimedLock(kRequestWaitSeconds);
        GiveUpProcessor();
        GiveUpProcessor();
    }
    passFinished_.SetState(false);
    cancel_.store(false);
    const int generation = ++generation_;
    Post(CEvent_ContentReCalculate::Create(this, reason, generation), true);
}

void CContentManager::AbandonMatching(int generation)
{
    if (generation == generation_.load())
    {
        passFinished_.SetState(true);
    }
}

void CContentManager::RunMatching(int reason, int generation)
{
    bool cancelled = false;
    IsCancelled(&cancelled);
    if (!cancelled)
    {
        InvalidateBounds();
        MatchAll(&cancelled, reason, generation);
    }
    FinishPass(reason, generation);
    if (!cancelled)
    {
        logFailureSeen_.store(0);
    }
}

// A pass that was overtaken and ends late must not mark the newer one finished.
void CContentManager::FinishPass(int reason, int generation)
{
    Post(CEvent_ContentMatchingEnd::Create(&listeners_, reason), true);
    GiveUpProcessor();
    if (generation == generation_.load())
    {
        passFinished_.SetState(true);
    }
}

bool CContentManager::IsSuperseded(int reason, int generation) const
{
    return reason != kReasonLogsRemoved && generation != generation_.load();
}

void CContentManager::MatchAll(bool* cancelled, int reason, int generation)
{
    std::vector<int> ids;
    {
        CScopedLock lock(&listLock_);
        ids = contents_.GetIds();
    }
    if (IsSuperseded(reason, generation))
    {
        return;
    }
    for (int id : ids)
    {
        if (!MatchContent(id, reason, cancelled))
        {
            return;
        }
        // A pass must not keep a processor from the other threads; giving it up after each
        // content does that. A fixed 1 ms pause would instead set a floor of ten seconds per
        // camera-time step on a list of ten thousand pictures.
        XpThread::Yield();
        if (IsSuperseded(reason, generation))
        {
            return;
        }
    }
}

// False when the pass is to end at once (cancelled).
bool CContentManager::MatchContent(int id, int reason, bool* cancelled)
{
    ContentData fresh;
    {
        CScopedLock lock(&listLock_);
        IContentFile* content = nullptr;
        if (!contents_.Get(id, &content))
        {
            return true;
        }
        const ContentData* data = content->GetData();
        fresh.path = data->path;
        fresh.captureTime = data->captureTime;
        fresh.writingNotGuaranteed = data->writingNotGuaranteed;
    }
    int logId = -1;
    MatchWithRetry(&fresh, &logId, this, cancelled);
    if (*cancelled)
    {
        return false;
    }
    int status = ContentData::kNotMatched;
    GeoPosition position;
    if (!StoreMatch(id, &fresh, logId, &status, &position))
    {
        return true;
    }
    UpdateMarker(id, status, position, logId);
    CScopedLock lock(&listLock_);
    const int listPosition = contents_.GetIndex(id);
    if (listPosition != -1)
    {
        Post(CEvent_ContentDataChagned::Create(&listeners_, listPosition, reason), true);
    }
    return true;
}

// Stores the fresh match into the content, by id, under the list lock. A position set by
// hand survives the pass; the marker still gets the matched position. False when the
// content went away meanwhile.
bool CContentManager::StoreMatch(int id, ContentData* fresh, int logId, int* status,
                                 GeoPosition* position)
{
    CScopedLock lock(&listLock_);
    IContentFile* content = nullptr;
    if (!contents_.Get(id, &content))
    {
        return false;
    }
    ContentData* data = content->GetData();
    const GPSLogPosition byHand = data->matchedPoint->position;
    content->SetMatchedLogId(logId);
    data->status = fresh->status;
    data->matchedLogPath = fresh->matchedLogPath;
    data->matchedPoint.swap(fresh->matchedPoint);
    *status = data->status;
    *position = SignedPosition(data->matchedPoint.get());
    if (data->setByHand != 0)
    {
        GPSLogPosition& point = data->matchedPoint->position;
        point.west = byHand.west;
        point.longitude = byHand.longitude;
        point.south = byHand.south;
        point.latitude = byHand.latitude;
    }
    return true;
}

void CContentManager::UpdateMarker(int id, int status, GeoPosition position, int logId)
{
    IMarkerManager* markers = Markers();
    if (markers == nullptr)
    {
        return;
    }
    IMarker* marker = nullptr;
    if (markers->Find(id, &marker) != Cartela::Map::kMapOk || marker == nullptr)
    {
        return;
    }
    if (markers->SetLogTrack(id, logId) < 0)
    {
        return;
    }
    if (status == ContentData::kNoPosition)
    {
        position.SetInvalid();
    }
    marker->SetStatus(status);
    marker->SetPosition(&position);
}

// ---- time fine tune --------------------------------------------------------------------

void CContentManager::OnTimeFinetune(int direction, int minutes, int seconds)
{
    finetuneDirection_.store(direction);
    ShiftAllCaptureTimes(direction, minutes, seconds);
    RequestMatching(kReasonTimeShift);
}

// Every shift starts from the time as read, so repeated fine tunes do not add up.
void CContentManager::ShiftAllCaptureTimes(int direction, int minutes, int seconds)
{
    CScopedLock lock(&listLock_);
    for (int id : contents_.GetIds())
    {
        IContentFile* content = nullptr;
        if (!contents_.Get(id, &content))
        {
            continue;
        }
        XpDateTime time(content->GetCaptureTime());
        if (direction == 1)
        {
            AddMinutesSeconds(&time, minutes, seconds);
        }
        else if (direction == -1)
        {
            time.SubtractTime(0, minutes, seconds);
        }
        content->GetData()->captureTime = time.GetDays();
    }
}

void CContentManager::AddMinutesSeconds(XpDateTime* time, int minutes, int seconds)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    time->GetParts(&year, &month, &day, &hour, &minute, &second, &weekday);
    const int daysInMonth = XpDaysInMonth(year, month);
    int carry = 0;
    second += seconds;
    if (second > 59)
    {
        carry = 1;
        second %= 60;
    }
    minute += minutes + carry;
    carry = 0;
    if (minute > 59)
    {
        carry = 1;
        minute %= 60;
    }
    hour += carry;
    carry = 0;
    if (hour > 23)
    {
        carry = 1;
        hour %= 24;
    }
    day += carry;
    carry = 0;
    if (day > daysInMonth)
    {
        carry = 1;
        day %= daysInMonth;
    }
    month += carry;
    carry = 0;
    if (month > 12)
    {
        carry = 1;
        month %= 12;
    }
    year += carry;
    time->SetParts(year, month, day, hour, minute, second);
}
