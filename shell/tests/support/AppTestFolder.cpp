#include "shell/tests/support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

AppTestFolder::AppTestFolder()
{
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "app-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

AppTestFolder::~AppTestFolder()
{
    std::error_code error;
    if (!path_.empty())
        std::filesystem::remove_all(path_, error);
}

std::filesystem::path AppTestFolder::Write(const std::string& name, const std::string& content) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file;
}

void AppTestFolder::UseOwnRegistry() const
{
    setenv("TRAILMARK_REG_USER", (path_ / "user.reg").c_str(), 1);
    setenv("TRAILMARK_REG_MACHINE", (path_ / "machine.reg").c_str(), 1);
}
