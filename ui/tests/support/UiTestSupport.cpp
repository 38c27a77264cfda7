/*
 * Drives a wx event loop from test code and supplies scoped frames, files and strings, plus an
 * in-memory log list. Window tests check WxReady first, then use Pump or PumpUntil to let queued
 * events take effect. FakeLogProvider guards its lists and selected id with one recursive mutex
 * and hands out pointers to logs it owns.
 */
#include "ui/tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "shell/CfApplication.h"
#include "shell/XfApplication.h"
#include "shell/XfStringsManager.h"
#include "shell/tests/support/GuiLeakSuppressions.h"
#include "shell/tests/support/WxTestEnvironment.h"

namespace uitest
{

namespace
{

// Registered during static initialisation, before RUN_ALL_TESTS can start; googletest takes
// ownership of the environment and deletes it.
const ::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(
    new WxTestEnvironment("ui_test", WxTestEnvironment::WxChecks::LeaveToWx));

} // namespace

bool WxReady()
{
    return WxTestEnvironment::Ready();
}

void Pump()
{
    if (!WxReady())
        return;
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
    // Handlers run by the yield can queue further events, so the pending ones are processed a
    // second time.
    wxTheApp->ProcessPendingEvents();
}

// The condition is tested before any pumping and once more at the time limit, so a late success
// still counts. Without wx, Pump does nothing and the loop only sleeps and tests again. The short
// sleep leaves other threads time to make progress.
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + WxTestEnvironment::kHangLimit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        Pump();
        if (!condition())
            wxMilliSleep(1);
    }
    return true;
}

TestFrame::TestFrame()
    : frame_(new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(600, 400)))
{
    frame_->Show();
}

TestFrame::~TestFrame()
{
    // wx defers the deletion of a top-level window; pumping afterwards lets it happen before the
    // next test.
    frame_->Destroy();
    Pump();
}

std::filesystem::path TempFolder::Write(const std::string& name, const std::string& content) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file;
}

ScopedStrings::ScopedStrings(const std::string& plist)
{
    const std::filesystem::path file = folder_.Write("Strings.xml", plist);
    // The application must be set first, since the strings manager is reached through it. A failed
    // load is recorded as a test failure but does not stop the constructor.
    XfSetApplication(new CfApplication());
    EXPECT_EQ(XfGetApplication()->GetStringsManager()->Load(XpString(XpStringA(file.c_str()))),
              XP_S_OK);
}

ScopedStrings::~ScopedStrings()
{
    XfDestroyApplication();
}

FakeLog* FakeLogProvider::Add(int id, const wchar_t* name, const wchar_t* path, double start,
                              double end, int bias, int8_t flags)
{
    LogHeader header;
    header.SetName(XpString(name));
    header.SetPath(XpString(path));
    header.startTime = start;
    header.endTime = end;
    header.bias = bias;
    header.flags = flags;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    logs_.push_back(std::make_unique<FakeLog>(id, header));
    return logs_.back().get();
}

void FakeLogProvider::AddLogContentEvent(ILogContentEvent* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (listener != nullptr)
        listeners_.push_back(listener);
}

void FakeLogProvider::RemoveLogContentEvent(ILogContentEvent* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::vector<ILogContentEvent*> FakeLogProvider::Listeners()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return listeners_;
}

int FakeLogProvider::GetCount()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(logs_.size());
}

ILogContent* FakeLogProvider::GetLogAt(int position, int* id, bool load, bool* ok)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (position < 0 || position >= static_cast<int>(logs_.size()))
        return nullptr;
    FakeLog* log = logs_[position].get();
    if (id != nullptr)
        *id = log->GetId();
    // The flag is written only when loading is asked for; otherwise the caller's value stays as it
    // was. The test chooses the outcome through loads_.
    if (load && ok != nullptr)
        *ok = log->loads_;
    return log;
}

ILogContent* FakeLogProvider::GetLog(int id, int* position, bool load, bool* ok)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (size_t i = 0; i < logs_.size(); ++i)
    {
        if (logs_[i]->GetId() != id)
            continue;
        if (position != nullptr)
            *position = static_cast<int>(i);
        if (load && ok != nullptr)
            *ok = logs_[i]->loads_;
        return logs_[i].get();
    }
    return nullptr;
}

// Records the request without looking the id up, so GetSelectedId can return an id that is not in
// the list.
ILogContent* FakeLogProvider::SelectLog(int id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    selectCalls_.push_back(id);
    selectedId_ = id;
    return nullptr;
}

} // namespace uitest
