#pragma once
// A fresh temporary folder for one test, removed with everything in it; test plug-ins
// copied into it with their settings, and small movies made by the ffmpeg program.
#include <string>
#include <vector>

#include "foundation/tests/support/XpTestFolder.h"

namespace vignetto_test
{

class TestFolder
{
public:
    const std::string& Path() const { return folder_.Native(); }
    std::string operator/(const std::string& name) const { return folder_.NativePath(name); }
    // Makes a folder (and its parents) below this one; its full path.
    std::string MakeFolder(const std::string& relative) const;
    // A copy of the test plug-in (a real copy: the loader keeps one instance per file)
    // under `name` in `folder`, with settings lines.
    static void AddFakePlugin(const std::string& folder, const std::string& name,
                              const std::string& settings);
    static void WriteFile(const std::string& path, const std::string& content);

private:
    XpTestFolder folder_;
};

// Runs ffmpeg with the arguments, writing `output`; false when it failed.
bool MakeMovie(const std::vector<std::string>& arguments, const std::string& output);

} // namespace vignetto_test
