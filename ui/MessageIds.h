#pragma once
// The window messages of the ui layer's windows, by receiver (see shell/MessageIds.h for
// the rule). The numbers are fixed: senders in other layers name them from here.

#include "shell/MessageIds.h"

// To the picture list (JpegListCtrl).
constexpr int kMsgAddResults = kWmApp + 2;
constexpr int kMsgNewRow = kWmApp + 5;
constexpr int kMsgDeleteRow = kWmApp + 23;
constexpr int kMsgSelectMarker = kWmApp + 27;
constexpr int kMsgClear = kWmApp + 41;
// wParam 1 while the list leads the keyboard navigation (0 when not), lParam the active row.
constexpr int kMsgNavigation = kWmApp + 42;
constexpr int kMsgPendingMessages = kWmApp + 52;

// To the log list (LogListCtrl).
constexpr int kMsgUpdateLogRow = kWmApp + 25;

// From the import suggestion (CDlgImportContent) to the main window: start the import.
constexpr int kMsgStartImport = kWmApp + 30;

// From the save thread to its progress dialog (DlgProgressSave).
constexpr int kMsgSaveCounter = kWmApp + 10;
constexpr int kMsgSaveQuestion = kWmApp + 11;
constexpr int kMsgSaveError = kWmApp + 12;
constexpr int kMsgSaveRemove = kWmApp + 13;
constexpr int kMsgSaveFinished = kWmApp + 14;

// From the removal thread to its progress dialog (CDlgProgressContentRemoved).
constexpr int kMsgRemoveCounter = kWmApp + 16;
constexpr int kMsgRemoveFinished = kWmApp + 17;
