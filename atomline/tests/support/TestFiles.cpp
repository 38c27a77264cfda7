/*
 * Gives tests fixture paths, whole-file reads, throwaway files, big-endian patching of byte
 * vectors and a count of open descriptors. WriteTemp makes a folder for each call and records it
 * in a list shared under a mutex. RemoveTemp can delete a folder early; the list's destructor
 * clears what is left at normal program exit.
 */
#include "atomline/tests/support/TestFiles.h"

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace atomline::test
{

std::string FixturePath(const std::string& name)
{
    return std::string(TRAILMARK_SOURCE_DIR) + "/atomline/tests/fixtures/" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

namespace
{
// Every folder a test program made goes when the program ends.
struct TempFolders
{
    std::mutex lock;
    std::vector<std::string> folders;
    ~TempFolders()
    {
        for (const auto& folder : folders)
        {
            // Taking an error code keeps remove_all from reporting failures by throwing, which
            // inside a destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

TempFolders& Folders()
{
    static TempFolders folders;
    return folders;
}

// The hostile-file tests write and remove thousands of small files: in memory when the
// system offers a memory file system, so a busy disk does not set their pace.
const std::string& TempBase()
{
    static const std::string base =
        access("/dev/shm", W_OK | X_OK) == 0 ? std::string("/dev/shm/") : testing::TempDir();
    return base;
}
} // namespace

std::string WriteTemp(const std::vector<uint8_t>& bytes, const std::string& name)
{
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, and the atomic counter separates
    // calls within one: process 812 starts with "atomline-812-0".
    std::string dir =
        TempBase() + "atomline-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    mkdir(dir.c_str(), 0700);
    {
        std::lock_guard<std::mutex> hold(Folders().lock);
        Folders().folders.push_back(dir);
    }
    std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::wstring Wide(const std::string& path)
{
    // Each char is widened by itself with no decoding, so this suits ASCII paths only.
    return std::wstring(path.begin(), path.end());
}

size_t FindCode(const std::vector<uint8_t>& bytes, const char* code, size_t from)
{
    // Adding 4 to i, not subtracting it from the size, avoids unsigned wraparound when fewer than
    // four bytes exist.
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (memcmp(&bytes[i], code, 4) == 0)
            return i;
    return std::string::npos;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // at() throws when the position is past the end, though bytes before that point have already
    // been changed.
    for (int i = 0; i < 4; ++i)
        bytes.at(at + size_t(i)) = uint8_t(value >> (24 - 8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 |
           uint32_t(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

void RemoveTemp(const std::string& path)
{
    std::error_code ignored;
    // The whole parent folder goes, so pass only paths that came from WriteTemp.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
}

int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        // The count includes "." and ".." and the descriptor opendir itself holds, so compare two
        // calls instead of reading one as exact.
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

} // namespace atomline::test
