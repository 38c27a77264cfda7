/*
 * Keeps addresses and scripts in lists under one lock instead of passing them to a browser. Make
 * also enters each new pane in a process-wide list, through which a test reaches panes that a view
 * created for itself.
 */
#include "FakeWebPane.h"

namespace CartelaTest
{

std::unique_ptr<Cartela::Map::MapView::IWebPane>
FakeWebPane::Make(Cartela::Map::MapView::IWebPaneClient& client)
{
    auto pane = std::make_unique<FakeWebPane>(client);
    // The list does not own the pane: the entry is usable only while the holder of the returned
    // pointer keeps it.
    Panes().push_back(pane.get());
    return pane;
}

std::vector<FakeWebPane*>& FakeWebPane::Panes()
{
    static std::vector<FakeWebPane*> panes;
    return panes;
}

wxWindow* FakeWebPane::Parent()
{
    // Any non-null address will do for Create, but it is no real window and must never be
    // dereferenced.
    static int window = 0;
    return reinterpret_cast<wxWindow*>(&window);
}

bool FakeWebPane::Create(wxWindow* parent, const Cartela::Map::MapView::MapRect&, Kind kind)
{
    kind_ = kind;
    created_ = parent != nullptr;
    return created_;
}

void FakeWebPane::Load(const std::wstring& address)
{
    std::lock_guard<std::mutex> lock(lock_);
    loads_.push_back(address);
}

void FakeWebPane::RunScript(const std::string& script)
{
    std::lock_guard<std::mutex> lock(lock_);
    scripts_.push_back(script);
}

std::vector<std::wstring> FakeWebPane::Loads()
{
    std::lock_guard<std::mutex> lock(lock_);
    return loads_;
}

std::vector<std::string> FakeWebPane::TakeScripts()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<std::string> scripts;
    // Taking and emptying are one step under the lock, so a script added meanwhile lands in the
    // next batch.
    scripts.swap(scripts_);
    return scripts;
}

// "cartelaInvoke(\"Name\",[...]);" -> "Name"
std::vector<std::string> FakeWebPane::TakeCalls()
{
    std::vector<std::string> names;
    for (const std::string& script : TakeScripts())
    {
        // For cartelaInvoke("Name",...) the first quote is at 14, so start is 15; the next is at
        // 19, giving 4 characters. Without any quote, npos + 1 wraps to 0 and the whole script is
        // returned.
        const size_t start = script.find('"') + 1;
        names.push_back(script.substr(start, script.find('"', start) - start));
    }
    return names;
}

} // namespace CartelaTest
