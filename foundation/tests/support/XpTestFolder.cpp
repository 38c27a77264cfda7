/*
 * Gives a test its own folder with a unique name, and deletes it with the object. Relative names
 * are resolved against the root fixed in the constructor, so tests running side by side do not
 * meet.
 */
#include "XpTestFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

XpTestFolder::XpTestFolder()
{
    std::string pattern = testing::TempDir();
    if (pattern.empty() || pattern.back() != '/')
        pattern.push_back('/');
    pattern += "xptest-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a test folder");
    root_ = pattern;
}

XpTestFolder::~XpTestFolder()
{
    // Errors go into this variable instead of being thrown, since an exception leaving a
    // destructor would end the program. Each folder gets its new mode before the iterator steps
    // into it, so a locked one can be listed.
    std::error_code ignored;
    // Read-only files and folders must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        ::chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root_, ignored);
}

XpString XpTestFolder::Path(const std::string& relative) const
{
    // An empty name means the folder itself; going through NativePath would leave a trailing '/'.
    const std::string native = relative.empty() ? root_ : NativePath(relative);
    return XpStringA(native.c_str()).ToWide();
}

void XpTestFolder::Write(const std::string& relative, const std::string& bytes) const
{
    std::ofstream file(NativePath(relative), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string XpTestFolder::Read(const std::string& relative) const
{
    std::ifstream file(NativePath(relative), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool XpTestFolder::Exists(const std::string& relative) const
{
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a link whose target is missing still counts as existing.
    return ::lstat(NativePath(relative).c_str(), &info) == 0;
}

void XpTestFolder::MakeFolder(const std::string& relative) const
{
    std::filesystem::create_directories(NativePath(relative));
}
