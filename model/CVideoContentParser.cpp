/*
 * Takes a movie's capture time and position from the XML document beside it, and writes them only
 * to the document path it is given. ReadInfo must run first: it loads the document and keeps the
 * path that ReadCaptureTime and ReadGpsInfo then answer from. Writing uses none of that state and
 * goes through the shared modd functions.
 */
#include "model/CVideoContentParser.h"

#include "foundation/XpDateTime.h"
#include "foundation/XpFile.h"
#include "foundation/XpReportSwallowed.h"
#include "media/XpGPSInfo.h"
#include "model/ContentData.h"
#include "model/ContentModdIo.h"

namespace
{

// The movie's modification time as a local day number.
bool ReadFileTime(const XpString& path, double* captureTime)
{
    XpFile file;
    if (file.OpenPath(path, XP_FILE_READ) != XP_S_OK)
        return false;
    XpDateTime modification;
    // On any failure the caller's value stays as it was.
    const XpError error = file.GetTimes(nullptr, &modification, nullptr);
    file.Close();
    if (error != XP_S_OK || !modification.IsValid())
        return false;
    *captureTime = modification.GetDays();
    return true;
}

} // namespace

int CVideoContentParser::ReadInfo(ContentData* data, const XpString& filePath,
                                  const XpString& companionPath)
{
    std::lock_guard<std::mutex> lock(readMutex_);
    try
    {
        filePath_ = filePath;
        // A new document for each read, so a failed load cannot leave the previous movie's values
        // to be found.
        document_ = std::make_unique<KfModdXML>();
        documentLoaded_ = document_->Load(companionPath) == XP_S_OK;
        double captureTime = 0.0;
        if (!ReadCaptureTime(&captureTime))
            return kContentReadNoCaptureTime;
        // The record is touched only once a capture time is known; a path of 4096 characters or
        // more is refused with the same result code.
        if (!data->SetPath(filePath))
            return kContentReadNoCaptureTime;
        data->captureTime = captureTime;
        data->writingNotGuaranteed = 0;
        if (documentLoaded_)
            ReadGpsInfo(&data->fileGpsInfo);
        return kContentReadOk;
    }
    catch (...)
    {
        XpReportSwallowed("movie parser");
        return kContentReadUnsupported;
    }
}

bool CVideoContentParser::ReadCaptureTime(double* captureTime)
{
    // The document's own time wins; the file time serves when the document did not load or gives
    // no time.
    if (documentLoaded_ && document_ && ReadModdCaptureTime(*document_, captureTime))
        return true;
    return ReadFileTime(filePath_, captureTime);
}

bool CVideoContentParser::ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info)
{
    info->reset();
    if (!documentLoaded_ || !document_)
        return false;
    return ReadModdGeolocation(*document_, info);
}

XpError CVideoContentParser::WritePosition(const XpString& source, const XpString& target,
                                           bool toAnotherFile, ContentData* data)
{
    (void)target;
    (void)toAnotherFile;
    if (data == nullptr)
        return XP_E_GENERIC;
    // Status -1 or 4 is refused here unless the user placed the marker, so 0 N 0 E is not saved as
    // a position.
    if (!data->HasPositionToWrite())
        return XP_E_VALUE_MISSING;
    // A missing document is made in memory and saved once, whole: a failed save then
    // leaves no empty companion behind.
    return WriteModd(source, *data);
}

XpError CVideoContentParser::CreateModd(const XpString& path)
{
    return CreateModdFile(path);
}

XpError CVideoContentParser::WriteModd(const XpString& path, const ContentData& data)
{
    return WriteModdFile(path, data);
}

bool CVideoContentParser::ReadGeolocation(KfModdXML& document, std::unique_ptr<XpGPSInfo>* info)
{
    return ReadModdGeolocation(document, info);
}
