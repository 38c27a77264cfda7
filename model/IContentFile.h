#pragma once
// One photo or movie of the content list: its record, its thumbnail and the reading and
// writing of its file through the parser of its kind.

#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "media/XpPixmap.h"

class IXpCommitGate;
struct ContentData;

// The wanted thumbnail is (right - left) wide and (bottom - top) high.
struct ThumbnailRequest
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Thumbnail load states.
enum ContentLoadState : int
{
    kThumbnailNotLoaded = 0,
    kThumbnailLoading = 1,
    kThumbnailLoaded = 2,
    kThumbnailFailed = 3,
};

// Results of IContentFile::WritePosition besides the writers' own codes.
constexpr XpError kContentWriteNoTarget = 2;

class IContentFile
{
public:
    virtual ~IContentFile() = default;

    virtual ContentData* GetData() = 0;
    // target may be empty when the file itself is written. 0, kContentWriteNoTarget, or
    // an XpError code.
    virtual XpError WritePosition(const XpString& target, bool toAnotherFile) = 0;
    // The same as part of a save that holds the new file at its gate (XpCommitGate.h).
    // Files whose writers take effect at once (no picture replaced) ignore the gate.
    virtual XpError WritePosition(const XpString& target, bool toAnotherFile, IXpCommitGate& gate)
    {
        (void)gate;
        return WritePosition(target, toAnotherFile);
    }
    // The thumbnail stays owned by the content file; request may be null (then only an
    // embedded thumbnail or a movie frame is taken).
    virtual XpPixmap24NoHandle* LoadThumbnail(const ThumbnailRequest* request) = 0;
    virtual XpPixmap24NoHandle* GetThumbnail() = 0;
    virtual void ReleaseThumbnail() = 0;
    // A ContentReadResult.
    virtual int ReadInfo() = 0;
    virtual void SetMatchedLogId(int id) = 0;
    virtual int GetMatchedLogId(int* id) = 0;
    // The capture time as read, before any fine tune.
    virtual double GetCaptureTime() = 0;
    virtual void SetCaptureTime(double captureTime) = 0;
    virtual int GetLoadState() = 0;
    virtual int GetFormatId() = 0;
};
