#pragma once
// The metadata documents beside movies (".modd") and raw stills (".rodd"): reading the
// capture time and position, and writing them. Shared by the movie and raw parsers.

#include <memory>

#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "media/KfModdXML.h"

struct ContentData;
class XpGPSInfo;

// The document's "DateTimeOriginal" as a day number; false when missing or 0.
bool ReadModdCaptureTime(KfModdXML& document, double* captureTime);
// The record from the document's Geolocation; false (and null) when it has none.
bool ReadModdGeolocation(KfModdXML& document, std::unique_ptr<XpGPSInfo>* info);
// Makes an empty document at the path (XP_E_GENERIC when it cannot be made).
XpError CreateModdFile(const XpString& path);
// Loads the document (or makes one), puts in the record's position and capture time
// and saves it; the first failing step's code. The save replaces the file atomically,
// so a failure leaves the previous document.
XpError WriteModdFile(const XpString& path, const ContentData& data);
