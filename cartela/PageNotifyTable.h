#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cartela/GeoPosition.h"

namespace Cartela::Map::Marker
{
class IInternalMarkerManager;
}
namespace Cartela::Map::LogTrack
{
class IInternalLogTrackManager;
}

namespace Cartela::Map::MapView
{

class IInternalMapManager;

// The notifications a page sends back: "http://app@name@arg@arg.../". Each known name
// maps to one handler that reads its arguments and calls the library's managers with
// the owning view as sender.
class PageNotifyTable
{
public:
    explicit PageNotifyTable(const void* view);

    void SetManagers(Marker::IInternalMarkerManager* markers,
                     LogTrack::IInternalLogTrackManager* tracks, IInternalMapManager* map);

    // Takes one address the page sent. True when it was a notification, whether or not
    // its name was known: such an address never becomes a navigation.
    bool Intercept(const std::wstring& address) const;
    // Runs the notification text "app@name@args..." (without prefix and final '/').
    void Dispatch(const std::wstring& text) const;

    // The protocol's reading rules, shared with the tests.
    static std::vector<std::wstring> Split(const std::wstring& text);
    // Signed decimal with leading blanks and a sign; stops at the first non-digit; no
    // digits give 0; values beyond 32 bits are held at the nearest limit.
    static int32_t ReadInteger(const std::wstring& piece);
    // A decimal number with '.' as its point; false (and value untouched) when the text
    // does not start with one.
    static bool ReadNumber(const std::wstring& piece, double* value);

private:
    using Pieces = std::vector<std::wstring>;
    using Handler = void (PageNotifyTable::*)(const Pieces&) const;

    void OnSelectMarker(const Pieces& pieces) const;
    void OnMoveEndMarker(const Pieces& pieces) const;
    void OnSendMarkerCommand(const Pieces& pieces) const;
    void OnSelectLogTrack(const Pieces& pieces) const;
    void OnScopeChanged(const Pieces& pieces) const;
    void OnZoom(const Pieces& pieces) const;
    void OnNavigate(const Pieces& pieces) const;
    void OnLoadComplete(const Pieces& pieces) const;
    void OnLoadError(const Pieces& pieces) const;
    void OnConnect(const Pieces& pieces) const;

    static GeoPosition ReadPosition(const std::wstring& latitude, const std::wstring& longitude);

    const void* view_;
    Marker::IInternalMarkerManager* markers_ = nullptr;
    LogTrack::IInternalLogTrackManager* tracks_ = nullptr;
    IInternalMapManager* map_ = nullptr;
    std::map<std::wstring, Handler> handlers_;
};

} // namespace Cartela::Map::MapView
