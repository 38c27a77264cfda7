#pragma once
// The window messages of the app layer's windows, by receiver (see shell/MessageIds.h for
// the rule); with the layers below, so that one include names every message the app
// sends. The numbers are fixed.

#include "shell/MessageIds.h"
#include "ui/MessageIds.h"

// To the main window (DlgMurexMain). Besides these it takes kMsgStartImport from the
// import suggestion and kMsgSplitterMoved from its splitter bar.
constexpr int kMsgStartupReport = kWmApp + 1;
constexpr int kMsgShowGuidePage = kWmApp + 28;
constexpr int kMsgNetworkStatus = kWmApp + 33;
constexpr int kMsgImportRunning = kWmApp + 45;
constexpr int kMsgUpdateSaveButton = kWmApp + 46;
// wParam 0 disables the whole window for a long operation, 1 enables it again.
constexpr int kMsgBusyState = kWmApp + 51;

// To the picture pane (CContentFormView).
constexpr int kMsgSaveRequest = kWmApp + 22;
constexpr int kMsgShowList = kWmApp + 40;
