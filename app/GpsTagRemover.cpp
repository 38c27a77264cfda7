#include "app/GpsTagRemover.h"

#include "media/BrowserUpdateList.h"
#include "model/CStillContentParser.h"
#include "shell/CMessageQueue.h"
#include "shell/XfStrings.h"

GpsTagRemover::GpsTagRemover(std::vector<XpString> files, uintptr_t owner)
    : files_(std::move(files)), owner_(owner)
{
}

bool GpsTagRemover::HasGpsTags() const
{
    for (const XpString& file : files_)
    {
        if (JpegHasGpsInfo(file))
            return true;
    }
    return false;
}

bool GpsTagRemover::Run()
{
    // One file named on the command line is called by its name, not "the files".
    const bool one = files_.size() == 1;
    if (!HasGpsTags())
    {
        CMessageQueue::ShowBox(nullptr,
                               one ? XfFormatString(L"Errors/Normal/019NoGPSTagNamed", files_[0])
                                   : XfGetString(L"Errors/Normal/019NoGPSTag"),
                               MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return true;
    }
    const MessageBoxAnswer answer = CMessageQueue::ShowBox(
        nullptr,
        one ? XfFormatString(L"Messages/Normal/010ContinueDeletingGPSTagNamed", files_[0])
            : XfGetString(L"Messages/Normal/010ContinueDeletingGPSTag"),
        MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
    if (answer == MessageBoxAnswer::Yes)
        RemoveAll();
    return true;
}

void GpsTagRemover::RemoveAll()
{
    BrowserUpdateList updates;
    for (const XpString& file : files_)
    {
        // A file without GPS tags is left alone: removing nothing would still stamp its
        // date and modification time, and it would be reported as changed.
        if (!JpegHasGpsInfo(file))
            continue;
        if (JpegRemoveGpsInfo(file) == XP_S_OK)
        {
            updates.AddPath(file);
            removed_.push_back(file);
        }
    }
    if (!removed_.empty())
        updates.NotifyGPSUpdate();
}
