/*
 * Holds the parsed movie as a tree of records: BmffMovie owns its tracks, and each track owns its
 * header, edit, media and reference records through unique_ptr, where null means the record is
 * absent. Parsing fills the tree, and the queries in BmffParse.cpp then walk it, checking each
 * optional link on the way. The back-pointers from track to movie and from movie to handle own
 * nothing. A new parse destroys the whole tree, so pointers taken from it must not be kept across
 * one.
 */
#pragma once
// The movie record and the track records built from "moov".

#include "atomline/BmffFragment.h"
#include "atomline/BmffFragmentIndex.h"
#include "atomline/BmffMakerBoxes.h"
#include "atomline/BmffSampleTable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace atomline
{

// Used here through a pointer alone, so this declaration is enough and the handle's header need
// not be included.
struct BmffHandle;

// The largest count that still fits the uint16_t through which BmffGetTrackCount reports it.
constexpr size_t kMaxTracks = 0xFFFF;

struct BmffFtyp
{
    uint32_t size = 0, type = 0, majorBrand = 0, minorVersion = 0;
    uint16_t count = 0, capacity = 0;
    std::vector<uint32_t> brands;
};

struct BmffMvhd
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    // The times are seconds from the start of 1904, as BmffSecondsToDate reads them; 32 bits reach
    // into 2040.
    uint32_t creationTime = 0, modificationTime = 0, timeScale = 0, duration = 0, rate = 0;
    uint16_t volume = 0, reserved = 0;
    uint32_t reserved2[2] = {}, matrix[9] = {}, preDefined[6] = {};
    uint32_t nextTrackId = 0;
};

struct BmffTkhd
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    uint32_t creationTime = 0, modificationTime = 0, trackId = 0, reserved = 0, duration = 0;
    uint32_t reserved2[2] = {};
    uint16_t layer = 0, alternateGroup = 0, volume = 0, reserved3 = 0;
    uint32_t matrix[9] = {};
    uint32_t width = 0, height = 0;
};

struct BmffElst
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0, count = 0;
    std::vector<uint32_t> rows; // {segment duration, media time, media rate}
};

struct BmffEdts
{
    uint32_t size = 0, type = 0;
    std::unique_ptr<BmffElst> elst;
};

struct BmffMdhd
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    // GiveReadersTheirCounts hands this duration to windowed tables, or 0 when the track has no
    // such record.
    uint32_t flags = 0, creationTime = 0, modificationTime = 0, timeScale = 0, duration = 0;
    uint16_t language = 0, preDefined = 0;
};

struct BmffHdlr
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0, preDefined = 0, handlerType = 0, reserved[3] = {};
    char name[64] = {};
    uint8_t nameForm = 0;
};

struct BmffMediaHeader // "vmhd", "smhd", "nmhd"
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    uint16_t values[4] = {};
};

struct BmffUrl
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0;
    bool hasLocation = false;
    std::string location;
    uint32_t number = 0;
};

struct BmffDref
{
    uint32_t size = 0, type = 0;
    uint8_t version = 0;
    uint32_t flags = 0, count = 0;
    std::vector<BmffUrl> entries;
};

struct BmffDinf
{
    uint32_t size = 0, type = 0;
    std::unique_ptr<BmffDref> dref;
};

struct BmffMinf
{
    uint32_t size = 0, type = 0;
    // The three media headers share one layout, so the slot that is filled tells which kind was
    // stored.
    std::unique_ptr<BmffMediaHeader> vmhd, smhd, nmhd;
    std::unique_ptr<BmffDinf> dinf;
    std::unique_ptr<BmffSampleTable> stbl;
};

struct BmffMdia
{
    uint32_t size = 0, type = 0;
    std::unique_ptr<BmffMdhd> mdhd;
    std::unique_ptr<BmffHdlr> hdlr;
    std::unique_ptr<BmffMinf> minf;
};

struct BmffSync
{
    uint32_t size = 0, type = 0;
    std::vector<uint32_t> trackIds;
};

struct BmffTref
{
    uint32_t size = 0, type = 0;
    std::unique_ptr<BmffSync> sync;
};

struct BmffTrack
{
    uint32_t size = 0, type = 0;
    std::unique_ptr<BmffTkhd> tkhd;
    uint32_t movieTimeScale = 0;
    std::unique_ptr<BmffEdts> edts;
    std::unique_ptr<BmffMdia> mdia;
    std::unique_ptr<BmffUserMeta> usmt;
    std::unique_ptr<BmffTref> tref;
    BmffMovie* movie = nullptr;
    // Kept apart from the table under mdia, so both can exist at once.
    std::unique_ptr<BmffSampleTable> built; // the table built for fragments
    // Owns nothing. While it is null, BmffGetSampleInfo falls back to OwnTable().
    BmffSampleTable* current = nullptr;     // the table lookups use

    // Returns the table under mdia and minf, never the built one; null when a link of that chain
    // is missing.
    BmffSampleTable* OwnTable() const
    {
        return mdia && mdia->minf ? mdia->minf->stbl.get() : nullptr;
    }
    // Gives 0 when the handler record is absent, so 0 cannot be told from a stored type of 0.
    // BmffGetHandlerType reports the two cases apart.
    uint32_t HandlerType() const { return mdia && mdia->hdlr ? mdia->hdlr->handlerType : 0; }
    // Gives 0 for a track without a header record.
    uint32_t Id() const { return tkhd ? tkhd->trackId : 0; }
};

struct BmffForeignUuid
{
    uint64_t position = 0, size = 0;
    uint32_t extended[4] = {};
};

struct BmffMovie
{
    // A moovSize of 0 stands for no movie box; BmffGetTrackCount tests it to tell that from a
    // movie with no tracks.
    uint32_t moovSize = 0, moovType = 0;
    std::unique_ptr<BmffMvhd> mvhd;
    std::vector<std::unique_ptr<BmffTrack>> tracks;
    std::unique_ptr<BmffMvex> mvex;
    uint64_t firstMoof = 0;
    uint64_t moovStart = 0;
    std::unique_ptr<BmffUserMeta> usmt;
    std::unique_ptr<BmffProfileBox> prof;
    std::unique_ptr<BmffFtyp> ftyp;
    std::deque<std::shared_ptr<BmffFragment>> fragments;
    bool moovRead = false;
    // Points back to the handle that owns this movie, so it must not be deleted here.
    BmffHandle* handle = nullptr;
    // Copied from the handle when the movie is created, so a later change there does not reach
    // this movie.
    uint32_t options = 0;
    std::unique_ptr<BmffFragmentIndex> index; // only with option bit 0
    bool indexRead = false;
    std::unique_ptr<BmffLici> lici;
    std::unique_ptr<BmffMtsd> mtsd;
    std::vector<BmffForeignUuid> foreignUuids;
    // Taken from the context when the movie is created, and passed to the top-level parser as the
    // length to read.
    uint64_t fileSize = 0;
    std::set<uint32_t> trackIds; // identifiers of the listed tracks
    uint32_t freeTrackId = 1;

    uint32_t TrackCount() const { return uint32_t(tracks.size()); }
};

// Readers below "moov".
int BmffParseMoov(BmffContext& ctx, BmffMovie& movie, uint64_t R);
int BmffParseDinf(BmffContext& ctx, BmffDinf& dinf, uint64_t R);
// The size counts the 8 header bytes, end is the file offset just past the box, and handler
// selects the layout of the entries.
int BmffParseStsd(BmffContext& ctx, std::unique_ptr<BmffStsd>& slot, uint32_t size, uint64_t end,
                  uint32_t handler);

// Track list.
int BmffAddTrack(BmffMovie& movie, std::unique_ptr<BmffTrack> track);
int BmffRemoveTrack(BmffMovie& movie, uint32_t trackId);
int BmffFindTrack(const BmffMovie& movie, uint32_t index, BmffTrack** track);
BmffTrack* BmffFindTrackById(const BmffMovie& movie, uint32_t trackId);

// Recomputes every kept size field as if the tree were written back.
void BmffRecomputeSizes(BmffMovie& movie);

} // namespace atomline
