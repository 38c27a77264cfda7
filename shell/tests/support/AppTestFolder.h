#pragma once
// A fresh temporary folder for one test, removed afterwards, with the registry hives
// pointed into it.

#include <filesystem>
#include <string>

#include "foundation/tests/support/XpTestFolder.h"

class AppTestFolder
{
public:
    AppTestFolder() : path_(folder_.Native()) {}
    AppTestFolder(const AppTestFolder&) = delete;
    AppTestFolder& operator=(const AppTestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& content) const;
    // Points TRAILMARK_REG_USER and TRAILMARK_REG_MACHINE at hive files in the folder.
    void UseOwnRegistry() const;

private:
    XpTestFolder folder_;
    std::filesystem::path path_;
};
