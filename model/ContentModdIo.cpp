/*
 * Moves capture time and position between metadata documents and the program's own records. The
 * two readers take a document that is already loaded and set their result only on success.
 * WriteModdFile passes a loaded or new document to FillAndSave, which puts in both values before
 * the single save.
 */
#include "model/ContentModdIo.h"

#include "foundation/XpDateTime.h"
#include "foundation/XpIniElement.h"
#include "media/XpGPSInfo.h"
#include "model/ContentData.h"
#include "model/ContentGpsConvert.h"

bool ReadModdCaptureTime(KfModdXML& document, double* captureTime)
{
    XpIniElement* meta = document.GetMetaData();
    XpIniElement* node = meta != nullptr ? meta->GetElement(L"DateTimeOriginal") : nullptr;
    if (node == nullptr)
        return false;
    double days = 0.0;
    // The value may read as a plain day number or as a date; the date form is tried only when the
    // number fails, and both end in the same range check.
    if (node->GetReal(&days) != XP_S_OK)
    {
        XpDateTime date;
        if (node->GetDate(&date) != XP_S_OK || !date.IsValid())
            return false;
        days = date.GetDays();
    }
    // A value from outside must still be a day number the program can show.
    if (days == 0.0 || !XpDateTime::IsInRange(days))
        return false;
    *captureTime = days;
    return true;
}

bool ReadModdGeolocation(KfModdXML& document, std::unique_ptr<XpGPSInfo>* info)
{
    // Cleared before anything can fail, so a reused pointer never keeps the position of an earlier
    // document.
    info->reset();
    GpsTagValues values;
    if (document.GetGeolocation(&values) != XP_S_OK)
        return false;
    auto gps = std::make_unique<XpGPSInfo>();
    GpsTagValuesToGpsInfo(values, gps.get());
    *info = std::move(gps);
    return true;
}

XpError CreateModdFile(const XpString& path)
{
    KfModdXML document;
    XpError error = document.CreateNew();
    if (error != XP_S_OK)
        return error;
    if (document.GetMetaData() == nullptr)
        return XP_E_GENERIC;
    return document.SaveFile(path);
}

namespace
{

XpError FillAndSave(KfModdXML& document, const XpString& path, const ContentData& data)
{
    // The matched point is dereferenced here, so the caller must have set it.
    GpsTagValues values;
    PointToGpsTagValues(*data.matchedPoint, data.setByHand != 0, &values);
    XpError error = document.SetGeolocation(values);
    // Each step runs only if the one before succeeded, so a document with just one of the values
    // is never saved.
    if (error == XP_S_OK)
        error = document.SetDateTimeOriginal(XpDateTime(data.captureTime), true);
    if (error == XP_S_OK)
        error = document.SaveFile(path);
    return error;
}

} // namespace

XpError WriteModdFile(const XpString& path, const ContentData& data)
{
    auto document = std::make_unique<KfModdXML>();
    if (document->Load(path) != XP_S_OK)
    {
        // What did not load is replaced by a new document (a broken file is repaired).
        document = std::make_unique<KfModdXML>();
        XpError error = document->CreateNew();
        if (error != XP_S_OK)
            return error;
    }
    return FillAndSave(*document, path, data);
}
