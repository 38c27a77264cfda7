/*
 * Plays out position writes for tests without touching real pictures. Each write counts itself
 * into a shared overlap record, works for a while, asks the commit gate, and then logs itself and
 * returns the result the test scripted. The list owns the contents and lends them pointers to its
 * own log, log mutex and overlap record, so a content must not be used after its list is gone. The
 * recursive mutex_ guards contents and listeners, while logMutex_ guards the log and the overlap
 * counts.
 */
#include "model/tests/support/ScriptedContentList.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/XpCommitGate.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpMemoryFile.h"

namespace contenttest
{

ScriptedContent::ScriptedContent(const XpString& path, int formatId, std::vector<WriteCall>* log,
                                 std::mutex* logMutex, Overlap* overlap)
    : formatId_(formatId), log_(log), logMutex_(logMutex), overlap_(overlap)
{
    data_.SetPath(path);
}

XpError ScriptedContent::WritePosition(const XpString& target, bool toAnotherFile)
{
    return WritePosition(target, toAnotherFile, XpOpenCommitGate());
}

XpError ScriptedContent::WritePosition(const XpString& target, bool toAnotherFile,
                                       IXpCommitGate& gate)
{
    bool inCompany = false;
    {
        std::unique_lock<std::mutex> lock(*logMutex_);
        // The count goes up before the comparison, so the peak includes this write: a second
        // writer that finds now at 1 moves both to 2.
        overlap_->peak = std::max(overlap_->peak, ++overlap_->now);
        overlap_->changed.notify_all();
        // The wait looks at the peak, which never falls, so once two writes have overlapped, later
        // ones pass at once even when alone.
        if (waitsForCompany)
            overlap_->changed.wait_for(lock, std::chrono::seconds(60),
                                       [this] { return overlap_->peak > 1; });
        // Read after the wait: a partner that has already left no longer counts, although the peak
        // still shows it.
        inCompany = overlap_->now > 1;
    }
    // The work is done without the lock, or no other write could come in beside this one.
    std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
    // As a picture writer does: the write takes effect only once the save lets it.
    XpMemoryFile nothingToFlush;
    const bool mayCommit = gate.AwaitCommit(nothingToFlush) == XP_S_OK;
    {
        // A write that waits at the gate still counts as being at work; it leaves the count only
        // here, whether or not it may commit.
        std::lock_guard<std::mutex> lock(*logMutex_);
        --overlap_->now;
    }
    // A cancelled write leaves no log entry, creates no file and uses up none of firstResults.
    if (!mayCommit)
        return XP_E_CANCELLED;
    {
        std::lock_guard<std::mutex> lock(*logMutex_);
        log_->push_back({data_.GetPath(), target, toAnotherFile});
    }
    XpError result = fullInCompany && inCompany ? XP_E_DISK_FULL : writeResult;
    // A queued result overrides both writeResult and the full disk. With one queued
    // XP_E_ALREADY_EXISTS and writeResult 0, the first committed call returns the former and the
    // second returns 0.
    if (!firstResults.empty())
    {
        result = firstResults.front();
        firstResults.erase(firstResults.begin());
    }
    // A copy is left behind on success, and also when another writer got there first.
    if ((result == 0 || result == XP_E_ALREADY_EXISTS) && toAnotherFile && !target.IsEmpty())
        std::ofstream(XpFileSys::Native(target), std::ios::binary).put('x');
    return result;
}

ScriptedContent* ScriptedContentList::Add(const XpString& path, int status, bool marked,
                                          int formatId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    contents_.push_back(
        std::make_unique<ScriptedContent>(path, formatId, &writes_, &logMutex_, &overlap_));
    // The list keeps ownership. The address stays the same when the vector grows, and holds until
    // the content is removed.
    ScriptedContent* content = contents_.back().get();
    content->GetData()->status = status;
    content->GetData()->writingNotGuaranteed = marked ? 1 : 0;
    return content;
}

std::vector<WriteCall> ScriptedContentList::Writes()
{
    std::lock_guard<std::mutex> lock(logMutex_);
    return writes_;
}

int ScriptedContentList::PeakOverlap()
{
    std::lock_guard<std::mutex> lock(logMutex_);
    return overlap_.peak;
}

std::vector<XpString> ScriptedContentList::Paths()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<XpString> paths;
    for (const auto& content : contents_)
        paths.push_back(content->GetData()->GetPath());
    return paths;
}

void ScriptedContentList::AddContentEvent(IContentEvent* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    listeners_.push_back(listener);
}

void ScriptedContentList::RemoveContentEvent(IContentEvent* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Drops every registration of this listener; one that was never added changes nothing.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

int ScriptedContentList::GetCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(contents_.size());
}

void ScriptedContentList::AddFiles(const std::vector<XpString>& paths)
{
    for (const XpString& path : paths)
        Add(path, ContentData::kExactPoint);
}

IContentFile* ScriptedContentList::GetContentAt(int position)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (position < 0 || position >= static_cast<int>(contents_.size()))
        return nullptr;
    return contents_[static_cast<size_t>(position)].get();
}

ContentData* ScriptedContentList::GetContentDataAt(int position)
{
    IContentFile* content = GetContentAt(position);
    return content != nullptr ? content->GetData() : nullptr;
}

bool ScriptedContentList::Matches(int kind, const ContentData& data) const
{
    switch (kind)
    {
    case 1:
        return data.status == ContentData::kNoPosition && data.setByHand == 0;
    case 2:
        return data.fileGpsInfo != nullptr;
    case 3:
        return true;
    default:
        return false;
    }
}

// Expects mutex_ to be held and the position to be valid. Listeners are told after the erase, so
// they see the shorter list, and the position they get is where the content used to be. As the
// mutex is recursive, they can query the list from inside the call.
void ScriptedContentList::RemoveAt(size_t position)
{
    contents_.erase(contents_.begin() + static_cast<long>(position));
    for (IContentEvent* listener : listeners_)
        listener->OnContentRemoved(static_cast<int>(position));
}

void ScriptedContentList::RemoveContents(int kind, int position)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (refuseRemovals)
        return;
    if (kind == 0)
    {
        if (position >= 0 && position < static_cast<int>(contents_.size()))
            RemoveAt(static_cast<size_t>(position));
        return;
    }
    size_t at = 0;
    while (at < contents_.size())
    {
        // After a removal the next content slides into the same position, so the index moves on
        // only when nothing was removed. Clearing three contents this way reports position 0 three
        // times.
        if (Matches(kind, *contents_[at]->GetData()))
            RemoveAt(at);
        else
            ++at;
    }
}

} // namespace contenttest
