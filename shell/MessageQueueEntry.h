#pragma once
// One pending message box or deferred action of the message-box queue. Two entries are
// the same when kind and code agree; text, owner and action do not count.

#include <memory>

#include "foundation/XpString.h"
#include "shell/IShowDlg.h"

// Kinds of entries.
constexpr int kMessageNone = -1;
constexpr int kMessageError = 0;
constexpr int kMessageBox = 1;
constexpr int kMessageAction = 2;
constexpr int kMessageErrorThenAction = 4;
constexpr int kMessageActionOther = 5;
// An action that gives way: not queued while an action of kind 2 or 4 is pending.
constexpr int kMessageActionGivingWay = 7;

struct MessageQueueEntry
{
    int kind = kMessageNone;
    int code = -1;
    XpString text;
    // The box's parent window (a wxWindow*), or null.
    void* owner = nullptr;
    std::unique_ptr<IShowDlg> action;

    bool SameAs(const MessageQueueEntry& other) const
    {
        return kind == other.kind && code == other.code;
    }
    // Back to "no entry"; the text is left as it was.
    void Reset()
    {
        kind = kMessageNone;
        code = -1;
        owner = nullptr;
        action.reset();
    }
};
