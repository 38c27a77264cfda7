#pragma once
// The metadata document beside a movie (".modd") or a raw still file (".rodd"): an XML
// property list whose root says "XMLFileType" = "ModdXML" and whose "MetaDataList"
// element 0 is the metadata dictionary holding the capture time "DateTimeOriginal" and
// the position dictionary "Geolocation". The document is shared with other programs of
// the family, so a loaded, changed and saved file keeps every key this class does not
// know.

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpIniDict.h"
#include "foundation/XpString.h"
#include "media/GpsTagValues.h"

class KfModdXML : public XpIniDict
{
public:
    KfModdXML() = default;
    ~KfModdXML() override;

    // Makes an empty document: XP_E_VALUE_EXISTS when the dict already holds its keys.
    XpError CreateNew();
    // XP_E_PATH_NOT_FOUND for an empty path (the disk is not touched); the load's own error;
    // XP_E_GENERIC for a document that is not a "ModdXML" one or has no metadata dictionary.
    XpError Load(const XpString& path);
    // The metadata dictionary, or null before CreateNew or Load succeeded. Borrowed from
    // the tree: valid until the tree changes.
    XpIniElement* GetMetaData();

    // XP_E_VALUE_EXISTS (nothing changed) when a capture time exists and overwrite is false.
    XpError SetDateTimeOriginal(const XpDateTime& time, bool overwrite);
    XpError RemoveGeolocation();
    // Replaces "Geolocation" by the set fields of the record.
    XpError SetGeolocation(const GpsTagValues& values);
    // XP_E_IMAGE_ITEM_MISSING without "Geolocation"; else the keys present overwrite their fields,
    // and a key of the wrong kind is passed over.
    XpError GetGeolocation(GpsTagValues* values);

    // A read-only file is made writable first (a failure there is not reported: the
    // save then tells whether the file could be replaced).
    XpError SaveFile(const XpString& path) override;

private:
    // Set once the document's structure was found or made; the dictionary itself is
    // looked up again each time, so no pointer into the tree can outlive its node.
    bool hasMetaData_ = false;
};
