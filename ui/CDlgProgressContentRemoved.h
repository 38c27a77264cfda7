#pragma once
// The modal progress dialog that removes contents of one kind on a worker thread and
// counts each removal the model reports. It ends itself (with 1) 100 ms after the worker
// has finished, whatever the count reached: a matching pass running meanwhile may change
// how many contents the kind covers. Enter, Escape and the close command do nothing.
#include <atomic>
#include <memory>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "foundation/XpOwnedThread.h"
#include "model/IContentEvent.h"

class AppMessageEvent;
class CWindowRegistration;
class IContentProvider;

class CDlgProgressContentRemoved : public wxDialog, public IContentEvent
{
public:
    enum RemovalKind : int
    {
        kWithoutPosition = 1,
        kWithGpsTags = 2,
        kAll = 3
    };

    // Registers as the provider's content listener at once.
    CDlgProgressContentRemoved(IContentProvider* provider, int kind, wxWindow* parent);
    ~CDlgProgressContentRemoved() override;

    int GetKind() const { return kind_; }
    int GetTotal() const { return total_; }
    // How many contents the kind would remove now.
    static int CountToRemove(IContentProvider* provider, int kind);

    void SetThreadStartFailsForTest(bool fails) { threadStartFails_ = fails; }

    // IContentEvent: only removals count.
    void OnContentRemoved(int formerPosition) override;
    void OnContentSelected(int, bool) override {}
    void OnContentDataChanged(int, int) override {}
    void OnContentAddBegin() override {}
    void OnContentAdded(int, int) override {}
    void OnContentAddEnd(int) override {}
    void OnContentSetEmpty() override {}
    void OnContentRemoveBegin(int) override {}
    void OnContentRemoveEnd(int) override {}
    void OnContentMatchingEnd(int) override {}

private:
    void OnShow(wxShowEvent& event);
    void OnAppMessage(AppMessageEvent& event);
    void OnTimer(wxTimerEvent& event);
    void StartRemoval();
    static int RemoveThreadProc(void* argument);

    IContentProvider* provider_;
    int kind_;
    int total_ = 0;
    std::atomic<int> removed_{0};
    XpOwnedThread thread_;
    bool started_ = false;
    bool threadStartFails_ = false;
    wxTimer endTimer_;
    std::unique_ptr<CWindowRegistration> registration_;
};
