/*
 * Forwards the free functions to the installed IShellMessages, looked up anew for each call, or to
 * the recorder when the pointer is null.
 */
#include "model/ShellMessages.h"

#include <atomic>

namespace
{

std::atomic<IShellMessages*> installed{nullptr};

IShellMessages& Current()
{
    // A single load, so the null test and the dereference use the same pointer even if another
    // thread installs in between.
    IShellMessages* messages = installed.load();
    return messages != nullptr ? *messages : GetShellMessageRecorder();
}

} // namespace

ShellMessageRecorder& GetShellMessageRecorder()
{
    static ShellMessageRecorder recorder;
    return recorder;
}

IShellMessages* InstallShellMessages(IShellMessages* messages)
{
    return installed.exchange(messages);
}

void SetMessageQueueBusy(bool busy)
{
    Current().SetMessageQueueBusy(busy);
}

void ShowErrorMessage(int errorCode, const XpString& argument, void* owner)
{
    Current().ShowErrorMessage(errorCode, argument, owner);
}

void ShowQueuedMessages()
{
    Current().ShowQueuedMessages();
}
