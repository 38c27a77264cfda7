#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "cartela/GeoPosition.h"
#include "cartela/LogTrackInfo.h"

namespace Cartela::Map::MapView
{

class IWebPane;

// Calls the map page's script functions by name. Every argument travels as a text; the
// call is written as script source, so each text is escaped as a JSON string and the
// page's one bridge function picks the named function from its own table.
class PageScript
{
public:
    // Nothing is called before a page is attached.
    void Attach(IWebPane* pane) { pane_.store(pane); }
    bool IsAttached() const { return pane_.load() != nullptr; }

    int32_t CreateLogTrack(const LogTrackInfo& info);
    int32_t CreateMarker(int32_t id, const GeoPosition& position, int32_t status, bool current);
    int32_t AdjustMapViewScope(const GeoPosition& northWest, const GeoPosition& southEast);
    int32_t MoveMarker(int32_t id, const GeoPosition& position);
    int32_t SelectMarker(int32_t id, bool select, bool scroll);
    int32_t SelectLogTrack(int32_t id, bool select, bool scroll);
    int32_t ChangeMarkerStatus(int32_t id, int32_t status);
    int32_t ShowMarker(int32_t id, bool show);
    int32_t ResizeMapView(int32_t width, int32_t height);
    int32_t ShowLogTrack(int32_t id, bool show);
    int32_t DeleteMarker(int32_t id);
    int32_t ShowInformation(const std::wstring& text);
    int32_t SetLanguage(const std::wstring& text);
    int32_t MapViewZoom(int32_t zoom);
    int32_t DeleteLogTrack(int32_t id);
    int32_t SaveMapViewScope();
    int32_t HideInformation();
    // Asks again for the map tiles that failed to come.
    int32_t RetryTiles();

    // kMapFail without a page; otherwise the call is started and 0 returned.
    int32_t Invoke(const char* name, const std::vector<std::wstring>& arguments);

    // The text forms of the arguments.
    static std::wstring IntegerText(int32_t value);
    static std::wstring FlagText(bool value);
    // Arc-minutes as degrees, at most 12 significant digits, '.' as decimal point.
    static std::wstring CoordinateText(double arcMinutes);
    static std::wstring StatusText(int32_t status);
    // The script source of one call: cartelaInvoke("name",["arg",...]).
    static std::string CallSource(const char* name, const std::vector<std::wstring>& arguments);
    // A JSON string literal (quotes included) holding text, in UTF-8.
    static std::string JsonString(const std::wstring& text);

private:
    std::atomic<IWebPane*> pane_{nullptr};
};

} // namespace Cartela::Map::MapView
