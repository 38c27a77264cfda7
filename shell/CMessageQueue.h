#pragma once
// The deferred message-box queue: results and questions that arise while another box or
// a modal window is open wait here as entries, duplicates dropped, and are shown one at a
// time in posting order once nothing else is shown. CMessageQueue objects are short-lived
// handles on one process-wide queue.
//
// Entries may be posted from any thread. Boxes and actions run on the UI thread only: a
// Show asked for on another thread is handed to the UI thread, and the queue's lock is
// never held while a box is open, so a worker that posts is never held up by the user.

#include <functional>

#include "foundation/XpString.h"
#include "shell/IMessageBoxPresenter.h"
#include "shell/IShowDlg.h"
#include "shell/MessageQueueEntry.h"
// SetMessageQueueBusy, ShowErrorMessage and ShowQueuedMessages: the model's entry points,
// which this queue answers from program start (see CMessageQueue.cpp).
#include "model/ShellMessages.h"

class CMessageQueue
{
public:
    CMessageQueue() = default;

    // With cancel set, removes the equal pending entry; otherwise adds the entry.
    void Post(void* owner, int kind, int code, bool cancel, const XpString& text);
    // The same with an action, which the queue owns from this call on.
    void PostAction(void* owner, int kind, IShowDlg* action, bool cancel, int code,
                    const XpString& text);
    void Add(MessageQueueEntry entry);
    void Remove(MessageQueueEntry entry);
    // Shows the pending entries one after the other unless the queue is busy.
    void Show();

    // The message box of the message table, at once (UI thread); for message 13 the answer
    // Yes runs the action's OnConfirmed. The action stays the caller's.
    static void ShowMessage(int code, const XpString& text, void* owner, IShowDlg* action);
    // The error box of the error table, at once (UI thread), without touching the queue.
    static void ShowError(int code, const XpString& text, void* owner);

    // Any other box of the program, with the application's name as caption, through the
    // same presenter (UI thread).
    static MessageBoxAnswer ShowBox(void* owner, const XpString& text, MessageBoxButtons buttons,
                                    MessageBoxIcon icon,
                                    MessageBoxDefault defaultButton = MessageBoxDefault::First);

    static void SetBusy(bool busy);
    static bool IsBusy();

    // Test seams. Null puts the wx presenter back. They stay process-wide, as the queue is:
    // its messages come from every layer of the program, with no object to hand them in.
    static void SetPresenter(IMessageBoxPresenter* presenter);
    // How the queue tells the UI thread and hands work to it; empty functions put the wx
    // ones back (the main thread, and CallAfter of the application).
    static void SetUiThreadHooks(std::function<bool()> isUiThread,
                                 std::function<void(std::function<void()>)> runOnUi);
    static size_t GetPendingCount();
    // Drops every pending entry and clears the busy flag (end of the program, tests).
    static void DiscardAll();
};

bool IsMessageQueueBusy();
