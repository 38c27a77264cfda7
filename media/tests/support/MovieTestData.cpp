/*
 * Makes test movies by running ffmpeg as a child process, and builds RIFF pieces in memory. The
 * argument helpers return plain vectors, so a test joins inputs and options with With and hands
 * the result to MakeMovie, which adds the common flags and the output path. The byte writers nest:
 * List wraps its body through Chunk, which relies on Le32 for the size.
 */
#include "media/tests/support/MovieTestData.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace
{

// Returns the exit code, or -1 when the program could not be started or ended by a signal.
// Standard input and output go to /dev/null, while standard error is inherited, so ffmpeg's error
// messages still show up in the test log.
int RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The pointers refer into `arguments`, which outlives the spawn; argv must end with a null
    // pointer.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means trying again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool HaveFfmpeg()
{
    return RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "quiet", "-version"}) == 0;
}

bool MakeMovie(const std::vector<std::string>& arguments, const std::string& path)
{
    std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(path);
    struct stat info
    {
    };
    // A zero exit code is not enough: the output must also exist and hold at least one byte.
    return RunProgram(all) == 0 && stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

std::vector<std::string> RedOverBlue(int width, int height, const char* seconds)
{
    // Each colour gets half the height, so an odd height loses a row: 49 gives two halves of 24
    // and a 48-row frame.
    const std::string half = std::to_string(width) + "x" + std::to_string(height / 2);
    return {"-f",
            "lavfi",
            "-i",
            "color=c=red:s=" + half + ":d=" + seconds + ":r=25",
            "-f",
            "lavfi",
            "-i",
            "color=c=blue:s=" + half + ":d=" + seconds + ":r=25",
            "-filter_complex",
            "[0][1]vstack"};
}

std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Le32(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i)));
    return out;
}

std::string Chunk(const std::string& id, const std::string& body)
{
    // The size leaves out the pad byte: a 3-byte body is stored with size 3 but takes 4 + 4 + 3 +
    // 1 = 12 bytes.
    std::string out = id + Le32(uint32_t(body.size())) + body;
    if (body.size() % 2 != 0)
        out.push_back('\0');
    return out;
}

std::string List(const std::string& type, const std::string& body)
{
    // The list type belongs to the body, so a 12-byte content gives a stored size of 16.
    return Chunk("LIST", type + body);
}
