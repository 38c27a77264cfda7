#pragma once
// A fresh folder for one test under the test temporary folder, removed with everything
// in it when the test ends, with small helpers to make and read files in it.

#include <string>

#include "foundation/XpString.h"

class XpTestFolder
{
public:
    XpTestFolder();
    ~XpTestFolder();
    XpTestFolder(const XpTestFolder&) = delete;
    XpTestFolder& operator=(const XpTestFolder&) = delete;

    // The folder itself (no trailing '/') and paths below it.
    const std::string& Native() const { return root_; }
    std::string NativePath(const std::string& relative) const { return root_ + "/" + relative; }
    XpString Path(const std::string& relative = std::string()) const;

    // Writes bytes to a file below the folder (its folders must exist).
    void Write(const std::string& relative, const std::string& bytes) const;
    // The bytes of a file below the folder; empty when it cannot be read.
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;

private:
    std::string root_;
};
