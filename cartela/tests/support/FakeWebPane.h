#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "cartela/IWebPane.h"
#include "cartela/IWebPaneClient.h"

namespace CartelaTest
{

// A browser pane without a browser: it keeps what it was asked to load and the script
// calls it was given, and lets a test speak as the page.
class FakeWebPane : public Cartela::Map::MapView::IWebPane
{
public:
    explicit FakeWebPane(Cartela::Map::MapView::IWebPaneClient& client) : client_(client) {}

    // The factory for the views: every pane it makes is listed in Panes().
    static std::unique_ptr<IWebPane> Make(Cartela::Map::MapView::IWebPaneClient& client);
    static std::vector<FakeWebPane*>& Panes();
    // A stand-in for the main program's window; never looked into.
    static wxWindow* Parent();

    bool Create(wxWindow* parent, const Cartela::Map::MapView::MapRect& rectangle,
                Kind kind) override;
    bool HasWindow() const override { return created_; }
    void Load(const std::wstring& address) override;
    void Show(bool show) override { shown_ = show; }
    bool IsShown() const override { return shown_; }
    void Move(const Cartela::Map::MapView::MapRect&) override {}
    void Refresh() override {}
    void RunScript(const std::string& script) override;
    void RequestWake() override {}
    void Destroy() override { created_ = false; }

    Kind GetKind() const { return kind_; }
    std::vector<std::wstring> Loads();
    // The function names of the calls so far, in order; then forgets them.
    std::vector<std::string> TakeCalls();
    std::vector<std::string> TakeScripts();
    void Post(const std::wstring& text) { client_.OnPageMessage(text); }

private:
    Cartela::Map::MapView::IWebPaneClient& client_;
    std::mutex lock_;
    Kind kind_ = Kind::MapPage;
    bool created_ = false;
    bool shown_ = true;
    std::vector<std::wstring> loads_;
    std::vector<std::string> scripts_;
};

} // namespace CartelaTest
