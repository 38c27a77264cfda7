#include "model/LogLineReader.h"

#include <algorithm>
#include <cstring>

bool LogLineReader::Fill()
{
    if (atEnd_ || failed_)
    {
        return false;
    }
    uint64_t got = 0;
    const XpError result = file_.Read(buffer_.data(), buffer_.size(), &got);
    if (result != XP_S_OK && result != XP_E_END_OF_DATA)
    {
        failed_ = true;
        return false;
    }
    if (result == XP_E_END_OF_DATA || got < buffer_.size())
    {
        atEnd_ = true;
    }
    position_ = 0;
    filled_ = static_cast<std::size_t>(got);
    return filled_ > 0;
}

bool LogLineReader::PeekByte(unsigned char& byte)
{
    if (position_ == filled_ && !Fill())
    {
        return false;
    }
    byte = buffer_[position_];
    return true;
}

bool LogLineReader::NextByte(unsigned char& byte)
{
    if (!PeekByte(byte))
    {
        return false;
    }
    ++position_;
    return true;
}

// Almost every line lies whole in the buffer with its LF within the limit: it is taken
// in one piece, exactly as the byte-by-byte walk below would take it. Anything else (a
// line across the buffer's end, a line at or over the limit) is left to that walk.
bool LogLineReader::NextWhole()
{
    const unsigned char* start = buffer_.data() + position_;
    const std::size_t window = std::min(filled_ - position_, kLineLimit + 1);
    const void* found = window > 0 ? std::memchr(start, '\n', window) : nullptr;
    if (found == nullptr)
    {
        return false;
    }
    const std::size_t breakAt =
        static_cast<std::size_t>(static_cast<const unsigned char*>(found) - start);
    // Only a CR directly before the LF is dropped; any other CR is text.
    const std::size_t length = breakAt > 0 && start[breakAt - 1] == '\r' ? breakAt - 1 : breakAt;
    if (length >= kLineLimit)
    {
        return false;
    }
    std::memcpy(line_.data(), start, length);
    line_[length] = '\0';
    lineLength_ = length;
    hadBreak_ = true;
    position_ += breakAt + 1;
    return true;
}

LogLineReader::Result LogLineReader::Next(std::string_view& line)
{
    if (putBack_)
    {
        putBack_ = false;
        line = std::string_view(line_.data(), lineLength_);
        return Result::Line;
    }
    if (position_ == filled_)
    {
        Fill(); // an end or a failure is met again, and reported, below
    }
    if (NextWhole())
    {
        ++lineNumber_;
        line = std::string_view(line_.data(), lineLength_);
        return Result::Line;
    }
    lineLength_ = 0;
    hadBreak_ = false;
    bool any = false;
    unsigned char byte = 0;
    while (lineLength_ < kLineLimit && NextByte(byte))
    {
        any = true;
        unsigned char next = 0;
        if (byte == '\r' && PeekByte(next) && next == '\n')
        {
            continue; // the LF that follows ends the line
        }
        if (byte == '\n')
        {
            hadBreak_ = true;
            break;
        }
        line_[lineLength_++] = static_cast<char>(byte);
    }
    if (failed_)
    {
        return Result::Failure;
    }
    if (!any)
    {
        return Result::End;
    }
    line_[lineLength_] = '\0';
    ++lineNumber_;
    line = std::string_view(line_.data(), lineLength_);
    return Result::Line;
}

XpError LogLineReader::MoveTo(int64_t offset)
{
    position_ = filled_ = 0;
    atEnd_ = failed_ = putBack_ = false;
    lineNumber_ = 0;
    return file_.Seek(offset, XP_SEEK_BEGIN);
}
