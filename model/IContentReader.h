#pragma once
// The reading side of a content parser: capture time, existing GPS tags and whether
// writing into the file is guaranteed. The answers after ReadInfo are about the file of
// the running or last ReadInfo, so reads of one parser must not overlap.

#include <memory>

#include "foundation/XpString.h"

struct ContentData;
class XpGPSInfo;

// Results of IContentReader::ReadInfo.
enum ContentReadResult : int
{
    kContentReadOk = 0,
    kContentReadNoCaptureTime = 2,
    kContentReadUnsupported = 8,
    // Read through a movie's ".THM" and found nothing usable: make the file a movie.
    kContentReadTryAsMovie = 32,
};

class IContentReader
{
public:
    virtual ~IContentReader() = default;

    // Fills the record (path, capture time, writing-not-guaranteed flag, file GPS tags).
    virtual int ReadInfo(ContentData* data, const XpString& filePath,
                         const XpString& companionPath) = 0;
    virtual bool IsOldExifVersion() = 0;
    // The capture time as a day number; false when the file has none.
    virtual bool ReadCaptureTime(double* captureTime) = 0;
    // A new record owned by the caller; false (and null) when the file has no GPS tags.
    virtual bool ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info) = 0;
    // The file holds another maker's maker note, so writing into it is not guaranteed.
    virtual bool HasForeignMakerNote() = 0;
};
