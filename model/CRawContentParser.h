#pragma once
// Reads a raw still's capture time and position from the ".rodd" beside it (else the
// capture time from the raw file's own EXIF), and writes the position and capture time
// into the ".rodd" and, for the raw types that allow it, the capture time into the file.

#include "foundation/XpDateTime.h"
#include <memory>
#include <mutex>

#include "media/KfModdXML.h"
#include "model/IContentReader.h"
#include "model/IContentWriter.h"

class CRawContentParser : public IContentReader, public IContentWriter
{
public:
    CRawContentParser() = default;
    ~CRawContentParser() override = default;

    int ReadInfo(ContentData* data, const XpString& filePath,
                 const XpString& companionPath) override;
    bool IsOldExifVersion() override { return true; }
    bool ReadCaptureTime(double* captureTime) override;
    bool ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info) override;
    bool HasForeignMakerNote() override { return false; }

    XpError WritePosition(const XpString& source, const XpString& target, bool toAnotherFile,
                          ContentData* data) override;

    // Sets the raw file's own DateTimeOriginal for the types that allow it; other types
    // are left alone (0).
    virtual XpError WriteRawFile(const XpString& path, const XpDateTime& captureTime);

    // Folder + file title + ".rodd" (the spelling on disk when one exists in another case).
    static XpString MakeRoddPath(const XpString& rawPath);

private:
    // The answers after a read belong to that read: two reads at once would mix them.
    std::mutex readMutex_;
    // A ContentReadResult; the capture time from the ".rodd" or the file's EXIF.
    int ReadCaptureTimeAny(double* captureTime);

    std::unique_ptr<KfModdXML> document_;
    bool documentLoaded_ = false;
    XpString filePath_;
    XpString companionPath_;
};
