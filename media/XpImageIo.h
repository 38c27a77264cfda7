#pragma once
// The abstract image reader: decode (whole, scaled or fitted to a box), thumbnail, sizes,
// the EXIF tag tree, the ICC profile and the in-place EXIF edits. The base supplies the
// path forms of every operation, the fit decode, the tag-tree access and the in-place
// edits; each reader supplies the decoding and where its EXIF data lie.
//
// Failed decodes return null with the cause in the last error; size and edit operations
// return the code. A decode never leaves a partial pixmap behind.
#include <cstdint>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpFile.h"
#include "foundation/XpSharedPtr.h"
#include "foundation/XpString.h"
#include "media/XpPixmap.h"
#include "media/XpSize.h"

class XpAbstractFile;
class XpTiffTagIFD;
class XpTiffTagManager;
class icc_profile;

// Told how far a decode has come; answering true asks the decode to stop.
class XpImageIoProgress
{
public:
    virtual ~XpImageIoProgress() = default;
    virtual bool OnProgress(int percent) = 0;
};

class XpImageIo
{
public:
    XpImageIo() = default;
    XpImageIo(const XpImageIo&) = delete;
    XpImageIo& operator=(const XpImageIo&) = delete;
    virtual ~XpImageIo() = default;

    virtual XpPixmap24NoHandle* LoadImageFit(XpString path, int maxWidth, int maxHeight,
                                             XpImageIoProgress* progress, bool convertColour,
                                             bool rotate, int* rotation);
    virtual XpPixmap24NoHandle* LoadImage(XpString path, int denominator,
                                          XpImageIoProgress* progress, bool convertColour,
                                          bool rotate, int* rotation);
    virtual XpPixmap24NoHandle* LoadImageFromFile(XpAbstractFile& file, int64_t offset,
                                                  int denominator, XpImageIoProgress* progress,
                                                  bool convertColour, bool rotate, int* rotation);
    virtual XpPixmap24NoHandle* LoadImageFitFromFile(XpAbstractFile& file, int64_t offset,
                                                     int maxWidth, int maxHeight,
                                                     XpImageIoProgress* progress,
                                                     bool convertColour, bool rotate,
                                                     int* rotation);
    virtual XpPixmap24NoHandle* LoadThumbnail(XpString path, int* rotation);
    virtual XpError GetImageSize(XpString path, XpSize* size);
    virtual XpError GetImageSizeFromFile(XpAbstractFile& file, int64_t offset, XpSize* size);
    virtual XpError GetStoredImageSize(XpString path, XpSize* size);
    virtual XpError GetStoredImageSizeFromFile(XpAbstractFile& file, int64_t offset, XpSize* size);
    virtual XpError GetPreviewSize(XpString path, XpSize* size);
    virtual XpSharedPtr<XpTiffTagManager> GetTagManager(XpString path);
    virtual XpSharedPtr<XpTiffTagManager> GetTagManagerFromFile(XpAbstractFile& file,
                                                                int64_t offset);
    // The plain tag tree (without what a reader adds from other segments) of the file
    // from its start, shared through XpTagTreeMemo, so an unchanged file asked for again
    // is not parsed again. The tree must not be changed. lastError as for a parse.
    XpSharedPtr<XpTiffTagManager> GetSharedTagTree(XpFile& file);
    XpSharedPtr<XpTiffTagManager> GetSharedTagTree(const XpString& path);
    virtual icc_profile* GetIccProfileFromFile(XpAbstractFile& file, int64_t offset);
    virtual icc_profile* GetIccProfile(XpString path);
    virtual XpError RotateOrientation(XpString path, int quarterTurns);
    virtual XpError RotateOrientationInFile(XpAbstractFile& file, int64_t offset, int quarterTurns);
    virtual XpError SetDateTime(XpString path, const XpDateTime& time, bool touchFile);
    virtual XpError SetDateTimeInFile(XpAbstractFile& file, int64_t offset, const XpDateTime& time,
                                      bool touchFile);
    virtual XpError SetDateTimeOriginal(XpString path, const XpDateTime& time);
    virtual XpError SetDateTimeOriginalInFile(XpAbstractFile& file, int64_t offset,
                                              const XpDateTime& time);
    virtual XpError SetMakerNoteValue(XpString path, uint32_t value);
    virtual XpPixmap24NoHandle* LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                                      int* rotation) = 0;
    virtual int GetTagLoadMode();
    // On success the file is positioned at the TIFF header of the picture's EXIF data.
    virtual XpError SeekTiffHeader(XpAbstractFile& file, int64_t offset);
    virtual XpError ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored);

    XpError GetLastError() const { return lastError; }
    void SetLastError(XpError error) { lastError = error; }

protected:
    // For files that are TIFF blocks themselves (TIFF pictures, TIFF-based raw files):
    // checks the byte-order mark at the offset and leaves the file positioned there.
    static XpError SeekBareTiffHeader(XpAbstractFile& file, int64_t offset);
    XpError lastError = XP_S_OK;

private:
    // Opens the path read-only for a path form; the open's result.
    XpError OpenForReading(const XpString& path, XpFile& file);
    // Checks and opens the path of an edit (XP_E_FILE_NOT_FOUND for a missing path or a folder).
    XpError OpenForEdit(const XpString& path, XpFile& file);
};

// EXIF orientation 3 -> 2, 6 -> 3, 8 -> 1, anything else 0: the quarter turns
// counter-clockwise that make the picture upright.
int XpImageIoExifOrientationToRotation(int orientation);
// Returns a turned copy for orientation 3, 6 and 8 (deleting the given pixmap), else the
// given pixmap; null with the reader's last error XP_E_OUT_OF_MEMORY when the copy cannot be made
// (the given pixmap is deleted then too).
XpPixmap24NoHandle* XpImageIoRotateByOrientation(int orientation, XpPixmap24NoHandle* pixmap,
                                                 XpImageIo* reader);
// Converts the pixels of an Adobe RGB (1998) picture to sRGB in place.
void XpImageIoAdobeRgbToSrgb(XpPixmapBase& pixmap);
// After a successful in-place edit, stores the current local time as DateTime and as the
// file's modification time.
void XpImageIoStampCurrentDateTime(XpAbstractFile& file, XpError editResult, int64_t tiffHeaderPos);
XpError XpImageIoReadTagShortOrLong(const XpTiffTagIFD& ifd, uint16_t tag, uint32_t* value);
XpError XpImageIoReadTagLong(uint16_t tag, const XpTiffTagIFD& ifd, uint32_t* value);
