#include "model/SaveRun.h"

#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "media/XpFormatChecker.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "model/MakeUniqueFilePath.h"
#include "model/SaveWriterPool.h"
#include "model/WritableFormat.h"

namespace
{
constexpr int kNameAttempts = 8;
constexpr size_t kStepsAhead = 16;

// The picture writers that hold their new file at the commit gate. Any other writer
// (movies, raw files and their companion documents) runs alone, with nothing else in
// flight, so that what it changes is never written twice at once.
bool MayOverlap(int formatId)
{
    switch (formatId)
    {
    case XP_FORMAT_JPEG:
    case XP_FORMAT_JPEG_MAKER_VARIANT:
    case XP_FORMAT_JPEG_VARIANT3:
    case XP_FORMAT_JPEG_VARIANT4:
        return true;
    default:
        return false;
    }
}
} // namespace

SaveRun::SaveRun(IContentProvider* provider, const XpString& targetFolder, ISaveExchange* exchange,
                 int writers)
    : provider_(provider), targetFolder_(targetFolder), exchange_(exchange), writers_(writers)
{
}

bool SaveRun::HasPosition(const ContentData& data)
{
    return data.setByHand != 0 ||
           (data.status != ContentData::kNotMatched && data.status != ContentData::kNoPosition);
}

int SaveRun::CountToSave(IContentProvider* provider, bool copyMode)
{
    int count = 0;
    const int contents = provider->GetCount();
    for (int position = 0; position < contents; ++position)
    {
        IContentFile* content = provider->GetContentAt(position);
        if (content == nullptr || content->GetData() == nullptr)
            continue;
        if (copyMode && !IsWritableFormat(content->GetFormatId()))
            continue;
        if (HasPosition(*content->GetData()))
            ++count;
    }
    return count;
}

// Asks only while no "to all" answer stands; the last answer decides for a marked file.
int SaveRun::WantsWrite(const ContentData& data)
{
    if (data.writingNotGuaranteed == 0)
        return 1;
    if (!answerForAll_)
    {
        switch (exchange_->AskNoGuarantee(data.GetPath()))
        {
        case kAnswerGone:
            return -1;
        case kAnswerYes:
            answer_ = true;
            break;
        case kAnswerYesToAll:
            answerForAll_ = true;
            answer_ = true;
            break;
        case kAnswerNoToAll:
            answerForAll_ = true;
            answer_ = false;
            break;
        default:
            answer_ = false;
            break;
        }
    }
    return answer_ ? 1 : 0;
}

XpError SaveRun::Write(IContentFile* content, const ContentData& data, IXpCommitGate& gate,
                       XpString* written)
{
    if (targetFolder_.IsEmpty())
    {
        *written = data.GetPath();
        return content->WritePosition(XpString(), false, gate);
    }
    XpString title;
    XpString extension;
    XpPathSplit(data.GetPath(), nullptr, &title, &extension);
    XpString target = targetFolder_;
    XpPathAddBackslash(target);
    target += title;
    target += extension;
    // The free name is chosen before the copy is created; a file that appears there in
    // between is never overwritten (the writer refuses it), the next free name is taken.
    XpError result = XP_E_ALREADY_EXISTS;
    for (int attempt = 0; attempt < kNameAttempts && result == XP_E_ALREADY_EXISTS; ++attempt)
    {
        *written = MakeUniqueFilePath(target);
        result = content->WritePosition(*written, true, gate);
    }
    return result;
}

// The file a write changes: in place the picture itself (the same file under two names
// is one file), for a copy the name it starts from, since two copies of one name would
// race for the same free name.
XpString SaveRun::WriteKey(const ContentData& data) const
{
    XpString title;
    XpString extension;
    if (copyMode_)
    {
        XpPathSplit(data.GetPath(), nullptr, &title, &extension);
        return title + extension;
    }
    const XpPathStatus status = XpGetPathStatus(data.GetPath());
    if (!status.Exists())
        return data.GetPath();
    XpString key;
    key.Format(L"%llu:%llu", static_cast<unsigned long long>(status.device),
               static_cast<unsigned long long>(status.inode));
    return key;
}

bool SaveRun::IsKeyPending(const XpString& key) const
{
    for (const Step& step : steps_)
    {
        if (step.kind == Step::kWrite && step.key == key)
            return true;
    }
    return false;
}

bool SaveRun::ReportOldest(SaveWriterPool& pool)
{
    const Step step = steps_.front();
    steps_.pop_front();
    switch (step.kind)
    {
    case Step::kPassed:
        ++passed_;
        break;
    case Step::kKept:
        ++kept_;
        break;
    case Step::kDeclined:
        ++done_;
        ++kept_;
        break;
    case Step::kWrite:
    {
        ++done_;
        XpString written;
        bool overlapped = false;
        XpError result = pool.FinishOldest(&written, &overlapped);
        if (result == XP_E_DISK_FULL && overlapped)
            result = WriteAlone(pool, step, &written);
        if (result != 0)
        {
            ++kept_;
            if (!exchange_->ReportWriteError(result, written))
                return false;
        }
        else
        {
            changed_.Add(written, step.captureTime);
            const int before = provider_->GetCount();
            if (!exchange_->RemoveWritten(kept_ + passed_))
                return false;
            // A content that stayed would be offered again at the same position.
            if (provider_->GetCount() >= before)
                ++kept_;
        }
        break;
    }
    }
    exchange_->ReportCounter(done_, total_);
    return true;
}

// The writes behind it held complete new files that took the room: they are dropped
// (none has taken effect yet), this one is written alone, and they start over.
XpError SaveRun::WriteAlone(SaveWriterPool& pool, const Step& step, XpString* written)
{
    pool.DropPending();
    pool.Submit(step.write);
    const XpError result = pool.FinishOldest(written);
    for (const Step& later : steps_)
    {
        if (later.kind == Step::kWrite)
            pool.Submit(later.write);
    }
    return result;
}

bool SaveRun::ReportSettled(SaveWriterPool& pool)
{
    while (!steps_.empty())
    {
        // A write in flight is waited for once it has ended, or once the walk has gone so
        // far ahead that the counter would stand still for long; until then the walk goes
        // on as soon as a writer is free.
        if (steps_.front().kind == Step::kWrite && steps_.size() < kStepsAhead &&
            pool.WaitForRoom())
            return true;
        if (!ReportOldest(pool))
            return false;
    }
    return true;
}

bool SaveRun::ReportAll(SaveWriterPool& pool)
{
    while (!steps_.empty())
    {
        if (!ReportOldest(pool))
            return false;
    }
    return true;
}

bool SaveRun::Visit(IContentFile* content, SaveWriterPool& pool)
{
    ContentData* data = content != nullptr ? content->GetData() : nullptr;
    if (data == nullptr || (copyMode_ && !IsWritableFormat(content->GetFormatId())))
    {
        steps_.push_back({Step::kPassed, 0.0, XpString(), nullptr});
        return ReportSettled(pool);
    }
    if (!HasPosition(*data))
    {
        steps_.push_back({Step::kKept, 0.0, XpString(), nullptr});
        return ReportSettled(pool);
    }
    // A question comes after everything before it was reported, as the user saw it.
    if (data->writingNotGuaranteed != 0 && !answerForAll_ && !ReportAll(pool))
        return false;
    const int wanted = WantsWrite(*data);
    if (wanted < 0)
        return false;
    if (wanted == 0)
    {
        steps_.push_back({Step::kDeclined, 0.0, XpString(), nullptr});
        return ReportSettled(pool);
    }
    const bool alone = !MayOverlap(content->GetFormatId());
    XpString key = WriteKey(*data);
    if ((alone || IsKeyPending(key)) && !ReportAll(pool))
        return false;
    SaveWriterPool::Write write = [this, content, data](IXpCommitGate& gate, XpString* written)
    { return Write(content, *data, gate, written); };
    steps_.push_back({Step::kWrite, data->captureTime, std::move(key), write});
    pool.Submit(std::move(write));
    return alone ? ReportAll(pool) : ReportSettled(pool);
}

int SaveRun::Run(int total)
{
    total_ = total;
    copyMode_ = !targetFolder_.IsEmpty();
    SaveWriterPool pool(writers_);
    bool going = true;
    while (going)
    {
        // Every step not yet reported still holds its place in the list.
        const int position = kept_ + passed_ + static_cast<int>(steps_.size());
        if (position < provider_->GetCount())
            going = Visit(provider_->GetContentAt(position), pool);
        else if (!steps_.empty())
            going = ReportAll(pool);
        else
            break;
    }
    if (!going)
    {
        // The walk stopped at the file in hand: the writes behind it take no effect.
        pool.DropPending();
        steps_.clear();
    }
    // The new names are made durable before the save says it is over; a folder that
    // cannot be flushed is an error, though its pictures were already replaced.
    for (const SaveWriterPool::FolderFailure& failure : pool.FlushFolders())
    {
        if (!exchange_->ReportWriteError(failure.result, failure.folder))
            break;
    }
    changed_.NotifyUpdate();
    exchange_->ReportFinished(done_, total_);
    return done_;
}
