#pragma once
// Turns one TIFF block (a TIFF file, the TIFF structure of a raw still, or the Exif
// segment of a JPEG) into a tree of IFDs and back. Offsets inside the block, also inside
// the maker's own MakerNote, count from the block's first byte.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpMemoryFile.h"
#include "foundation/XpString.h"
#include "media/XpMakerNoteReach.h"
#include "media/XpTiffTagFault.h"

class XpAbstractFile;
class XpTiffTagDataBase;
class XpTiffTagDataIFD;
class XpTiffTagIFD;

// Load modes, chosen by the image reader.
enum : int
{
    XP_TIFF_LOAD_NORMAL = 0,     // JPEG and TIFF files
    XP_TIFF_LOAD_KEEP_MAKER = 1, // the MakerNote stays an UNDEFINED value
    XP_TIFF_LOAD_ANY_MAKER = 2,  // any MakerNote is parsed as an IFD
};

class XpTiffTagManager
{
public:
    XpTiffTagManager();
    XpTiffTagManager(const XpTiffTagManager&) = delete;
    XpTiffTagManager& operator=(const XpTiffTagManager&) = delete;
    virtual ~XpTiffTagManager();

    virtual bool Create();
    // The block starts at the file's current position. False (and no tree) only when the
    // header is unusable; a damaged IFD keeps what was read before it and marks the
    // tree incomplete.
    virtual bool Load(XpAbstractFile& file, int mode);
    // Writes the block at the file's current position; returns the bytes written. A tree
    // that could not be read whole is never written (see CanStore).
    virtual uint32_t Store(XpAbstractFile& file);
    virtual void Clear();
    virtual XpTiffTagManager* Clone() const;
    virtual bool HasIFD() const;

    // 0 when Store would write the tree; XP_E_IMAGE_ITEM_MISSING without a tree;
    // XP_E_IMAGE_DATA when the loaded block could not be read whole (an entry of an
    // unknown type, a damaged or unreachable IFD), since writing it back would silently
    // drop the Exif IFD, the thumbnail IFD or the maker note, and when another maker's
    // note sat where it cannot stay (over the block's header).
    XpError CanStore() const;
    // The bytes Store will write for the tree as it stands (normalising it first); 0 when
    // it cannot be written.
    uint64_t GetStoreSize();
    bool IsComplete() const { return complete; }
    // Where a loaded block stopped being read (kind None for a tree read whole).
    const XpTiffTagFault& GetFault() const { return fault; }
    // Forgets what could not be read in the IFD on the way `ifd` ("IFD0/GPS", "IFD2") and
    // below it, for a caller that replaces or drops that IFD whole; the tree counts as
    // read whole again when nothing else stopped the reading.
    void ForgetFaultsUnder(const std::string& ifd);

    XpTiffTagIFD* GetIFD(size_t index) const;
    XpTiffTagIFD* GetExifIFD() const;
    XpTiffTagIFD* GetGPSIFD() const;
    XpTiffTagIFD* GetMakerNoteIFD() const;
    XpTiffTagIFD* GetMakerSubIFD() const;
    XpTiffTagDataIFD* GetRootEntry() const { return rootEntry.get(); }

    bool IsMakerTag4096Set() const;
    bool CheckMakerNoteDate(bool* matches) const;
    // Writes one IFD with all its sub-IFDs at the file's current position, which lies
    // `offset` bytes after the block's first byte. Sub-IFDs are normalised here; the
    // given IFD's own entries are written in their current order.
    uint32_t WriteIFD(XpAbstractFile& file, XpTiffTagIFD& ifd, uint32_t offset,
                      uint32_t nextOffset);
    bool IsAdobeRGB() const;
    // The same with `profile` (an ICC profile; null: none) in place of IFD0's own.
    bool IsAdobeRGB(const uint8_t* profile, size_t length) const;

    // Reads the 8-byte header at headerPos: sets bigEndian and gives IFD0's position.
    bool ReadHeader(XpAbstractFile& file, int64_t headerPos, int64_t* ifd0Pos);

    bool IsBigEndian() const { return bigEndian; }
    void SetBigEndian(bool value) { bigEndian = value; }
    uint32_t GetMakerPreviewOffset() const { return makerPreviewOffset; }
    uint32_t GetMakerPreviewLength() const { return makerPreviewLength; }
    // Where the Exif IFD's MakerNote of another maker (kept as plain bytes) began in the
    // loaded block; 0 when the tree has none. Such notes count their own offsets from the
    // block's first byte, so Store writes the note back at this very offset.
    uint32_t GetForeignMakerNoteOffset() const { return foreignMakerNoteOffset; }
    // How that note was read and every range it reaches (from the block's first byte), as
    // HoldForeignNoteExtent found them.
    const XpNoteWalk& GetForeignNoteWalk() const { return foreignNoteWalk; }
    // Takes from the file, where the loaded block of `blockLength` bytes began at
    // `tiffHeader`, the bytes the note reaches beyond its count inside the block (behind
    // it, and before it where cameras put values there), so that Store keeps them in place
    // with it. What the note reaches behind the block is left to
    // the picture's writer (GetForeignNoteTrailer). XP_E_IMAGE_FAILED when a range runs
    // over the block's end: it can stay neither inside nor outside (`why` says so).
    XpError HoldForeignNoteExtent(XpAbstractFile& file, int64_t tiffHeader, uint64_t blockLength,
                                  std::string* why = nullptr);
    std::vector<XpByteRange> GetForeignNoteTrailer() const;
    // The bytes from the note's start that Store keeps in place with it (empty when it
    // keeps the declared bytes only); whatever else lies among them stays there too.
    XpByteRange GetForeignNoteHeld() const
    {
        return {foreignMakerNoteOffset, foreignNoteExtent.size()};
    }
    // The values behind the block with the offsets that lead to them.
    const std::vector<XpNoteValue>& GetForeignNoteTrailerValues() const
    {
        return foreignNoteTrailer;
    }
    // The loaded block's length as HoldForeignNoteExtent was told it.
    uint64_t GetForeignNoteBlockLength() const { return foreignNoteBlockLength; }
    XpMemoryFile& GetXmpData() { return xmpData; }

private:
    class Parser;
    class Writer;
    class PinnedWriter;

    void ForgetForeignNote();
    XpError HoldBefore(XpAbstractFile& file, int64_t tiffHeader, std::vector<XpByteRange> ranges);
    // The Exif IFD's foreign MakerNote entry that must keep its offset, or null.
    const XpTiffTagDataBase* PinnedMakerNote() const;

    std::unique_ptr<XpTiffTagDataIFD> rootEntry;
    bool bigEndian = false;
    uint32_t makerPreviewOffset = 0;
    uint32_t makerPreviewLength = 0;
    uint32_t foreignMakerNoteOffset = 0;
    XpNoteWalk foreignNoteWalk;
    std::vector<uint8_t> foreignNoteExtent; // the held bytes from the note's start on
    // Bytes the note reaches before its start, held where they were.
    struct HeldBytes
    {
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<HeldBytes> foreignNoteBefore;
    std::vector<XpNoteValue> foreignNoteTrailer;
    uint64_t foreignNoteBlockLength = 0;
    XpMemoryFile xmpData;
    bool complete = true;
    XpTiffTagFault fault;
    std::vector<XpTiffTagFault> faults; // every place the reading stopped short, in order
};

// The EXIF date form "YYYY:MM:DD hh:mm:ss" (19 characters).
XpStringA XpTiffFormatDateTime(const XpDateTime& time);
XpStringA XpTiffCurrentDateTime();
