// The movie reader and its thumbnail child: real frames and properties from the built
// child and plug-in, and the client's side of the protocol against a scripted fake child
// that misbehaves on cue (dies mid-reply, answers with errors or wrong tags, lies about
// sizes, hangs, ignores the quit).
#include "media/XpImageIoMovie.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/XpFileSys.h"
#include "media/IXpMovieFrameObserver.h"
#include "media/XpMovieProperties.h"
#include "media/tests/support/MovieTestData.h"

// ---- the fake child ----------------------------------------------------------------------
// This test program doubles as the fake child: started with the two variables below set,
// it plays the child's part before any test runs and never returns.
//
// The script names one comma-separated list of replies per child started (lists separated
// by ';', the n-th child takes the n-th list; missing lists mean "ok" throughout). Each
// "<L>" or "<P>" takes the next reply: ok, one (properties of one stream), nowidth (no
// frame width), E, B, X (a wrong tag), die (half a reply, then exit), badcount (a byte
// count that is not the frame's size), huge (a frame too large for any pixmap), stall
// (never answers), exit (ends without answering), okexit (answers, then ends). "noquit"
// makes the child stay after "<Q>" and after the end of its input. A movie whose name
// holds "stall" is never answered, whatever the script says.
namespace fake
{

constexpr const char* kScriptVariable = "TRAILMARK_FAKE_CHILD_SCRIPT";
// The log does two jobs: the tests read the requests from it, and CountStarts counts its start
// lines to pick the next child's script. It must therefore begin empty for the first child to take
// the first list.
constexpr const char* kLogVariable = "TRAILMARK_FAKE_CHILD_LOG";
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 6;

// The text after the last separator counts only if it isn't empty: "a;b;" gives two parts, while
// "a;;b" gives three with an empty one in the middle. Empty text gives no parts at all, so an
// empty script means no scripted replies, and the newline that ends the log adds no line.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The file is opened and written directly for each line, with nothing buffered in the process. A
// line is thus there for the test to read as soon as Log returns, and it outlives both _exit and a
// kill. O_APPEND puts the lines of successive children one after another.
void Log(const std::string& line)
{
    const int fd = open(std::getenv(kLogVariable), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    const std::string text = line + "\n";
    if (fd >= 0 && write(fd, text.data(), text.size()) < 0)
        _exit(3);
    if (fd >= 0)
        close(fd);
}

// A pipe may hand over fewer bytes than asked, so this reads on until count is reached. False
// means the input ended or failed, even if some bytes had already come; Serve takes that as a
// normal end before a tag and as an error within a request.
bool ReadAll(void* buffer, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0)
    {
        const ssize_t got = read(STDIN_FILENO, bytes, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        count -= size_t(got);
    }
    return true;
}

// Writes on after a partial write, since the client reads an exact number of bytes. The length
// comes from size(), because replies are full of zero bytes.
void WriteAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t put = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            _exit(2);
        done += size_t(put);
    }
}

// pause returns after a signal handler has run, hence the loop. Only a signal that ends the
// process gets out of here, so the tests using it depend on the reader killing its child.
[[noreturn]] void StayForever()
{
    for (;;)
        pause();
}

// Six bytes: the three characters as little-endian UTF-16. The letter sits at byte 2, which is
// also where Serve looks in a request. The list of characters keeps the zeros, at which a plain
// string literal would stop.
std::string Tag(char letter)
{
    return std::string{'<', '\0', letter, '\0', '>', '\0'};
}

// Little-endian, put together byte by byte so that buffer alignment doesn't matter. Each byte is
// widened before its shift: as a plain int, a top byte of 0x80 or more shifted by 24 would run
// into the sign bit.
uint32_t U32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// The low half goes first: 2^32 + 16 is sent as Le32(16) followed by Le32(1).
std::string Le64(uint64_t value)
{
    return Le32(uint32_t(value)) + Le32(uint32_t(value >> 32));
}

// The last two numbers are the aspect ratio the tests expect back. 16:9 deliberately doesn't fit
// the 8 by 6 frame, so a ratio worked out from the frame's size would show up as wrong.
std::string FrameHeader(int width, int height, uint32_t byteCount)
{
    return Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le32(byteCount) + Le32(16) + Le32(9);
}

// The frame of the n-th frame request: every byte n * 16.
void AnswerFrame(const std::string& reply, int n)
{
    // Rows are padded to a multiple of four bytes. Here 8 * 3 = 24 needs no padding, so the frame
    // has 24 * 6 = 144 bytes.
    const uint32_t rowBytes = (kFrameWidth * 3 + 3) & ~3u;
    const uint32_t size = rowBytes * kFrameHeight;
    // The fill tells a test which request a frame answers: 16 for the first, 48 for the third. It
    // stays unambiguous up to the 15th request; the 16th would wrap to 0.
    const std::string pixels(size, char(n * 16));
    if (reply == "ok" || reply == "okexit")
    {
        WriteAll(Tag('L') + FrameHeader(kFrameWidth, kFrameHeight, size) + pixels);
    }
    else if (reply == "die")
    {
        // The header is whole and promises 144 bytes, but only 72 follow before the pipe closes.
        WriteAll(Tag('L') + FrameHeader(kFrameWidth, kFrameHeight, size) +
                 pixels.substr(0, size / 2));
        _exit(0);
    }
    else if (reply == "badcount")
    {
        // The count says 148 and 148 bytes really follow, the four extra ones being "1234". The
        // stream itself is consistent, so the client can only object by comparing the count with
        // the width and height.
        WriteAll(Tag('L') + FrameHeader(kFrameWidth, kFrameHeight, size + 4) + pixels + "1234");
    }
    else if (reply == "huge")
    {
        // No pixels follow the header. The client has to refuse on the header alone, as waiting
        // for the announced bytes would end in a timeout instead.
        WriteAll(Tag('L') + FrameHeader(70000, 70000, 0x7FFFFFFF));
    }
}

// A block whose every value is its own offset (64-bit ones plus 2^32).
void AnswerProperties(const std::string& reply)
{
    // The block starts with the stream count, followed by pairs of a status and its value. The
    // zero fill leaves each status at success unless a reply changes it below.
    std::string block(168, '\0');
    // With one stream the second stream's values are still filled in and sent, so the client must
    // leave them out because of the count, not because they are absent.
    const uint32_t streams = reply == "one" ? 1 : 2;
    block.replace(0, 4, Le32(streams));
    const size_t statuses[] = {4,  12,  24,  32,  40,  48,  56,  64,  72, 80,
                               96, 104, 112, 120, 128, 136, 144, 152, 160};
    for (size_t status : statuses)
    {
        // Most values follow their 4-byte status directly. The two 64-bit ones start at multiples
        // of 8: status 12 ends at 16, where its value can begin, while status 80 ends at 84 and
        // needs four bytes of padding before its value at 88.
        const size_t value = status == 12 ? 16 : status == 80 ? 88 : status + 4;
        if (status == 12 || status == 80)
            block.replace(value, 8, Le64((uint64_t(1) << 32) + value));
        else
            block.replace(value, 4, Le32(uint32_t(value)));
    }
    // Only the status at 32 turns into a failure; the value 36 behind it stays in the block. A
    // client that ignored the status would report a width of 36.
    if (reply == "nowidth")
        block.replace(32, 4, Le32(0x80004005));
    if (reply == "die")
    {
        WriteAll(Tag('P') + block.substr(0, 100));
        _exit(0);
    }
    // Reply words that concern frames only, such as badcount or huge, get the ordinary two-stream
    // block here.
    WriteAll(Tag('P') + block);
}

// The replies common to both requests are dealt with first, and what is left depends on the
// request. E, B and X send a bare tag without a body and leave the child running, ready for the
// next request.
void Answer(char request, const std::string& reply, int frameNumber)
{
    if (reply == "E" || reply == "B" || reply == "X")
    {
        WriteAll(Tag(reply[0]));
        return;
    }
    if (reply == "stall")
        StayForever();
    if (reply == "exit")
        _exit(0);
    if (request == 'L')
        AnswerFrame(reply, frameNumber);
    else
        AnswerProperties(reply);
    // The line is logged after the whole answer has gone out, so a client that already holds the
    // frame may not find "end" in the log yet.
    if (reply == "okexit")
    {
        Log("end");
        _exit(0);
    }
}

// The arguments in /proc/self/cmdline are separated by zero bytes; they are joined with spaces
// here and the leading program path is cut off. Without arguments the result is empty. A folder
// with a space in its name reads as if it were two arguments.
std::string CommandLine()
{
    std::string all = ReadFileBytes("/proc/self/cmdline");
    std::string line;
    for (const std::string& argument : Split(all, '\0'))
        line += (line.empty() ? "" : " ") + argument;
    return line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 1);
}

int CountStarts()
{
    int starts = 0;
    for (const std::string& line : Split(ReadFileBytes(std::getenv(kLogVariable)), '\n'))
        starts += line.rfind("start", 0) == 0 ? 1 : 0;
    return starts;
}

[[noreturn]] void Serve()
{
    const std::vector<std::string> scripts = Split(std::getenv(kScriptVariable), ';');
    // Counted before this child logs its own start, so the first child gets index 0. Logging first
    // would shift each child to the following list.
    const size_t index = size_t(CountStarts());
    std::vector<std::string> replies;
    bool quits = true;
    // "noquit" only clears the flag and isn't kept as a reply, so it takes no turn: "noquit,E"
    // answers the first request with E.
    for (const std::string& reply : Split(index < scripts.size() ? scripts[index] : "", ','))
        (reply == "noquit" ? quits = false : (replies.push_back(reply), true));
    Log("start " + std::to_string(getpid()) + " " + CommandLine());

    // next moves on with frame and property requests alike, frames with frame requests only. A
    // refused frame counts too: with "ok,E,ok" the third request is filled with 48, not 32.
    size_t next = 0;
    int frames = 0;
    bool stalling = false;
    for (;;)
    {
        uint8_t tag[6];
        // The input ends between requests when the reader closes its side of the pipe. That is
        // logged as "eof" to tell it apart from an orderly "Q".
        if (!ReadAll(tag, sizeof tag))
        {
            Log("eof");
            if (!quits)
                StayForever();
            _exit(0);
        }
        const char letter = char(tag[2]);
        char line[200];
        if (letter == 'O')
        {
            uint8_t head[8];
            std::string path;
            if (!ReadAll(head, sizeof head))
                _exit(1);
            // The second number of the head counts UTF-16 units, so the path takes twice as many
            // bytes.
            path.resize(size_t(U32(head + 4)) * 2);
            if (!ReadAll(path.data(), path.size()))
                _exit(1);
            // The path is searched as raw UTF-16 bytes, and the explicit length of 10 keeps the
            // zeros in the pattern. The flag is set anew by each "O", so it holds for one movie
            // only.
            stalling = path.find(std::string("s\0t\0a\0l\0l\0", 10)) != std::string::npos;
            std::snprintf(line, sizeof line, "O %08x %u", U32(head), U32(head + 4));
            Log(line);
        }
        else if (letter == 'L')
        {
            // The body holds a 64-bit position, two 32-bit sizes, two single-byte flags and six
            // more bytes. Those six are logged in hex so that the tests notice if the reader ever
            // sends anything but zeros there.
            uint8_t body[24];
            if (!ReadAll(body, sizeof body))
                _exit(1);
            // The upper half must be widened before the shift by 32. For 0x123456789 the halves
            // are 0x23456789 and 1, logged together as 4886718345.
            std::snprintf(line, sizeof line, "L %llu %d %d %d %d %02x%02x%02x%02x%02x%02x",
                          (unsigned long long)U32(body) | (unsigned long long)U32(body + 4) << 32,
                          int(U32(body + 8)), int(U32(body + 12)), body[16], body[17], body[18],
                          body[19], body[20], body[21], body[22], body[23]);
            Log(line);
            Answer('L',
                   stalling                ? "stall"
                   : next < replies.size() ? replies[next++]
                                           : "ok",
                   ++frames);
        }
        else if (letter == 'P')
        {
            Log("P");
            Answer('P', stalling ? "stall" : next < replies.size() ? replies[next++] : "ok", 0);
        }
        else if (letter == 'C')
        {
            // Gets no answer. Sending one would leave bytes in the pipe that the client would take
            // for the start of its next reply.
            Log("C");
        }
        else if (letter == 'Q')
        {
            Log("Q");
            if (quits)
                _exit(0);
        }
        else
        {
            // An unknown request can't be skipped, as its length isn't known. The "?" makes a test
            // that compares the log fail visibly.
            Log("?");
            _exit(1);
        }
    }
}

// Initialising this constant is what runs the child, ahead of main and thus of the test framework.
// Both variables must be set, because Serve uses them without checking for null.
const bool kServedAsChild = []
{
    if (std::getenv(kScriptVariable) != nullptr && std::getenv(kLogVariable) != nullptr)
        Serve();
    return false;
}();

} // namespace fake

namespace
{

XpString Wide(const std::string& path)
{
    return XpFileSys::FromNative(path.c_str());
}

std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A child's process state from /proc: 'Z' for a zombie, '\0' when it is gone.
char ProcessState(pid_t pid)
{
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself contain spaces or a closing
    // parenthesis, so the last one is searched for. The state letter follows it after one space.
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// What the observer was told about one frame. firstByte is -1 for an empty frame, which no pixel
// byte can be, and the defaulted comparison lets a test check a whole list at once.
struct Seen
{
    int index;
    int count;
    bool empty;
    int firstByte;
    bool operator==(const Seen&) const = default;
};

// Notes each call and asks for a stop by returning 1 at the chosen index. Indexes start at 1, so
// the default of 0 never cancels. The frame that triggers the stop is recorded too.
class RecordingObserver : public IXpMovieFrameObserver
{
public:
    explicit RecordingObserver(int cancelAt = 0) : cancelAt_(cancelAt) {}
    int OnFrame(int index, int count, XpSharedPtr<XpPixmap24NoHandle> frame) override
    {
        seen.push_back({index, count, !frame, frame ? int(frame->GetBits()[0]) : -1});
        return index == cancelAt_ ? 1 : 0;
    }
    std::vector<Seen> seen;

private:
    int cancelAt_;
};

// ---- against the scripted fake child -----------------------------------------------------

class MovieReaderWithFakeChild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log_ = folder_ / "child.log";
        // The child inherits the environment when it is started, so both variables must be set
        // before a reader's first request. A later change of the script reaches only children
        // started after it.
        setenv(fake::kLogVariable, log_.c_str(), 1);
        // The variable has to exist even when the script is empty. Without it the started copy of
        // this program would run the tests instead of serving.
        Script("");
        movie_ = folder_ / "movie.mp4";
        WriteFileBytes(movie_, "not decoded by the fake");
    }
    void TearDown() override
    {
        unsetenv(fake::kScriptVariable);
        unsetenv(fake::kLogVariable);
    }

    void Script(const std::string& script) { setenv(fake::kScriptVariable, script.c_str(), 1); }
    // Creating the reader doesn't start the child yet; the first request does. That is why a test
    // can still set the plug-in folder or the timeout afterwards.
    std::unique_ptr<XpImageIoMovie> Reader(bool lowPriority = false)
    {
        auto reader = std::make_unique<XpImageIoMovie>(lowPriority);
        reader->SetChildProgram(Wide(SelfPath()));
        return reader;
    }
    std::vector<std::string> Log() const { return fake::Split(ReadFileBytes(log_), '\n'); }
    // The log without the start lines' process ids and arguments.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : Log())
            lines.push_back(line.rfind("start", 0) == 0 ? "start" : line);
        return lines;
    }
    // Process ids in the order the children started. The id begins after the six characters of
    // "start ", and stol stops at the space behind it.
    std::vector<pid_t> Children() const
    {
        std::vector<pid_t> pids;
        for (const std::string& line : Log())
        {
            if (line.rfind("start ", 0) == 0)
                pids.push_back(pid_t(std::stol(line.substr(6))));
        }
        return pids;
    }
    // The caller owns the returned frame and puts it into a unique_ptr where one is expected. The
    // empty size goes out as 0 0.
    XpPixmap24NoHandle* Frame(XpImageIoMovie& reader, int32_t* aspect = nullptr)
    {
        return reader.LoadFrame(Wide(movie_), 0x20031102, 0, XpSize(), true, aspect);
    }

    MovieTestFolder folder_;
    std::string log_;
    std::string movie_;
};

TEST_F(MovieReaderWithFakeChild, RequestsFollowTheWireFormat)
{
    {
        // The inner scope ends the reader before the log is compared, as its "Q" is only sent on
        // destruction.
        auto reader = Reader();
        int32_t aspect[2] = {};
        // The position needs more than 32 bits, so the log shows whether both halves arrive in the
        // right order.
        std::unique_ptr<XpPixmap24NoHandle> frame(reader->LoadFrameWithOption(
            Wide(movie_), 0x20031102, 0x123456789, XpSize{40, 30}, false, aspect));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(reader->GetLastError(), XP_S_OK);
        EXPECT_EQ(frame->GetWidth(), fake::kFrameWidth);
        EXPECT_EQ(frame->GetHeight(), fake::kFrameHeight);
        EXPECT_EQ(frame->GetBits()[0], 16);
        EXPECT_EQ(aspect[0], 16);
        EXPECT_EQ(aspect[1], 9);
        std::unique_ptr<XpPixmap24NoHandle> fitted(
            reader->LoadImageFit(Wide(movie_), 20, 10, nullptr, false, false, nullptr));
        ASSERT_NE(fitted, nullptr);
        ASSERT_TRUE(reader->GetProperties(Wide(movie_)));
    }
    const std::vector<std::string> expected = {
        "start",
        "O 20031102 " + std::to_string(movie_.size()),
        "L 4886718345 40 30 0 1 000000000000",
        "C",
        // The file's own forms type the path by its extension.
        "O 20031100 " + std::to_string(movie_.size()),
        "L 0 20 10 1 0 000000000000",
        "C",
        "O 20031100 " + std::to_string(movie_.size()),
        "P",
        "C",
        "Q",
    };
    EXPECT_EQ(Requests(), expected);
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_NE(Log()[0].find(" /extract"), std::string::npos);
    EXPECT_EQ(Log()[0].find("/lowpri"), std::string::npos);
}

TEST_F(MovieReaderWithFakeChild, LowPriorityAndPluginFolderReachTheCommandLine)
{
    auto reader = Reader(true);
    reader->SetPluginFolder(Wide(folder_.Path() + "/plug ins"));
    std::unique_ptr<XpPixmap24NoHandle> frame(Frame(*reader));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(Log()[0].find(" /extract /lowpri " + folder_.Path() + "/plug ins"), std::string::npos)
        << Log()[0];
}

TEST_F(MovieReaderWithFakeChild, PathsAreCheckedBeforeAnythingIsSent)
{
    // 259 UTF-16 units are sent, 260 are not; a character beyond U+FFFF takes two units.
    std::string folder = folder_.Path();
    // A single file name can't be long enough on Linux, so nested folders bring the path to
    // between 200 and 204 characters. Two short names then finish it at exactly 259 and 260 units.
    while (folder.size() < 200)
    {
        folder += "/deep";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    const std::string lead = folder + "/";
    const std::string emoji = "\xF0\x9F\x8E\xA5"; // U+1F3A5, two units
    // The 6 stands for the two units of the emoji and the four of ".mp4". In UTF-8 this path has
    // 261 bytes and would fail a limit counted in bytes; the next one has 259 code points and
    // would pass a limit counted in characters.
    const std::string longest = lead + std::string(259 - lead.size() - 6, 'm') + emoji + ".mp4";
    const std::string tooLong = lead + std::string(259 - lead.size() - 5, 'm') + emoji + ".mp4";
    // Both files exist, so the longer path can only be refused for its length.
    WriteFileBytes(longest, "x");
    WriteFileBytes(tooLong, "x");

    auto reader = Reader();
    std::unique_ptr<XpPixmap24NoHandle> frame(
        reader->LoadFrame(Wide(longest), 0x20031102, 0, XpSize(), true, nullptr));
    EXPECT_NE(frame, nullptr);

    const struct
    {
        std::string path;
        XpError frameError;
        XpError framesError;
    } refused[] = {
        {tooLong, XP_E_IMAGE_NOT_READY, XP_E_IMAGE_REQUEST},
        {folder_ / "missing.mp4", XP_E_IMAGE_NOT_READY, XP_E_IMAGE_REQUEST},
        {folder, XP_E_IMAGE_NOT_READY, XP_E_IMAGE_REQUEST},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(reader->LoadFrame(Wide(c.path), 0x20031102, 0, XpSize(), true, nullptr), nullptr);
        EXPECT_EQ(reader->GetLastError(), c.frameError);
        EXPECT_EQ(reader->LoadFrames(Wide(c.path), 0x20031102, 8, 8, {0}, nullptr, nullptr),
                  c.framesError);
        EXPECT_FALSE(reader->GetProperties(Wide(c.path)));
        EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_NOT_READY);
    }
    // Ends the child so that "Q" is in the log. The single "O" in the expected list shows that
    // none of the refused paths reached it.
    reader.reset();
    const std::vector<std::string> expected = {"start", "O 20031102 259",
                                               "L 0 0 0 1 0 000000000000", "C", "Q"};
    EXPECT_EQ(Requests(), expected);
}

TEST_F(MovieReaderWithFakeChild, FramesGoOnAfterAFailureAndStopWhenCancelled)
{
    // The first call takes ok, E, ok and the second B, ok. The last reply stays unused, because
    // the cancellation comes before the third frame is requested.
    Script("ok,E,ok,B,ok,ok");
    auto reader = Reader();
    std::vector<XpSharedPtr<XpPixmap24NoHandle>> frames;
    RecordingObserver observer;
    EXPECT_EQ(reader->LoadFrames(Wide(movie_), 0x20001203, 16, 12, {0, 10000000, 20000000}, &frames,
                                 &observer),
              XP_S_OK);
    const std::vector<Seen> expected = {{1, 3, false, 16}, {2, 3, true, -1}, {3, 3, false, 48}};
    EXPECT_EQ(observer.seen, expected);
    // The failed frame keeps its place as an empty pointer, so positions in the list still match
    // the requested times.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0] && !frames[1] && frames[2]);

    RecordingObserver cancelling(2);
    EXPECT_EQ(reader->LoadFrames(Wide(movie_), 0x20001203, 16, 12, {0, 1, 2}, nullptr, &cancelling),
              XP_E_IMAGE_CANCELLED);
    // A failed frame is reported to the observer as well. The 80 is 5 * 16: this was the child's
    // fifth frame request, counted across both calls.
    const std::vector<Seen> untilCancel = {{1, 3, true, -1}, {2, 3, false, 80}};
    EXPECT_EQ(cancelling.seen, untilCancel);
    reader.reset();
    const std::vector<std::string> expectedRequests = {
        "start",
        "O 20001203 " + std::to_string(movie_.size()),
        "L 0 16 12 1 0 000000000000",
        "L 10000000 16 12 1 0 000000000000",
        "L 20000000 16 12 1 0 000000000000",
        "C",
        "O 20001203 " + std::to_string(movie_.size()),
        "L 0 16 12 1 0 000000000000",
        "L 1 16 12 1 0 000000000000",
        "C",
        "Q"};
    EXPECT_EQ(Requests(), expectedRequests);
}

TEST_F(MovieReaderWithFakeChild, PropertiesFollowTheBlockAndItsStreamCount)
{
    Script("ok,one,nowidth");
    auto reader = Reader();
    int32_t kind = 0;
    uint32_t value = 0;
    uint64_t wide = 0;

    XpSharedPtr<XpMovieProperties> two = reader->GetProperties(Wide(movie_));
    ASSERT_TRUE(two);
    // The fake's values are their own offsets in the block, so each expected number below names
    // the place it must have been read from. The kinds 1, 2 and 3 can't be such values, as the
    // first one lies at offset 8.
    EXPECT_EQ(two->GetBlockValue(), 2);
    EXPECT_EQ(two->GetInt32(-1, 0x20000, &kind), XP_S_OK);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(two->GetInt32(0, 0x20000, &kind), XP_S_OK);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(two->GetInt32(1, 0x20000, &kind), XP_S_OK);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(two->GetInt32(-1, 0x10000, &kind), XP_S_OK);
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(two->GetUInt64(-1, 0x10002, &wide), XP_S_OK);
    EXPECT_EQ(wide, (uint64_t(1) << 32) + 16);
    EXPECT_EQ(two->GetUInt32(0, 0x30000, &value), XP_S_OK);
    EXPECT_EQ(value, 36u);
    EXPECT_EQ(two->GetUInt64(0, 0x30006, &wide), XP_S_OK);
    EXPECT_EQ(wide, (uint64_t(1) << 32) + 88);
    EXPECT_EQ(two->GetUInt32(1, 0x20003, &value), XP_S_OK);
    EXPECT_EQ(value, 164u);
    // The property exists but is unsigned, so asking for it as a signed number is a type error,
    // not a conversion and not a missing value.
    EXPECT_EQ(two->GetInt32(0, 0x30000, &kind), XP_E_MOVIE_PROP_TYPE);

    XpSharedPtr<XpMovieProperties> one = reader->GetProperties(Wide(movie_));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetBlockValue(), 1);
    EXPECT_EQ(one->GetInt32(1, 0x20000, &kind), XP_E_MOVIE_PROP_MISSING);
    EXPECT_EQ(one->GetInt32(1, 0x40000, &kind), XP_E_MOVIE_PROP_MISSING);
    EXPECT_EQ(one->GetUInt32(0, 0x30001, &value), XP_S_OK);

    XpSharedPtr<XpMovieProperties> noWidth = reader->GetProperties(Wide(movie_));
    ASSERT_TRUE(noWidth);
    // A failed status drops its own value only; the height next to it is still reported.
    EXPECT_EQ(noWidth->GetUInt32(0, 0x30000, &value), XP_E_MOVIE_PROP_MISSING);
    EXPECT_EQ(noWidth->GetUInt32(0, 0x30001, &value), XP_S_OK);
}

TEST_F(MovieReaderWithFakeChild, SizeComesFromTheReportedWidthAndHeight)
{
    Script("ok,nowidth,E,B");
    auto reader = Reader();
    const struct
    {
        XpError result;
        XpSize size;
    } cases[] = {
        {XP_S_OK, {36, 44}},
        {XP_E_IMAGE_NOT_READY, {}},
        {XP_E_IMAGE_NOT_READY, {}},
        {XP_E_IMAGE_NOT_READY, {}},
    };
    for (const auto& c : cases)
    {
        XpSize size;
        EXPECT_EQ(reader->GetImageSize(Wide(movie_), &size), c.result);
        EXPECT_EQ(size, c.size);
    }
    EXPECT_EQ(Children().size(), 1u);
}

TEST_F(MovieReaderWithFakeChild, RepliesTellTheFailures)
{
    Script("E,B,ok");
    auto reader = Reader();
    EXPECT_EQ(Frame(*reader), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_NOT_READY);
    EXPECT_EQ(Frame(*reader), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_DATA);
    std::unique_ptr<XpPixmap24NoHandle> frame(Frame(*reader));
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_S_OK);
    // The script has run out, so the fake would answer "ok" to a frame request. The refusal is
    // therefore the reader's own.
    EXPECT_EQ(reader->LoadThumbnail(Wide(movie_), nullptr), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_NOT_READY);
    EXPECT_EQ(Children().size(), 1u);
}

TEST_F(MovieReaderWithFakeChild, ProtocolErrorsDropTheChild)
{
    // Each child breaks the protocol once; the next request gets a new child.
    Script("X;badcount;huge;ok");
    auto reader = Reader();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        int32_t aspect[2] = {};
        EXPECT_EQ(Frame(*reader, aspect), nullptr);
        EXPECT_EQ(reader->GetLastError(), XP_E_THUMB_CHILD_REPLY);
        // Nothing more was sent to the child that broke the protocol.
        EXPECT_EQ(Requests().back(), "Q");
    }
    std::unique_ptr<XpPixmap24NoHandle> frame(Frame(*reader));
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(Children().size(), 4u);
}

TEST_F(MovieReaderWithFakeChild, AChildThatDiesMidReplyIsReplaced)
{
    // Each child has its own list: the first dies during a frame, the second during the
    // properties, the third answers. One list "die,die,ok" would not work, as a new child doesn't
    // carry on with the old one's replies.
    Script("die;die;ok");
    auto reader = Reader();
    int32_t aspect[2] = {};
    EXPECT_EQ(Frame(*reader, aspect), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_NOT_READY);
    // The header had arrived before the pixels broke off.
    EXPECT_EQ(aspect[0], 16);
    EXPECT_EQ(aspect[1], 9);

    EXPECT_FALSE(reader->GetProperties(Wide(movie_)));
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_NOT_READY);

    std::unique_ptr<XpPixmap24NoHandle> frame(Frame(*reader));
    EXPECT_NE(frame, nullptr);
    const std::vector<pid_t> children = Children();
    ASSERT_EQ(children.size(), 3u);
    // The dead children were reaped, not left as zombies.
    EXPECT_EQ(ProcessState(children[0]), '\0');
    EXPECT_EQ(ProcessState(children[1]), '\0');
}

TEST_F(MovieReaderWithFakeChild, AChildThatEndedOnItsOwnIsReplacedAtTheNextRequest)
{
    // Only the first child has a list; its successor falls back to "ok" and stays.
    Script("okexit");
    auto reader = Reader();
    std::unique_ptr<XpPixmap24NoHandle> first(Frame(*reader));
    ASSERT_NE(first, nullptr);
    const pid_t ended = Children().at(0);
    // Wait until the child has ended (it stays a zombie until the reader looks); the limit
    // only ends a test whose child never does.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ProcessState(ended) != 'Z' && std::chrono::steady_clock::now() < limit)
        usleep(5000);
    ASSERT_EQ(ProcessState(ended), 'Z');
    std::unique_ptr<XpPixmap24NoHandle> second(Frame(*reader));
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(Children().size(), 2u);
    EXPECT_EQ(ProcessState(ended), '\0');
}

TEST_F(MovieReaderWithFakeChild, AHungChildIsPutDown)
{
    // The stall is chosen by the movie's name, not by the script. A child killed before it logged
    // its start isn't counted, and its successor would then take the same stalling list again.
    const std::string stalling = folder_ / "stall.mp4";
    WriteFileBytes(stalling, "x");
    auto reader = Reader();
    reader->SetReplyTimeout(500);
    EXPECT_EQ(reader->LoadFrame(Wide(stalling), 0x20031102, 0, XpSize(), true, nullptr), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_NOT_READY);
    // Killed and reaped at once (a child slow to start may not have logged itself yet).
    for (pid_t hung : Children())
        EXPECT_EQ(ProcessState(hung), '\0');
    // The next child answers; give it all the time a loaded machine may need.
    reader->SetReplyTimeout(60000);
    std::unique_ptr<XpPixmap24NoHandle> frame(Frame(*reader));
    EXPECT_NE(frame, nullptr);
}

TEST_F(MovieReaderWithFakeChild, AChildThatIgnoresTheQuitIsKilled)
{
    Script("noquit");
    pid_t child = -1;
    {
        auto reader = Reader();
        std::unique_ptr<XpPixmap24NoHandle> frame(Frame(*reader));
        ASSERT_NE(frame, nullptr);
        // The id is noted while the child still runs, to look the process up after the reader is
        // gone.
        child = Children().at(0);
    }
    EXPECT_EQ(ProcessState(child), '\0');
    // The last line is "eof", not "Q": the reader also closed the child's input before the child
    // was killed.
    EXPECT_EQ(Requests().back(), "eof");
}

TEST_F(MovieReaderWithFakeChild, AChildThatCannotStartIsNeverTriedAgain)
{
    auto reader = std::make_unique<XpImageIoMovie>(false);
    reader->SetChildProgram(Wide(folder_ / "no-such-child"));
    EXPECT_EQ(Frame(*reader), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_FAILED);
    // Even once the program is there, this reader does not look again.
    reader->SetChildProgram(Wide(SelfPath()));
    EXPECT_EQ(Frame(*reader), nullptr);
    EXPECT_EQ(reader->GetLastError(), XP_E_IMAGE_FAILED);
    EXPECT_EQ(reader->LoadFrames(Wide(movie_), 0x20031102, 8, 8, {0}, nullptr, nullptr),
              XP_E_IMAGE_FAILED);
    EXPECT_FALSE(reader->GetProperties(Wide(movie_)));
    XpSize size;
    EXPECT_EQ(reader->GetImageSize(Wide(movie_), &size), XP_E_IMAGE_FAILED);
    // Not one start line was written, so the later requests failed without launching the program
    // that is now there.
    EXPECT_TRUE(Log().empty());
}

// ---- against the real child and plug-in --------------------------------------------------

bool IsRed(const uint8_t* bgr)
{
    return bgr[2] > 180 && bgr[1] < 80 && bgr[0] < 80;
}
bool IsBlue(const uint8_t* bgr)
{
    return bgr[0] > 180 && bgr[1] < 80 && bgr[2] < 80;
}

class MovieReaderWithVignetto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a build without the child or
        // a machine without ffmpeg doesn't report failures.
        if (!std::filesystem::exists(Bin() + "/vignetto") ||
            !std::filesystem::exists(Plugins() + "/MPffmpeg.so"))
            GTEST_SKIP() << "the thumbnail child or its plug-in is not built";
        if (!HaveFfmpeg())
            GTEST_SKIP() << "no ffmpeg to make movies with";
    }
    static std::string Bin() { return TRAILMARK_BIN_DIR; }
    static std::string Plugins() { return Bin() + "/../Shared4"; }
    std::unique_ptr<XpImageIoMovie> Reader()
    {
        auto reader = std::make_unique<XpImageIoMovie>();
        reader->SetChildProgram(Wide(Bin() + "/vignetto"));
        reader->SetPluginFolder(Wide(Plugins()));
        return reader;
    }
    std::string Make(const std::string& name, const std::vector<std::string>& arguments)
    {
        const std::string path = folder_ / name;
        // A failure is only noted here, as a fatal check can't be used in a function that returns
        // a value. The test goes on with the path and fails again where it needs the movie.
        EXPECT_TRUE(MakeMovie(arguments, path)) << name;
        return path;
    }

    MovieTestFolder folder_;
};

TEST_F(MovieReaderWithVignetto, FramesSizesAndPropertiesOfRealMovies)
{
    const struct
    {
        const char* name;
        int formatId;
        std::vector<std::string> arguments;
    } cases[] = {
        {"avc.mp4", 0x20031102,
         With(RedOverBlue(64, 48), {"-c:v", "libx264", "-pix_fmt", "yuv420p"})},
        {"mjpeg.avi", 0x20001203,
         With(RedOverBlue(64, 48), {"-c:v", "mjpeg", "-vtag", "MJPG", "-pix_fmt", "yuvj420p"})},
        {"program.mpg", 0x20021101, With(RedOverBlue(64, 48), {"-c:v", "mpeg2video", "-f", "vob"})},
    };
    auto reader = Reader();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const XpString path = Wide(Make(c.name, c.arguments));

        int32_t aspect[2] = {};
        std::unique_ptr<XpPixmap24NoHandle> frame(
            reader->LoadFrame(path, c.formatId, 0, XpSize(), true, aspect));
        ASSERT_NE(frame, nullptr) << std::hex << reader->GetLastError();
        EXPECT_EQ(frame->GetWidth(), 64);
        EXPECT_EQ(frame->GetHeight(), 48);
        // Compared by cross-multiplication, so 4:3 and 64:48 are both accepted as the ratio.
        EXPECT_EQ(aspect[0] * 3, aspect[1] * 4);
        // Samples the middle column in the first and last row. Red on top also proves that the
        // rows aren't upside down.
        EXPECT_TRUE(IsRed(frame->GetRowAt(0) + 32 * 3));
        EXPECT_TRUE(IsBlue(frame->GetRowAt(47) + 32 * 3));

        std::unique_ptr<XpPixmap24NoHandle> fitted(
            reader->LoadImageFit(path, 32, 32, nullptr, false, false, nullptr));
        ASSERT_NE(fitted, nullptr);
        // Fitting keeps the proportions: 64 by 48 into a 32 by 32 box is halved to 32 by 24. In
        // the 16 by 16 box further down it becomes 16 by 12.
        EXPECT_EQ(fitted->GetWidth(), 32);
        EXPECT_EQ(fitted->GetHeight(), 24);

        XpSize size;
        EXPECT_EQ(reader->GetImageSize(path, &size), XP_S_OK);
        EXPECT_EQ(size, (XpSize{64, 48}));

        XpSharedPtr<XpMovieProperties> properties = reader->GetProperties(path);
        ASSERT_TRUE(properties);
        uint32_t height = 0;
        EXPECT_EQ(properties->GetUInt32(0, 0x30001, &height), XP_S_OK);
        EXPECT_EQ(height, 48u);

        std::vector<XpSharedPtr<XpPixmap24NoHandle>> frames;
        EXPECT_EQ(
            reader->LoadFrames(path, c.formatId, 16, 16, {0, 1000000, 2000000}, &frames, nullptr),
            XP_S_OK);
        ASSERT_EQ(frames.size(), 3u);
        for (const auto& each : frames)
        {
            ASSERT_TRUE(each);
            EXPECT_EQ(each->GetWidth(), 16);
            EXPECT_EQ(each->GetHeight(), 12);
        }
    }
}

TEST_F(MovieReaderWithVignetto, BadFilesAreRefusedAndTheChildGoesOn)
{
    const std::string good =
        Make("good.mp4", With(RedOverBlue(32, 32), {"-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    // A well-formed file without any picture. It gets a different error from the files that can't
    // be opened as a movie.
    const std::string audioOnly =
        Make("audio.mp4", {"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac"});
    const std::string garbage = folder_ / "garbage.mp4";
    WriteFileBytes(garbage, std::string(5000, 'x'));
    const std::string cut = folder_ / "cut.mp4";
    WriteFileBytes(cut, ReadFileBytes(good).substr(0, 300));

    const struct
    {
        std::string path;
        XpError error;
    } cases[] = {
        {garbage, XP_E_IMAGE_NOT_READY},
        {audioOnly, XP_E_IMAGE_DATA},
        {cut, XP_E_IMAGE_NOT_READY},
        {folder_ / "missing.mp4", XP_E_IMAGE_NOT_READY},
        {folder_.Path(), XP_E_IMAGE_NOT_READY},
        {good, XP_S_OK},
    };
    auto reader = Reader();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::unique_ptr<XpPixmap24NoHandle> frame(
            reader->LoadFrame(Wide(c.path), 0x20031102, 0, XpSize{16, 16}, true, nullptr));
        EXPECT_EQ(reader->GetLastError(), c.error);
        EXPECT_EQ(frame != nullptr, c.error == XP_S_OK);
    }
}

} // namespace
