#pragma once
// The reader of plain TIFF pictures, over libtiff: the picture at 1/1 to 1/32 of its
// size, its size and ICC profile from the tag tree, and the maker-note value 0x2002 even
// for a maker note that lacks the entry. The TIFF header is at the given offset.
#include <cstdint>

#include "media/XpImageIo.h"

class XpImageIoTiff : public XpImageIo
{
public:
    XpImageIoTiff() = default;
    ~XpImageIoTiff() override = default;

    // Denominators 1, 2, 4, 8, 16 and 32; others give XP_E_IMAGE_REQUEST. Orientations 5
    // to 8 come as a quarter-turned picture with its rotation code, turned upright when
    // rotate is set.
    XpPixmap24NoHandle* LoadImageFromFile(XpAbstractFile& file, int64_t offset, int denominator,
                                          XpImageIoProgress* progress, bool convertColour,
                                          bool rotate, int* rotation) override;
    XpPixmap24NoHandle* LoadThumbnailFromFile(XpAbstractFile& file, int64_t offset,
                                              int* rotation) override;
    icc_profile* GetIccProfileFromFile(XpAbstractFile& file, int64_t offset) override;
    // The path must be an existing file (else XP_E_FILE_NOT_FOUND); DateTime is stamped after
    // success.
    XpError SetMakerNoteValue(XpString path, uint32_t value) override;
    XpError SeekTiffHeader(XpAbstractFile& file, int64_t offset) override;
    XpError ReadSize(XpAbstractFile& file, int64_t offset, XpSize* size, bool asStored) override;

    // Stores the value in the maker note's entry 0x2002 in place; a maker note without
    // that entry gets it in a new copy of IFD0's tree written at the end of the file,
    // which the header then points to (the old IFD1 stays linked behind it).
    XpError SetMakerNoteValueInFile(XpAbstractFile& file, uint32_t value);
};

// Decodes the picture whose TIFF header is at the file's current position, taking every
// rowStep-th row (from the last). Orientations 1 to 4 come upright; 5, 6 and 7 come as a
// picture that a clockwise quarter turn makes upright, 8 as one that needs a
// counter-clockwise turn. orientation receives the file's Orientation.
XpPixmap24NoHandle* XpTiffReadImage(XpImageIo& reader, XpAbstractFile& file, int rowStep,
                                    XpImageIoProgress* progress, int* orientation);
