#pragma once
// Runs the parser's own passes over bytes written to a temporary file, for tests that look
// at flags, results and records rather than at the exported answers.

#include "atomline/BmffHandle.h"
#include "atomline/BmffMovie.h"

#include <cstdint>
#include <string>
#include <vector>

namespace atomline::test
{

class ParsedFile
{
public:
    explicit ParsedFile(const std::vector<uint8_t>& bytes, uint32_t options = 0);
    explicit ParsedFile(const std::string& path, uint32_t options = 0);
    ~ParsedFile();
    ParsedFile(const ParsedFile&) = delete;
    ParsedFile& operator=(const ParsedFile&) = delete;

    int Scan();  // header scan; flags in ScanFlags()
    int Parse(); // full parse; flags in ParseFlags()
    uint32_t ScanFlags() const { return scanFlags_; }
    uint32_t ParseFlags() const { return parseFlags_; }
    BmffHandle* Handle() const { return handle_; }
    BmffMovie* Movie() const { return handle_->movie.get(); }
    BmffTrack* Track(uint16_t index) const;

private:
    void Open(const std::string& path, uint32_t options);
    int fd_ = -1;
    BmffHandle* handle_ = nullptr;
    uint32_t scanFlags_ = 0;
    uint32_t parseFlags_ = 0;
};

} // namespace atomline::test
