/*
 * Answers for content files out of a table of specs keyed by path. Make looks a path up and hands
 * the caller a new object holding its own copy of the spec. Nothing of the spec reaches the data
 * record until ReadInfo runs on that object. Each object raises the maker's live count when built
 * and lowers it when destroyed, so the maker must outlive every object it made.
 */
#include "model/tests/support/FakeContentFile.h"

#include <cmath>

#include "foundation/XpDateTime.h"
#include "model/ContentFileFactory.h"
#include "model/IContentReader.h"

namespace contenttest
{

namespace
{

void SetTag(double arcMinutes, char positive, char negative, XpGPSRational3* value,
            XpGPSRef* reference)
{
    // Works on the magnitude and leaves the sign to the reference letter. For -2100.5 with N and
    // S: 35 degrees, 0.5 minutes stored as 5000/10000, seconds 0/1, reference S.
    const double magnitude = std::fabs(arcMinutes);
    const auto degrees = static_cast<uint32_t>(magnitude / 60);
    const double minutes = magnitude - degrees * 60.0;
    value->Set(degrees, 1, static_cast<uint32_t>(std::llround(minutes * 10000)), 10000, 0, 1);
    reference->Set(arcMinutes < 0 ? negative : positive);
}

} // namespace

FakeContentFile::FakeContentFile(const XpString& path, int kind, const FakeFileSpec& spec,
                                 std::atomic<int>* alive)
    : path_(path), kind_(kind), spec_(spec), alive_(alive)
{
    ++*alive_;
}

FakeContentFile::~FakeContentFile()
{
    --*alive_;
}

int FakeContentFile::ReadInfo()
{
    // Comes before any field is filled, so the caller gets only the retry code. An object made for
    // the same path with the movie kind passes this test and reads normally.
    if (spec_.thmWithoutTime && kind_ != ContentFileFactory::kMovie)
    {
        return kContentReadTryAsMovie;
    }
    if (spec_.readResult != kContentReadOk)
    {
        return spec_.readResult;
    }
    data_.SetPath(path_);
    data_.captureTime = spec_.captureTime;
    captureTime_ = spec_.captureTime;
    // One non-zero value is enough to write both tags, so a point on the equator still gets a
    // latitude of 0 N.
    if (spec_.fileLatitude != 0.0 || spec_.fileLongitude != 0.0)
    {
        data_.fileGpsInfo = std::make_unique<XpGPSInfo>();
        SetTag(spec_.fileLatitude, 'N', 'S', &data_.fileGpsInfo->GPSLatitude,
               &data_.fileGpsInfo->GPSLatitudeRef);
        SetTag(spec_.fileLongitude, 'E', 'W', &data_.fileGpsInfo->GPSLongitude,
               &data_.fileGpsInfo->GPSLongitudeRef);
    }
    return kContentReadOk;
}

int FakeContentFile::GetMatchedLogId(int* id)
{
    if (id != nullptr)
    {
        *id = matchedLogId_;
    }
    return matchedLogId_;
}

XpPixmap24NoHandle* FakeContentFile::LoadThumbnail(const ThumbnailRequest*)
{
    // Runs before the load is counted, so GetLoadState still answers "not loaded" during a first
    // load held open here, and "failed" once it returns.
    if (spec_.duringLoad)
    {
        spec_.duringLoad();
    }
    ++loads_;
    return nullptr;
}

IContentFile* FakeContentFiles::Make(const XpString& path, int kind)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Noted before the lookup, so a path missing from the table leaves its kind here too.
    kindsAsked_ += (kindsAsked_.empty() ? "" : " ") + std::to_string(kind);
    auto found = specs_.find(path.GetString());
    if (found == specs_.end())
    {
        return nullptr;
    }
    return new FakeContentFile(path, kind, found->second, &alive_);
}

std::string FakeContentFiles::KindsAsked()
{
    std::lock_guard<std::mutex> lock(lock_);
    return kindsAsked_;
}

double Day(int year, int month, int day, int hour, int minute, int second)
{
    return XpDateTime(year, month, day, hour, minute, second).GetDays();
}

} // namespace contenttest
