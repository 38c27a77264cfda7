#pragma once
// The two process-wide folders the shell sets at start-up, and the model's folders
// under them. Until the shell sets them they follow the system folders, read afresh on
// every call (so tests can point HOME and XDG_* at temporary folders).

#include "foundation/XpString.h"

// The program's per-user data folder, ending with '/':
// $XDG_DATA_HOME/Vemo Corporation/Lumenade/Trailkit/.
XpString GetUserDataFolder();
// The user's documents folder, ending with '/'.
XpString GetDocumentsFolder();
// An empty text goes back to the system folder.
void SetUserDataFolder(const XpString& folder);
void SetDocumentsFolder(const XpString& folder);

// Where every log the program works with lives: "Trailmark/Log" under the documents.
XpString GetUserLogFolder();
// The folder whose logs are moved into the user log folder at start-up.
XpString GetStartupLogFolder();
// The log database file "logdb" in the data folder's "DB".
XpString GetLogDatabasePath();
