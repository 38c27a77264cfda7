#pragma once
// Test side of the thumbnail child: starts the built program on two real pipes (argument
// vector, no shell), speaks the wire format and collects the child's end.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vignetto_test
{

std::string ProgramPath();
std::string PluginFolder();     // the real plug-ins
std::string TestPluginFolder(); // the test plug-ins

class VignettoChild
{
public:
    // arguments exclude the program; an empty workingFolder keeps the test's own.
    VignettoChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = std::string());
    ~VignettoChild();
    VignettoChild(const VignettoChild&) = delete;
    VignettoChild& operator=(const VignettoChild&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Send(const std::vector<uint8_t>& bytes);
    // False when the child's output ends first.
    bool Read(void* buffer, size_t count);
    // Everything up to the end of the child's output.
    std::vector<uint8_t> ReadToEnd();
    void CloseInput();
    // The exit code, or 128 + the signal that ended the child.
    int Wait();

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool reaped_ = false;
    int exitCode_ = -1;
};

std::vector<uint8_t> Tag(char letter);
std::vector<uint8_t> OpenRequest(uint32_t typeCode, const std::u16string& path);
std::vector<uint8_t> OpenRequest(uint32_t typeCode, const std::string& path);
std::vector<uint8_t> FrameRequest(int64_t position, int32_t width, int32_t height,
                                  uint8_t keepAspect, uint8_t readerOption);
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);

// "<X>" as text, or "" when the output ended before a whole tag.
std::string ReadTag(VignettoChild& child);

struct FrameReply
{
    std::string tag;
    int32_t width = 0;
    int32_t height = 0;
    int32_t byteCount = 0;
    int32_t num = 0;
    int32_t den = 0;
    std::vector<uint8_t> pixels;
    // B, G, R of a pixel of the top-down rows.
    const uint8_t* Pixel(int x, int y) const;
};
// The tag, and for "<L>" the header and the pixels.
FrameReply ReadFrameReply(VignettoChild& child);

struct InfoBlock
{
    std::string tag;
    std::vector<uint8_t> bytes;
    int32_t Int32At(size_t offset) const;
    uint64_t UInt64At(size_t offset) const;
};
InfoBlock ReadInfoBlock(VignettoChild& child);

} // namespace vignetto_test
