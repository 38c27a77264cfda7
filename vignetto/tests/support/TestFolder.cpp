/*
 * Prepares what a test needs on disk: folders below a temporary root, plug-in copies with a
 * settings file beside them, and movies written by a spawned ffmpeg. MakeFolder returns a full
 * path that callers can hand on to the static helpers. File system errors surface as exceptions,
 * while MakeMovie reports failure through its result.
 */
#include "vignetto/tests/support/TestFolder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vignetto/tests/support/VignettoChild.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vignetto_test
{

std::string TestFolder::MakeFolder(const std::string& relative) const
{
    const std::string full = folder_.NativePath(relative);
    fs::create_directories(full);
    return full;
}

void TestFolder::AddFakePlugin(const std::string& folder, const std::string& name,
                               const std::string& settings)
{
    // copy_file throws when the target exists, so a name fits once per folder. The settings file
    // keeps the whole name, as in MPfake.so.cfg.
    fs::copy_file(TestPluginFolder() + "/MPfake.so", folder + "/" + name);
    WriteFile(folder + "/" + name + ".cfg", settings + "\n");
}

void TestFolder::WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

bool MakeMovie(const std::vector<std::string>& arguments, const std::string& output)
{
    std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-loglevel",
                                    "error",  "-nostdin",     "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(output);
    // These pointers lead into the strings of all, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(output);
}

} // namespace vignetto_test
