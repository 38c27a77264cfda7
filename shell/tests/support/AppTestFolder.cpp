/*
 * Writes test files into the temporary folder and redirects the registry hives there for the whole
 * process.
 */
#include "shell/tests/support/AppTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

std::filesystem::path AppTestFolder::Write(const std::string& name,
                                           const std::string& content) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file;
}

void AppTestFolder::UseOwnRegistry() const
{
    // The final 1 replaces the values left by an earlier test.
    setenv("TRAILMARK_REG_USER", (path_ / "user.reg").c_str(), 1);
    setenv("TRAILMARK_REG_MACHINE", (path_ / "machine.reg").c_str(), 1);
}
