#pragma once
// The application shell's deferred message boxes, as the model uses them. The model only
// asks; the shell decides how a message reaches the user. Until the shell installs its
// own side, a recorder keeps every request (see ShellMessages.h).

#include "foundation/XpString.h"

class IShellMessages
{
public:
    // Error codes the model asks the shell to show; the argument is a log's file name.
    static constexpr int kErrorLogFileMissing = 26; // "Errors/File/5"
    static constexpr int kErrorLogFileBroken = 29;  // "Errors/DocumentRead/BrokenFile"

    virtual ~IShellMessages() = default;
    // Marks the queue busy while a message box of the model is showing.
    virtual void SetMessageQueueBusy(bool busy) = 0;
    // Shows one modal error message and returns once it is closed. owner is the shell's
    // main window, opaque to the model.
    virtual void ShowErrorMessage(int errorCode, const XpString& argument, void* owner) = 0;
    // Shows the next queued messages unless one is showing or the queue is empty.
    virtual void ShowQueuedMessages() = 0;
};
