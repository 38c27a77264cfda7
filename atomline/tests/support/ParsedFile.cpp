/*
 * Opens a file, attaches it to a parser handle and keeps the flags of each pass for tests to
 * inspect. Both constructors go through Open, so a constructed object has a handle ready for Scan,
 * Parse and Track.
 */
#include "atomline/tests/support/ParsedFile.h"

#include "atomline/BmffParse.h"
#include "atomline/tests/support/TestFiles.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace atomline::test
{

ParsedFile::ParsedFile(const std::vector<uint8_t>& bytes, uint32_t options)
{
    Open(WriteTemp(bytes), options);
}

ParsedFile::ParsedFile(const std::string& path, uint32_t options)
{
    Open(path, options);
}

void ParsedFile::Open(const std::string& path, uint32_t options)
{
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || BmffCreateHandle(&handle_) != kOk || BmffAttachFile(handle_, fd_) != kOk)
        throw std::runtime_error("cannot open " + path);
    handle_->options = options;
}

ParsedFile::~ParsedFile()
{
    // The handle was given this descriptor, so it is destroyed before the descriptor is closed.
    BmffDestroyHandle(handle_);
    if (fd_ >= 0)
        close(fd_);
}

int ParsedFile::Scan()
{
    return BmffParseFileType(handle_, &scanFlags_);
}

int ParsedFile::Parse()
{
    return BmffParseMovie(handle_, &parseFlags_);
}

BmffTrack* ParsedFile::Track(uint16_t index) const
{
    BmffTrack* track = nullptr;
    return BmffGetTrack(handle_, &track, index) == kOk ? track : nullptr;
}

} // namespace atomline::test
