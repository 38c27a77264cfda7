#pragma once
// The application object: the start-up sequence (single instance, window templates,
// strings, registry key, folders, time zones, first-start question, the "-RemoveGPS"
// run), then the main window's modal run, which is the program's main loop.
#include <memory>
#include <vector>

#include <wx/app.h>

#include "app/LogDatabaseRebase.h"
#include "foundation/XpString.h"
#include "shell/CMurCmdLineInfo.h"

class XpInstanceGuard;

class CMurexWinApp : public wxApp
{
public:
    // The name of the single-instance lock.
    static constexpr const char* kInstanceName = "TrailmarkMutex";

    CMurexWinApp();
    ~CMurexWinApp() override;

    // Sets what the process environment must hold before the toolkit starts; called by
    // main() while the process has one thread.
    static void PrepareEnvironment();

    // Parses the command line only; the start-up sequence runs in OnRun.
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // The start-up steps up to and including the main window's run; false for every
    // early end.
    bool InitInstance();

    // The program's registry key for settings and the strings file.
    static void LoadStringsFile();
    // The per-user data folder with "Log" and "DB", the documents folder; false when
    // there is no per-user data folder.
    static bool PrepareFolders();
    // "FirstStartup" of the settings: true until the user accepted the description.
    static bool IsFirstStartup();
    static void SetFirstStartup();
    // True when old logs wait in the start-up log folder.
    static bool HasLogFiles();
    // Points the log database's paths of moved logs into the user log folder (a renamed
    // log to its new name); false when the database cannot be rewritten.
    static bool PrepareLogDatabase(const LogDatabaseRebase::Renames& renamed);
    // The start-up move of the old logs and the database rewrite; false when the program
    // must end.
    static bool MoveOldLogs();

    const CMurCmdLineInfo& GetCommandLine() const { return commandLine_; }
    const XpString& GetHelpPath() const { return helpPath_; }

private:
    bool TakeInstanceLock();
    bool AskFirstStartup();
    bool MakeUserLogFolder();
    void RunMainDialog();
    // False when there is no window to bring up (the main window has closed).
    bool BringMainWindowToFront();
    void ReportInstanceNotAnswering();

    CMurCmdLineInfo commandLine_;
    std::unique_ptr<XpInstanceGuard> guard_;
    XpString helpPath_;
    bool mainWindowMade_ = false;
};
