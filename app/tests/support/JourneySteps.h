#pragma once
// Steps every journey takes on its way: logs added with the log pane's "Add logs" and
// photos with the content pane's add button, each file dialog answered with the files
// (the file dialogs' test stand-ins). UI thread only; header only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/CContentFormView.h"
#include "app/tests/support/JourneyFiles.h"
#include "app/tests/support/JourneyHarness.h"
#include "app/tests/support/JourneyUser.h"
#include "model/IContentProvider.h"
#include "model/ILogDataProvider.h"
#include "ui/DlgFileOpenSave.h"
#include "ui/DlgLogManage.h"

namespace journey
{

inline XpString Wide(const std::filesystem::path& path)
{
    return XpString(XpStringA(path.c_str()));
}

// A ten-minute walk from the hour on 6 May 2024 (UTC), a fix every minute.
inline std::string TenMinuteWalk(int hour)
{
    LogFix first;
    first.hour = hour;
    return GpsLogText(Walk(first, 11, 60, 0.001, 0.001));
}

// Ten-minute walks written in the home folder under the names, from their hours.
inline std::vector<XpString> WriteWalks(const JourneyHarness& program,
                                        const std::vector<std::pair<std::string, int>>& walks)
{
    std::vector<XpString> files;
    for (const auto& [name, hour] : walks)
    {
        const std::filesystem::path path = program.Home() / name;
        EXPECT_TRUE(WriteFile(path.string(), TenMinuteWalk(hour))) << path;
        files.push_back(Wide(path));
    }
    return files;
}

// The main window at the front with the keyboard, as after the user clicked it.
inline void FocusMainWindow(JourneyHarness& program)
{
    program.Dialog()->Raise();
    ASSERT_TRUE(JourneyHarness::PumpUntil([&] { return program.Dialog()->IsActive(); }))
        << "the main window never got the keyboard";
}

inline DlgLogManage* LogPanel(const JourneyHarness& program)
{
    return FindChild<DlgLogManage>(program.Dialog()->GetPane(DlgMurexMain::kLogPane));
}

// Shows the log pane when it is hidden, presses "Add logs" and waits for the logs to be
// listed.
inline void AddLogs(JourneyHarness& program, const std::vector<XpString>& files)
{
    ILogDataProvider* logs = program.Model()->GetLogManager();
    const int before = logs->GetCount();
    DlgLogManage* panel = LogPanel(program);
    ASSERT_NE(panel, nullptr);
    if (!panel->IsShownOnScreen())
        program.Dialog()->ToggleLogPane();
    panel->SetFileChooser([files](const XpString&) { return files; });
    wxCommandEvent add(wxEVT_BUTTON, DlgLogManage::kIdAdd);
    panel->GetEventHandler()->ProcessEvent(add);
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return logs->GetCount() == before + static_cast<int>(files.size()); }));
}

// Presses the content pane's add button and waits for the photos to be listed; the
// program's file dialogs are answered by the test's stand-in until the next change.
inline void AddPhotos(JourneyHarness& program, const std::vector<XpString>& files)
{
    IContentProvider* contents = program.Model()->GetContentManager();
    const int before = contents->GetCount();
    DlgFileOpenSave::SetProgramChooserForTest([files](const XpString&, const XpString&)
                                              { return files; });
    wxWindow* add = program.Dialog()
                        ->GetPane(DlgMurexMain::kContentPane)
                        ->FindWindow(CContentFormView::kAddButtonId);
    ASSERT_NE(add, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, CContentFormView::kAddButtonId);
    click.SetEventObject(add);
    add->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(JourneyHarness::PumpUntil(
        [&] { return contents->GetCount() == before + static_cast<int>(files.size()); }));
}

} // namespace journey
