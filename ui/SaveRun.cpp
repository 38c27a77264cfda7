/*
 * Saves positions by walking a list that shrinks under the walk. Run skips what cannot be saved,
 * lets WantsWrite decide about each remaining content, passes it to Write and has the exchange
 * remove what was written. CountToSave applies the same filters beforehand, giving the total that
 * Run reports against. The last answer is kept in the object, so a "to all" answer holds for the
 * rest of the walk.
 */
#include "ui/SaveRun.h"

#include "foundation/XpPath.h"
#include "media/BrowserUpdateList.h"
#include "model/ContentData.h"
#include "model/IContentFile.h"
#include "model/IContentProvider.h"
#include "ui/MakeUniqueFilePath.h"
#include "ui/WritableFormat.h"

namespace {
constexpr XpError kAlreadyExists = 0x810A;
constexpr int kNameAttempts = 8;
} // namespace

SaveRun::SaveRun(IContentProvider* provider, const XpString& targetFolder, ISaveExchange* exchange)
    : provider_(provider), targetFolder_(targetFolder), exchange_(exchange)
{
}

bool SaveRun::HasPosition(const ContentData& data)
{
    // A position set by hand counts whatever the matching status says.
    return data.setByHand != 0 || (data.status != ContentData::kNotMatched && data.status != ContentData::kNoPosition);
}

int SaveRun::CountToSave(IContentProvider* provider, bool copyMode)
{
    int count = 0;
    const int contents = provider->GetCount();
    for (int position = 0; position < contents; ++position) {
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
    if (!answerForAll_) {
        switch (exchange_->AskNoGuarantee(data.GetPath())) {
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
        // No and cancel both end up here: this one file is left alone, the walk goes on and the
        // next marked file asks again.
        default:
            answer_ = false;
            break;
        }
    }
    return answer_ ? 1 : 0;
}

XpError SaveRun::Write(IContentFile* content, const ContentData& data, XpString* written)
{
    // The path is stored before the write, so that a failure can be reported with the file's name.
    if (targetFolder_.IsEmpty()) {
        *written = data.GetPath();
        return content->WritePosition(XpString(), false);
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
    XpError result = kAlreadyExists;
    // Success or any other error ends the loop at once. When all eight names are taken in turn,
    // the caller gets kAlreadyExists as an ordinary write error.
    for (int attempt = 0; attempt < kNameAttempts && result == kAlreadyExists; ++attempt) {
        *written = MakeUniqueFilePath(target);
        result = content->WritePosition(*written, true);
    }
    return result;
}

int SaveRun::Run(int total)
{
    const bool copyMode = !targetFolder_.IsEmpty();
    BrowserUpdateList changed;
    int done = 0;
    int kept = 0;
    int passed = 0;
    for (;;) {
        // Only contents that stay move the position on. With three contents, removing the first
        // leaves the position at 0, where the second now stands; keeping it moves the position to
        // 1.
        const int position = kept + passed;
        if (position >= provider_->GetCount())
            break;
        IContentFile* content = provider_->GetContentAt(position);
        ContentData* data = content != nullptr ? content->GetData() : nullptr;
        if (data == nullptr || (copyMode && !IsWritableFormat(content->GetFormatId()))) {
            ++passed;
            exchange_->ReportCounter(done, total);
            continue;
        }
        if (!HasPosition(*data)) {
            ++kept;
            exchange_->ReportCounter(done, total);
            continue;
        }
        const int wanted = WantsWrite(*data);
        if (wanted < 0)
            break;
        // Refused and failed files count as handled too, so the counter can reach the total.
        ++done;
        if (wanted == 0) {
            ++kept;
        } else {
            XpString written;
            const XpError result = Write(content, *data, &written);
            if (result != 0) {
                ++kept;
                if (!exchange_->ReportWriteError(result, written))
                    break;
            } else {
                // The capture time is read before the removal, since data belongs to a content
                // that leaves the list there.
                changed.Add(written, data->captureTime);
                const int before = provider_->GetCount();
                if (!exchange_->RemoveWritten(position))
                    break;
                // A content that stayed would be offered again at the same position.
                if (provider_->GetCount() >= before)
                    ++kept;
            }
        }
        exchange_->ReportCounter(done, total);
    }
    // Each way out of the loop leads here, so files written before an early stop are still
    // announced. ReportFinished has to stay last.
    changed.NotifyUpdate();
    exchange_->ReportFinished(done, total);
    return done;
}
