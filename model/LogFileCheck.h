#pragma once
// The checks that accept a file as a GPS log: the header probe, the time-range check
// and the newline probe used when logs are merged.

#include <cstdint>
#include <string_view>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpString.h"
#include "model/HResult.h"
#include "model/LogHeader.h"

// Kinds of a log file by its first line.
enum LogHeaderKind : int
{
    kLogHeaderNone = 0,   // not a log (or not readable)
    kLogHeaderPlain = 1,  // "@Dodidor/ver1.0/wgs-84"
    kLogHeaderTq2 = 2,    // ... "/gps-tq2.0"
    kLogHeaderTq3 = 3,    // ... "/gps-tq3.0"
    kLogHeaderOther = 4,  // any other suffix
    kLogHeaderDenied = 5, // the file exists but may not be read
};

// The 22 characters every log begins with, compared without regard to case.
inline constexpr std::string_view kLogHeaderText = "@Dodidor/ver1.0/wgs-84";
// Paths longer than this are not logs: the log list and the log database hold no more.
inline constexpr int kMaxLogPathLength = LogHeader::kPathSize - 1;

// The kind of a first line as read (without its line break).
int ClassifyLogHeaderLine(std::string_view line);
// ASCII comparison without regard to case, independent of the locale.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The kind of an open file by its first line, read from the file's current position.
int ReadLogHeaderKind(XpAbstractFile& file);
// Reads only the first line; kLogHeaderDenied when the system refuses to open the file.
int ProbeLogHeader(const XpString& path);

// Accepts the file as a log and takes its time range from its first RMC sentence and
// from the last one in its final 400 bytes: header path, empty name and both times on
// S_OK; E_ACCESSDENIED, E_FAIL (not a log) or E_INVALIDARG (no time found) otherwise.
HRESULT CheckLogFile(const XpString& path, LogHeader* header);

// The UTC day number of an RMC sentence as the time-range check reads it; 0 when its
// date and time do not form a valid date.
double RmcCheckTime(std::string_view line);

// True when the file's last byte is LF. The file is rewound to its start in every case.
bool FileEndsWithNewline(XpAbstractFile& file);
