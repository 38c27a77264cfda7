/*
 * Keeps a capture time and a position record in the first dictionary of a property list's metadata
 * array. CreateNew or Load has to succeed first: they set hasMetaData_, and without it GetMetaData
 * gives null and the time and position methods fail with XP_E_GENERIC. Position data goes through
 * one table, kGeoKeys, which SetGeolocation and GetGeolocation walk entry by entry, so both
 * directions use the same keys and fields. Changes stay in the tree until SaveFile writes it out.
 */
#include "media/KfModdXML.h"

#include "foundation/XpFileOperation.h"

namespace
{

const wchar_t kFileTypeKey[] = L"XMLFileType";
const wchar_t kFileType[] = L"ModdXML";
const wchar_t kListKey[] = L"MetaDataList";
// Addresses element 0 of the array under kListKey. The text repeats that key, so the two must be
// changed together.
const wchar_t kMetaDataPath[] = L"MetaDataList/0";
const wchar_t kTimeKey[] = L"DateTimeOriginal";
const wchar_t kGeoKey[] = L"Geolocation";

// Selects how a key is converted. Real and Text work on the field the table entry points to; Time
// and Differential name their field directly in the two switches.
enum class Field
{
    Real,
    Text,
    Time,
    Differential
};

// One "Geolocation" key with the record field it holds, in the order keys are written.
struct GeoKey
{
    const wchar_t* key;
    Field kind;
    // Pointers to members, so one table serves whichever record is passed in. At most one of the
    // two is set, and the kind must match it: a Real entry with a null pointer here would be
    // undefined behaviour when read or written.
    double GpsTagValues::*real;
    XpString GpsTagValues::*text;
    double unset;
};

constexpr GeoKey Real(const wchar_t* key, double GpsTagValues::*field, double unset)
{
    return {key, Field::Real, field, nullptr, unset};
}
constexpr GeoKey Text(const wchar_t* key, XpString GpsTagValues::*field)
{
    return {key, Field::Text, nullptr, field, 0.0};
}

// A new plain number or text field needs just one line here to be both written and read. The third
// argument of Real has to be the same constant the field starts with in GpsTagValues, or an
// untouched field would be written as if it were data.
const GeoKey kGeoKeys[] = {
    Real(L"Latitude", &GpsTagValues::latitude, GpsTagValues::kUnsetCoordinate),
    Real(L"Longitude", &GpsTagValues::longitude, GpsTagValues::kUnsetCoordinate),
    Real(L"Altitude", &GpsTagValues::altitude, GpsTagValues::kUnsetAltitude),
    {L"TimeStamp", Field::Time, nullptr, nullptr, 0.0},
    Text(L"Satellites", &GpsTagValues::satellites),
    Text(L"Status", &GpsTagValues::status),
    Text(L"MeasureMode", &GpsTagValues::measureMode),
    Text(L"SpeedRef", &GpsTagValues::speedRef),
    Real(L"Speed", &GpsTagValues::speed, GpsTagValues::kUnsetMeasure),
    Text(L"TrackRef", &GpsTagValues::trackRef),
    Real(L"Track", &GpsTagValues::track, GpsTagValues::kUnsetMeasure),
    Text(L"ImgDirectionRef", &GpsTagValues::imgDirectionRef),
    Real(L"ImgDirection", &GpsTagValues::imgDirection, GpsTagValues::kUnsetMeasure),
    Text(L"MapDatum", &GpsTagValues::mapDatum),
    Real(L"DestLatitude", &GpsTagValues::destLatitude, GpsTagValues::kUnsetCoordinate),
    Real(L"DestLongitude", &GpsTagValues::destLongitude, GpsTagValues::kUnsetCoordinate),
    Text(L"DestBearingRef", &GpsTagValues::destBearingRef),
    Real(L"DestBearing", &GpsTagValues::destBearing, GpsTagValues::kUnsetMeasure),
    Text(L"DestDistanceRef", &GpsTagValues::destDistanceRef),
    Real(L"DestDistance", &GpsTagValues::destDistance, GpsTagValues::kUnsetMeasure),
    Text(L"ProcessingMethod", &GpsTagValues::processingMethod),
    Text(L"AreaInformation", &GpsTagValues::areaInformation),
    {L"Differential", Field::Differential, nullptr, nullptr, 0.0},
};

// Adds a real under the key and sets it; the addition's or the setter's failure.
XpError AddReal(XpIniElement& dict, const wchar_t* key, double value)
{
    // The element is created first and given its value in a second step, because the initial
    // values used in this file carry only a whole number or a text.
    XpError err = dict.AddElement(key, XP_INI_REAL);
    if (err != XP_S_OK)
        return err;
    XpIniElement* node = dict.GetElement(key);
    return node ? node->SetReal(value) : XP_E_VALUE_MISSING;
}

// Writes the key when its field is set; a key that cannot be added is left out.
void WriteGeoKey(XpIniElement& geo, const GeoKey& entry, const GpsTagValues& values)
{
    switch (entry.kind)
    {
    case Field::Real:
        // Exact comparison is right here, since an untouched field holds the very same constant.
        // The marker differs by field: a longitude of -1.0 is written because its marker is
        // 1000.0, while a speed of -1.0 is left out.
        if (values.*entry.real != entry.unset)
            AddReal(geo, entry.key, values.*entry.real);
        break;
    case Field::Text:
        if (!(values.*entry.text).IsEmpty())
            geo.AddElement(entry.key, XP_INI_STRING, {0, (values.*entry.text).GetString()});
        break;
    case Field::Time:
        // The time is stored as a real number of days, the same form ReadGeoKey hands to SetDays.
        if (values.timeStamp.IsValid())
            AddReal(geo, entry.key, values.timeStamp.GetDays());
        break;
    case Field::Differential:
        // Any value other than 0 and 1 is left out, which covers the unset marker -1.
        if (values.differential == 0 || values.differential == 1)
            geo.AddElement(entry.key, XP_INI_INT, {values.differential, nullptr});
        break;
    }
}

// Reads the key into its field when present and of the right kind.
void ReadGeoKey(XpIniElement& geo, const GeoKey& entry, GpsTagValues* values)
{
    XpIniElement* node = geo.GetElement(entry.key);
    if (!node)
        return;
    // The getters fill these locals first, so a failed read leaves the record's field as the
    // caller had it.
    double real = 0.0;
    XpString text;
    int32_t number = 0;
    switch (entry.kind)
    {
    case Field::Real:
        if (node->GetReal(&real) == XP_S_OK)
            values->*entry.real = real;
        break;
    case Field::Text:
        if (node->GetString(&text) == XP_S_OK)
            values->*entry.text = text;
        break;
    case Field::Time:
        if (node->GetReal(&real) == XP_S_OK)
            values->timeStamp.SetDays(real);
        break;
    case Field::Differential:
        if (node->GetInt(&number) == XP_S_OK)
            values->differential = number;
        break;
    }
}

} // namespace

KfModdXML::~KfModdXML() = default;

XpIniElement* KfModdXML::GetMetaData()
{
    // The lookup runs on every call. Callers should fetch the dictionary again after changing the
    // tree instead of keeping the pointer.
    return hasMetaData_ ? GetElement(kMetaDataPath) : nullptr;
}

XpError KfModdXML::CreateNew()
{
    // The type key is added first, so on a dictionary that already has it the call stops before a
    // list is touched.
    XpError err = AddElement(kFileTypeKey, XP_INI_STRING, {0, kFileType});
    if (err == XP_S_OK)
        err = AddElement(kListKey, XP_INI_ARRAY);
    if (err != XP_S_OK)
        return err;
    XpIniElement* list = GetElement(kListKey);
    if (!list)
        return XP_E_GENERIC;
    err = list->InsertAt(-1, XP_INI_DICT);
    if (err != XP_S_OK)
        return err;
    // The flag is set only after the full path resolves, which proves that the inserted dictionary
    // can be reached the way GetMetaData reaches it.
    hasMetaData_ = GetElement(kMetaDataPath) != nullptr;
    return hasMetaData_ ? XP_S_OK : XP_E_GENERIC;
}

XpError KfModdXML::Load(const XpString& path)
{
    // Cleared before anything can fail, so after a failed Load the object does not go on offering
    // metadata on the strength of an earlier success.
    hasMetaData_ = false;
    if (path.IsEmpty())
        return XP_E_PATH_NOT_FOUND;
    XpError err = LoadFile(path);
    if (err != XP_S_OK)
        return err;
    XpIniElement* type = GetElement(kFileTypeKey);
    XpString text;
    // A missing type, one that is not a text and one with another value are all refused alike.
    if (!type || type->GetString(&text) != XP_S_OK || text.Compare(kFileType) != 0)
        return XP_E_GENERIC;
    if (!GetElement(kMetaDataPath))
        return XP_E_GENERIC;
    hasMetaData_ = true;
    return XP_S_OK;
}

XpError KfModdXML::SetDateTimeOriginal(const XpDateTime& time, bool overwrite)
{
    XpIniElement* meta = GetMetaData();
    if (!meta)
        return XP_E_GENERIC;
    XpIniElement* node = meta->GetElement(kTimeKey);
    // This test comes before any change, so a refused call leaves the stored time as it was.
    if (node && !overwrite)
        return XP_E_VALUE_EXISTS;
    if (!node)
    {
        XpError err = meta->AddElement(kTimeKey, XP_INI_REAL);
        if (err != XP_S_OK)
            return err;
        // AddElement returns only a code, so the new node has to be looked up before it can be
        // given a value.
        node = meta->GetElement(kTimeKey);
        if (!node)
            return XP_E_VALUE_MISSING;
    }
    return node->SetReal(time.GetDays());
}

XpError KfModdXML::RemoveGeolocation()
{
    XpIniElement* meta = GetMetaData();
    if (!meta)
        return XP_E_GENERIC;
    // Nothing to remove counts as success, so the call can be repeated without harm.
    if (!meta->GetElement(kGeoKey))
        return XP_S_OK;
    return meta->RemoveElement(kGeoKey);
}

XpError KfModdXML::SetGeolocation(const GpsTagValues& values)
{
    XpIniElement* meta = GetMetaData();
    if (!meta)
        return XP_E_GENERIC;
    // The old dictionary goes first so that no stale key survives: if it held "Altitude" and the
    // new record leaves altitude unset, the key is gone afterwards. The result is ignored because
    // the key may simply not exist yet.
    meta->RemoveElement(kGeoKey);
    XpError err = meta->AddElement(kGeoKey, XP_INI_DICT);
    XpIniElement* geo = meta->GetElement(kGeoKey);
    // The addition's own error is preferred; XP_E_VALUE_MISSING is used when the addition reported
    // success but the node cannot be found.
    if (err != XP_S_OK || !geo)
        return err != XP_S_OK ? err : XP_E_VALUE_MISSING;
    for (const GeoKey& entry : kGeoKeys)
        WriteGeoKey(*geo, entry, values);
    return XP_S_OK;
}

XpError KfModdXML::GetGeolocation(GpsTagValues* values)
{
    XpIniElement* meta = GetMetaData();
    if (!meta || !values)
        return XP_E_GENERIC;
    XpIniElement* geo = meta->GetElement(kGeoKey);
    if (!geo)
        return XP_E_IMAGE_ITEM_MISSING;
    // A document with only "Latitude" and "Longitude" changes just those two fields; the others
    // keep what the caller put there.
    for (const GeoKey& entry : kGeoKeys)
        ReadGeoKey(*geo, entry, values);
    return XP_S_OK;
}

XpError KfModdXML::SaveFile(const XpString& path)
{
    if (XpFileOperation::IsReadOnly(path))
        XpFileOperation::ClearReadOnly(path);
    return XpIniDict::SaveFile(path);
}
