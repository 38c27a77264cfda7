/*
 * Passes what the program does to log tracks on to the page, as commands run on the view thread. A
 * created track gets this sink as its listener, which is how its later selections arrive here;
 * removal undoes that. Calls whose sender is the map view are dropped, since the page made those
 * changes itself. Init must have set script and view, or no command is issued.
 */
#include "cartela/CLogTrackEventSink.h"

#include "cartela/CCommand_RemoveLogTrack.h"
#include "cartela/CCommand_SelectLogTrack.h"
#include "cartela/CMapView.h"
#include "cartela/ILogTrack.h"

namespace Cartela::Map::MapView
{

void CLogTrackEventSink::Init(PageScript* script, CMapView* view, XpThreadId viewThread)
{
    script_.store(script);
    view_.store(view);
    viewThread_.store(viewThread);
}

void CLogTrackEventSink::SetTrackGone(TrackGone callback, void* context)
{
    trackGone_ = callback;
    trackGoneContext_ = context;
}

bool CLogTrackEventSink::FromPage(const void* sender) const
{
    // Without a view nothing counts as coming from the page. The track manager's own calls pass a
    // null sender, which differs from the address of a view.
    CMapView* view = view_.load();
    return view != nullptr && sender == view->Sender();
}

void CLogTrackEventSink::OnLogTrackCreated(const void* sender, LogTrack::ILogTrack* track)
{
    if (!FromPage(sender) && track != nullptr)
        track->AddListener(this);
}

// This is how a removed track leaves the page.
void CLogTrackEventSink::OnLogTrackRemoved(const void* sender, LogTrack::ILogTrack* track)
{
    if (FromPage(sender) || track == nullptr)
        return;
    track->RemoveListener(this);
    int32_t id = -1;
    track->GetId(&id);
    // The count is corrected even when no view or script is set, so it does not depend on the
    // command below.
    if (trackGone_ != nullptr)
        trackGone_(trackGoneContext_, id);
    CMapView* view = view_.load();
    PageScript* script = script_.load();
    if (view != nullptr && script != nullptr)
        view->RunOnViewThread(CCommand_RemoveLogTrack::Create(*script, id), viewThread_.load());
}

void CLogTrackEventSink::OnMatched(const void* /*sender*/, const LogTrackMatchEvent* /*event*/) {}

void CLogTrackEventSink::OnSelected(const void* sender, const LogTrackSelectEvent* event)
{
    CMapView* view = view_.load();
    PageScript* script = script_.load();
    if (FromPage(sender) || event == nullptr || event->track == nullptr || view == nullptr ||
        script == nullptr)
        return;
    int32_t id = -1;
    event->track->GetId(&id);
    view->RunOnViewThread(
        CCommand_SelectLogTrack::Create(*script, id, event->selected != 0, event->scroll != 0),
        viewThread_.load());
}

void CLogTrackEventSink::OnTimeOffsetChanged(const void* /*sender*/, int32_t /*oldOffset*/,
                                             int32_t /*newOffset*/)
{
}

} // namespace Cartela::Map::MapView
