#pragma once
// Reads a movie's capture time and position from the ".modd" beside it (else the capture
// time from the movie's file time), and writes the matched position and capture time
// into that ".modd".

#include <memory>
#include <mutex>

#include "media/KfModdXML.h"
#include "model/IContentReader.h"
#include "model/IContentWriter.h"

class GPSLogPoint;

class CVideoContentParser : public IContentReader, public IContentWriter
{
public:
    CVideoContentParser() = default;
    ~CVideoContentParser() override = default;

    int ReadInfo(ContentData* data, const XpString& filePath,
                 const XpString& companionPath) override;
    bool IsOldExifVersion() override { return true; }
    bool ReadCaptureTime(double* captureTime) override;
    bool ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info) override;
    bool HasForeignMakerNote() override { return false; }

    // source is the ".modd" path; the target and the flag are not used.
    XpError WritePosition(const XpString& source, const XpString& target, bool toAnotherFile,
                          ContentData* data) override;

    // Makes an empty document at the path (saved atomically).
    static XpError CreateModd(const XpString& path);
    // Loads (or makes) the document, puts in the position and capture time, saves it.
    static XpError WriteModd(const XpString& path, const ContentData& data);
    // The record's Geolocation from a loaded document; false when it has none.
    static bool ReadGeolocation(KfModdXML& document, std::unique_ptr<XpGPSInfo>* info);

private:
    // The answers after a read belong to that read: two reads at once would mix them.
    std::mutex readMutex_;
    std::unique_ptr<KfModdXML> document_;
    bool documentLoaded_ = false;
    XpString filePath_;
};
