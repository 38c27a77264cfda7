#pragma once
// The reader of the maker's TIFF-based raw stills (".vrf", ".vr2", ".qrw"). Raw sensor
// data are never decoded: what is shown and measured is the JPEG preview the camera
// embedded (JPEGInterchangeFormat of IFD0, else of IFD1), decoded by the JPEG reader.
// The raw picture's size comes from the TIFF structure; orientation and date edits are
// made in place for the raw types whose layout allows them.
#include <cstdint>

#include "media/XpImageIo.h"

class XpImageIoVRF : public XpImageIo
{
public:
    XpImageIoVRF() = default;
    ~XpImageIoVRF() override = default;

    // Any positive denominator: the preview is scaled to 1/n afterwards.
    XpPixmap24NoHandle* LoadImageFromFile(XpAbstractFile& file, int64_t offset, int denominator,
                                          XpImageIoProgress* progress, bool convertColour,
                                          bool rotate, int* rotation) override;
    // Only shrinks: a preview already inside the box comes as it is.
    XpPixmap24NoHandle* LoadImageFitFromFile(XpAbstractFile& file, int64_t offset, int maxWidth,
                                             int maxHeight, XpImageIoProgress* progress,
                                             bool convertColour, bool rotate,
                                             int* rotation) override;
    // The preview fitted to 160 x 120, enlarged when smaller, then turned upright.
    XpPixmap24NoHandle* LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                              int* rotation) override;
    XpError GetImageSize(XpString path, XpSize* size) override;
    XpError GetStoredImageSize(XpString path, XpSize* size) override;
    XpSharedPtr<XpTiffTagManager> GetTagManager(XpString path) override;
    // The preview's size, turned like the raw picture.
    XpError GetPreviewSize(XpString path, XpSize* size) override;
    // Allowed for ".vr2" and for ".qrw" files of cameras whose layout allows it, else
    // XP_E_IMAGE_NOT_READY.
    XpError RotateOrientation(XpString path, int quarterTurns) override;
    XpError SetDateTimeOriginal(XpString path, const XpDateTime& time) override;
    XpError RotateOrientationInFile(XpAbstractFile& file, int64_t offset,
                                    int quarterTurns) override;
    XpError SetDateTimeOriginalInFile(XpAbstractFile& file, int64_t offset,
                                      const XpDateTime& time) override;
    int GetTagLoadMode() override { return rawVariant; }
    XpError SeekTiffHeader(XpAbstractFile& file, int64_t offset) override;
    // The raw picture's size (not the preview's).
    XpError ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored) override;

    // Copies the embedded preview out as a JPEG file. XP_E_IMAGE_REQUEST for a null or
    // empty argument; the result is also the last error.
    virtual XpError SavePreviewJpeg(XpAbstractFile* source, int64_t offset, const XpString& target);
    virtual XpError SavePreviewJpegToFile(XpAbstractFile* source, int64_t offset,
                                          XpAbstractFile* target);

    // 2 (the maker note parsed as an IFD) for ".vr2" and ".qrw", else 1.
    int GetRawVariant() const { return rawVariant; }

private:
    void SetVariantFromPath(const XpString& path);
    // Decodes the preview; orientation receives the raw file's IFD0 Orientation (0 when
    // it has none).
    XpPixmap24NoHandle* LoadPreview(XpAbstractFile& file, int64_t offset, int* orientation,
                                    bool convertColour);
    XpPixmap24NoHandle* TurnUpright(XpPixmap24NoHandle* pixmap, int orientation, bool rotate,
                                    int* rotation);
    XpError CheckEditAllowed(const XpString& path);

    unsigned char rawVariant = 1;
};

// The raw format version that format detection turns into an id: 0x100, 0x300, 0x301 are
// the known ones; 0 when the file cannot be read or carries no version.
int XpImageIoVRFGetFormatVersion(XpString path);
