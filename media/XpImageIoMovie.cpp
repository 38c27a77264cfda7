/*
 * Turns each request for a movie frame, a size or properties into a call on a child process
 * object, so no movie data is decoded here. Every request first passes through EnsureChild, which
 * yields a live child or refuses, and hands the child's result to TakeResult, which decides
 * whether that child may serve the next request. The loading methods taking an open file use just
 * its path and end in Frame, the one place where a single frame is requested.
 */
#include "media/XpImageIoMovie.h"

#include "foundation/XpSystemInfo.h"
#include "media/IXpMovieFrameObserver.h"
#include "media/XpFormatChecker.h"
#include "media/XpImageIoMovieInternal.h"
#include "media/XpMovieProperties.h"

XpImageIoMovie::XpImageIoMovie(bool lowPriority)
    : lowPriority_(lowPriority), childProgram_(XpGetModuleFolder() + L"vignetto"),
      replyTimeoutMs_(XpImageIoMovieInternal::kDefaultReplyTimeoutMs)
{
}

// Defined here because the header only forward-declares XpImageIoMovieInternal, and unique_ptr
// needs the complete type to delete it.
XpImageIoMovie::~XpImageIoMovie() = default;

void XpImageIoMovie::SetReplyTimeout(int milliseconds)
{
    // Kept as well as passed on, since a child started later takes its timeout from this member.
    replyTimeoutMs_ = milliseconds;
    if (child_)
        child_->SetReplyTimeout(milliseconds);
}

bool XpImageIoMovie::EnsureChild()
{
    // An ended child must go first: the start below runs only while child_ is null.
    if (child_ && !child_->IsAlive())
        child_.reset();
    if (!child_ && !startFailed_)
    {
        child_ = std::make_unique<XpImageIoMovieInternal>();
        child_->SetReplyTimeout(replyTimeoutMs_);
        if (!child_->Start(childProgram_, lowPriority_, pluginFolder_))
        {
            child_.reset();
            // Blocks every later start, including when the failed start was meant to replace a
            // child that had worked before.
            startFailed_ = true;
        }
    }
    return child_ != nullptr;
}

// After this call child_ may be null, so callers must not use it again without EnsureChild. For
// example, if request 3 gets a protocol error, it still returns that error, and request 4 starts a
// new child.
XpError XpImageIoMovie::TakeResult(XpError result)
{
    if (result == XP_E_THUMB_CHILD_REPLY)
        child_.reset();
    return result;
}

XpPixmap24NoHandle* XpImageIoMovie::Frame(const XpString& path, int formatId, int64_t position,
                                          XpSize size, bool keepAspect, int32_t* aspect,
                                          uint8_t readerOption)
{
    if (!EnsureChild())
    {
        lastError = XP_E_IMAGE_FAILED;
        return nullptr;
    }
    XpPixmap24NoHandle* frame = child_->RequestFrame(path, formatId, position, keepAspect ? 1 : 0,
                                                     aspect, readerOption, size.width, size.height);
    // The error is read from the child before TakeResult can destroy it.
    lastError = TakeResult(child_->GetLastError());
    return frame;
}

XpPixmap24NoHandle* XpImageIoMovie::LoadFrame(XpString path, int formatId, int64_t position,
                                              XpSize size, bool keepAspect, int32_t* aspect)
{
    return Frame(path, formatId, position, size, keepAspect, aspect, 0);
}

XpPixmap24NoHandle* XpImageIoMovie::LoadFrameWithOption(XpString path, int formatId,
                                                        int64_t position, XpSize size,
                                                        bool keepAspect, int32_t* aspect)
{
    return Frame(path, formatId, position, size, keepAspect, aspect, 1);
}

XpError XpImageIoMovie::LoadFrames(XpString path, int formatId, int width, int height,
                                   const std::vector<int64_t>& positions,
                                   std::vector<XpSharedPtr<XpPixmap24NoHandle>>* frames,
                                   IXpMovieFrameObserver* observer)
{
    if (!EnsureChild())
        return XP_E_IMAGE_FAILED;
    // The request finishes before TakeResult runs, so the child is never dropped during its own
    // call. The error is the return value; lastError is not set here.
    return TakeResult(
        child_->RequestFrames(path, formatId, positions, width, height, observer, frames));
}

XpSharedPtr<XpMovieProperties> XpImageIoMovie::GetProperties(XpString path)
{
    if (!EnsureChild())
        return XpSharedPtr<XpMovieProperties>();
    XpSharedPtr<XpMovieProperties> properties = child_->GetProperties(path);
    lastError = TakeResult(child_->GetLastError());
    return properties;
}

XpPixmap24NoHandle* XpImageIoMovie::LoadImageFromFile(XpAbstractFile& file, int64_t, int,
                                                      XpImageIoProgress*, bool, bool, int* rotation)
{
    // Zero tells the caller that there is no rotation to apply.
    if (rotation != nullptr)
        *rotation = 0;
    const XpString path = file.GetPath();
    return LoadFrame(path, XpFormatChecker::GetTypeOfPath(path), 0, XpSize(), true, nullptr);
}

XpPixmap24NoHandle* XpImageIoMovie::LoadImageFitFromFile(XpAbstractFile& file, int64_t,
                                                         int maxWidth, int maxHeight,
                                                         XpImageIoProgress*, bool, bool,
                                                         int* rotation)
{
    if (rotation != nullptr)
        *rotation = 0;
    const XpString path = file.GetPath();
    // The box goes to the child as the frame size, so 160 x 120 asks for a frame kept in aspect
    // within those bounds.
    return LoadFrame(path, XpFormatChecker::GetTypeOfPath(path), 0, XpSize{maxWidth, maxHeight},
                     true, nullptr);
}

XpPixmap24NoHandle* XpImageIoMovie::LoadThumbnailFromFile(XpAbstractFile&, int64_t, int* rotation)
{
    if (rotation != nullptr)
        *rotation = 0;
    lastError = XP_E_IMAGE_NOT_READY;
    return nullptr;
}

XpError XpImageIoMovie::ReadSize(XpAbstractFile& file, int64_t, XpSize* size, bool)
{
    if (!EnsureChild())
        return XP_E_IMAGE_FAILED;
    return TakeResult(child_->GetFrameSize(file, size));
}
