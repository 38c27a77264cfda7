#pragma once
// The whole program in-process for journey tests: a temporary home with its own XDG
// folders, user and machine registry hives (the machine hive copied from the program
// folder), the shared data folder and empty volume tables, then the program's own
// start-up steps and its real main dialog, shown without a modal loop so that the test
// drives it and pumps the events. Message boxes go to a scripted presenter; the network
// connection is a switch the test throws.
//
// Journey test programs run from the program folder (see app/CMakeLists.txt), so the
// strings file, the window templates, the pages and the libraries are found there the
// way the program finds them. Header only: only journey programs need the whole program.
//
// One harness at a time per process; UI thread only. A test program registers
// WxTestEnvironment and includes GuiLeakSuppressions.h once, as every window test does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "app/CMapFormView.h"
#include "app/CMurexWinApp.h"
#include "app/DlgMurexMain.h"
#include "app/PromptRunner.h"
#include "foundation/XpFileOperation.h"
#include "foundation/XpSystemInfo.h"
#include "model/CApplicationModel.h"
#include "model/ShellFolders.h"
#include "shell/CMessageQueue.h"
#include "shell/CMurCmdLineInfo.h"
#include "shell/CResourceLibrary.h"
#include "shell/IMessageBoxPresenter.h"
#include "shell/LayoutMetrics.h"
#include "shell/TimeZoneLists.h"
#include "shell/XfApplication.h"
#include "shell/tests/support/AppTestFolder.h"
#include "wirelane/IConnectEvent.h"
#include "wirelane/IConnector.h"

// The network as the test wants it: up or down, changed at once with the events a real
// connector's monitor would send. It never downloads.
class JourneyConnector : public IConnector
{
public:
    void AddListener(IConnectEvent* listener) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (listener != nullptr &&
            std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void RemoveListener(IConnectEvent* listener) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener),
                         listeners_.end());
    }
    bool Connect(const ConnectSettings&) override { return state_ == CONNECT_STATE_CONNECTED; }
    void Disconnect() override {}
    // The harness owns the connector; the model only gives it back.
    void Release() override {}
    ConnectState CheckConnection() override { return state_; }
    ConnectState GetStatus() override { return state_; }
    IDownloader* CreateDownloader() override { return nullptr; }
    void ReleaseDownloader() override {}
    void StartMonitor(int32_t) override { monitoring_ = true; }
    void StopMonitor() override { monitoring_ = false; }

    // Sets the state and tells the listeners, as the monitor does on a change.
    void SetOnline(bool online)
    {
        state_ = online ? CONNECT_STATE_CONNECTED : CONNECT_STATE_DISCONNECTED;
        std::vector<IConnectEvent*> listeners;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listeners = listeners_;
        }
        for (IConnectEvent* listener : listeners)
            online ? listener->OnConnected(0) : listener->OnDisconnected(0);
    }
    // The state the program finds at start, without events.
    void SetInitialState(bool online)
    {
        state_ = online ? CONNECT_STATE_CONNECTED : CONNECT_STATE_DISCONNECTED;
    }
    bool IsMonitoring() const { return monitoring_; }

private:
    std::mutex mutex_;
    std::vector<IConnectEvent*> listeners_;
    std::atomic<ConnectState> state_{CONNECT_STATE_CONNECTED};
    std::atomic<bool> monitoring_{false};
};

// Answers every message box of the program and remembers what it was asked.
class JourneyBoxes : public IMessageBoxPresenter
{
public:
    using Answer = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;

    MessageBoxAnswer Present(const MessageBoxRequest& request) override
    {
        texts.push_back(request.text);
        if (answer)
            return answer(request);
        // By default the user agrees.
        return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes
                                                           : MessageBoxAnswer::Ok;
    }

    Answer answer;
    std::vector<XpString> texts;
};

// Answers the program's import prompts (PromptRunner) in place of the user and remembers
// their titles. By default the user turns them down.
class JourneyPrompts
{
public:
    using Answer = std::function<int(wxDialog&)>;

    int Present(wxDialog& prompt)
    {
        titles.push_back(prompt.GetTitle());
        return answer ? answer(prompt) : int(wxID_CANCEL);
    }

    Answer answer;
    std::vector<wxString> titles;
};

class JourneyHarness
{
public:
    // How long a wait for the program may take before the test counts as hung: far
    // beyond what a slow or busy machine needs, so only a fault ends a wait on it.
    static constexpr int kHangLimitMs = 60000;

    struct Options
    {
        // The network as the program finds it at start.
        bool online = true;
        // Files named on the command line.
        std::vector<XpString> startupFiles;
        // A whole command line (switches and files), read as the program reads its own;
        // its files are added to startupFiles.
        std::vector<XpString> arguments;
        // Time zone of the process (the camera's and the logger's offset follow it).
        std::string timeZone = "UTC";
    };

    JourneyHarness()
    {
        const std::filesystem::path root = folder_.Path();
        for (const char* sub :
             {"home", "home/Documents", "config", "data", "common", "sysfs", "udev"})
            std::filesystem::create_directories(root / sub);
        std::ofstream(root / "mountinfo").close();
        folder_.UseOwnRegistry();
        std::error_code error;
        std::filesystem::copy_file(ProgramFolder() / "machine.reg", root / "machine.reg",
                                   std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << "no machine hive in " << ProgramFolder();
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("TRAILMARK_COMMON_DATA", (root / "common").c_str(), 1);
        // The machine's own drives never reach a journey: an empty mount table and sysfs.
        setenv("TRAILMARK_MOUNTINFO", (root / "mountinfo").c_str(), 1);
        setenv("TRAILMARK_SYSFS_ROOT", (root / "sysfs").c_str(), 1);
        setenv("TRAILMARK_UDEV_DATA", (root / "udev").c_str(), 1);
        // The program's own environment, as main() prepares it.
        unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
        CMurexWinApp::PrepareEnvironment();
    }

    ~JourneyHarness() { Stop(); }
    JourneyHarness(const JourneyHarness&) = delete;
    JourneyHarness& operator=(const JourneyHarness&) = delete;

    // The folder the test binary runs from: the program folder.
    static std::filesystem::path ProgramFolder()
    {
        return std::filesystem::path(XpStringA(XpGetModuleFolder()).GetString());
    }
    const std::filesystem::path& Root() const { return folder_.Path(); }
    std::filesystem::path Home() const { return Root() / "home"; }
    std::filesystem::path Documents() const { return Root() / "home" / "Documents"; }
    std::filesystem::path MachineHive() const { return Root() / "machine.reg"; }
    std::filesystem::path UserHive() const { return Root() / "user.reg"; }
    // The volume tables the program reads instead of the machine's; tests write them.
    std::filesystem::path MountInfo() const { return Root() / "mountinfo"; }
    std::filesystem::path SysfsRoot() const { return Root() / "sysfs"; }
    std::filesystem::path UdevData() const { return Root() / "udev"; }
    // Points the three volume overrides elsewhere (a fake machine of the test's own).
    static void UseVolumes(const std::string& mountInfo, const std::string& sysfsRoot,
                           const std::string& udevData)
    {
        setenv("TRAILMARK_MOUNTINFO", mountInfo.c_str(), 1);
        setenv("TRAILMARK_SYSFS_ROOT", sysfsRoot.c_str(), 1);
        setenv("TRAILMARK_UDEV_DATA", udevData.c_str(), 1);
    }

    JourneyConnector& Connector() { return connector_; }
    JourneyBoxes& Boxes() { return boxes_; }
    JourneyPrompts& Prompts() { return prompts_; }
    DlgMurexMain* Dialog() const { return dialog_; }
    CMapFormView* MapPane() const
    {
        return dialog_ != nullptr
                   ? dynamic_cast<CMapFormView*>(dialog_->GetPane(DlgMurexMain::kMapPane))
                   : nullptr;
    }
    CApplicationModel* Model() const { return CApplicationModel::GetInstance(); }

    // The start-up steps of the application object up to the main dialog, which is made,
    // shown and left to the test instead of being run modally. False when a step ended
    // the start-up as it would end the program.
    bool Start() { return Start(Options()); }
    bool Start(const Options& options)
    {
        setenv("TZ", options.timeZone.c_str(), 1);
        tzset();
        connector_.SetInitialState(options.online);
        current_ = &connector_;
        CApplicationModel::SetEngineFactories({nullptr, &CurrentConnector, nullptr});
        CMessageQueue::SetPresenter(&boxes_);
        PromptRunner::SetAnswerer([this](wxDialog& prompt) { return prompts_.Present(prompt); });
        LayoutMetrics::Reset();

        // The program goes on without its templates too; the main dialog then fails.
        CResourceLibrary::Load();
        CMurexWinApp::LoadStringsFile();
        started_ = true;
        XfGetApplication()->SetRegistryKey(L"SOFTWARE/Vemo Corporation/Lumenade", L"Trailmark/2.1");
        if (!CMurexWinApp::PrepareFolders())
            return false;
        TimeZoneLists::Load();
        // The description was accepted on an earlier start.
        if (CMurexWinApp::IsFirstStartup())
            CMurexWinApp::SetFirstStartup();
        const XpError made = XpMakeDirectoryTree(GetUserLogFolder());
        if (made != XP_S_OK && made != XP_E_ALREADY_EXISTS)
            return false;
        if (CMurexWinApp::HasLogFiles() && !CMurexWinApp::MoveOldLogs())
            return false;

        CMurCmdLineInfo commandLine;
        commandLine.ParseCommandLine(options.arguments);
        std::vector<XpString> files = options.startupFiles;
        files.insert(files.end(), commandLine.GetFiles().begin(), commandLine.GetFiles().end());
        dialog_ = new DlgMurexMain();
        dialog_->SetStartupFiles(files);
        if (commandLine.HasAutoImport())
            dialog_->RequestAutoImport(commandLine.GetDrive());
        if (!dialog_->Create(nullptr))
        {
            dialog_->TearDown();
            delete dialog_;
            dialog_ = nullptr;
            return false;
        }
        wxTheApp->SetTopWindow(dialog_);
        dialog_->Show();
        Pump(50);
        return true;
    }

    // Closes the main window as the user does (the close question answered by the
    // boxes), then takes the program down as the application object does.
    void Stop()
    {
        if (dialog_ != nullptr)
        {
            dialog_->Close(true);
            dialog_->TearDown();
            wxTheApp->SetTopWindow(nullptr);
            dialog_->Destroy();
            dialog_ = nullptr;
            Pump(50);
        }
        if (!started_ && current_ == nullptr)
            return;
        CMessageQueue::SetPresenter(nullptr);
        PromptRunner::SetAnswerer({});
        CMessageQueue::DiscardAll();
        CApplicationModel::SetEngineFactories({});
        if (started_)
            XfDestroyApplication();
        SetUserDataFolder(XpString());
        LayoutMetrics::Reset();
        started_ = false;
        current_ = nullptr;
    }

    // Runs the program's events until the condition holds or the time is up (by default
    // the hang limit, which only a fault reaches).
    template <typename Condition>
    static bool PumpUntil(Condition condition, int timeoutMs = kHangLimitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return condition();
            PumpOnce();
            wxMilliSleep(2);
        }
        return true;
    }
    // Runs the program's events for a while.
    static void Pump(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do
        {
            PumpOnce();
            wxMilliSleep(2);
        } while (std::chrono::steady_clock::now() < end);
    }

    // The browser window of the map pane that shows the given page (by file name).
    wxWebView* PageView(const wxString& pageFile) const
    {
        CMapFormView* pane = MapPane();
        if (pane == nullptr || pane->GetMapFrame() == nullptr)
            return nullptr;
        for (wxWindow* child : pane->GetMapFrame()->GetChildren())
        {
            auto* web = dynamic_cast<wxWebView*>(child);
            if (web != nullptr && web->GetCurrentURL().EndsWith(pageFile))
                return web;
        }
        return nullptr;
    }
    wxWebView* MapPageView() const { return PageView(wxS("cartela.html")); }

    // Runs a script in a page and waits for its result (as text); false on a script
    // error or when no answer came in time.
    static bool RunPageScript(wxWebView* web, const wxString& script, wxString* result,
                              int timeoutMs = kHangLimitMs)
    {
        if (web == nullptr)
            return false;
        bool done = false;
        bool failed = false;
        // The map library runs scripts of its own: only this call's result counts.
        int tag = 0;
        auto handler = [&](wxWebViewEvent& event)
        {
            if (event.GetClientData() != &tag)
            {
                event.Skip();
                return;
            }
            done = true;
            failed = event.IsError();
            if (result != nullptr)
                *result = event.GetString();
        };
        web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, handler);
        web->RunScriptAsync(script, &tag);
        PumpUntil([&] { return done; }, timeoutMs);
        web->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, handler);
        return done && !failed;
    }

private:
    static void PumpOnce()
    {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
    }
    static IConnector* CurrentConnector() { return current_; }

    static inline JourneyConnector* current_ = nullptr;
    AppTestFolder folder_;
    JourneyConnector connector_;
    JourneyBoxes boxes_;
    JourneyPrompts prompts_;
    DlgMurexMain* dialog_ = nullptr;
    bool started_ = false;
};
