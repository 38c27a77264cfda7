#pragma once

#include <string>

namespace Cartela::Map::MapView
{

// What a web pane reports to the view that owns it, always on the UI thread.
class IWebPaneClient
{
public:
    virtual ~IWebPaneClient() = default;
    // A text the page posted through its message channel.
    virtual void OnPageMessage(const std::wstring& text) = 0;
    // The wake-up asked for with IWebPane::RequestWake.
    virtual void OnWake() = 0;
};

} // namespace Cartela::Map::MapView
