#pragma once

#include <atomic>
#include <cstdint>

#include "cartela/ILogTrackEvent.h"
#include "cartela/ILogTrackManagerEvent.h"
#include "foundation/XpThread.h"

namespace Cartela::Map::MapView
{

class CMapView;
class PageScript;

// Keeps the page in step with what the main program does to log tracks; changes that
// came from the page are not echoed.
class CLogTrackEventSink : public LogTrack::ILogTrackEvent, public LogTrack::ILogTrackManagerEvent
{
public:
    // Told when a removed track leaves the page, so the manager's count follows.
    using TrackGone = void (*)(void* context, int32_t id);

    void Init(PageScript* script, CMapView* view, XpThreadId viewThread);
    void SetTrackGone(TrackGone callback, void* context);

    // ILogTrackManagerEvent
    void OnLogTrackCreated(const void* sender, LogTrack::ILogTrack* track) override;
    void OnLogTrackRemoved(const void* sender, LogTrack::ILogTrack* track) override;

    // ILogTrackEvent
    void OnMatched(const void* sender, const LogTrackMatchEvent* event) override;
    void OnSelected(const void* sender, const LogTrackSelectEvent* event) override;
    void OnTimeOffsetChanged(const void* sender, int32_t oldOffset, int32_t newOffset) override;

    virtual void Reserved4() {}

private:
    bool FromPage(const void* sender) const;

    std::atomic<PageScript*> script_{nullptr};
    std::atomic<CMapView*> view_{nullptr};
    std::atomic<XpThreadId> viewThread_{0};
    TrackGone trackGone_ = nullptr;
    void* trackGoneContext_ = nullptr;
};

} // namespace Cartela::Map::MapView
