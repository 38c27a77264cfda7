#pragma once
// Test helpers for JPEG files: pictures encoded here with the JPEG library (so the tests
// need no sample files), EXIF and multi-picture segments laid out for them, a decoder
// for pixel comparisons, a segment lister, temporary folders and exiftool as the
// independent reader of what the writer produced.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct JpegSpec
{
    int width = 64;
    int height = 48;
    int quality = 90;
    bool progressive = false;
    bool grayscale = false;
    bool jfif = false;       // the library's JFIF APP0 first
    bool optimize = false;   // optimised Huffman tables
    int restartInterval = 0; // in MCUs
    int lumaSampling = 2;    // horizontal x vertical factor of Y: 2 (4:2:0), 1 (4:4:4), 21 (4:2:2)
    bool forceBaseline = true; // false lets low qualities use 16-bit quantisation tables
    unsigned seed = 1;         // varies the picture
    // Segments written right after SOI (and the JFIF APP0): marker code and data.
    std::vector<std::pair<int, std::string>> markers;
};

std::string EncodeJpeg(const JpegSpec& spec);

// Decoded pixels (RGB, rows top-down); empty when the library refuses the data.
struct DecodedJpeg
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};
DecodedJpeg DecodeJpeg(const std::string& bytes, int scaleDenominator = 1);

// The DCT coefficients of every component, block row by block row (the picture's own
// blocks, not those that fill the last MCU), as the library reads them, and how many
// warnings it gave on the way; no values when it refuses the data.
struct JpegCoefficients
{
    std::vector<int16_t> values;
    long warnings = 0;
};
JpegCoefficients ReadJpegCoefficients(const std::string& bytes);

// `jpeg` with a stray marker (its two bytes) in the middle of the entropy-coded data of
// scan number `scan` (0 for the first), as a damaged card or a broken copy leaves one.
std::string WithStrayMarker(const std::string& jpeg, int scan, int marker);

// A file of media/tests/fixtures.
std::string FixtureBytes(const std::string& name);

// The APPn and COM segments up to the first other marker, in file order.
std::vector<std::pair<int, std::string>> ListSegments(const std::string& jpeg);
// The restart interval of the DRI segment before the first scan, 0 without one.
int RestartIntervalOf(const std::string& jpeg);

struct ExifSpec
{
    int orientation = 1;             // 0: no Orientation entry
    std::string thumbnail;           // a JPEG stream for IFD1, or empty
    bool oddThumbnailTags = false;   // IFD1 says Compression 1, 300 dpi, unit 3
    bool makerNote = false;          // the camera tree's maker note, with a preview entry
    uint32_t makerPreviewOffset = 0; // 0x2001's offset from the TIFF header
    uint32_t makerPreviewLength = 0;
    size_t padding = 0; // an extra UNDEFINED entry of this size in IFD0
    bool bigEndian = false;
    std::string exifVersion = "0230"; // empty: no ExifVersion
    // Another maker's note as such cameras write it (Make "Canon"): an IFD without a
    // header whose values lie behind it, found by offsets from the TIFF header; a
    // UserComment follows it, as in camera files.
    bool foreignMakerNote = false;
};
ExifSpec OrientedExif(int orientation, const std::string& thumbnail = std::string());
// "Exif\0\0" and a TIFF block: make, model, orientation, DateTime, an Exif IFD with
// DateTimeOriginal, optionally a maker note and IFD1 with the thumbnail behind it.
std::string ExifSegment(const ExifSpec& spec);
// Another maker's note (an IFD without a header, its values behind it) whose offsets
// count from the TIFF header, for a note that begins `at` bytes after it.
std::string ForeignMakerNote(uint32_t at, bool bigEndian);
// Where the foreign maker note of ExifSegment begins, counted from the TIFF header at
// `tiffHeader` in `file`; 0 when the file holds none.
uint32_t ForeignMakerNoteOffset(const std::string& file, size_t tiffHeader);
// The maker note IFD at `noteOffset`: each entry's tag and value bytes, read as a reader
// finds them (in the entry, or at its offset from the TIFF header).
std::vector<std::pair<int, std::string>> MakerNoteValues(const std::string& file, size_t tiffHeader,
                                                         uint32_t noteOffset, bool bigEndian);
std::string XmpSegment();
// The APP13 data of a Photoshop resource block list holding one JPEG thumbnail.
std::string PhotoshopSegment(const std::string& thumbnailJpeg);
// APP2 ICC chunks of `profile` split into `parts`.
std::vector<std::string> IccSegments(const std::string& profile, int parts);

// A multi-picture file: the primary (with EXIF and an MPF index) and the dependents
// appended behind it, the index's offsets and sizes filled in. Attributes per
// dependent image.
std::string BuildMpFile(const JpegSpec& primary, const std::vector<std::string>& dependents,
                        const std::vector<uint32_t>& attributes);
// Where the MP header (after "MPF\0") lies in a file; -1 without one.
int64_t MpHeaderPosition(const std::string& jpeg);
// The entries (attribute, size, offset) of the first MPF index.
std::vector<std::vector<uint32_t>> MpEntries(const std::string& jpeg);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// A fresh folder under the test temporary folder.
std::string MakeTempFolder();
// Names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// exiftool's view of a file, "[group] tag" -> value, without what a GPS write changes by
// design (file facts, DateTime, ExifVersion, the GPS IFD, the thumbnail's place).
std::map<std::string, std::string> ExiftoolTagsKeptByAGpsWrite(const std::string& path);
// Asks exiftool (one kept running for the test program) with the arguments, split at
// spaces outside single quotes, and returns what it printed.
std::string RunExiftool(const std::string& arguments);
bool HaveExiftool();
