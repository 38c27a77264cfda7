#pragma once
// Shared pieces of the update engine's tests: a template store in a fresh temporary data
// folder, folder snapshots for byte-for-byte comparisons, and a listener that writes
// down what it heard.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/tests/support/XpTestFolder.h"
#include "freshet/IUpdateEvent.h"

namespace fs = std::filesystem;

using FolderSnapshot = std::map<std::string, std::string>;

class EventRecorder : public IUpdateEvent
{
public:
    void OnUpdateStart(bool* cancelFlag) override;
    void OnUpdateEnd(int32_t result) override;
    // Phase 19 (transfer progress) is counted, not listed: its number varies.
    void OnUpdateProgress(int32_t phase, int32_t value, bool* cancelFlag) override;
    void OnDownloadComplete() override;
    void OnUpdateError(int32_t category) override;

    std::vector<std::string> Events();
    int TransferReports();
    std::vector<int32_t> Ends();

private:
    void Add(const std::string& event);
    std::mutex mutex_;
    std::vector<std::string> events_;
    int transfers_ = 0;
    std::vector<int32_t> ends_;
};

class TemplateStoreTest : public testing::Test
{
protected:
    void SetUp() override;

    // $XDG_DATA_HOME/Vemo Corporation/Lumenade/Trailkit
    fs::path Base() const { return base_; }
    fs::path Templates() const { return base_ / "Template"; }
    void WriteFile(const fs::path& path, const std::string& bytes);
    std::string ReadFile(const fs::path& path);
    // Every file below the folder (relative path -> bytes); empty when it is missing.
    FolderSnapshot Snapshot(const fs::path& folder);
    // The installed set most tests start from: version 1.0.0.2.
    void InstallTemplates(const std::string& version = "1.0.0.2");

    XpTestFolder temp_;
    fs::path root_;
    fs::path base_;
};
