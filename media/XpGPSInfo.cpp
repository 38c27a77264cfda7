/*
 * Carries the GPS record between an IFD and the element members. Reading clears every element and
 * then sets those whose entries are present and long enough; writing makes entries for the set
 * elements only. Most tags are handled by loops over three tag tables, and the RefOf, RationalOf
 * and Rational3Of look-ups lead from a tag to its member. The loops use the look-up's result
 * without a null test, so every tag in a table must have a case in the matching switch.
 */
#include "media/XpGPSInfo.h"

#include <cstring>
#include <memory>
#include <new>

#include "media/XpTiffTagData.h"
#include "media/XpTiffTagIFD.h"

namespace
{

// Tag 5 is left out although RefOf knows it: it is a BYTE holding a number, not a letter, and is
// read and written separately.
const uint16_t kRefTags[] = {1, 3, 9, 10, 12, 14, 16, 19, 21, 23, 25};
const uint16_t kRationalTags[] = {6, 13, 15, 11, 17, 24, 26};
const uint16_t kRational3Tags[] = {2, 4, 7, 20, 22};

// Bytes of an entry's data, reading 0 beyond its end, so no fixed-position read of a
// short entry leaves its array.
class EntryBytes
{
public:
    // Keeps the entry's own pointer, so the entry must outlive this object.
    explicit EntryBytes(const XpTiffTagDataBase& entry)
        : data(entry.GetBytes()), size(entry.GetDataSize())
    {
    }
    uint8_t Byte(uint32_t at) const { return at < size ? data[at] : 0; }
    // The lower byte comes first: 0x34 0x12 gives 0x1234.
    uint16_t Word16(uint32_t at) const { return uint16_t(Byte(at) | Byte(at + 1) << 8); }
    uint32_t Word32(uint32_t at) const
    {
        // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return uint32_t(Byte(at)) | uint32_t(Byte(at + 1)) << 8 | uint32_t(Byte(at + 2)) << 16 |
               uint32_t(Byte(at + 3)) << 24;
    }
    XpStringA Text() const
    {
        const char* text = reinterpret_cast<const char*>(data);
        // Stops at the first NUL or at the entry's end, so a text stored without a NUL is not read
        // past its data.
        return XpStringA(text, int(strnlen(text, size)));
    }

private:
    const uint8_t* data;
    uint32_t size;
};

} // namespace

XpGPSRef* XpGPSInfo::RefOf(uint16_t tag)
{
    // Shares the const version's switch. Casting const away is allowed here because this object is
    // itself not const.
    return const_cast<XpGPSRef*>(static_cast<const XpGPSInfo*>(this)->RefOf(tag));
}
const XpGPSRef* XpGPSInfo::RefOf(uint16_t tag) const
{
    switch (tag)
    {
    case 1:
        return &GPSLatitudeRef;
    case 3:
        return &GPSLongitudeRef;
    case 5:
        return &GPSAltitudeRef;
    case 9:
        return &GPSStatus;
    case 10:
        return &GPSMeasureMode;
    case 12:
        return &GPSSpeedRef;
    case 14:
        return &GPSTrackRef;
    case 16:
        return &GPSImgDirectionRef;
    case 19:
        return &GPSDestLatitudeRef;
    case 21:
        return &GPSDestLongitudeRef;
    case 23:
        return &GPSDestBearingRef;
    case 25:
        return &GPSDestDistanceRef;
    default:
        return nullptr;
    }
}

XpGPSRational* XpGPSInfo::RationalOf(uint16_t tag)
{
    return const_cast<XpGPSRational*>(static_cast<const XpGPSInfo*>(this)->RationalOf(tag));
}
const XpGPSRational* XpGPSInfo::RationalOf(uint16_t tag) const
{
    switch (tag)
    {
    case 6:
        return &GPSAltitude;
    case 11:
        return &GPSDOP;
    case 13:
        return &GPSSpeed;
    case 15:
        return &GPSTrack;
    case 17:
        return &GPSImgDirection;
    case 24:
        return &GPSDestBearing;
    case 26:
        return &GPSDestDistance;
    default:
        return nullptr;
    }
}

XpGPSRational3* XpGPSInfo::Rational3Of(uint16_t tag)
{
    return const_cast<XpGPSRational3*>(static_cast<const XpGPSInfo*>(this)->Rational3Of(tag));
}
const XpGPSRational3* XpGPSInfo::Rational3Of(uint16_t tag) const
{
    switch (tag)
    {
    case 2:
        return &GPSLatitude;
    case 4:
        return &GPSLongitude;
    case 7:
        return &GPSTimeStamp;
    case 20:
        return &GPSDestLatitude;
    case 22:
        return &GPSDestLongitude;
    default:
        return nullptr;
    }
}

void XpGPSInfo::Clear()
{
    // Must list every element, as ReadFromIFD relies on it: one left out would keep the value of
    // the previous record when the new one lacks that tag. The call is virtual, so the two
    // XpGPSUndef elements also drop their bytes.
    XpGPSElement* all[] = {&GPSVersionID,       &GPSLatitudeRef,
                           &GPSLatitude,        &GPSLongitudeRef,
                           &GPSLongitude,       &GPSAltitudeRef,
                           &GPSAltitude,        &GPSTimeStamp,
                           &GPSSatellites,      &GPSStatus,
                           &GPSMeasureMode,     &GPSDOP,
                           &GPSSpeedRef,        &GPSSpeed,
                           &GPSTrackRef,        &GPSTrack,
                           &GPSImgDirectionRef, &GPSImgDirection,
                           &GPSMapDatum,        &GPSDestLatitudeRef,
                           &GPSDestLatitude,    &GPSDestLongitudeRef,
                           &GPSDestLongitude,   &GPSDestBearingRef,
                           &GPSDestBearing,     &GPSDestDistanceRef,
                           &GPSDestDistance,    &GPSProcessingMethod,
                           &GPSAreaInformation, &GPSDateStamp,
                           &GPSDifferential};
    for (XpGPSElement* element : all)
        element->Clear();
}

void XpGPSInfo::ReadFromIFD(const XpTiffTagIFD& ifd)
{
    Clear();
    if (const XpTiffTagDataBase* e = ifd.FindTag(0, false))
    {
        EntryBytes b(*e);
        // There is no test of the count; a shorter entry gives 0 for the missing bytes, so 2, 3
        // alone becomes 2, 3, 0, 0.
        GPSVersionID.Set(b.Byte(0), b.Byte(1), b.Byte(2), b.Byte(3));
    }
    if (const XpTiffTagDataBase* e = ifd.FindTag(5, false))
    {
        // An entry of another type, or an empty one, still sets the element, with the value 0.
        // Only a missing entry leaves it unset.
        const bool isByte = e->GetType() == XP_TIFF_BYTE && e->GetCount() >= 1;
        GPSAltitudeRef.Set(isByte ? e->GetBytes()[0] : 0);
    }
    for (uint16_t tag : kRefTags)
    {
        const XpTiffTagDataBase* e = ifd.FindTag(tag, false);
        // Only the first character is kept: "N" is held as 78. A byte above 127 becomes negative
        // here, and WriteRefAscii gets the same byte back by masking.
        if (e && e->GetCount() >= 1)
            RefOf(tag)->Set(static_cast<int8_t>(EntryBytes(*e).Byte(0)));
    }
    for (uint16_t tag : kRationalTags)
    {
        const XpTiffTagDataBase* e = ifd.FindTag(tag, false);
        if (e && e->GetCount() >= 1)
        {
            EntryBytes b(*e);
            // Numerator, then denominator, 4 bytes each. The type is not tested, so an entry with
            // a single 4-byte value gives a denominator of 0.
            RationalOf(tag)->Set(b.Word32(0), b.Word32(4));
        }
    }
    for (uint16_t tag : kRational3Tags)
    {
        const XpTiffTagDataBase* e = ifd.FindTag(tag, false);
        // Three pairs take 24 bytes. With only one or two values the element stays unset rather
        // than being partly filled.
        if (e && e->GetCount() >= 3)
        {
            EntryBytes b(*e);
            Rational3Of(tag)->Set(b.Word32(0), b.Word32(4), b.Word32(8), b.Word32(12), b.Word32(16),
                                  b.Word32(20));
        }
    }
    if (const XpTiffTagDataBase* e = ifd.FindTag(8, false))
        GPSSatellites.Set(EntryBytes(*e).Text().GetString());
    if (const XpTiffTagDataBase* e = ifd.FindTag(18, false))
        GPSMapDatum.Set(EntryBytes(*e).Text().GetString());
    // All bytes are taken, including the character-code prefix and any NUL, so that WriteToIFD can
    // put them back unchanged.
    if (const XpTiffTagDataBase* e = ifd.FindTag(27, false))
        GPSProcessingMethod.SetBytes(e->GetBytes(), e->GetDataSize());
    if (const XpTiffTagDataBase* e = ifd.FindTag(28, false))
        GPSAreaInformation.SetBytes(e->GetBytes(), e->GetDataSize());
    if (const XpTiffTagDataBase* e = ifd.FindTag(29, false))
        GPSDateStamp.Set(EntryBytes(*e).Text().GetString());
    if (const XpTiffTagDataBase* e = ifd.FindTag(30, false); e && e->GetCount() >= 1)
        GPSDifferential.Set(EntryBytes(*e).Word16(0));
}

namespace
{

// Each writer makes one entry, or reports that it could not.
bool Insert(XpTiffTagIFD&, int result)
{
    // A negative result means that the entry was not made.
    return result >= 0;
}

bool WriteRefAscii(XpTiffTagIFD& ifd, uint16_t tag, const XpGPSRef& ref)
{
    uint16_t value = 0;
    ref.Get(&value);
    // The mask takes the character back out of the 16-bit value: 0xFFC3 gives 0xC3. The count of 2
    // passed below includes the closing NUL.
    const char text[2] = {static_cast<char>(value & 0xFF), 0};
    return Insert(ifd, ifd.SetAscii(tag, text, 2));
}

bool WriteRational3(XpTiffTagIFD& ifd, uint16_t tag, const XpGPSRational3& value)
{
    std::unique_ptr<XpTiffTagRational> entry(new (std::nothrow) XpTiffTagRational(tag, 3));
    // Memory can fail for the entry itself or for its values; in the second case the unique_ptr
    // frees the entry on return.
    if (!entry || !entry->Values())
        return false;
    XpTiffRational* v = entry->Values();
    value.Get(&v[0].numerator, &v[0].denominator, &v[1].numerator, &v[1].denominator,
              &v[2].numerator, &v[2].denominator);
    // release() gives the entry up before the call is made, so from here on it belongs to the IFD
    // and must not be used or freed in this function.
    return Insert(ifd, ifd.InsertOrReplace(entry.release()));
}

bool WriteRational(XpTiffTagIFD& ifd, uint16_t tag, const XpGPSRational& value)
{
    // Get leaves its outputs alone for an unset element, so they start at 0.
    uint32_t num = 0, den = 0;
    value.Get(&num, &den);
    return Insert(ifd, ifd.SetRational(tag, num, den));
}

bool WriteText(XpTiffTagIFD& ifd, uint16_t tag, const XpStringA& text)
{
    // The count includes the closing NUL: "WGS-84" has 6 characters and is written with a count of
    // 7.
    return Insert(ifd, ifd.SetAscii(tag, text.GetString(), text.GetLength() + 1));
}

} // namespace

// `ok` links the steps: after the first failure no further entry is made, but those already made
// stay in the IFD. An unset element is skipped, which leaves an entry the IFD already has for that
// tag as it is. Any failure is reported as XP_E_OUT_OF_MEMORY.
XpError XpGPSInfo::WriteToIFD(XpTiffTagIFD& ifd) const
{
    bool ok = true;
    if (ok && GPSVersionID.IsSet())
    {
        uint8_t v[4];
        GPSVersionID.Get(v);
        // Built by hand because the entry holds four bytes, where the SetByte call used for tag 5
        // passes only one value.
        std::unique_ptr<XpTiffTagByte> entry(new (std::nothrow) XpTiffTagByte(0, 4));
        ok = entry && entry->Values();
        if (ok)
        {
            std::memcpy(entry->Values(), v, 4);
            ok = Insert(ifd, ifd.InsertOrReplace(entry.release()));
        }
    }
    if (ok && GPSAltitudeRef.IsSet())
    {
        uint16_t value = 0;
        GPSAltitudeRef.Get(&value);
        // Written as a number, unlike the other references, which become a one-letter text.
        ok = Insert(ifd, ifd.SetByte(5, static_cast<uint8_t>(value)));
    }
    for (uint16_t tag : kRefTags)
    {
        // `ok` is tested first, so after a failure the rest of the loop does nothing.
        if (ok && RefOf(tag)->IsSet())
            ok = WriteRefAscii(ifd, tag, *RefOf(tag));
    }
    for (uint16_t tag : kRationalTags)
    {
        if (ok && RationalOf(tag)->IsSet())
            ok = WriteRational(ifd, tag, *RationalOf(tag));
    }
    for (uint16_t tag : kRational3Tags)
    {
        if (ok && Rational3Of(tag)->IsSet())
            ok = WriteRational3(ifd, tag, *Rational3Of(tag));
    }
    if (ok && GPSSatellites.IsSet())
        ok = WriteText(ifd, 8, GPSSatellites.GetBytes());
    if (ok && GPSMapDatum.IsSet())
        ok = WriteText(ifd, 18, GPSMapDatum.GetBytes());
    if (ok && GPSProcessingMethod.IsSet())
        ok = Insert(ifd, ifd.SetUndefined(27, GPSProcessingMethod.GetBytes(),
                                          GPSProcessingMethod.GetByteCount()));
    if (ok && GPSAreaInformation.IsSet())
        ok = Insert(ifd, ifd.SetUndefined(28, GPSAreaInformation.GetBytes(),
                                          GPSAreaInformation.GetByteCount()));
    // The array is always terminated and holds at most 10 characters, so a full date is written
    // with a count of 11.
    if (ok && GPSDateStamp.IsSet())
        ok = WriteText(ifd, 29, XpStringA(GPSDateStamp.GetBytes()));
    if (ok && GPSDifferential.IsSet())
    {
        uint16_t value = 0;
        GPSDifferential.Get(&value);
        ok = Insert(ifd, ifd.SetShort(30, value));
    }
    return ok ? XP_S_OK : XP_E_OUT_OF_MEMORY;
}
