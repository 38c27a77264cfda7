/*
 * Reads a raw picture's capture time and position, and writes them back. ReadInfo loads the
 * ".rodd" and keeps it in the members, from which ReadCaptureTime and ReadGpsInfo answer
 * afterwards, so it has to run first. WritePosition works on paths and the record alone: it copies
 * the files if asked, sets the time inside the raw file where the type allows it, and updates the
 * ".rodd" last.
 */
#include "model/CRawContentParser.h"

#include "foundation/XpFileOperation.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathNoCase.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpReportSwallowed.h"
#include "media/XpFormatChecker.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoVRF.h"
#include "model/ContentData.h"
#include "model/ContentModdIo.h"
#include "model/StillExifReader.h"

namespace
{

// The raw types whose layout lets the capture time be changed inside the file.
bool TakesOwnCaptureTime(int formatId)
{
    return formatId == XP_FORMAT_VR2 || formatId == XP_FORMAT_QRW_0300 ||
           formatId == XP_FORMAT_QRW_0301;
}

} // namespace

XpString CRawContentParser::MakeRoddPath(const XpString& rawPath)
{
    return XpPathResolveNoCase(
        XpPathCombine(XpPathGetFolder(rawPath), XpPathGetFileTitle(rawPath) + L".rodd"));
}

int CRawContentParser::ReadInfo(ContentData* data, const XpString& filePath,
                                const XpString& companionPath)
{
    // The mutex is not recursive: ReadCaptureTimeAny and ReadGpsInfo run while it is held and must
    // not lock it themselves.
    std::lock_guard<std::mutex> lock(readMutex_);
    try
    {
        filePath_ = filePath;
        companionPath_ = companionPath;
        document_ = std::make_unique<KfModdXML>();
        // A ".rodd" that fails to load is no error; it only sends the capture time to the EXIF and
        // leaves the position unread.
        documentLoaded_ = document_->Load(companionPath) == XP_S_OK;
        double captureTime = 0.0;
        const int result = ReadCaptureTimeAny(&captureTime);
        if (result != kContentReadOk)
            return result;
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
        XpReportSwallowed("raw picture parser");
        return kContentReadUnsupported;
    }
}

int CRawContentParser::ReadCaptureTimeAny(double* captureTime)
{
    // The ".rodd" goes first because a changed time may stand only there: WriteRawFile leaves most
    // raw types untouched. One without a time falls through to the EXIF.
    if (documentLoaded_ && ReadModdCaptureTime(*document_, captureTime))
        return kContentReadOk;
    XpImageIoVRF raw;
    StillExifReader exif;
    if (exif.Open(raw, filePath_) != XP_S_OK)
        return kContentReadUnsupported;
    XpDateTime time;
    if (!exif.GetDateTimeOriginal(&time))
        return kContentReadNoCaptureTime;
    *captureTime = time.GetDays();
    return kContentReadOk;
}

bool CRawContentParser::ReadCaptureTime(double* captureTime)
{
    return ReadCaptureTimeAny(captureTime) == kContentReadOk;
}

bool CRawContentParser::ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info)
{
    // Cleared first, so a false answer leaves no position from an earlier read.
    info->reset();
    if (!documentLoaded_ || !document_)
        return false;
    return ReadModdGeolocation(*document_, info);
}

XpError CRawContentParser::WritePosition(const XpString& source, const XpString& target,
                                         bool toAnotherFile, ContentData* data)
{
    if (data == nullptr)
        return XP_E_GENERIC;
    if (!data->HasPositionToWrite())
        return XP_E_VALUE_MISSING;
    const XpString& destination = toAnotherFile ? target : source;
    const XpString destinationRodd = MakeRoddPath(destination);
    if (toAnotherFile)
    {
        if (destination.IsEmpty())
            return XP_E_INVALID_ARG;
        // A copy onto itself would empty the file.
        if (XpIsSameFile(source, destination))
            return XP_E_ALREADY_EXISTS;
        XpError error = XpCopyPath(source, destination, false, nullptr);
        if (error != XP_S_OK)
            return error;
        // The source's ".rodd" is copied before the update, so that WriteModdFile starts from its
        // content and not from an empty document.
        const XpString sourceRodd = MakeRoddPath(source);
        if (XpFileOperation::FileExists(sourceRodd))
        {
            error = XpCopyPath(sourceRodd, destinationRodd, false, nullptr);
            if (error != XP_S_OK)
                return error;
        }
    }
    // The raw file comes before the ".rodd": if its time cannot be set, the new position is not
    // written either.
    XpError error = WriteRawFile(destination, XpDateTime(data->captureTime));
    if (error != XP_S_OK)
        return error;
    // A missing ".rodd" is made in memory and saved once, whole.
    return WriteModdFile(destinationRodd, *data);
}

XpError CRawContentParser::WriteRawFile(const XpString& path, const XpDateTime& captureTime)
{
    const int formatId = XpFormatChecker::Check(path);
    // A movie is refused, whereas other types without a changeable time count as success, since
    // their time goes into the ".rodd".
    if (formatId == XP_FORMAT_ANY_MOVIE)
        return XP_E_FILE_OTHER;
    if (!TakesOwnCaptureTime(formatId))
        return XP_S_OK;
    XpImageIoVRF raw;
    return raw.SetDateTimeOriginal(path, captureTime);
}
