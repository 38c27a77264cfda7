#pragma once

#include <memory>
#include <string>

#include "cartela/MapRect.h"

class wxWindow;

namespace Cartela::Map::MapView
{

class IWebPaneClient;

// One embedded browser window, as the views need it. Only the view half of the library
// knows the browser; everything else speaks to it through this. Calls made off the UI
// thread are carried over to it, in order.
class IWebPane
{
public:
    enum class Kind
    {
        MapPage,  // no context menu, no dropped files
        GuidePage // the browser's defaults
    };

    virtual ~IWebPane() = default;
    // False when parent is no window or the browser cannot be made. UI thread only.
    virtual bool Create(wxWindow* parent, const MapRect& rectangle, Kind kind) = 0;
    virtual bool HasWindow() const = 0;
    // Starts loading a file path or an address; the page is the only place the pane
    // may show afterwards.
    virtual void Load(const std::wstring& address) = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsShown() const = 0;
    virtual void Move(const MapRect& rectangle) = 0;
    virtual void Refresh() = 0;
    // Runs script text in the page without waiting for it; its result is not kept.
    virtual void RunScript(const std::string& script) = 0;
    // Asks for one IWebPaneClient::OnWake on the UI thread; callable from any thread.
    virtual void RequestWake() = 0;
    virtual void Destroy() = 0;
};

using WebPaneFactory = std::unique_ptr<IWebPane> (*)(IWebPaneClient& client);

// The browser the library ships with (wxWebView).
std::unique_ptr<IWebPane> CreateBrowserPane(IWebPaneClient& client);

} // namespace Cartela::Map::MapView
