/*
 * Turns map operations into script source and hands it to the attached pane. The operations
 * convert their arguments to texts, in the order the page's function takes them, and go through
 * Invoke, which builds the source with CallSource and starts it. While no pane is attached they
 * return kMapFail and the call is lost, not queued. A result of kMapOk says only that the script
 * was handed over; nothing here reads what the page made of it.
 */
#include "cartela/PageScript.h"

#include <charconv>
#include <cstdio>

#include "cartela/IWebPane.h"
#include "cartela/MapResult.h"

namespace Cartela::Map::MapView
{

namespace
{

// Widens char by char, which is right only for ASCII; the digits, signs and letters that to_chars
// writes qualify.
std::wstring Widen(const char* begin, const char* end)
{
    return std::wstring(begin, end);
}

void AppendUnicodeEscape(std::string& out, uint32_t unit)
{
    // Backslash, 'u', four hex digits and the terminator take seven bytes; the mask below keeps
    // the number to four digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit & 0xFFFFu));
    out += buffer;
}

} // namespace

int32_t PageScript::CreateLogTrack(const LogTrackInfo& info)
{
    // The two empty texts hold the third and fourth places; without them the coordinates would
    // shift. PolylineEncoder::Build has to fill info first, or the page gets empty polylines.
    return Invoke("OnCreateLogTrack",
                  {IntegerText(info.id), info.name, L"", L"", CoordinateText(info.start.latitude),
                   CoordinateText(info.start.longitude), CoordinateText(info.end.latitude),
                   CoordinateText(info.end.longitude), info.encodedPoints, info.encodedLevels});
}

int32_t PageScript::CreateMarker(int32_t id, const GeoPosition& position, int32_t status,
                                 bool current)
{
    return Invoke("OnCreateMarker",
                  {IntegerText(id), CoordinateText(position.latitude),
                   CoordinateText(position.longitude), StatusText(status), FlagText(current)});
}

int32_t PageScript::AdjustMapViewScope(const GeoPosition& northWest, const GeoPosition& southEast)
{
    // Sent as south, west, north, east, the order in which the page reports its own area. Corners
    // (2160, 8340) and (2100, 8400) in arc-minutes become "35", "139", "36", "140".
    return Invoke("OnAdjustMapViewScope",
                  {CoordinateText(southEast.latitude), CoordinateText(northWest.longitude),
                   CoordinateText(northWest.latitude), CoordinateText(southEast.longitude)});
}

int32_t PageScript::MoveMarker(int32_t id, const GeoPosition& position)
{
    // Goes out in degrees, although the page reports a dropped marker in arc-minutes, so the two
    // directions cannot share one conversion.
    return Invoke("OnMoveMarker", {IntegerText(id), CoordinateText(position.latitude),
                                   CoordinateText(position.longitude)});
}

int32_t PageScript::SelectMarker(int32_t id, bool select, bool scroll)
{
    return Invoke("OnSelectMarker", {IntegerText(id), FlagText(select), FlagText(scroll)});
}

int32_t PageScript::SelectLogTrack(int32_t id, bool select, bool scroll)
{
    return Invoke("OnSelectLogTrack", {IntegerText(id), FlagText(select), FlagText(scroll)});
}

int32_t PageScript::ChangeMarkerStatus(int32_t id, int32_t status)
{
    return Invoke("OnChangeMarkerStatus", {IntegerText(id), StatusText(status)});
}

int32_t PageScript::ShowMarker(int32_t id, bool show)
{
    return Invoke("OnShowMarker", {IntegerText(id), FlagText(show)});
}

int32_t PageScript::ResizeMapView(int32_t width, int32_t height)
{
    return Invoke("OnResizeMapView", {IntegerText(width), IntegerText(height)});
}

int32_t PageScript::ShowLogTrack(int32_t id, bool show)
{
    return Invoke("OnShowLogTrack", {IntegerText(id), FlagText(show)});
}

int32_t PageScript::DeleteMarker(int32_t id)
{
    return Invoke("OnDeleteMarker", {IntegerText(id)});
}

// The page's function names are spelt as the page defines them.
int32_t PageScript::ShowInformation(const std::wstring& text)
{
    return Invoke("OnShowInfomation", {text});
}

int32_t PageScript::SetLanguage(const std::wstring& text)
{
    return Invoke("OnSetLanguage", {text});
}

int32_t PageScript::MapViewZoom(int32_t zoom)
{
    return Invoke("OnMapViewZoom", {IntegerText(zoom)});
}

int32_t PageScript::DeleteLogTrack(int32_t id)
{
    return Invoke("OnDeleteLogTrack", {IntegerText(id)});
}

int32_t PageScript::SaveMapViewScope()
{
    return Invoke("OnSaveMapViewScope", {});
}

int32_t PageScript::HideInformation()
{
    return Invoke("OnHideInfomation", {});
}

int32_t PageScript::RetryTiles()
{
    return Invoke("OnRetryTiles", {});
}

int32_t PageScript::Invoke(const char* name, const std::vector<std::wstring>& arguments)
{
    // Loaded once, so the null test and the call use the same pointer even if Attach runs on
    // another thread in between. The pane is not owned and must stay alive during the call.
    IWebPane* pane = pane_.load();
    if (pane == nullptr)
        return kMapFail;
    pane->RunScript(CallSource(name, arguments));
    return kMapOk;
}

std::wstring PageScript::IntegerText(int32_t value)
{
    // Written as unsigned: an id of 1 << 16 | 5 gives "65541", and -1 gives "4294967295".
    return std::to_wstring(static_cast<uint32_t>(value));
}

std::wstring PageScript::FlagText(bool value)
{
    return value ? L"1" : L"0";
}

std::wstring PageScript::CoordinateText(double arcMinutes)
{
    // to_chars ignores the locale and writes no terminator, so the text ends at result.ptr; twelve
    // digits with sign, point and exponent stay far below 64. 2140.5 arc-minutes give "35.675".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, arcMinutes / 60.0,
                                      std::chars_format::general, 12);
    return Widen(buffer, result.ptr);
}

std::wstring PageScript::StatusText(int32_t status)
{
    // The page knows two looks only: 2 and 3 are "normal", and other values, among them 4 and -1
    // for no position, are "out".
    return status == 2 || status == 3 ? L"normal" : L"out";
}

std::string PageScript::CallSource(const char* name, const std::vector<std::wstring>& arguments)
{
    std::string source = "cartelaInvoke(";
    // The name takes the same path as the arguments. Showing marker 65537 gives
    // cartelaInvoke("OnShowMarker",["65537","1"]); and a call without arguments ends in [].
    source += JsonString(std::wstring(name, name + std::char_traits<char>::length(name)));
    source += ",[";
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (i != 0)
            source += ',';
        source += JsonString(arguments[i]);
    }
    source += "]);";
    return source;
}

// Everything outside printable ASCII becomes an escape, so the literal is plain ASCII
// whatever the text holds: quotes, backslashes, line breaks, "</script>", lone
// surrogates (file names that were not valid UTF-8) or values beyond Unicode.
std::string PageScript::JsonString(const std::wstring& text)
{
    std::string out = "\"";
    for (const wchar_t c : text)
    {
        // Made unsigned first, so a negative wchar_t becomes a huge code and ends as U+FFFD in the
        // last branch.
        const uint32_t code = static_cast<uint32_t>(c);
        if (code == '"' || code == '\\')
        {
            out += '\\';
            out += static_cast<char>(code);
        }
        else if (code >= 0x20 && code < 0x7F && code != '<' && code != '>' && code != '&')
            out += static_cast<char>(code);
        else if (code <= 0xFFFF)
            AppendUnicodeEscape(out, code);
        else if (code <= 0x10FFFF)
        {
            // Beyond 16 bits JSON needs a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits
            // give d83d and lower ten bits de00. Where wchar_t has 16 bits, the halves arrive
            // singly and take the branch above.
            const uint32_t value = code - 0x10000;
            AppendUnicodeEscape(out, 0xD800 + (value >> 10));
            AppendUnicodeEscape(out, 0xDC00 + (value & 0x3FF));
        }
        else
            AppendUnicodeEscape(out, 0xFFFD);
    }
    out += '"';
    return out;
}

} // namespace Cartela::Map::MapView
