#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "cartela/CHtmlView.h"
#include "cartela/ICommandImp.h"
#include "foundation/XpThread.h"

namespace Cartela::Map::MapView
{

// The map page's view. Page commands from other threads wait in its queue and run on
// the view thread; until the page has reported its load they are dropped unrun.
//
// The view thread is the UI thread here (one GUI thread per process): the queue is
// drained when the pane wakes the view there.
class CMapView : public CHtmlView
{
public:
    CMapView() : CHtmlView(IWebPane::Kind::MapPage) {}
    ~CMapView() override;

    bool IsLoaded() const { return loaded_.load(); }
    void SetLoaded(bool loaded) { loaded_.store(loaded); }

    // Takes the command: queued for the view thread, or deleted unrun without a window.
    int32_t PostPageCommand(ICommandImp* command);
    // Runs the command at once on the view thread (its result), else posts it (0).
    int32_t RunOnViewThread(ICommandImp* command, XpThreadId viewThread);
    // Runs or drops every queued command; on the view thread.
    void RunQueuedCommands();

    // IWebPaneClient
    void OnWake() override { RunQueuedCommands(); }

private:
    std::atomic<bool> loaded_{false};
    std::mutex queueLock_;
    std::deque<std::unique_ptr<ICommandImp>> queue_;
};

} // namespace Cartela::Map::MapView
