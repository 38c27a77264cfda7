/*
 * Implements the shared test pieces: a listener that records update events, and a fixture that
 * points the data folder at a temporary one. The engine's callbacks and the test may run on
 * different threads, so the recorder's lists and its counter are reached under one mutex. SetUp
 * has to run before the code under test looks up its data folder, since it works through
 * environment variables.
 */
#include "UpdateFixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

void EventRecorder::Add(const std::string& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
}

void EventRecorder::OnUpdateStart(bool*)
{
    Add("start");
}

void EventRecorder::OnUpdateEnd(int32_t result)
{
    Add("end " + std::to_string(result));
    // Taken after Add has released the same mutex. A std::mutex is not recursive, so locking
    // before the call would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    ends_.push_back(result);
}

void EventRecorder::OnUpdateProgress(int32_t phase, int32_t, bool*)
{
    if (phase == 19)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++transfers_;
        return;
    }
    Add("phase " + std::to_string(phase));
}

void EventRecorder::OnDownloadComplete() {}

void EventRecorder::OnUpdateError(int32_t category)
{
    Add("error " + std::to_string(category));
}

std::vector<std::string> EventRecorder::Events()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made while the lock is held, so the caller can read it during a run.
    return events_;
}

int EventRecorder::TransferReports()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return transfers_;
}

std::vector<int32_t> EventRecorder::Ends()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ends_;
}

void TemplateStoreTest::SetUp()
{
    root_ = temp_.Native();
    // The final 1 replaces a value already set, so each test's folder takes over from the one
    // before.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
    base_ = root_ / "data" / "Vemo Corporation" / "Lumenade" / "Trailkit";
}

void TemplateStoreTest::WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The stream closes on return, so the next step finds the bytes in the file.
    out << bytes;
}

std::string TemplateStoreTest::ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

FolderSnapshot TemplateStoreTest::Snapshot(const fs::path& folder)
{
    FolderSnapshot files;
    // The directory iterator throws on a missing folder, hence the early empty result.
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

void TemplateStoreTest::InstallTemplates(const std::string& version)
{
    WriteFile(Templates() / "cartela.html", "<html>old page</html>");
    WriteFile(Templates() / "js" / "cartela.js", "// old script");
    WriteFile(Templates() / "Version.txt", version);
}
