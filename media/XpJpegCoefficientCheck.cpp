/*
 * Checks that a newly written JPEG holds the same quantised coefficients as the source it was made
 * from, without decoding pixels. XpJpegCompareCoefficients moves to the picture's start,
 * CompareFrom reads it with a second decoder, and SameFrame must succeed before SameCoefficients,
 * which indexes both sides by the source's component count and block sizes. A mismatch gives
 * XP_E_IMAGE_DATA and a text in difference naming the first one found.
 */
#include "media/XpJpegCoefficientCheck.h"

#include <cstring>

#include "foundation/XpAbstractFile.h"

namespace
{

// What the coefficients mean besides their values: the frame's geometry and, per
// component, its sampling and quantisation.
bool SameFrame(const jpeg_decompress_struct& a, const jpeg_decompress_struct& b,
               std::string* difference)
{
    if (a.image_width != b.image_width || a.image_height != b.image_height ||
        a.num_components != b.num_components)
    {
        *difference = "the frame differs";
        return false;
    }
    for (int c = 0; c < a.num_components; ++c)
    {
        const jpeg_component_info& x = a.comp_info[c];
        const jpeg_component_info& y = b.comp_info[c];
        // Coefficients are multiples of the table's steps, so equal numbers under another table
        // would be another picture. A component without a table on either side counts as
        // different.
        const bool sameTable = x.quant_table != nullptr && y.quant_table != nullptr &&
                               std::memcmp(x.quant_table->quantval, y.quant_table->quantval,
                                           sizeof x.quant_table->quantval) == 0;
        if (x.h_samp_factor != y.h_samp_factor || x.v_samp_factor != y.v_samp_factor ||
            x.width_in_blocks != y.width_in_blocks || x.height_in_blocks != y.height_in_blocks ||
            !sameTable)
        {
            *difference = "component " + std::to_string(c) + " is laid out differently";
            return false;
        }
    }
    return true;
}

// One block row of a component as the library holds it; null when the library refuses.
JBLOCKROW BlockRow(jpeg_decompress_struct* info, XpJpegErrorManager& error, jvirt_barray_ptr array,
                   JDIMENSION row)
{
    JBLOCKARRAY rows = nullptr;
    // libjpeg reports failure by calling the error manager instead of returning, so the access
    // runs guarded and a failure becomes null.
    if (!XpJpegGuarded(error,
                       [info, array, row, &rows]
                       {
                           rows = (*info->mem->access_virt_barray)(
                               reinterpret_cast<j_common_ptr>(info), array, row, 1, FALSE);
                       }))
        return nullptr;
    return rows[0];
}

// Only the blocks of the picture count: the rows and columns that fill the last MCU are
// each encoder's own choice.
bool SameCoefficients(jpeg_decompress_struct* a, jvirt_barray_ptr* left, jpeg_decompress_struct* b,
                      jvirt_barray_ptr* right, std::string* difference)
{
    // Both decoders must have been set up with an XpJpegErrorManager as err, otherwise these casts
    // are invalid.
    auto* errorA = reinterpret_cast<XpJpegErrorManager*>(a->err);
    auto* errorB = reinterpret_cast<XpJpegErrorManager*>(b->err);
    for (int c = 0; c < a->num_components; ++c)
    {
        const jpeg_component_info& comp = a->comp_info[c];
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row)
        {
            // The row pointers stay valid only until the next access to the same array, so each
            // pair is compared at once.
            const JBLOCKROW x = BlockRow(a, *errorA, left[c], row);
            const JBLOCKROW y = BlockRow(b, *errorB, right[c], row);
            if (x == nullptr || y == nullptr ||
                std::memcmp(x, y, comp.width_in_blocks * sizeof(JBLOCK)) != 0)
            {
                *difference =
                    "component " + std::to_string(c) + ", block row " + std::to_string(row);
                return false;
            }
        }
    }
    return true;
}

XpError CompareFrom(jpeg_decompress_struct* source, jvirt_barray_ptr* coefficients,
                    XpAbstractFile& target, std::string* difference)
{
    // The arrays read back belong to this decoder's memory, so the comparison has to finish before
    // it goes out of scope.
    XpJpegDecoder decoder;
    XpError error = XpJpegCreateDecompress(target, &decoder);
    if (error != XP_S_OK)
    {
        *difference = "the new picture cannot be read";
        return error == XP_E_IMAGE_DATA || error == XP_E_END_OF_DATA ? XP_E_IMAGE_DATA : error;
    }
    jpeg_decompress_struct* in = &decoder.info;
    jvirt_barray_ptr* readBack = nullptr;
    int result = 0;
    const bool read = XpJpegGuarded(decoder.error,
                                    [in, &result, &readBack]
                                    {
                                        result = jpeg_read_header(in, TRUE);
                                        if (result == JPEG_HEADER_OK)
                                            readBack = jpeg_read_coefficients(in);
                                    });
    // Tested first, since a failed file read also spoils the decoding and would otherwise be
    // reported as bad image data.
    if (decoder.source.readError != XP_S_OK)
        return decoder.source.readError;
    // libjpeg carries on past damaged or missing data with a mere warning, so a normal return does
    // not prove that the picture was complete.
    if (!read || readBack == nullptr || decoder.source.hitEnd || decoder.error.dataFault != 0)
    {
        *difference = "the new picture cannot be read whole";
        return XP_E_IMAGE_DATA;
    }
    if (!SameFrame(*source, *in, difference) ||
        !SameCoefficients(source, coefficients, in, readBack, difference))
        return XP_E_IMAGE_DATA;
    return XP_S_OK;
}

} // namespace

XpError XpJpegCompareCoefficients(jpeg_decompress_struct* source, jvirt_barray_ptr* coefficients,
                                  XpAbstractFile& target, int64_t targetStart,
                                  std::string* difference)
{
    // The position at entry is restored even when the comparison fails, so the caller can go on
    // writing there. A failure to return is reported only if nothing failed before it.
    const int64_t end = target.Tell();
    XpError error = target.Seek(targetStart, XP_SEEK_BEGIN);
    if (error == XP_S_OK)
        error = CompareFrom(source, coefficients, target, difference);
    const XpError back = target.Seek(end, XP_SEEK_BEGIN);
    return error != XP_S_OK ? error : back;
}
