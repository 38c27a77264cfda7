/*
 * Builds TIFF blocks in two independent ways. TiffBytes appends numbers and text by hand in a
 * chosen byte order, its methods returning the builder so that calls chain. BuildCameraTree
 * instead fills the library's own tag tree, which StoreTree turns into bytes. Either result can be
 * wrapped by ExifBlockInJpeg or opened as a memory file.
 */
#include "TiffTestData.h"

#include <cstring>

#include "foundation/XpAbstractFile.h"
#include "media/XpGPSInfo.h"
#include "media/XpTiffTagData.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

TiffBytes& TiffBytes::Header(uint32_t ifd0Offset, uint16_t magic)
{
    // The byte order mark reads the same in both orders; the numbers after it follow the order it
    // announces.
    Text(bigEndian ? "MM" : "II");
    U16(magic);
    return U32(ifd0Offset);
}

TiffBytes& TiffBytes::U8(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

TiffBytes& TiffBytes::U16(uint16_t value)
{
    if (bigEndian)
        return U8(uint8_t(value >> 8)).U8(uint8_t(value));
    return U8(uint8_t(value)).U8(uint8_t(value >> 8));
}

TiffBytes& TiffBytes::U32(uint32_t value)
{
    if (bigEndian)
        return U16(uint16_t(value >> 16)).U16(uint16_t(value));
    // Built from U16, which orders the bytes within each half: 0x12345678 becomes 78 56 34 12 here
    // and 12 34 56 78 in big-endian order.
    return U16(uint16_t(value)).U16(uint16_t(value >> 16));
}

TiffBytes& TiffBytes::Text(const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

TiffBytes& TiffBytes::Raw(const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

TiffBytes& TiffBytes::Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    // The value is written as one 32-bit number. A big-endian SHORT of 6 therefore has to be
    // passed as 0x00060000, because TIFF puts short values at the left of the field; in
    // little-endian order plain 6 is right.
    return U16(tag).U16(type).U32(count).U32(value);
}

TiffBytes& TiffBytes::InlineEntry(uint16_t tag, uint16_t type, uint32_t count,
                                  const std::vector<uint8_t>& value)
{
    U16(tag).U16(type).U32(count);
    std::vector<uint8_t> field(value);
    // Pads with zeros on the right, and cuts anything beyond four bytes, so that the entry keeps
    // its 12 bytes. The bytes are not swapped for the byte order.
    field.resize(4, 0);
    return Raw(field);
}

TiffBytes& TiffBytes::PadTo(size_t size)
{
    // Never shortens: a block already past `size` stays as it is.
    if (bytes.size() < size)
        bytes.resize(size, 0);
    return *this;
}

// Overwrites four bytes that must already exist, typically an offset known only after later parts
// were laid out. In big-endian order the lowest byte goes to at + 3.
void TiffBytes::Patch32(size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (bigEndian ? 3 - i : i)] = uint8_t(value >> (8 * i));
}

TiffMemoryFile::TiffMemoryFile(const std::vector<uint8_t>& bytes, int64_t position)
{
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    file.Seek(position, XP_SEEK_BEGIN);
}

std::vector<uint8_t> TiffFileBytes(XpMemoryFile& file)
{
    const auto* data = reinterpret_cast<const uint8_t*>(file.GetBufferConst());
    return data ? std::vector<uint8_t>(data, data + file.GetSize()) : std::vector<uint8_t>();
}

StoredBlock StoreTree(XpTiffTagManager& manager)
{
    XpMemoryFile out;
    StoredBlock stored;
    // Store has to run before the bytes are taken. Its return value is kept apart so that a test
    // can compare it with the real length.
    stored.reported = manager.Store(out);
    stored.bytes = TiffFileBytes(out);
    return stored;
}

namespace
{

// Hangs an empty IFD under `parent` behind a pointer entry and returns that IFD. Callers fill it
// afterwards, through the pointer, while it is already part of the tree.
XpTiffTagIFD* AddPointer(XpTiffTagIFD& parent, uint16_t tag)
{
    auto* pointer = new XpTiffTagDataIFD(tag);
    auto* child = new XpTiffTagIFD;
    pointer->AddChild(child);
    parent.InsertOrReplace(pointer);
    return child;
}

void SetRationals(XpTiffTagIFD& ifd, uint16_t tag, std::initializer_list<XpTiffRational> values)
{
    auto* entry = new XpTiffTagRational(tag, uint32_t(values.size()));
    // The entry was created with exactly this many values, so the copy fills it and no more.
    std::memcpy(entry->Values(), values.begin(), values.size() * sizeof(XpTiffRational));
    ifd.InsertOrReplace(entry);
}

} // namespace

void FillCameraGps(XpGPSInfo& gps)
{
    gps.GPSVersionID.Set(2, 3, 0, 0);
    gps.GPSLatitudeRef.Set('N');
    // Numerator and denominator pairs: 35/1 degrees, 39/1 minutes and 2916/100 = 29.16 seconds.
    gps.GPSLatitude.Set(35, 1, 39, 1, 2916, 100);
    gps.GPSLongitudeRef.Set('E');
    gps.GPSLongitude.Set(139, 1, 44, 1, 2886, 100);
    // In EXIF a reference of 1 means below sea level; the altitude itself stays positive, 425/10 =
    // 42.5 m.
    gps.GPSAltitudeRef.Set(1);
    gps.GPSAltitude.Set(425, 10);
    gps.GPSTimeStamp.Set(5, 1, 4, 1, 3, 1);
    gps.GPSMapDatum.Set("WGS-84");
    gps.GPSDateStamp.Set("2009:03:07");
    // EXIF puts an 8-byte character code before the text: "ASCII" with three zeros, then "GPS"
    // without a terminator, 11 bytes in all.
    static const uint8_t method[] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'G', 'P', 'S'};
    gps.GPSProcessingMethod.SetBytes(method, sizeof method);
}

void BuildCameraTree(XpTiffTagManager& manager, bool bigEndian)
{
    manager.Create();
    manager.SetBigEndian(bigEndian);
    auto* ifd0 = new XpTiffTagIFD;
    // The root's children are the top-level IFDs in file order, so IFD0 must be added before IFD1
    // further down.
    manager.GetRootEntry()->AddChild(ifd0);
    // Inserted out of tag order on purpose: the writer sorts.
    XpTiffTagIFD* exif = AddPointer(*ifd0, XP_TAG_EXIF_IFD);
    ifd0->SetAscii(271, "VEMO");
    ifd0->SetAscii(272, "Trailcam X100");
    ifd0->SetShort(274, 6);
    ifd0->SetRational(282, 72, 1);
    ifd0->SetRational(283, 72, 1);
    ifd0->SetShort(296, 2);
    ifd0->SetAscii(306, "2009:03:07 14:05:09");
    XpTiffTagIFD* gpsIfd = AddPointer(*ifd0, XP_TAG_GPS_IFD);

    SetRationals(*exif, 33434, {{1, 250}});
    SetRationals(*exif, 33437, {{28, 10}});
    exif->SetShort(34855, 200);
    static const uint8_t version[] = {'0', '2', '3', '0'};
    exif->SetUndefined(36864, version, 4);
    exif->SetAscii(36867, "2009:03:07 14:05:09");
    exif->SetShort(40961, 1);
    // Exposure bias can be negative, here -1/3, hence the signed rational type.
    auto* bias = new XpTiffTagSRational(37380, 1);
    bias->Values()[0] = {-1, 3};
    exif->InsertOrReplace(bias);
    XpTiffTagIFD* interop = AddPointer(*exif, XP_TAG_INTEROP_IFD);
    interop->SetAscii(1, "R98");
    interop->SetUndefined(2, version, 4);

    XpTiffTagIFD* maker = AddPointer(*exif, XP_TAG_MAKER_NOTE);
    maker->hasMakerHeader = true;
    maker->makerHeaderKind = 0;
    maker->SetLong(8194, 0x12345678);
    std::vector<uint8_t> makerDate(72, 0);
    // 20 bytes are the 19 characters of the date and its terminating zero. They take up bytes 6 to
    // 25 of the 72, and the text equals DateTimeOriginal above.
    std::memcpy(makerDate.data() + 6, "2009:03:07 14:05:09", 20);
    maker->SetUndefined(12288, makerDate.data(), uint32_t(makerDate.size()));
    static const uint8_t variant[] = {1, 0, 0, 0, 0};
    maker->SetUndefined(4096, variant, sizeof variant);
    XpTiffTagIFD* makerSub = AddPointer(*maker, XP_TAG_MAKER_SUB_IFD);
    makerSub->SetShort(1, 7);
    makerSub->SetAscii(2, "serial 0042");

    XpGPSInfo gps;
    FillCameraGps(gps);
    gps.WriteToIFD(*gpsIfd);

    auto* ifd1 = new XpTiffTagIFD;
    manager.GetRootEntry()->AddChild(ifd1);
    ifd1->SetShort(259, 6);
    ifd1->SetRational(282, 72, 1);
    ifd1->SetRational(283, 72, 1);
    ifd1->SetShort(296, 2);
    ifd1->SetLong(513, 0); // set once the block's size is known
    ifd1->SetLong(514, 0);
}

std::vector<uint8_t> ExifBlockInJpeg(const std::vector<uint8_t>& block)
{
    // The segment length counts its own two bytes and the six of "Exif\0\0", but not the marker: a
    // 100-byte block gives 108, stored as 00 6C. The field has 16 bits, so a block may have at
    // most 65527 bytes.
    const size_t length = 2 + 6 + block.size();
    const uint8_t header[] = {
        0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    // Sized once and filled with memcpy: gcc 12 -O2 misreads vector::insert here.
    std::vector<uint8_t> file(sizeof header + block.size() + 2);
    std::memcpy(file.data(), header, sizeof header);
    if (!block.empty())
        std::memcpy(file.data() + sizeof header, block.data(), block.size());
    // The two bytes reserved at the end take the EOI marker.
    file[file.size() - 2] = 0xFF;
    file[file.size() - 1] = 0xD9;
    return file;
}
