#pragma once
// Told of each frame of a series that XpImageIoMovie::LoadFrames asks the thumbnail child
// for. The frame pointer is empty when no frame arrived for that position. A non-zero
// answer cancels the rest of the series.
//
// The observer is never deleted through this interface (it has no destructor slot).
#include "foundation/XpSharedPtr.h"
#include "media/XpPixmap.h"

class IXpMovieFrameObserver
{
public:
    // index counts from 1; count is the number of positions asked for.
    virtual int OnFrame(int index, int count, XpSharedPtr<XpPixmap24NoHandle> frame) = 0;

protected:
    ~IXpMovieFrameObserver() = default;
};
