/*
 * Gathers pairs of source path and copy path under one lock, so one thread can add while another
 * reads. Readers get a copy or finished text, not a reference into the list. Post turns the list
 * into one message and empties it.
 */
#include "app/KeptLogNotice.h"

#include "foundation/XpPath.h"
#include "shell/CMessageQueue.h"
#include "shell/XfStrings.h"

bool KeptLogNotice::Add(const ImportFileResult& result)
{
    if (result.code != ImportFileResult::kKeptBeside)
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    kept_.emplace_back(result.fileName, result.keptAs);
    return true;
}

bool KeptLogNotice::IsEmpty() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return kept_.empty();
}

XpString KeptLogNotice::Text() const
{
    std::lock_guard<std::mutex> guard(lock_);
    XpString lines;
    for (const auto& [source, copy] : kept_)
    {
        // The log it was kept beside holds the name the source had.
        const XpString line = XfFormatString(L"Strings/LogImport/KeptBeside",
                                             XpPathGetFileName(copy), XpPathGetFileName(source));
        if (!lines.IsEmpty())
            lines += L"\n";
        lines += line;
    }
    return lines;
}

std::vector<std::pair<XpString, XpString>> KeptLogNotice::Renamed() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return kept_;
}

void KeptLogNotice::Post(void* owner)
{
    // The mutex is not recursive, and IsEmpty, Text and Clear each take it, so Post must not hold
    // it while calling them.
    if (IsEmpty())
        return;
    CMessageQueue queue;
    queue.Post(owner, kMessageBox, kMessageCode, false, Text());
    Clear();
    queue.Show();
}

void KeptLogNotice::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    kept_.clear();
}
