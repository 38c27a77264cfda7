#pragma once
// Reads a GPS log line by line as 8-bit text. A line ends at LF; a CR
// directly before the LF is dropped, so logs written with CR LF read exactly like LF
// logs. A line holds at most kLineLimit characters counting its LF: a longer line is cut
// there and its remainder comes back as the next line, as the logger's own tools read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/XpAbstractFile.h"

class LogLineReader
{
public:
    static constexpr std::size_t kLineLimit = 99;
    // Read in large blocks: a day's log is tens of megabytes, and the readers run on pool
    // threads, so the block lives on the heap.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    enum class Result
    {
        Line,    // a line was read (it may be empty)
        End,     // nothing left
        Failure, // the file could not be read
    };

    explicit LogLineReader(XpAbstractFile& file) : file_(file), buffer_(kBufferSize) {}
    LogLineReader(const LogLineReader&) = delete;
    LogLineReader& operator=(const LogLineReader&) = delete;

    // The line, without its line break, stays valid until the next call.
    Result Next(std::string_view& line);
    // Whether the last line ended with its LF (false for a cut line or the file's end).
    bool HadLineBreak() const { return hadBreak_; }
    // The next call of Next returns the last line again.
    void PutBack() { putBack_ = true; }
    // The number of the last line returned (1 for the first, a line returned again keeps
    // its number), counted from the file's start or the last MoveTo; 0 before any.
    int64_t LineNumber() const { return lineNumber_; }
    // Moves to a byte offset of the file and forgets what was buffered.
    XpError MoveTo(int64_t offset);

private:
    // The next byte of the file; false at the end or on failure.
    bool NextByte(unsigned char& byte);
    bool PeekByte(unsigned char& byte);
    bool Fill();
    // Takes the next line when it lies whole in the buffer; false leaves everything as it was.
    bool NextWhole();

    XpAbstractFile& file_;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;

    std::array<char, kLineLimit + 1> line_{};
    std::size_t lineLength_ = 0;
    bool hadBreak_ = false;
    bool putBack_ = false;
    int64_t lineNumber_ = 0;
};
