/*
 * Drives the TIFF tag code with arbitrary bytes and aborts on the first broken invariant. One path
 * loads the bytes in three modes, walks the tree, runs the queries, and then stores, reloads and
 * stores again to compare the results. The other applies the in-place edits to fresh copies and
 * watches the length. Input that does not load is a normal outcome and ends that mode's round
 * quietly.
 */
#include "TiffFuzzOne.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/XpMemoryFile.h"
#include "media/TExifTag.h"
#include "media/XpGPSInfo.h"
#include "media/XpTiffInPlace.h"
#include "media/XpTiffTagDataIFD.h"
#include "media/XpTiffTagIFD.h"
#include "media/XpTiffTagManager.h"

namespace
{

// Aborts instead of returning an error, because a fuzzer records a crash as a finding; the line
// tells which check failed.
void Fail(int line)
{
    std::fprintf(stderr, "tag fuzz invariant broken at line %d\n", line);
    std::abort();
}

// A macro rather than a function, so that __LINE__ is the line of the check itself. Unlike assert,
// it stays active in release builds.
#define Check(condition)                                                                           \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            Fail(__LINE__);                                                                        \
    } while (0)

std::vector<uint8_t> Contents(XpMemoryFile& file)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.GetBufferConst());
    return bytes ? std::vector<uint8_t>(bytes, bytes + file.GetSize()) : std::vector<uint8_t>();
}

void Walk(const XpTiffTagIFD& ifd, int depth)
{
    // Bounds the recursion: a tree that nests 64 levels deep, or leads back into itself, fails
    // here instead of exhausting the stack.
    Check(depth < 64);
    for (size_t i = 0; i < ifd.GetEntryCount(); ++i)
    {
        const XpTiffTagDataBase* entry = ifd.GetEntry(i);
        entry->ToString(0);
        entry->ToString(entry->GetCount());
        // The cast below is valid for pointer entries alone, so the type has to be tested first.
        if (entry->GetType() != XP_TIFF_IFD_POINTER)
            continue;
        const auto* pointer = static_cast<const XpTiffTagDataIFD*>(entry);
        for (size_t c = 0; c < pointer->GetChildCount(); ++c)
            Walk(*pointer->GetChild(c), depth + 1);
    }
}

std::vector<uint8_t> Store(XpTiffTagManager& manager)
{
    XpMemoryFile out;
    const uint32_t written = manager.Store(out);
    Check(written == uint64_t(out.GetSize()));
    return Contents(out);
}

void LoadAndStore(const uint8_t* data, size_t size, int mode)
{
    XpMemoryFile file;
    file.Write(data, size);
    // Writing leaves the position behind the data; loading has to start at the TIFF header.
    file.Seek(0, XP_SEEK_BEGIN);
    XpTiffTagManager manager;
    if (!manager.Load(file, mode))
        return;
    for (size_t k = 0; manager.GetIFD(k); ++k)
        Walk(*manager.GetIFD(k), 0);
    if (const XpTiffTagIFD* gpsIfd = manager.GetGPSIFD())
    {
        XpGPSInfo gps;
        gps.ReadFromIFD(*gpsIfd);
        // Whatever GPS values were read, however odd, must be writable into an empty IFD.
        XpTiffTagIFD rewritten;
        Check(gps.WriteToIFD(rewritten) == XP_S_OK);
    }
    bool matches = false;
    manager.CheckMakerNoteDate(&matches);
    manager.IsMakerTag4096Set();
    manager.IsAdobeRGB();
    if (manager.GetIFD(0))
        TExifTag::FindAsciiString(*manager.GetIFD(0), 306, true);
    std::unique_ptr<XpTiffTagManager> clone(manager.Clone());
    Check(clone != nullptr);
    if (manager.CanStore() != XP_S_OK)
    {
        // When CanStore refuses a tree, Store must agree and leave the output empty rather than
        // half written.
        Check(Store(manager).empty());
        return;
    }
    // What the writer produces must load whole and store to the very same bytes.
    const std::vector<uint8_t> first = Store(manager);
    // The plain layout is the 8-byte TIFF header followed by the IFDs with all they hold. The sum
    // is kept in 64 bits so that a huge tree cannot wrap around and match by accident.
    uint64_t natural = 8;
    for (size_t k = 0; manager.GetIFD(k); ++k)
        natural += manager.GetIFD(k)->GetSize64(true);
    const uint64_t expected = manager.GetStoreSize();
    if (expected == 0)
        return; // beyond 32-bit offsets
    Check(first.size() == expected);
    // Only another maker's note, which keeps its offset, changes the plain layout.
    Check(manager.GetForeignMakerNoteOffset() != 0 || expected == natural);
    XpMemoryFile again;
    again.Write(first.data(), first.size());
    again.Seek(0, XP_SEEK_BEGIN);
    XpTiffTagManager reloaded;
    Check(reloaded.Load(again, mode));
    if (mode != XP_TIFF_LOAD_NORMAL)
        return; // the raw-file modes read maker notes in ways a JPEG tree is never written
    // A block from our own writer has nothing damaged or cut off, so an incomplete load points to
    // a fault in the writer or the reader.
    Check(reloaded.IsComplete());
    // Comparing the second store with the first shows that loading lost and reordered nothing the
    // writer puts out.
    Check(Store(reloaded) == first);
}

void EditInPlace(const uint8_t* data, size_t size)
{
    const XpDateTime date(2010, 12, 24, 18, 30, 5);
    // Each operation starts from the original bytes, so an edit cannot hide or cause the failure
    // of a later one. Case 4 is the exception and runs three calls on one copy.
    for (int operation = 0; operation < 5; ++operation)
    {
        XpMemoryFile file;
        file.Write(data, size);
        bool matches = false;
        switch (operation)
        {
        case 0:
            XpTiffInPlaceRotateOrientation(file, 0, 1);
            break;
        case 1:
            XpTiffInPlaceRemoveGPSPointer(file, 0);
            break;
        case 2:
            XpTiffInPlaceSetDateTime(file, 0, date, false);
            break;
        case 3:
            XpTiffInPlaceSetMakerNoteValue(file, 0, 7, false);
            break;
        case 4:
            XpTiffInPlaceCheckMakerNoteDate(file, 0, &matches);
            XpTiffInPlaceSetDateTimeOriginal(file, 0, date);
            XpTiffInPlaceSetMakerPreview(file, 1, 2);
            break;
        }
        // The edits' results are ignored, since most inputs lack the tag in question; what counts
        // is that the block neither grew nor shrank.
        Check(uint64_t(file.GetSize()) == size);
    }
}

} // namespace

void TiffFuzzOne(const uint8_t* data, size_t size)
{
    for (int mode = 0; mode < 3; ++mode)
        LoadAndStore(data, size, mode);
    // The loader gets empty input too, but the edits are run only on a block with at least one
    // byte.
    if (size > 0)
        EditInPlace(data, size);
}
