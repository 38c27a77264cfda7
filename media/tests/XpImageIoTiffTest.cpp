// The TIFF reader: every orientation made upright, compressions, row steps, progress,
// damaged files, the size, the ICC profile and the maker-note value (in place and
// through a new IFD0 at the end of the file). Pictures are written here with libtiff.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XpFile.h"
#include "foundation/XpFileSys.h"
#include "media/TExifTag.h"
#include "media/XpImageIoTiff.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"
#include "media/icc_profile.h"
#include "support/IccTestData.h"
#include "support/JpegTestData.h"
#include "support/MemoryBound.h"
#include "support/TiffTestData.h"

namespace
{

// Red comes first here, while the reader's pixmaps hold blue first. Shows crosses the two orders
// when it compares.
struct Rgb
{
    uint8_t r, g, b;
};

// A picture as stored: width x height pixels, rows top to bottom.
struct Picture
{
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    // There is no range check. With a width of 3, pixel (2, 1) is entry 1 * 3 + 2 = 5, and an x of
    // 3 would read the first pixel of the next row. The list must therefore hold width * height
    // entries, row after row.
    Rgb At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

struct TiffSpec
{
    // Not explicit, and with defaults for the last two parameters, so a test can hand over a
    // braced list such as {picture, 6} where a TiffSpec is wanted.
    TiffSpec(Picture picture, int orientation = 1, int compression = COMPRESSION_NONE)
        : picture(std::move(picture)), orientation(orientation), compression(compression)
    {
    }
    Picture picture;
    int orientation = 1;
    int compression = COMPRESSION_NONE;
    // Left empty, no profile tag is written, which is how a test gets a file without one.
    std::vector<uint8_t> icc;
};

// Sets the tags, then writes the rows, then closes. The tags come first because libtiff needs the
// layout before it takes a scanline. The return type has to be void, since the ASSERT macros leave
// the function with a plain return.
void WriteTiff(const std::string& path, const TiffSpec& spec)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const Picture& p = spec.picture;
    // TIFFSetField takes variable arguments, so the compiler converts nothing to the type libtiff
    // reads. The casts give the sizes the 32 bits it expects.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(spec.orientation));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(spec.compression));
    if (spec.compression == COMPRESSION_JPEG)
    {
        // The quality belongs to the JPEG codec and is known to libtiff only once the compression
        // has been set, so this cannot move above that call.
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        // One strip for the whole picture. JPEG strips shorter than the picture must have a
        // multiple of 8 rows, so the two rows used for the other codecs would be refused.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(p.height));
    }
    else
    {
        // Two rows a strip make the reader join several strips: a picture of 7 rows has four, the
        // last with a single row.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
    }
    if (!spec.icc.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(spec.icc.size()), spec.icc.data());
    for (int y = 0; y < p.height; ++y)
    {
        std::vector<uint8_t> row;
        for (int x = 0; x < p.width; ++x)
        {
            const Rgb c = p.At(x, y);
            row.insert(row.end(), {c.r, c.g, c.b});
        }
        // Rows go out from top to bottom, since a compressed strip can only be written in
        // sequence. The last argument, the sample plane, has no effect while the samples of a
        // pixel lie together.
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 1);
    }
    // Closing writes the last strip and the directory, so the file can be read only after this.
    TIFFClose(tiff);
}

// Every pixel different, so any flip or turn shows.
Picture Distinct(int width, int height)
{
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back({uint8_t(40 * x), uint8_t(60 * y), uint8_t(7 + x + 10 * y)});
    return p;
}

// The stored picture whose EXIF orientation shows `upright`.
Picture StoredFor(const Picture& v, int orientation)
{
    const int W = v.width, H = v.height;
    // Orientations 5 to 8 swap the axes, so an upright 3 x 2 picture is stored as 2 x 3. In those
    // cases x stays below H and y below W, which keeps the crossed lookups inside the upright
    // picture.
    const bool turned = orientation >= 5;
    Picture s{turned ? H : W, turned ? W : H, {}};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            switch (orientation)
            {
            case 2:
                s.pixels.push_back(v.At(W - 1 - x, y));
                break;
            case 3:
                s.pixels.push_back(v.At(W - 1 - x, H - 1 - y));
                break;
            case 4:
                s.pixels.push_back(v.At(x, H - 1 - y));
                break;
            case 5:
                s.pixels.push_back(v.At(y, x));
                break;
            // With an upright 3 x 2 picture the first stored pixel is v.At(2, 0), the upper right
            // corner. The first stored row is thus the right edge, read downwards.
            case 6:
                s.pixels.push_back(v.At(W - 1 - y, x));
                break;
            case 7:
                s.pixels.push_back(v.At(W - 1 - y, H - 1 - x));
                break;
            // The opposite turn to 6: the first stored pixel is v.At(0, 1) for the same 3 x 2
            // picture, the lower left corner, and the first stored row is the left edge read
            // upwards.
            case 8:
                s.pixels.push_back(v.At(y, H - 1 - x));
                break;
            default:
                s.pixels.push_back(v.At(x, y));
                break;
            }
        }
    return s;
}

::testing::AssertionResult Shows(const XpPixmapBase& pixmap, const Picture& expected,
                                 int tolerance = 0)
{
    // The size is settled first, because the loops below take their bounds from the expected
    // picture and would read past a smaller pixmap.
    if (pixmap.GetWidth() != expected.width || pixmap.GetHeight() != expected.height)
        return ::testing::AssertionFailure()
               << "size " << pixmap.GetWidth() << "x" << pixmap.GetHeight();
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
        {
            // Three bytes a pixel, with red at index 2 and blue at index 0. The bytes widen to int
            // before the subtraction, so a negative difference does not wrap. The first pixel
            // outside the tolerance ends the comparison and is named.
            const uint8_t* p = pixmap.GetRowAt(y) + x * 3;
            const Rgb e = expected.At(x, y);
            if (std::abs(p[2] - e.r) > tolerance || std::abs(p[1] - e.g) > tolerance ||
                std::abs(p[0] - e.b) > tolerance)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// A written TIFF under both forms of its path: native for plain byte access, path for the reader.
// native must stay declared before path, since members are initialised in that order and path is
// made from it.
struct TempTiff
{
    explicit TempTiff(const TiffSpec& spec, const char* name = "p.tif")
        : native(MakeTempFolder() + "/" + name), path(XpFileSys::FromNative(native.c_str()))
    {
        WriteTiff(native, spec);
    }
    std::string native;
    XpString path;
};

TEST(XpImageIoTiffTest, EveryOrientationComesUpright)
{
    const Picture upright = Distinct(3, 2);
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        SCOPED_TRACE(orientation);
        TempTiff file({StoredFor(upright, orientation), orientation});
        XpImageIoTiff reader;
        // No orientation reports -1, so a reader that leaves the output untouched fails the check
        // below.
        int rotation = -1;
        // The reader hands over a plain pointer that the caller has to delete, hence the
        // unique_ptr here and in the other tests.
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            reader.LoadImage(file.path, 1, nullptr, false, true, &rotation));
        ASSERT_TRUE(pixmap) << std::hex << reader.GetLastError();
        EXPECT_TRUE(Shows(*pixmap, upright));
        // The code is reported even though the pixmap has already been turned: 1 for orientation
        // 8, 3 for 5 to 7, and 0 for 1 to 4, flips and the half turn included.
        EXPECT_EQ(rotation, orientation == 8 ? 1 : orientation >= 5 ? 3 : 0);

        // Unturned, the rotation code tells what is left to do.
        std::unique_ptr<XpPixmap24NoHandle> plain(
            reader.LoadImage(file.path, 1, nullptr, false, false, &rotation));
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->GetWidth(), orientation >= 5 ? 2 : 3);

        XpSize size;
        // GetImageSize answers for the upright picture and GetStoredImageSize for the file. At
        // orientation 6 the widths are 3 and 2.
        EXPECT_EQ(reader.GetImageSize(file.path, &size), XP_S_OK);
        EXPECT_EQ(size.width, 3);
        EXPECT_EQ(reader.GetStoredImageSize(file.path, &size), XP_S_OK);
        EXPECT_EQ(size.width, orientation >= 5 ? 2 : 3);
    }
}

TEST(XpImageIoTiffTest, DecodesEveryCompressionInBlueGreenRedOrder)
{
    // The colours meet at x = 8, on the edge of the 8 x 8 JPEG blocks, so no block mixes them. Red
    // and blue lie 220 apart in the left half, so swapped channels fail even at the JPEG tolerance
    // of 24.
    Picture halves{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            halves.pixels.push_back(x < 8 ? Rgb{230, 20, 10} : Rgb{10, 30, 220});
    // One colour: each codec at its most compact, still far from what the file could not
    // fill.
    Picture flat{300, 300, std::vector<Rgb>(300 * 300, Rgb{255, 255, 255})};
    struct Case
    {
        const char* name;
        int compression, tolerance;
    };
    for (const Case& c :
         {Case{"none", COMPRESSION_NONE, 0}, Case{"LZW", COMPRESSION_LZW, 0},
          Case{"deflate", COMPRESSION_ADOBE_DEFLATE, 0}, Case{"PackBits", COMPRESSION_PACKBITS, 0},
          Case{"JPEG", COMPRESSION_JPEG, 24}})
        for (const Picture* picture : {&halves, &flat})
        {
            SCOPED_TRACE(std::string(c.name) + (picture == &flat ? ", flat" : ", halves"));
            TempTiff file({*picture, 1, c.compression});
            XpImageIoTiff reader;
            std::unique_ptr<XpPixmap24NoHandle> pixmap(
                reader.LoadImage(file.path, 1, nullptr, true, true, nullptr));
            ASSERT_TRUE(pixmap) << std::hex << reader.GetLastError();
            EXPECT_TRUE(Shows(*pixmap, *picture, c.tolerance));
        }
}

class Stopper : public XpImageIoProgress
{
public:
    // Returning true asks the reader to stop. The percentages are kept so that a test can check
    // the exact sequence of calls.
    bool OnProgress(int percent) override
    {
        seen.push_back(percent);
        return stop;
    }
    bool stop = false;
    std::vector<int> seen;
};

TEST(XpImageIoTiffTest, RowStepsTakeEveryNthRowFromTheLast)
{
    // Each row one grey, so the width's resampling leaves it alone.
    Picture rows{10, 7, {}};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            rows.pixels.push_back({uint8_t(30 * y), uint8_t(30 * y), uint8_t(30 * y)});
    // The braces matter: with parentheses this line would declare a function taking a TiffSpec
    // named rows.
    TempTiff file{TiffSpec(rows)};
    struct Case
    {
        int denominator;
        std::vector<int> sourceRows;
        int width;
    };
    // Counting starts at the last row, 6, and goes up the picture: a step of 4 takes 6 and 2, a
    // step of 32 only 6. The height thus rounds up, while the width rounds down but not below 1:
    // 10 / 4 gives 2, 10 / 32 gives 1.
    for (const Case& c : {Case{2, {0, 2, 4, 6}, 5}, Case{4, {2, 6}, 2}, Case{32, {6}, 1}})
    {
        SCOPED_TRACE(c.denominator);
        XpImageIoTiff reader;
        // Made anew for each case, so that the calls of one load are not mixed with those of the
        // one before.
        Stopper progress;
        std::unique_ptr<XpPixmap24NoHandle> pixmap(
            reader.LoadImage(file.path, c.denominator, &progress, true, true, nullptr));
        ASSERT_TRUE(pixmap);
        ASSERT_EQ(pixmap->GetHeight(), int(c.sourceRows.size()));
        EXPECT_EQ(pixmap->GetWidth(), c.width);
        for (size_t i = 0; i < c.sourceRows.size(); ++i)
            // The width's area averaging may round one step down.
            EXPECT_NEAR(pixmap->GetRowAt(int(i))[0], 30 * c.sourceRows[i], 1);
        EXPECT_EQ(progress.seen, (std::vector<int>{0, 100}));
    }
    XpImageIoTiff reader;
    // A step of 3 is refused as a bad request, although the raw reader accepts it for its preview.
    EXPECT_EQ(reader.LoadImage(file.path, 3, nullptr, true, true, nullptr), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_REQUEST);
    Stopper stopper;
    stopper.stop = true;
    EXPECT_EQ(reader.LoadImage(file.path, 1, &stopper, true, true, nullptr), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_CANCELLED);
}

TEST(XpImageIoTiffTest, DamagedFilesGiveNoPicture)
{
    TempTiff file(TiffSpec(Distinct(40, 40)));
    // libtiff puts the directory behind the pixel data when it closes the file. The data alone
    // take 40 * 40 * 3 = 4800 bytes, so the half cut below loses the directory and leaves the
    // header pointing past the end.
    const std::string bytes = ReadBytes(file.native);
    struct Case
    {
        const char* name;
        std::string bytes;
        XpError error;
    };
    const Case cases[] = {
        {"not a TIFF", "plain text, no TIFF here", XP_E_IMAGE_DATA},
        {"header only", bytes.substr(0, 8), XP_E_IMAGE_DATA},
        {"directory beyond the end", bytes.substr(0, bytes.size() / 2), XP_E_IMAGE_DATA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = file.native + ".cut.tif";
        WriteBytes(path, c.bytes);
        XpImageIoTiff reader;
        EXPECT_EQ(
            reader.LoadImage(XpFileSys::FromNative(path.c_str()), 1, nullptr, true, true, nullptr),
            nullptr);
        EXPECT_EQ(reader.GetLastError(), c.error);
    }
}

TEST(XpImageIoTiffTest, RefusesARasterBeyondTwoGigabytesBeforeAllocating)
{
    // A few bytes claiming a 50000 x 50000 grey picture in one strip.
    TiffBytes bytes;
    // The count must match the entries that follow, nine here, and the zero after them says that
    // no further directory comes. At four bytes a pixel the raster would need 10,000,000,000
    // bytes.
    bytes.Header().U16(9);
    bytes.Entry(256, XP_TIFF_LONG, 1, 50000).Entry(257, XP_TIFF_LONG, 1, 50000);
    bytes.Entry(258, XP_TIFF_SHORT, 1, 8).Entry(259, XP_TIFF_SHORT, 1, 1);
    bytes.Entry(262, XP_TIFF_SHORT, 1, 1).Entry(273, XP_TIFF_LONG, 1, 200);
    bytes.Entry(277, XP_TIFF_SHORT, 1, 1).Entry(278, XP_TIFF_LONG, 1, 50000);
    bytes.Entry(279, XP_TIFF_LONG, 1, 2500000000u).U32(0).PadTo(256);
    const std::string native = MakeTempFolder() + "/huge.tif";
    WriteBytes(native, std::string(bytes.Bytes().begin(), bytes.Bytes().end()));
    XpImageIoTiff reader;
    EXPECT_EQ(
        reader.LoadImage(XpFileSys::FromNative(native.c_str()), 1, nullptr, true, true, nullptr),
        nullptr);
    // The error tells which check refused the file: this one is for the raster's size, while
    // strips too small for their picture give XP_E_IMAGE_FAILED.
    EXPECT_EQ(reader.GetLastError(), XP_E_OUT_OF_MEMORY);
}

// A picture of 23170 x 23170 (a raster just under 2 GB) claimed by a file of some
// hundred bytes: its strips cannot fill it with any codec, so it is refused before the
// raster is made, in little memory.
TEST(XpImageIoTiffTest, StripsThatCannotFillThePictureAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        uint16_t compression;
        uint32_t stripBytes; // as the file claims them; the file ends after 64
    };
    const Case cases[] = {
        {"uncompressed", COMPRESSION_NONE, 64},
        {"uncompressed, counts beyond the end", COMPRESSION_NONE, 4000000000u},
        {"PackBits", COMPRESSION_PACKBITS, 64},
        {"LZW", COMPRESSION_LZW, 64},
        {"deflate", COMPRESSION_ADOBE_DEFLATE, 64},
        {"JPEG", COMPRESSION_JPEG, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiffBytes bytes;
        bytes.Header().U16(10);
        bytes.Entry(256, XP_TIFF_LONG, 1, 23170).Entry(257, XP_TIFF_LONG, 1, 23170);
        bytes.Entry(258, XP_TIFF_SHORT, 1, 8).Entry(259, XP_TIFF_SHORT, 1, c.compression);
        bytes.Entry(262, XP_TIFF_SHORT, 1, 1);
        bytes.Entry(273, XP_TIFF_LONG, 1, 140).Entry(277, XP_TIFF_SHORT, 1, 1);
        bytes.Entry(278, XP_TIFF_LONG, 1, 23170).Entry(279, XP_TIFF_LONG, 1, c.stripBytes);
        // Ten entries end at byte 134, so the strip at 140 lies clear of the directory and the
        // whole file has 204 bytes.
        bytes.Entry(284, XP_TIFF_SHORT, 1, 1).U32(0).PadTo(140 + 64);
        const std::string native = MakeTempFolder() + "/claims.tif";
        WriteBytes(native, std::string(bytes.Bytes().begin(), bytes.Bytes().end()));
        const XpString path = XpFileSys::FromNative(native.c_str());
        // The raster would take 2,147,395,600 bytes, about eight times this limit. The error is
        // checked as well as the null result, so a load that merely ran out of memory does not
        // pass.
        EXPECT_TRUE(RunsWithinAddressSpace(256 << 20,
                                           [&path]
                                           {
                                               XpImageIoTiff reader;
                                               return reader.LoadImage(path, 1, nullptr, true, true,
                                                                       nullptr) == nullptr &&
                                                      reader.GetLastError() == XP_E_IMAGE_FAILED;
                                           }));
    }
}

TEST(XpImageIoTiffTest, StripDataCutShortGiveNoPicture)
{
    // A 16 x 16 grey picture whose one strip is cut to half its bytes.
    TiffBytes bytes;
    bytes.Header().U16(9);
    bytes.Entry(256, XP_TIFF_SHORT, 1, 16).Entry(257, XP_TIFF_SHORT, 1, 16);
    bytes.Entry(258, XP_TIFF_SHORT, 1, 8).Entry(259, XP_TIFF_SHORT, 1, 1);
    bytes.Entry(262, XP_TIFF_SHORT, 1, 1).Entry(273, XP_TIFF_LONG, 1, 128);
    bytes.Entry(277, XP_TIFF_SHORT, 1, 1).Entry(278, XP_TIFF_SHORT, 1, 16);
    // The strip starts at 128 and claims 256 bytes, but the file ends at 256, so only the first 8
    // of 16 rows are there.
    bytes.Entry(279, XP_TIFF_LONG, 1, 256).U32(0).PadTo(128 + 128);
    const std::string native = MakeTempFolder() + "/cut.tif";
    WriteBytes(native, std::string(bytes.Bytes().begin(), bytes.Bytes().end()));
    XpImageIoTiff reader;
    const XpString path = XpFileSys::FromNative(native.c_str());
    EXPECT_EQ(reader.LoadImage(path, 1, nullptr, true, true, nullptr), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_FAILED);
    XpSize size;
    // The size needs only the directory, which is whole, so it is still given for a file whose
    // pixels cannot be read.
    EXPECT_EQ(reader.GetImageSize(path, &size), XP_S_OK);
    EXPECT_EQ(size.width, 16);
}

TEST(XpImageIoTiffTest, GivesTheIccProfileWhenThereIsOne)
{
    TiffSpec spec{Distinct(4, 4)};
    spec.icc = MakeIccProfile({"Test RGB"});
    // Both files have the same name, so the test depends on MakeTempFolder giving a different
    // folder at each call.
    TempTiff with(spec);
    TempTiff without(TiffSpec(Distinct(4, 4)));
    XpImageIoTiff reader;
    std::unique_ptr<icc_profile> profile(reader.GetIccProfile(with.path));
    EXPECT_TRUE(profile) << std::hex << reader.GetLastError();
    EXPECT_EQ(reader.GetIccProfile(without.path), nullptr);
    EXPECT_EQ(reader.GetLastError(), XP_E_IMAGE_ITEM_MISSING);
}

// Reads the file again with a reader of its own, so the answer comes from what was stored. Without
// a tree or a maker note it returns 0 and leaves hasIfd1 alone, so the caller must set that
// beforehand.
uint32_t MakerValue(const XpString& path, bool* hasIfd1)
{
    XpImageIoTiff reader;
    XpSharedPtr<XpTiffTagManager> tree = reader.GetTagManager(path);
    if (!tree || tree->GetMakerNoteIFD() == nullptr)
        return 0;
    *hasIfd1 = tree->GetIFD(1) != nullptr;
    return TExifTag::FindLong(*tree->GetMakerNoteIFD(), 0x2002);
}

TEST(XpImageIoTiffTest, StoresTheMakerNoteValueInPlaceOrInANewIfd0)
{
    for (bool withEntry : {true, false})
    {
        SCOPED_TRACE(withEntry ? "in place" : "new IFD0");
        XpTiffTagManager tree;
        BuildCameraTree(tree, !withEntry);
        XpTiffTagIFD* maker = tree.GetMakerNoteIFD();
        if (!withEntry)
            for (size_t i = 0; i < maker->GetEntryCount(); ++i)
                if (maker->GetEntry(i)->GetTag() == 0x2002)
                    maker->RemoveEntryAt(i);
        const std::vector<uint8_t> block = StoreTree(tree).bytes;
        const std::string native = MakeTempFolder() + "/camera.tif";
        WriteBytes(native, std::string(block.begin(), block.end()));
        const XpString path = XpFileSys::FromNative(native.c_str());

        XpImageIoTiff reader;
        // The value has its top bit set, so a path that treated it as signed or cut it to 16 bits
        // would show.
        EXPECT_EQ(reader.SetMakerNoteValue(path, 0xCAFE0042), XP_S_OK);
        bool hasIfd1 = false;
        EXPECT_EQ(MakerValue(path, &hasIfd1), 0xCAFE0042u);
        // A new IFD0 has to carry on the link to the next directory, or IFD1 would be lost.
        EXPECT_TRUE(hasIfd1);
        const size_t size = ReadBytes(native).size();
        // Overwriting the value leaves the length as it was. Without an entry there is nothing to
        // overwrite, and the file grows by the directory added at its end.
        if (withEntry)
            EXPECT_EQ(size, block.size());
        else
            EXPECT_GT(size, block.size());
    }
    XpImageIoTiff reader;
    const std::string missing = MakeTempFolder() + "/missing.tif";
    EXPECT_EQ(reader.SetMakerNoteValue(XpFileSys::FromNative(missing.c_str()), 1),
              XP_E_FILE_NOT_FOUND);
}

} // namespace
