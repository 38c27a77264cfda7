#pragma once
// Reads a JPEG's (or a movie's ".THM") EXIF capture time and GPS tags, and writes the
// matched position into the JPEG: the GPS IFD through a complete rewrite of the file,
// then the capture time in place.

#include <mutex>

#include "model/IContentReader.h"
#include "model/IContentWriter.h"
#include "model/StillExifReader.h"

class CStillContentParser : public IContentReader, public IContentWriter
{
public:
    CStillContentParser() = default;
    ~CStillContentParser() override = default;

    int ReadInfo(ContentData* data, const XpString& filePath,
                 const XpString& companionPath) override;
    bool IsOldExifVersion() override;
    bool ReadCaptureTime(double* captureTime) override;
    bool ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info) override;
    bool HasForeignMakerNote() override;

    XpError WritePosition(const XpString& source, const XpString& target, bool toAnotherFile,
                          ContentData* data) override;
    XpError WritePosition(const XpString& source, const XpString& target, bool toAnotherFile,
                          ContentData* data, IXpCommitGate& gate) override;

    // Whether the companion is a movie's ".THM" rather than the picture itself.
    static bool IsMovieThumbnail(const XpString& filePath, const XpString& companionPath);

private:
    // The answers after a read belong to that read: two reads at once would mix them.
    std::mutex readMutex_;
    int ReadWithExif(ContentData* data, const XpString& filePath, bool throughThm);

    StillExifReader exif_; // valid only during ReadInfo
};

// For the detail view and the command line: whether the JPEG has GPS tags, and removing
// them (the code of the removal).
bool JpegHasGpsInfo(const XpString& path);
XpError JpegRemoveGpsInfo(const XpString& path);
