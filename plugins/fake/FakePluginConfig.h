#pragma once
// Settings of the test plug-ins, read from "<library path>.cfg" beside the library, so
// that one built library copied under several names behaves as several plug-ins. Lines
// are "key=value"; every call is appended to the file named by "log" as one line
// "<library file name> <call>", which lets tests see which plug-in was asked and in
// what order.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace fake_plugin
{

inline std::string OwnPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return info.dli_fname;
}

inline std::map<std::string, std::string> ReadConfig()
{
    std::map<std::string, std::string> config;
    std::ifstream in(OwnPath() + ".cfg");
    std::string line;
    while (std::getline(in, line))
    {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            config[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return config;
}

inline long ConfigNumber(const std::string& key, long fallback)
{
    const auto config = ReadConfig();
    const auto found = config.find(key);
    return found == config.end() ? fallback : std::strtol(found->second.c_str(), nullptr, 0);
}

inline std::string ConfigText(const std::string& key)
{
    const auto config = ReadConfig();
    const auto found = config.find(key);
    return found == config.end() ? std::string() : found->second;
}

inline void Log(const std::string& call)
{
    const std::string logPath = ConfigText("log");
    if (logPath.empty())
        return;
    const std::string self = OwnPath();
    const std::string line = self.substr(self.rfind('/') + 1) + " " + call + "\n";
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, line.data(), line.size()) < 0)
    {
    }
    close(fd);
}

} // namespace fake_plugin
