#pragma once
// The program around a main window under test: its own registry and folders in the test
// folder, the real resources and strings, and the outside engines refused, as when their
// libraries are missing (the window must live without map, connector and update engine).
// Header only: only the programs that open the main window need the model's engines.
#include <cstdlib>
#include <filesystem>

#include <wx/defs.h>

#include "app/PromptRunner.h"
#include "foundation/XpRegistry.h"
#include "model/CApplicationModel.h"
#include "model/ShellFolders.h"
#include "shell/CMessageQueue.h"
#include "shell/CResourceLibrary.h"
#include "shell/CfApplication.h"
#include "shell/LayoutMetrics.h"
#include "shell/XfRegistryAccess.h"
#include "shell/tests/support/AppTestFolder.h"

class MainWindowTestApplication
{
public:
    static void Start(AppTestFolder& folder, IMessageBoxPresenter* presenter)
    {
        folder.UseOwnRegistry();
        setenv("HOME", folder.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
        std::filesystem::create_directories(folder.Path() / "data" / "Vemo Corporation" /
                                            "Lumenade" / "Trailkit" / "DB");
        CResourceLibrary::Load(XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/TrailmarkRes")));
        XfSetApplication(new CfApplication());
        XfGetApplication()->LoadStrings(
            {XpString(XpStringA(TRAILMARK_SOURCE_DIR "/resources/Strings.xml"))});
        XfGetApplication()->SetRegistryKey(L"SOFTWARE/Vemo Corporation/Lumenade", L"Trailmark/2.1");
        CApplicationModel::SetEngineFactories({&NoMapEngine, &NoConnector, &NoFreshet});
        CMessageQueue::SetPresenter(presenter);
        // Import prompts are turned down unless a test answers them itself.
        PromptRunner::SetAnswerer([](wxDialog&) { return int(wxID_CANCEL); });
        LayoutMetrics::Reset();
    }

    // Queued boxes and the engine factories must not reach the next test.
    static void Stop()
    {
        CMessageQueue::SetPresenter(nullptr);
        PromptRunner::SetAnswerer({});
        CMessageQueue::DiscardAll();
        CApplicationModel::SetEngineFactories({});
        XfDestroyApplication();
        SetUserDataFolder(XpString());
    }

private:
    static Cartela::Map::IMapEngine* NoMapEngine() { return nullptr; }
    static IConnector* NoConnector() { return nullptr; }
    static IFreshet* NoFreshet() { return nullptr; }
};
