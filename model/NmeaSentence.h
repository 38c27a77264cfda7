#pragma once
// What the log readers take from one NMEA sentence the same way whatever their other
// rules: the kind of sentence a line holds, a coordinate with its hemisphere, the DOP
// near the end of a GSA sentence, and the satellites text.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/XpString.h"

enum class Sentence
{
    None,
    Gga,
    Gsa,
    Gsv,
    Rmc,
    Vtg
};

// The sentence a line holds, by its first six characters (case matters here).
Sentence SentenceOf(std::string_view line);

// The text as a wide string, leaving `text` alone when it already reads so: a logger
// repeats the same satellite set for many fixes, and the points then share one text.
void AssignAscii(std::string_view ascii, std::wstring& scratch, XpString& text);

void AppendNumber(std::string& text, int64_t value);

// ddmm.mmmm or dddmm.mmmm to unsigned arc-minutes with its hemisphere flag. Any letter
// but the two expected ones gives 0 and leaves the flag alone.
void SetCoordinate(double value, std::string_view letter, char positive, char negative,
                   double& minutes, uint8_t& flag);

// The DOP stands near the end of a GSA sentence: the fix mode says how many fields from
// the end (PDOP for 3D, HDOP for 2D). The line is cut at its last comma that many times;
// a view without data when it has fewer commas.
std::string_view DopField(std::string_view line, int fieldsFromEnd);

// The DOP field is read with a leading 0 in place of its comma.
bool ReadDop(std::string_view field, double& dop);
