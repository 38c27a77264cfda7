#pragma once
// The model's way to the shell's message boxes. The shell installs its side at start-up
// and removes it before its windows go; until then, and after, the process-wide recorder
// answers.

#include "foundation/XpString.h"
#include "model/IShellMessages.h"
#include "model/ShellMessageRecorder.h"

// Installs the shell's side; null goes back to the recorder. The object must outlive its
// installation. Returns the side that was installed before.
IShellMessages* InstallShellMessages(IShellMessages* messages);
// The process-wide recorder that answers while no shell side is installed.
ShellMessageRecorder& GetShellMessageRecorder();

void SetMessageQueueBusy(bool busy);
void ShowErrorMessage(int errorCode, const XpString& argument, void* owner);
void ShowQueuedMessages();
