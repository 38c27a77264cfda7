#pragma once
// The reader and writer of JPEG files: decoding the main image (at 1/1, 1/2, 1/4 or 1/8)
// and the embedded thumbnail, sizes with the EXIF orientation, the EXIF tag tree with the
// ICC profile and the XMP packet, and the GPS record; writing a GPS position into the
// file by a lossless rewrite, and removing it in place.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XpMemoryFile.h"
#include "media/XpImageIo.h"

class IXpCommitGate;
class XpGPSInfo;

// One APPn (or COM) segment as it stands in the file: marker code and data.
struct XpJpegSegment
{
    int marker = 0;
    std::string data;
};

class XpImageIoJpeg : public XpImageIo
{
public:
    XpImageIoJpeg() = default;
    ~XpImageIoJpeg() override = default;

    XpPixmap24NoHandle* LoadImageFromFile(XpAbstractFile& file, int64_t offset, int denominator,
                                          XpImageIoProgress* progress, bool convertColour,
                                          bool rotate, int* rotation) override;
    XpSharedPtr<XpTiffTagManager> GetTagManagerFromFile(XpAbstractFile& file,
                                                        int64_t offset) override;
    icc_profile* GetIccProfileFromFile(XpAbstractFile& file, int64_t offset) override;
    XpError SetMakerNoteValue(XpString path, uint32_t value) override;
    XpPixmap24NoHandle* LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                              int* rotation) override;
    XpError SeekTiffHeader(XpAbstractFile& file, int64_t offset) override;
    XpError ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored) override;

    // 0 and the record, XP_E_IMAGE_ITEM_MISSING without a GPS IFD, or the open error.
    XpError ReadGPSInfo(XpString path, XpGPSInfo& info);
    XpError ReadGPSInfoFromFile(XpAbstractFile& file, XpGPSInfo& info);

    // Replaces the picture by a complete new file holding the GPS record (see
    // XpPictureReplace for how the new file takes the old one's place). With a capture
    // time, the new file also carries it as its DateTimeOriginal (as SetDateTimeOriginal
    // stores it), so the picture is changed once, whole, and never edited in place.
    XpError WriteGPSInfo(XpString path, const XpGPSInfo& info, bool newGPSIFD,
                         const XpDateTime* captureTime = nullptr);
    // The same as part of a save that holds the new file at its gate (XpCommitGate.h).
    XpError WriteGPSInfo(XpString path, const XpGPSInfo& info, bool newGPSIFD,
                         const XpDateTime* captureTime, IXpCommitGate& gate);
    // Writes the new file under another name, which must not exist (XP_E_ALREADY_EXISTS,
    // nothing created); a failed write leaves no target behind.
    XpError WriteGPSInfoAs(XpString target, XpString source, const XpGPSInfo& info, bool newGPSIFD,
                           const XpDateTime* captureTime = nullptr);
    XpError WriteGPSInfoAs(XpString target, XpString source, const XpGPSInfo& info, bool newGPSIFD,
                           const XpDateTime* captureTime, IXpCommitGate& gate);
    // With a capture time, the new segment carries it as its DateTimeOriginal.
    XpError BuildExifSegment(XpAbstractFile& source, XpAbstractFile& target, const XpGPSInfo& info,
                             bool newGPSIFD, const XpDateTime* captureTime = nullptr);
    XpError WriteNewWithGPS(XpAbstractFile& source, XpAbstractFile& target, const XpGPSInfo& info,
                            bool newGPSIFD, const XpDateTime* captureTime, IXpCommitGate& gate);
    // Removes the GPS pointer of IFD0 in place and clears the GPS directory's bytes.
    XpError RemoveGPSInfo(XpString path);
    XpError RewriteMakerNoteValueAs(XpString source, XpString target, uint32_t value);
    XpError RewriteMakerNoteValue(XpAbstractFile& source, XpAbstractFile& target, uint32_t value);

    // What the last decode learnt about the file.
    int GetOrientation() const { return orientation; }
    XpSize GetMainSize() const { return {mainWidth, mainHeight}; }
    bool IsAdobeRgb() const { return adobeRgb; }

    // The data of every saved segment with that marker, read by the library up to its
    // first scan. 0, XP_E_IMAGE_DATA, or the file's error.
    static XpError CollectSegments(XpAbstractFile& file, int64_t offset, int marker,
                                   std::vector<XpJpegSegment>* out);

private:
    XpPixmap24NoHandle* Decode(XpAbstractFile& file, bool thumbnailMode, int denominator,
                               XpImageIoProgress* progress, bool nested);
    XpPixmap24NoHandle* DecodeEmbedded(const uint8_t* bytes, size_t length);
    XpError GatherIcc(XpAbstractFile& file, int64_t offset, XpMemoryFile& out);
    // Writes the new EXIF segment and the rewrite into the target; `prepare` changes the
    // tree (GPS IFD or maker-note value) after the common preparation. gpsWrite chooses
    // the GPS write's answer to a source without a readable tag tree; replacesGps says
    // that `prepare` puts a new GPS IFD in place of the old one, so an old one that could
    // not be read stops nothing.
    template <typename Prepare>
    XpError RewriteWith(XpAbstractFile& source, XpAbstractFile& target, Prepare prepare,
                        bool gpsWrite, const XpDateTime* captureTime = nullptr,
                        bool replacesGps = false);

    short orientation = 0;
    int mainWidth = 0;
    int mainHeight = 0;
    bool adobeRgb = false;
};
