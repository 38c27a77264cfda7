#pragma once
// A window message as a wx event: the message number (WM_APP + n, WM_USER + n, as the
// windows' handlers know them) with its two parameters. Posted across threads with
// wxQueueEvent through CWindowRegistry; "sent" on the UI thread with ProcessEvent, the
// handler leaving its answer in the result.

#include <cstdint>

#include <wx/event.h>

#include "shell/MessageIds.h"

class AppMessageEvent : public wxEvent
{
public:
    explicit AppMessageEvent(int message = 0, intptr_t wParam = 0, intptr_t lParam = 0);

    wxEvent* Clone() const override { return new AppMessageEvent(*this); }

    int GetMessage() const { return message_; }
    intptr_t GetWParam() const { return wParam_; }
    intptr_t GetLParam() const { return lParam_; }
    intptr_t GetResult() const { return result_; }
    void SetResult(intptr_t result) { result_ = result; }

private:
    int message_;
    intptr_t wParam_;
    intptr_t lParam_;
    intptr_t result_ = 0;
};

wxDECLARE_EVENT(EVT_APP_MESSAGE, AppMessageEvent);
