#pragma once
// Builds ISO base media boxes byte by byte for the tests: nested boxes get their sizes
// filled in when they are closed.

#include <cstdint>
#include <string>
#include <vector>

namespace atomline::test
{

class BoxWriter
{
public:
    BoxWriter& Begin(const char* type);
    BoxWriter& BeginFull(const char* type, uint8_t version, uint32_t flags);
    BoxWriter& BeginUuid(const char* makerName); // the maker's "uuid" box
    BoxWriter& End();
    BoxWriter& U8(uint8_t v);
    BoxWriter& U16(uint16_t v);
    BoxWriter& U32(uint32_t v);
    BoxWriter& U64(uint64_t v);
    BoxWriter& Code(const char* fourcc);
    BoxWriter& Zeros(size_t n);
    BoxWriter& Bytes(const std::vector<uint8_t>& b);
    BoxWriter& Append(const BoxWriter& other) { return Bytes(other.bytes_); }
    const std::vector<uint8_t>& Data() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};

// A small movie described by fields, so that each test changes only what it is about.
struct TrackSpec
{
    uint32_t id = 1;
    const char* handler = "vide";
    const char* coding = "avc1";
    uint16_t width = 64, height = 48;
    bool withHdlr = true;
    bool withTkhd = true;
    uint16_t dataReferenceIndex = 1;
    int unknownEntryChildren = 0;
    uint32_t entryPadding = 0; // bytes after the coding fields
    uint32_t stsdCount = 1;    // as written in the box
    std::string hdlrName = "VideoHandler";
    bool hdlrNameTerminated = true;
    uint32_t samples = 3;
    uint32_t stcoSlack = 0; // bytes after the "stco" entries
    bool withStss = false;
    bool avcHighProfile = false; // High profile "avcC": four more bytes after the sets
};

struct MovieSpec
{
    std::string major = "isom";
    uint32_t minor = 0x200;
    std::vector<std::string> brands = {"isom", "mp41"};
    uint8_t mvhdVersion = 0;
    uint32_t creation = 0;
    std::vector<TrackSpec> tracks = {TrackSpec{}};
    std::vector<uint8_t> moovExtra; // appended inside "moov"
    std::vector<uint8_t> before;    // top-level boxes before "moov"
    std::vector<uint8_t> after;     // top-level boxes after "mdat"
};

BoxWriter MakeFtyp(const MovieSpec& spec);
BoxWriter MakeTrack(const TrackSpec& spec);
std::vector<uint8_t> MakeMovie(const MovieSpec& spec);

} // namespace atomline::test
