/*
 * Turns a folder kind into a path from the environment, the password database, the user-dirs file
 * and /proc/self/exe, keeping nothing between calls. The helpers work on native narrow strings,
 * where empty means that no answer was found. XpGetSpecialFolder picks the helper through
 * FolderOfKind, converts the answer to XpString and creates the folder if asked.
 */
#include "foundation/XpSpecialFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"

namespace
{

struct UserFolder
{
    const char* key;      // name in the user-dirs file
    const char* fallback; // below $HOME
};

// Kinds 1 to 5.
const UserFolder kUserFolders[] = {
    {"XDG_PICTURES_DIR", "Pictures"},   {"XDG_VIDEOS_DIR", "Videos"},   {"XDG_MUSIC_DIR", "Music"},
    {"XDG_DOCUMENTS_DIR", "Documents"}, {"XDG_DESKTOP_DIR", "Desktop"},
};

// An environment value that is an absolute path, else empty (the XDG rule: relative
// values are ignored).
std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry gives 0 with found still null, so both are checked. pw_dir points
    // into the local buffer, and the returned string copies it before the buffer goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return found->pw_dir;
    return std::string();
}

std::string WithoutTrailingSlash(std::string path)
{
    // Stopping at one character keeps the root "/" from becoming empty, while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ConfigFolder()
{
    const std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    return config.empty() ? HomeFolder() + "/.config" : config;
}

// The quoted value of one user-dirs line: "$HOME/..." or an absolute path.
std::string ParseUserDirValue(const std::string& quoted, const std::string& home)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::string();
    std::string value;
    for (size_t i = 1; i + 1 < quoted.size(); ++i)
    {
        // A backslash is dropped and the character after it is taken as it stands; the index test
        // keeps the closing quote from being taken that way.
        if (quoted[i] == '\\' && i + 2 < quoted.size())
            ++i;
        value.push_back(quoted[i]);
    }
    // 5 is the length of $HOME: with home /home/u, "$HOME/Bilder" becomes /home/u/Bilder, and
    // "$HOME/" becomes /home/u.
    if (value.rfind("$HOME", 0) == 0)
        return WithoutTrailingSlash(home + value.substr(5));
    return value.empty() || value[0] != '/' ? std::string() : WithoutTrailingSlash(value);
}

// The user-dirs file, read through a close-on-exec descriptor like every other file.
std::string ReadUserDirsFile()
{
    const std::string path = ConfigFolder() + "/user-dirs.dirs";
    int fd = -1;
    if (XpFileSys::Open(path, O_RDONLY, 0, &fd) != 0)
        return std::string();
    std::string content;
    char buffer[4096];
    for (;;)
    {
        uint64_t got = 0;
        if (XpFileSys::ReadFully(fd, path, buffer, sizeof buffer, &got) != 0 || got == 0)
            break;
        content.append(buffer, got);
        // A short count marks the end of the file. The size test bounds the memory for an
        // oversized one: 256 full buffers make exactly 1 MiB and pass, the 257th ends the reading.
        if (got < sizeof buffer || content.size() > (1u << 20))
            break;
    }
    XpFileSys::Close(fd);
    return content;
}

std::string UserDirFromConfig(const char* key)
{
    std::istringstream file(ReadUserDirsFile());
    const std::string prefix = std::string(key) + "=";
    std::string line;
    std::string found;
    while (std::getline(file, line))
    {
        // The match must begin the line, so comment lines are passed over. The loop goes on after
        // a match and the last one counts, even if its value is refused and leaves the result
        // empty.
        if (line.rfind(prefix, 0) == 0)
            found = ParseUserDirValue(line.substr(prefix.size()), HomeFolder());
    }
    return found;
}

std::string UserFolderPath(const UserFolder& folder)
{
    const std::string configured = UserDirFromConfig(folder.key);
    if (!configured.empty())
        return configured;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + folder.fallback;
}

std::string ProgramPath()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error and adds no zero, so a completely filled buffer
    // counts as a failure and the length is passed on explicitly.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramFolder()
{
    const std::string program = ProgramPath();
    const size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string TempFolder()
{
    std::string temp = AbsoluteEnv("TMPDIR");
    if (temp.empty())
        temp = "/tmp";
    if (temp.back() != '/')
        temp.push_back('/');
    return temp;
}

std::string FolderOfKind(int kind)
{
    switch (kind)
    {
    case XP_FOLDER_TEMP:
        return TempFolder();
    case XP_FOLDER_PICTURES:
    case XP_FOLDER_VIDEOS:
    case XP_FOLDER_MUSIC:
    case XP_FOLDER_DOCUMENTS:
    case XP_FOLDER_DESKTOP:
        // The table order follows the enum from pictures on: music, kind 3, reads entry 2.
        return UserFolderPath(kUserFolders[kind - XP_FOLDER_PICTURES]);
    case XP_FOLDER_APPDATA:
    {
        const std::string data = AbsoluteEnv("XDG_DATA_HOME");
        const std::string home = HomeFolder();
        // An unknown home stays empty instead of giving a path directly below the root.
        return !data.empty() ? WithoutTrailingSlash(data)
                             : (home.empty() ? home : home + "/.local/share");
    }
    case XP_FOLDER_PROGRAM_FOLDER:
        return ProgramFolder();
    case XP_FOLDER_PROGRAM_PATH:
        return ProgramPath();
    case XP_FOLDER_PROFILE:
        return WithoutTrailingSlash(HomeFolder());
    case XP_FOLDER_COMMON_APPDATA:
    {
        const std::string common = AbsoluteEnv("TRAILMARK_COMMON_DATA");
        return common.empty() ? std::string("/var/lib/trailmark") : WithoutTrailingSlash(common);
    }
    default:
        return std::string();
    }
}

} // namespace

XpString XpGetSpecialFolder(int kind, bool create)
{
    const XpString folder = XpFileSys::FromNative(FolderOfKind(kind).c_str());
    if (!create || kind == XP_FOLDER_PROGRAM_FOLDER || kind == XP_FOLDER_PROGRAM_PATH)
        return folder;
    const XpError created = XpMakeDirectoryTree(folder);
    return created == XP_S_OK || created == XP_E_ALREADY_EXISTS ? folder : XpString();
}

XpString XpGetSpecialFolderPath(bool create, int kind)
{
    // The same query with the arguments in the other order; int and bool convert into each other,
    // so a mixed-up call compiles without an error.
    return XpGetSpecialFolder(kind, create);
}

XpString XpFindFileBesideModule(const XpString& name)
{
    const XpString path = XpPathCombine(XpGetSpecialFolder(XP_FOLDER_PROGRAM_FOLDER, false), name);
    bool isFolder = false;
    if (!XpFileOperation::FindFile(path, &isFolder) || isFolder)
        return XpString();
    return path;
}
