#include "app/CMurexWinApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/toplevel.h>

#include "app/CApplicationHelp.h"
#include "app/DlgMurexMain.h"
#include "app/GpsTagRemover.h"
#include "app/LogDatabaseRebase.h"
#include "app/StartupLogMove.h"
#include "foundation/XpDir.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpInstanceGuard.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "foundation/XpRegistry.h"
#include "foundation/XpSessionEnd.h"
#include "foundation/XpSpecialFolder.h"
#include "foundation/XpSystemInfo.h"
#include "model/LogImporter.h"
#include "model/ShellFolders.h"
#include "shell/CMessageQueue.h"
#include "shell/CResourceLibrary.h"
#include "shell/CfApplication.h"
#include "shell/SettingsKey.h"
#include "shell/TimeZoneLists.h"
#include "shell/XfNotificationError.h"
#include "shell/XfRegistryAccess.h"
#include "shell/XfStrings.h"

namespace
{

const wchar_t kCompany[] = L"Vemo Corporation";
const wchar_t kProduct[] = L"Lumenade";
const wchar_t kVersion[] = L"2.1";

XpString ProgramBaseName()
{
    return XpPathGetFileTitle(XpGetModulePath());
}

} // namespace

CMurexWinApp::CMurexWinApp() = default;

CMurexWinApp::~CMurexWinApp() = default;

void CMurexWinApp::PrepareEnvironment()
{
    // With WebKit's accelerated compositing the map is drawn through a surface that is
    // not repainted where a dialog, a menu or a drag image passed over it: white
    // rectangles stay until the map moves. The plain drawing path repaints. A value the
    // user set is left alone.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
}

bool CMurexWinApp::OnInit()
{
    std::vector<XpString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(XpString(argv[i].wc_str()));
    const auto& system = CMurCmdLineInfo::SystemArguments();
    commandLine_.ParseCommandLine(
        system.empty() ? arguments : CMurCmdLineInfo::ProgramArguments(system, arguments));
    // Returning true keeps OnExit running whatever way the start-up ends.
    return true;
}

int CMurexWinApp::OnRun()
{
    InitInstance();
    XfDestroyApplication();
    return 0;
}

int CMurexWinApp::OnExit()
{
    CMessageQueue::DiscardAll();
    if (guard_)
        guard_->Release();
    return wxApp::OnExit();
}

bool CMurexWinApp::InitInstance()
{
    if (!commandLine_.HasRemoveGPS() && !TakeInstanceLock())
        return false;
    CResourceLibrary::Load();
    LoadStringsFile();
    XfGetApplication()->SetRegistryKey(XpString(L"SOFTWARE/") + kCompany + L"/" + kProduct,
                                       XpString(L"Trailmark/") + kVersion);
    if (!PrepareFolders())
        return false;
    TimeZoneLists::Load();
    SetAppDisplayName(wxString(XfGetString(L"Strings/ApplicationName").GetString()));
    // The help page, which the help button, F1 and the help menu open in the browser.
    helpPath_ = CApplicationHelp::DefaultPath();
    CApplicationHelp::SetPath(helpPath_);
    if (commandLine_.HasRemoveGPS())
    {
        GpsTagRemover(commandLine_.GetFiles(), commandLine_.GetParentWindow()).Run();
        commandLine_.DeleteInputList();
        return false;
    }
    if (IsFirstStartup() && !AskFirstStartup())
        return false;
    if (!MakeUserLogFolder())
        return false;
    if (HasLogFiles() && !MoveOldLogs())
        return false;
    RunMainDialog();
    return false;
}

bool CMurexWinApp::TakeInstanceLock()
{
    guard_ = std::make_unique<XpInstanceGuard>(kInstanceName);
    // The answer comes from the UI thread: an instance whose UI thread is stuck never
    // gives it.
    if (guard_->Acquire([this](XpInstanceGuard::Reply reply)
                        { CallAfter([this, reply] { reply(BringMainWindowToFront()); }); }))
        return true;
    // No instance of ours holds the name: the program runs, only a second start will not
    // find it.
    if (!guard_->IsHeldElsewhere())
    {
        fprintf(stderr, "trailmark: starting without the guard against a second start: %s\n",
                guard_->Problem().c_str());
        guard_.reset();
        return true;
    }
    const bool answered = guard_->RequestActivation();
    guard_.reset();
    if (!answered)
        ReportInstanceNotAnswering();
    return false;
}

bool CMurexWinApp::BringMainWindowToFront()
{
    // Before the main window exists the start-up is still going on, showing what it
    // shows; the later start ends as it would with the window brought up.
    if (!mainWindowMade_)
        return true;
    auto* window = dynamic_cast<wxTopLevelWindow*>(GetTopWindow());
    if (window == nullptr || !window->IsShown())
        return false;
    if (window->IsIconized())
        window->Iconize(false);
    window->Raise();
    window->RequestUserAttention();
    return true;
}

// A running instance holds the lock but brought no window up: ending without a word
// would leave the user with a program that seems not to start.
void CMurexWinApp::ReportInstanceNotAnswering()
{
    CResourceLibrary::Load();
    LoadStringsFile();
    const XpString text = XfGetString(L"Errors/Normal/InstanceNotAnswering");
    fprintf(stderr, "trailmark: %ls\n", text.GetString());
    CMessageQueue::ShowBox(nullptr, text, MessageBoxButtons::Ok, MessageBoxIcon::Stop);
}

void CMurexWinApp::LoadStringsFile()
{
    XfSetApplication(new CfApplication());
    const XpString path = XpFindFileBesideModule(L"Strings.xml");
    if (XfGetApplication()->LoadStrings({path}) != 0)
    {
        auto* error = new XfNotificationError({}, {}, 0, {});
        error->SetMessage(XpString(L"Can't load Strings.xml"));
        XfPostNotification(XpSharedPtr<XfNotification>(error));
        // Nothing shows the notification; a line on the error output tells why every
        // text of the program is empty.
        fprintf(stderr, "trailmark: cannot load Strings.xml\n");
    }
    XpString keyWord = XfGetString(L"Strings/ApplicationKey");
    if (keyWord.IsEmpty())
        keyWord = ProgramBaseName();
    XfGetApplication()->SetRegistryKey(XpString(L"Software/") + kCompany + L"/" + kProduct,
                                       keyWord + L"/" + kVersion);
}

bool CMurexWinApp::PrepareFolders()
{
    const XpString appData = XpGetSpecialFolderPath(false, XP_FOLDER_APPDATA);
    if (appData.IsEmpty())
        return false;
    const XpString dataFolder =
        XpPathCombine(XpPathCombine(XpPathCombine(appData, kCompany), kProduct), L"Trailkit") +
        L"/";
    SetUserDataFolder(dataFolder);
    XpMakeDirectoryTree(dataFolder);
    XpMakeDirectory(dataFolder + L"Log");
    XpMakeDirectory(dataFolder + L"DB");
    const XpString documents = XpGetSpecialFolderPath(false, XP_FOLDER_DOCUMENTS);
    if (!documents.IsEmpty())
        SetDocumentsFolder(documents + L"/");
    return true;
}

bool CMurexWinApp::IsFirstStartup()
{
    XpRegistry* settings = OpenSettingsKey(false);
    if (settings == nullptr)
        return true;
    const bool first = settings->GetDword(L"FirstStartup", 0) == 0;
    XpRegistry::Release(settings);
    return first;
}

void CMurexWinApp::SetFirstStartup()
{
    XpRegistry* settings = OpenSettingsKey(true);
    if (settings == nullptr)
        return;
    settings->SetDword(L"FirstStartup", 1);
    XpRegistry::Release(settings);
}

bool CMurexWinApp::HasLogFiles()
{
    for (const XpString& item : XpListFolderPaths(GetStartupLogFolder()))
    {
        if (XpPathGetExtension(item).CompareNoCase(L".log") == 0 && XpGetPathStatus(item).IsFile())
            return true;
    }
    return false;
}

bool CMurexWinApp::PrepareLogDatabase(const LogDatabaseRebase::Renames& renamed)
{
    return LogDatabaseRebase::Run(GetLogDatabasePath(), GetUserLogFolder(), renamed);
}

bool CMurexWinApp::MoveOldLogs()
{
    StartupLogMove move;
    if (!move.Run())
        return false;
    if (!PrepareLogDatabase(move.Renamed()))
    {
        CMessageQueue queue;
        queue.Post(nullptr, 0, 25, false, XpString(L"logdb"));
        queue.Show();
    }
    return true;
}

bool CMurexWinApp::AskFirstStartup()
{
    CMessageQueue::SetBusy(true);
    const MessageBoxAnswer answer =
        CMessageQueue::ShowBox(nullptr, XfGetString(L"Messages/Normal/011Description"),
                               MessageBoxButtons::OkCancel, MessageBoxIcon::Information);
    if (answer != MessageBoxAnswer::Ok)
        return false;
    SetFirstStartup();
    CMessageQueue::SetBusy(false);
    ShowQueuedMessages();
    return true;
}

bool CMurexWinApp::MakeUserLogFolder()
{
    if (XpGetSpecialFolderPath(false, XP_FOLDER_DOCUMENTS).IsEmpty())
        return false;
    const XpString folder = GetUserLogFolder();
    const XpError result = XpMakeDirectoryTree(folder);
    if (result == XP_S_OK || result == XP_E_ALREADY_EXISTS)
        return true;
    CMessageQueue queue;
    queue.Post(nullptr, 0, 28, false, folder);
    queue.Show();
    return false;
}

void CMurexWinApp::RunMainDialog()
{
    mainWindowMade_ = true;
    auto* dialog = new DlgMurexMain();
    dialog->SetStartupFiles(commandLine_.GetFiles());
    commandLine_.DeleteInputList();
    if (commandLine_.HasAutoImport())
        dialog->RequestAutoImport(commandLine_.GetDrive());
    if (!dialog->Create(nullptr))
    {
        // Without its template there is no window to close: the model goes with it.
        dialog->TearDown();
        delete dialog;
        return;
    }
    SetTopWindow(dialog);
    XpSessionEnd::Watch([dialog] { dialog->SaveForSessionEnd(); });
    dialog->RunMainLoop();
    // From here the window goes, and the teardown below saves what it kept.
    XpSessionEnd::Watch(nullptr);
    SetTopWindow(nullptr);
    dialog->TearDown();
    dialog->Destroy();
    // Destroy only schedules the deletion; the loop that would carry it out has ended.
    DeletePendingObjects();
}
