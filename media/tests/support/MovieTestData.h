#pragma once
// Test helpers for movies: a temporary folder that removes itself, movies made with the
// ffmpeg program at test time (so the tests need no sample files) and small binary
// writers for hand-built containers.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tests/support/XpTestFolder.h"

class MovieTestFolder
{
public:
    const std::string& Path() const { return folder_.Native(); }
    std::string operator/(const std::string& name) const { return folder_.NativePath(name); }

private:
    XpTestFolder folder_;
};

bool HaveFfmpeg();
// Runs ffmpeg with the arguments (no shell) and the output path last; true when the file
// was made.
bool MakeMovie(const std::vector<std::string>& arguments, const std::string& path);
// ffmpeg inputs for a frame whose top half is red and bottom half blue.
std::vector<std::string> RedOverBlue(int width, int height, const char* seconds = "0.4");
std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& more);

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// Little-endian pieces for RIFF files.
std::string Le32(uint32_t value);
// A RIFF chunk: id, little-endian size, body, a pad byte after an odd body.
std::string Chunk(const std::string& id, const std::string& body);
std::string List(const std::string& type, const std::string& body);
