#pragma once
// What the list tests share: a wx application for window tests (log output kept off the
// screen), a strings file loaded into the framework, a test folder, and small fakes of
// the model's log list.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/tests/support/XpTestFolder.h"
#include "model/ILogContent.h"
#include "model/ILogContentEvent.h"
#include "model/ILogDataProvider.h"
#include "model/LogHeader.h"

class wxFrame;

namespace uitest
{

// True once a wx application runs (a display is there); window tests skip otherwise.
bool WxReady();
// Runs queued events until the condition holds or the hang limit passes.
bool PumpUntil(const std::function<bool()>& condition);
// Runs everything queued now.
void Pump();
// A fresh top-level frame for one test, destroyed with the guard.
class TestFrame
{
public:
    TestFrame();
    ~TestFrame();
    wxFrame* Get() const { return frame_; }

private:
    wxFrame* frame_;
};

// A temporary folder, removed afterwards.
class TempFolder
{
public:
    TempFolder() : path_(folder_.Native()) {}
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& content) const;

private:
    XpTestFolder folder_;
    std::filesystem::path path_;
};

// Loads the given plist text as the framework's strings for the life of the object.
class ScopedStrings
{
public:
    explicit ScopedStrings(const std::string& plist);
    ~ScopedStrings();

private:
    TempFolder folder_;
};

class FakeLog : public ILogContent
{
public:
    FakeLog(int id, const LogHeader& header) : id_(id), header_(header) {}
    LogHeader* GetHeader() override { return &header_; }
    int LocatePosition(double, GPSLogPoint*, int*, IMatchingMonitor*, bool*) override { return 0; }
    int GetId() override { return id_; }
    bool HasMatchedContents() override { return matched_; }
    int GetFormatVersion() override { return 1; }
    int LoadPoints(std::vector<GPSLogPoint>*) override { return loads_ ? 0 : 2; }

    bool matched_ = false;
    bool loads_ = true;

private:
    int id_;
    LogHeader header_;
};

// The log list of the model, in list order; thread-safe like the real one.
class FakeLogProvider : public ILogDataProvider
{
public:
    FakeLog* Add(int id, const wchar_t* name, const wchar_t* path, double start, double end,
                 int bias, int8_t flags = 0);

    void AddLogContentEvent(ILogContentEvent* listener) override;
    void RemoveLogContentEvent(ILogContentEvent* listener) override;
    int GetCount() override;
    ILogContent* GetLogAt(int position, int* id, bool load, bool* ok) override;
    ILogContent* GetLog(int id, int* position, bool load, bool* ok) override;
    ILogContent* SelectLog(int id) override;
    HRESULT AddLogs(const std::vector<XpString>&, int, int) override { return 0; }
    int RemoveLogAt(int, bool) override { return 0; }
    int RemoveLog(int, bool) override { return 0; }
    ILogContent* FindLogByPath(const wchar_t*) override { return nullptr; }
    ILogContent* ChooseLogForTime(double, IMatchingMonitor*, bool*) override { return nullptr; }
    void AddLogFromRecord(LogHeader*, bool, bool*) override {}
    HRESULT OpenLogDB(const wchar_t*) override { return 0; }
    void CloseLogDB() override {}
    int SaveLogDB() override { return 0; }
    int LoadLogDB(unsigned*) override { return 0; }
    int MergeLogs(int, int) override { return 0; }
    void SetLogData(int, LogHeader*, bool) override {}
    ILogContent* SelectNextLog(bool*) override { return nullptr; }
    ILogContent* SelectPreviousLog(bool*) override { return nullptr; }
    ILogContent* GetSelectedLog() override { return nullptr; }
    int GetSelectedId() override { return selectedId_; }
    int GetSelectedIndex() override { return -1; }
    void RefreshTracks(int) override {}
    void SortLogs() override {}
    void SetImportFileNotify(IImportFileNotify*) override {}
    void ClearImportFileNotify() override {}
    void EnablePointCache() override {}
    void ReleasePointCaches() override {}
    int GetMatchedLogCount() override { return 0; }

    std::vector<ILogContentEvent*> Listeners();
    std::vector<int> selectCalls_;

private:
    std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<FakeLog>> logs_;
    std::vector<ILogContentEvent*> listeners_;
    int selectedId_ = -1;
};

} // namespace uitest
