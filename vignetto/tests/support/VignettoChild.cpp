/*
 * Runs a child program with its standard input and output on pipes, builds the byte requests sent
 * to it and decodes its replies. The request builders return plain byte vectors, so Join can chain
 * several for one Send. The reply readers take a tag first and read a body only behind the tag
 * they expect. Reads block and consume the stream in order, so replies have to be read in the
 * order the child writes them. Failures appear as return values or as a replaced tag.
 */
#include "vignetto/tests/support/VignettoChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace vignetto_test
{

std::string ProgramPath()
{
    return std::string(TRAILMARK_BIN_DIR) + "/vignetto";
}

std::string PluginFolder()
{
    return std::string(TRAILMARK_BIN_DIR) + "/../Shared4";
}

std::string TestPluginFolder()
{
    return std::string(TRAILMARK_BIN_DIR) + "/../test-plugins";
}

// Starts the child. If a pipe or the spawn fails, pid_ stays or becomes -1 and Started() reports
// false.
VignettoChild::VignettoChild(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder)
{
    // A child that is gone must give a failed write here, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2], output[2];
    // Close-on-exec keeps this side's pipe ends out of the child; the dup2 copies below lose that
    // flag and survive. A child holding the write end of its own input would never see that input
    // end.
    if (pipe2(input, O_CLOEXEC) != 0)
        return;
    if (pipe2(output, O_CLOEXEC) != 0)
    {
        close(input[0]);
        close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // The folder changes in the child only; the test process keeps its own.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here, because ReadToEnd could never see the end of the
    // output while this process still held its write end.
    close(input[0]);
    close(output[1]);
    toChild_ = input[1];
    fromChild_ = output[0];
}

// Both pipes close before the wait: a child waiting for requests sees the end of its input, and
// one blocked on a full output pipe gets a failed write. Waiting first could hang.
VignettoChild::~VignettoChild()
{
    CloseInput();
    if (fromChild_ >= 0)
        close(fromChild_);
    Wait();
}

bool VignettoChild::Send(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    // A pipe may accept only part of the bytes, so the loop continues from where the last write
    // stopped.
    while (done < bytes.size())
    {
        const ssize_t put = write(toChild_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

bool VignettoChild::Read(void* buffer, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = read(fromChild_, bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// A read error ends the collection just like the end of output, and what arrived before it is
// returned.
std::vector<uint8_t> VignettoChild::ReadToEnd()
{
    std::vector<uint8_t> all;
    uint8_t chunk[4096];
    for (;;)
    {
        const ssize_t got = read(fromChild_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return all;
        all.insert(all.end(), chunk, chunk + got);
    }
}

void VignettoChild::CloseInput()
{
    if (toChild_ >= 0)
        close(toChild_);
    // Forgetting the descriptor makes a second call harmless; its number may belong to another
    // file by then.
    toChild_ = -1;
}

// A process can be reaped only once, so the first result is kept for later calls, including the
// destructor's. A child that never started gives -1.
int VignettoChild::Wait()
{
    if (pid_ <= 0 || reaped_)
        return exitCode_;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR)
    {
    }
    reaped_ = true;
    // A child ended by signal 9 gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode_;
}

// Three 16-bit units, low byte first: Tag('Q') is 3C 00 51 00 3E 00.
std::vector<uint8_t> Tag(char letter)
{
    return {'<', 0, uint8_t(letter), 0, '>', 0};
}

namespace
{

// Appends the lowest bytes first: 0x20031102 in 4 bytes becomes 02 11 03 20.
void PutLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint64_t GetLE(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    // Starts at the last byte, the most significant one, and shifts it up as the lower ones
    // follow.
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

std::vector<uint8_t> OpenRequest(uint32_t typeCode, const std::u16string& path)
{
    std::vector<uint8_t> out = Tag('O');
    PutLE(out, typeCode, 4);
    // The length counts 16-bit units, not bytes: "/movie.mp4" sends 10, followed by 20 bytes.
    PutLE(out, path.size(), 4);
    for (char16_t unit : path)
        PutLE(out, unit, 2);
    return out;
}

std::vector<uint8_t> OpenRequest(uint32_t typeCode, const std::string& path)
{
    // Test paths are ASCII.
    return OpenRequest(typeCode, std::u16string(path.begin(), path.end()));
}

// A request is 30 bytes: tag 6, position 8, width and height 4 each, two single bytes and six
// bytes of 0xCC. The unsigned casts keep the bit pattern of negative values.
std::vector<uint8_t> FrameRequest(int64_t position, int32_t width, int32_t height,
                                  uint8_t keepAspect, uint8_t readerOption)
{
    std::vector<uint8_t> out = Tag('L');
    PutLE(out, uint64_t(position), 8);
    PutLE(out, uint32_t(width), 4);
    PutLE(out, uint32_t(height), 4);
    out.push_back(keepAspect);
    out.push_back(readerOption);
    out.insert(out.end(), 6, 0xCC);
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::string ReadTag(VignettoChild& child)
{
    uint8_t tag[6];
    if (!child.Read(tag, sizeof tag))
        return std::string();
    std::string text;
    // A unit with a non-zero high byte turns into '?', so it cannot pass for an expected letter.
    for (int i = 0; i < 6; i += 2)
        text += tag[i + 1] == 0 ? char(tag[i]) : '?';
    return text;
}

const uint8_t* FrameReply::Pixel(int x, int y) const
{
    // Rows are padded to a multiple of 4 bytes: width 10 needs 30 bytes and takes 32. The
    // coordinates are not checked, so they must lie inside the frame.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    return pixels.data() + size_t(y) * stride + size_t(x) * 3;
}

FrameReply ReadFrameReply(VignettoChild& child)
{
    FrameReply reply;
    reply.tag = ReadTag(child);
    if (reply.tag != "<L>")
        return reply;
    uint8_t header[20];
    if (!child.Read(header, sizeof header))
    {
        reply.tag = "short header";
        return reply;
    }
    reply.width = int32_t(GetLE(header, 4));
    reply.height = int32_t(GetLE(header + 4, 4));
    reply.byteCount = int32_t(GetLE(header + 8, 4));
    reply.num = int32_t(GetLE(header + 12, 4));
    reply.den = int32_t(GetLE(header + 16, 4));
    // Checked before the resize, since a negative count would turn into an enormous size_t.
    // Exactly 268435456 bytes is still accepted.
    if (reply.byteCount < 0 || reply.byteCount > (1 << 28))
    {
        reply.tag = "bad byte count";
        return reply;
    }
    reply.pixels.resize(size_t(reply.byteCount));
    // After a short read pixels still has its full size, so callers must look at the tag before
    // using it.
    if (!child.Read(reply.pixels.data(), reply.pixels.size()))
        reply.tag = "short pixels";
    return reply;
}

// The offset is not checked: four bytes from it must lie within bytes, which stays empty when
// another tag arrived.
int32_t InfoBlock::Int32At(size_t offset) const
{
    return int32_t(GetLE(bytes.data() + offset, 4));
}

uint64_t InfoBlock::UInt64At(size_t offset) const
{
    return GetLE(bytes.data() + offset, 8);
}

InfoBlock ReadInfoBlock(VignettoChild& child)
{
    InfoBlock block;
    block.tag = ReadTag(child);
    if (block.tag != "<P>")
        return block;
    block.bytes.resize(168);
    if (!child.Read(block.bytes.data(), block.bytes.size()))
        block.tag = "short block";
    return block;
}

} // namespace vignetto_test
