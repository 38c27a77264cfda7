#include "model/CStillContentParser.h"

#include <new>

#include "foundation/XpCommitGate.h"
#include "foundation/XpDateTime.h"
#include "foundation/XpPath.h"
#include "foundation/XpReportSwallowed.h"
#include "media/XpGPSInfo.h"
#include "media/XpImageIoJpeg.h"
#include "model/ContentData.h"
#include "model/ContentGpsConvert.h"

namespace
{

// EXIF 2.1 is the first version whose capture time and GPS tags this program trusts.
constexpr int kFirstUsableExifVersion = 210;

} // namespace

bool CStillContentParser::IsMovieThumbnail(const XpString& filePath, const XpString& companionPath)
{
    // The factory gives a still its own path as companion unless it found a movie's
    // ".THM"; a folder named "Trip.THM" therefore does not make a picture a movie.
    return companionPath != filePath &&
           XpPathGetExtension(companionPath).CompareNoCase(L".thm") == 0;
}

int CStillContentParser::ReadInfo(ContentData* data, const XpString& filePath,
                                  const XpString& companionPath)
{
    std::lock_guard<std::mutex> lock(readMutex_);
    const bool throughThm = IsMovieThumbnail(filePath, companionPath);
    const int failed = throughThm ? kContentReadTryAsMovie : kContentReadUnsupported;
    int result = failed;
    try
    {
        XpImageIoJpeg jpeg;
        // A readable JPEG without EXIF has no capture time; saying its format is not
        // supported would send the user looking for the wrong fault.
        XpSize size;
        if (exif_.Open(jpeg, companionPath) == XP_S_OK)
            result = ReadWithExif(data, filePath, throughThm);
        else if (!throughThm && jpeg.GetStoredImageSize(companionPath, &size) == XP_S_OK)
            result = kContentReadNoCaptureTime;
    }
    catch (...)
    {
        XpReportSwallowed("still picture parser");
        result = failed;
    }
    exif_ = StillExifReader();
    return result;
}

int CStillContentParser::ReadWithExif(ContentData* data, const XpString& filePath, bool throughThm)
{
    double captureTime = 0.0;
    const bool hasTime = ReadCaptureTime(&captureTime);
    // An old EXIF version is refused as such only when it gives a capture time at all.
    if (IsOldExifVersion() && hasTime)
        return throughThm ? kContentReadTryAsMovie : kContentReadUnsupported;
    if (!hasTime)
        return throughThm ? kContentReadTryAsMovie : kContentReadNoCaptureTime;
    // A path that does not fit the record would name another file once cut.
    if (!data->SetPath(filePath))
        return kContentReadNoCaptureTime;
    data->captureTime = captureTime;
    data->writingNotGuaranteed = HasForeignMakerNote() ? 1 : 0;
    ReadGpsInfo(&data->fileGpsInfo);
    return kContentReadOk;
}

bool CStillContentParser::IsOldExifVersion()
{
    return exif_.GetExifVersion() < kFirstUsableExifVersion;
}

bool CStillContentParser::ReadCaptureTime(double* captureTime)
{
    XpDateTime time;
    if (!exif_.GetDateTimeOriginal(&time))
        return false;
    *captureTime = time.GetDays();
    return true;
}

bool CStillContentParser::ReadGpsInfo(std::unique_ptr<XpGPSInfo>* info)
{
    info->reset();
    auto gps = std::make_unique<XpGPSInfo>();
    if (!exif_.GetGpsInfo(gps.get()))
        return false;
    *info = std::move(gps);
    return true;
}

bool CStillContentParser::HasForeignMakerNote()
{
    return exif_.HasForeignMakerNote();
}

XpError CStillContentParser::WritePosition(const XpString& source, const XpString& target,
                                           bool toAnotherFile, ContentData* data)
{
    return WritePosition(source, target, toAnotherFile, data, XpOpenCommitGate());
}

XpError CStillContentParser::WritePosition(const XpString& source, const XpString& target,
                                           bool toAnotherFile, ContentData* data,
                                           IXpCommitGate& gate)
{
    if (data == nullptr)
        return XP_E_GENERIC;
    if (!data->HasPositionToWrite())
        return XP_E_VALUE_MISSING;
    const bool byHand = data->setByHand != 0;
    SetGpsPositionSetByHand(byHand);
    XpGPSInfo info;
    FillGpsInfoFromPoint(*data->matchedPoint, byHand, &info);

    XpImageIoJpeg jpeg;
    // The capture time (shifted by a fine tune) goes into the same new file as the
    // position: both reach the picture together or neither does, and the picture is
    // never edited in place after it was replaced.
    const XpDateTime captureTime(data->captureTime);
    return toAnotherFile ? jpeg.WriteGPSInfoAs(target, source, info, true, &captureTime, gate)
                         : jpeg.WriteGPSInfo(source, info, true, &captureTime, gate);
}

bool JpegHasGpsInfo(const XpString& path)
{
    XpImageIoJpeg jpeg;
    XpGPSInfo scratch;
    return jpeg.ReadGPSInfo(path, scratch) == XP_S_OK;
}

XpError JpegRemoveGpsInfo(const XpString& path)
{
    XpImageIoJpeg jpeg;
    return jpeg.RemoveGPSInfo(path);
}
