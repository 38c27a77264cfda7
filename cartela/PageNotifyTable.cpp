/*
 * Turns addresses that a map page sends into calls on the library's managers. Intercept recognises
 * an address by the "app" behind its seven-character prefix, Dispatch cuts the text at '@' and
 * looks up piece 1 in the handler map, and the handler found reads its arguments from piece 2 on.
 * SetManagers has to run first: a handler whose manager is null returns without effect. A handler
 * also drops a message with too few pieces and leaves surplus pieces unread.
 */
#include "cartela/PageNotifyTable.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cwctype>

#include "cartela/IInternalLogTrackManager.h"
#include "cartela/IInternalMapManager.h"
#include "cartela/IInternalMarkerManager.h"

namespace Cartela::Map::MapView
{

namespace
{

constexpr wchar_t kSeparator = L'@';
constexpr size_t kPrefixLength = 7; // "http://", not compared

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// A fixed set of six ASCII characters, so the parsing does not change with the program's locale.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// ASCII digits only: ReadInteger relies on c - L'0' being 0 to 9, and ReadNumber on the character
// fitting a char.
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

} // namespace

PageNotifyTable::PageNotifyTable(const void* view) : view_(view)
{
    const std::pair<const wchar_t*, Handler> names[] = {
        {L"SelectMarkerNotify", &PageNotifyTable::OnSelectMarker},
        {L"MoveEndMarkerNotify", &PageNotifyTable::OnMoveEndMarker},
        {L"SendMarkerCommandNotify", &PageNotifyTable::OnSendMarkerCommand},
        {L"SelectLogTrackNotify", &PageNotifyTable::OnSelectLogTrack},
        {L"OnMapViewScopeChangedNotify", &PageNotifyTable::OnScopeChanged},
        {L"OnZoomMapViewNotify", &PageNotifyTable::OnZoom},
        {L"OnMapViewNavigateNotify", &PageNotifyTable::OnNavigate},
        {L"OnMapviewLoadCompleteNotify", &PageNotifyTable::OnLoadComplete},
        {L"OnMapviewLoadErrorNotify", &PageNotifyTable::OnLoadError},
        {L"OnGoogleMapConnectNotify", &PageNotifyTable::OnConnect},
    };
    // Keys are stored in lower case, "SelectMarkerNotify" as "selectmarkernotify", because
    // Dispatch looks a name up without changing its case.
    for (const auto& [name, handler] : names)
        handlers_[Lower(name)] = handler;
}

void PageNotifyTable::SetManagers(Marker::IInternalMarkerManager* markers,
                                  LogTrack::IInternalLogTrackManager* tracks,
                                  IInternalMapManager* map)
{
    // The pointers are borrowed, so the managers must outlive their use here or be replaced by
    // null.
    markers_ = markers;
    tracks_ = tracks;
    map_ = map;
}

bool PageNotifyTable::Intercept(const std::wstring& address) const
{
    // Ten characters at least, so rest holds three or more and both substr and pop_back below are
    // valid.
    if (address.size() < kPrefixLength + 3)
        return false;
    std::wstring rest = address.substr(kPrefixLength);
    if (Lower(rest.substr(0, 3)) != L"app")
        return false;
    rest.pop_back(); // the '/' that ends every such address
    Dispatch(rest);
    return true;
}

void PageNotifyTable::Dispatch(const std::wstring& text) const
{
    // Piece 0 is the "app" mark and is not looked at again; piece 1 is the name, so anything
    // shorter than two pieces names no handler.
    const Pieces pieces = Split(text);
    if (pieces.size() < 2)
        return;
    // Names are matched as sent: the page sends them in lower case.
    const auto found = handlers_.find(pieces[1]);
    if (found != handlers_.end())
        (this->*(found->second))(pieces);
}

std::vector<std::wstring> PageNotifyTable::Split(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    // Also protects rest.back() below, which needs at least one character.
    if (text.empty())
        return pieces;
    std::wstring rest = text;
    // A closing separator ends the last piece, so the loop needs no special case for it. "app@x@5"
    // and "app@x@5@" both give three pieces, and "a@@b" keeps its empty middle piece, so later
    // arguments stay in place.
    if (rest.back() != kSeparator)
        rest += kSeparator;
    size_t start = 0;
    for (size_t at = rest.find(kSeparator); at != std::wstring::npos;
         at = rest.find(kSeparator, start))
    {
        pieces.push_back(rest.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

int32_t PageNotifyTable::ReadInteger(const std::wstring& piece)
{
    size_t at = 0;
    while (at < piece.size() && IsBlank(piece[at]))
        ++at;
    bool negative = false;
    if (at < piece.size() && (piece[at] == L'+' || piece[at] == L'-'))
        negative = piece[at++] == L'-';
    // Collected as a positive 64-bit value held at 2147483648, one above INT32_MAX, so that
    // -2147483648 can still be reached. The largest step, 2147483648 * 10 + 9, fits easily.
    int64_t value = 0;
    for (; at < piece.size() && IsDigit(piece[at]); ++at)
    {
        value = value * 10 + (piece[at] - L'0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1; // held, so a long run of digits cannot overflow
    }
    if (negative)
        value = -value;
    // Only the upper side needs a test: a negated value is never below -2147483648.
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

bool PageNotifyTable::ReadNumber(const std::wstring& piece, double* value)
{
    // Only plain decimal text: from_chars would also take "inf" and "nan", which a
    // stream in the classic locale refuses.
    std::string narrow;
    size_t at = 0;
    // Blanks and a leading '+' are skipped by hand because from_chars accepts neither.
    while (at < piece.size() && IsBlank(piece[at]))
        ++at;
    if (at < piece.size() && piece[at] == L'+')
        ++at;
    for (; at < piece.size(); ++at)
    {
        const wchar_t c = piece[at];
        if (!(IsDigit(c) || c == L'.' || c == L'-' || c == L'e' || c == L'E' || c == L'+'))
            break;
        narrow += static_cast<char>(c);
    }
    // After an optional '-' a digit or point must follow, which turns away "", "-" and "e5" before
    // parsing.
    const size_t lead = narrow.size() > 0 && narrow[0] == '-' ? 1 : 0;
    if (narrow.size() <= lead ||
        !(std::isdigit(static_cast<unsigned char>(narrow[lead])) || narrow[lead] == '.'))
        return false;
    double read = 0;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), read,
                                        std::chars_format::general);
    // Catches a lone "." and numbers out of range such as "1e999". Characters left over after a
    // valid number are no error: "12.5-3" reads as 12.5.
    if (result.ec != std::errc())
        return false;
    *value = read;
    return true;
}

GeoPosition PageNotifyTable::ReadPosition(const std::wstring& latitude,
                                          const std::wstring& longitude)
{
    // The results of ReadNumber are ignored on purpose of the signature: an unreadable coordinate
    // keeps the value GeoPosition starts with, and the other one is still read.
    GeoPosition position;
    ReadNumber(latitude, &position.latitude);
    ReadNumber(longitude, &position.longitude);
    return position;
}

void PageNotifyTable::OnSelectMarker(const Pieces& pieces) const
{
    if (pieces.size() < 3 || markers_ == nullptr)
        return;
    // An id without digits reads as 0 and is still passed on, so the manager has to cope with
    // unknown ids.
    markers_->SetMarkerSelection(view_, ReadInteger(pieces[2]), true, true);
}

// The page sends dropped positions in signed arc-minutes, unlike its area reports.
void PageNotifyTable::OnMoveEndMarker(const Pieces& pieces) const
{
    if (pieces.size() < 5 || markers_ == nullptr)
        return;
    const GeoPosition position = ReadPosition(pieces[3], pieces[4]);
    // The manager gets the address of a local, which is gone once this handler returns.
    markers_->MoveMarker(view_, ReadInteger(pieces[2]), &position);
}

void PageNotifyTable::OnSendMarkerCommand(const Pieces& pieces) const
{
    if (pieces.size() < 3 || markers_ == nullptr)
        return;
    markers_->RevertMarkerPosition(view_, ReadInteger(pieces[2]), 1);
}

void PageNotifyTable::OnSelectLogTrack(const Pieces& pieces) const
{
    if (pieces.size() < 3 || tracks_ == nullptr)
        return;
    tracks_->SetLogTrackSelection(view_, ReadInteger(pieces[2]), true, false);
}

// Arguments: level, south, west, north, east, in degrees.
void PageNotifyTable::OnScopeChanged(const Pieces& pieces) const
{
    if (pieces.size() < 7 || map_ == nullptr)
        return;
    // The page's order is regrouped into two corners: pieces 3 to 6 holding 35, 139, 36, 140 give
    // north-west (36, 139) and south-east (35, 140). The values are handed on in degrees, without
    // conversion.
    const GeoPosition northWest = ReadPosition(pieces[5], pieces[4]);
    const GeoPosition southEast = ReadPosition(pieces[3], pieces[6]);
    map_->NotifyScopeChanged(view_, ReadInteger(pieces[2]), &northWest, &southEast);
}

void PageNotifyTable::OnZoom(const Pieces& pieces) const
{
    if (pieces.size() < 3 || map_ == nullptr)
        return;
    map_->NotifyZoom(view_, ReadInteger(pieces[2]));
}

void PageNotifyTable::OnNavigate(const Pieces& pieces) const
{
    if (pieces.size() < 3 || map_ == nullptr)
        return;
    map_->NotifyNavigate(this, ReadInteger(pieces[2]));
}

// This handler, OnLoadError and OnConnect pass only the number, without saying which view it came
// from.
void PageNotifyTable::OnLoadComplete(const Pieces& pieces) const
{
    if (pieces.size() < 3 || map_ == nullptr)
        return;
    map_->NotifyLoadComplete(ReadInteger(pieces[2]));
}

void PageNotifyTable::OnLoadError(const Pieces& pieces) const
{
    if (pieces.size() < 3 || map_ == nullptr)
        return;
    map_->NotifyLoadError(ReadInteger(pieces[2]));
}

void PageNotifyTable::OnConnect(const Pieces& pieces) const
{
    if (pieces.size() < 3 || map_ == nullptr)
        return;
    map_->NotifyConnectResult(ReadInteger(pieces[2]));
}

} // namespace Cartela::Map::MapView
