/*
 * Opens a movie group file together with the movie beside it, serves thumbnails from its groups
 * and writes changed trees back. Open parses the file into tree_ through a visitor and accepts it
 * only if the movie has the recorded size. Handles from GetGroup call back into LoadPicture, which
 * decodes from the open file or from memory, depending on state_. Closing saves a changed tree if
 * asked, then returns every member it uses to the closed state. Save writes a complete temporary
 * file before it renames it over the group file, so a failed write leaves the old file in place.
 */
#include "media/KfMoffStore.h"

#include <algorithm>
#include <new>
#include <string>

#include "foundation/XpFileOperation.h"
#include "foundation/XpFileSys.h"
#include "foundation/XpPath.h"
#include "foundation/XpPathStatus.h"
#include "media/MoffReadHeaderVisitor.h"
#include "media/MoffWriteVisitors.h"
#include "media/XpImageIoJpeg.h"

using namespace KfMoff;

namespace
{

// Groups of these kinds name their entries by id instead of by position.
constexpr uint32_t kKindsById[] = {6};

bool IsKindById(uint32_t kind)
{
    return std::find(std::begin(kKindsById), std::end(kKindsById), kind) != std::end(kKindsById);
}

// The extension of the stored movie name's last level. The name was written on another
// system, so '\' separates levels as well as '/': no part of it can lead the movie
// path out of the group file's folder.
XpString StoredExtension(const XpString& storedName)
{
    // The later of the two separators wins. In "DCIM\MOV001.MPG" the '\' is at 4, so start is 5
    // and the extension comes from "MOV001.MPG".
    const int start = std::max(storedName.ReverseFind(L'/'), storedName.ReverseFind(L'\\')) + 1;
    // A name that ends in a separator has no last level and so no extension.
    if (start >= storedName.GetLength())
        return XpString();
    return XpPathGetExtension(storedName.Mid(start));
}

// The path itself when it names a file, else a file of the folder whose name matches it
// without regard to case (memory cards mix "MOV001.MPG" and "mov001.moff"); else the path.
XpString FindFileIgnoringCase(const XpString& path)
{
    // The exact spelling is tried first, so where the file system holds two names that differ only
    // in case, the one asked for wins.
    if (XpGetPathStatus(path).IsFile())
        return path;
    const XpString folder = XpPathGetFolder(path);
    const XpString name = XpPathGetFileName(path);
    std::vector<std::string> names;
    // A path without a folder part refers to the current directory, which has to be listed as ".".
    if (XpFileSys::ListNames(folder.IsEmpty() ? "." : XpFileSys::Native(folder), &names) != 0)
        return path;
    for (const std::string& candidate : names)
    {
        const XpString wide = XpFileSys::FromNative(candidate.c_str());
        // The file test passes over a directory that happens to carry the matching name. The first
        // matching file in listing order is taken.
        if (wide.CompareNoCase(name.GetString()) == 0 &&
            XpGetPathStatus(XpPathCombine(folder, wide)).IsFile())
            return XpPathCombine(folder, wide);
    }
    return path;
}

bool MovieMatches(const XpString& moviePath, uint64_t storedSize)
{
    if (!XpGetPathStatus(moviePath).IsFile())
        return false;
    const int64_t size = XpGetFileSize(moviePath);
    // The sign is tested before the cast, because a negative result would turn into a huge
    // unsigned number and be compared as if it were a size.
    return size >= 0 && static_cast<uint64_t>(size) == storedSize;
}

// The entry a picture request names, or null.
const IndexNode* FindEntry(IndexList& list, uint32_t kind, int which)
{
    if (IsKindById(kind))
    {
        for (int i = 0; i < list.GetChildCount(); ++i)
        {
            // Ids are matched by value, not used as an index, so no range check is needed; an id
            // that is not in the list simply ends in null.
            if (list.GetChild(i).data.id == static_cast<uint32_t>(which))
                return &list.GetChild(i);
        }
        return nullptr;
    }
    if (which < 0 || which >= list.GetChildCount())
        return nullptr;
    return &list.GetChild(which);
}

// Decodes the JPEG at the offset the way every thumbnail is shown: sRGB and upright.
XpPixmap24NoHandle* DecodeJpeg(XpAbstractFile& file, int64_t offset)
{
    XpImageIoJpeg reader;
    return reader.LoadImageFromFile(file, offset, 1, nullptr, true, true, nullptr);
}

} // namespace

KfMoffStore::KfMoffStore() : tree_(MakeEmptyTree()) {}

KfMoffStore::~KfMoffStore()
{
    // Destroying the store drops unsaved changes. A caller who wants them kept must call Close
    // first and look at its result.
    CloseFile(false);
    for (XpWeakPtr<KfMoffGroup>& weak : groups_)
    {
        // Lock gives an empty pointer for handles that are already gone. Those still alive lose
        // their pointer to this store, which would otherwise dangle.
        if (XpSharedPtr<KfMoffGroup> group = weak.Lock())
            group->Detach();
    }
}

XpError KfMoffStore::ReadTree(XpFile& file)
{
    // The visitors report failures by throwing an XpError. It is caught here and returned as a
    // code, so callers of Open see no exception for a damaged file.
    try
    {
        ReadHeaderVisitor reader(file);
        tree_->Accept(reader);
    }
    catch (XpError code)
    {
        return code;
    }
    catch (const std::bad_alloc&)
    {
        return XP_E_OUT_OF_MEMORY;
    }
    return XP_S_OK;
}

XpError KfMoffStore::Open(const XpString& groupFilePath)
{
    CloseFile(false);
    XpSharedPtr<XpFile> file(new XpFile(groupFilePath));
    XpError err = file->Open(XP_FILE_READ);
    if (err != XP_S_OK)
        return err;
    err = ReadTree(*file);
    if (err != XP_S_OK)
        return err;
    const XpString folder = XpPathGetFolder(groupFilePath);
    const XpString title = XpPathGetFileTitle(groupFilePath);
    // The title comes from the group file and only the extension from the stored name. For
    // "mov001.moff" with the stored name "MOV001.MPG" the search is for "mov001.MPG", and a file
    // "MOV001.MPG" in that folder is found.
    const XpString movie = FindFileIgnoringCase(
        XpPathCombine(folder, title + StoredExtension(tree_->data.GetMovieName())));
    if (!MovieMatches(movie, tree_->data.GetMovieSize()))
        return XP_E_FILE_NOT_FOUND;
    // The members are set only after every check has passed. After a failure state_ stays kClosed,
    // so LoadPicture gives null even if tree_ already holds what was read.
    state_ = kOpen;
    moviePath_ = movie;
    groupFilePath_ = groupFilePath;
    file_ = file;
    return XP_S_OK;
}

XpSharedPtr<KfMoffGroup> KfMoffStore::GetGroup(int kind)
{
    GroupList& list = *tree_->child;
    for (int i = 0; i < list.GetChildCount(); ++i)
    {
        const GroupData& data = list.GetChild(i).data;
        if (data.kind != static_cast<uint32_t>(kind))
            continue;
        XpSharedPtr<KfMoffGroup> group(new KfMoffGroup(this, i, data.kind, data.values));
        // Handles that no longer exist are removed before the new one is added, so repeated calls
        // do not make the list grow without end.
        std::erase_if(groups_, [](const XpWeakPtr<KfMoffGroup>& weak) { return weak.Expired(); });
        groups_.push_back(XpWeakPtr<KfMoffGroup>(group));
        return group;
    }
    return XpSharedPtr<KfMoffGroup>();
}

XpPixmap24NoHandle* KfMoffStore::LoadPicture(uint32_t kind, int which)
{
    if (state_ == kClosed)
        return nullptr;
    GroupList& groups = *tree_->child;
    GroupNode* group = nullptr;
    for (int i = 0; i < groups.GetChildCount(); ++i)
    {
        if (groups.GetChild(i).data.kind == kind)
            group = &groups.GetChild(i);
    }
    if (!group || !group->child)
        return nullptr;
    const IndexNode* entry = FindEntry(*group->child, kind, which);
    if (!entry)
        return nullptr;
    // While the state is kOpen the pictures are read from the file on demand; otherwise they come
    // from the bodies held in the tree.
    return state_ == kOpen ? DecodeFromFile(*group->child, *entry) : DecodeFromMemory(*entry);
}

XpPixmap24NoHandle* KfMoffStore::DecodeFromFile(const IndexList& list, const IndexNode& entry)
{
    // Body offsets count from the position of their index list, not from the start of the file.
    // With the list at 200 and an offset of 64, the body header is at 264 and the JPEG follows it
    // directly.
    const int64_t bodyStart = list.position + static_cast<int64_t>(entry.data.bodyOffset);
    uint8_t header[kBodyHeaderSize];
    uint64_t got = 0;
    if (file_->Seek(bodyStart, XP_SEEK_BEGIN) != XP_S_OK ||
        file_->Read(header, sizeof header, &got) != XP_S_OK || got != sizeof header)
        return nullptr;
    // The type is stored with its lowest byte first, so the bytes 1, 2, 0, 0 give 513. Each byte
    // is widened before the shift, because shifting a plain int by 24 could run into its sign bit.
    const uint32_t type = uint32_t(header[0]) | uint32_t(header[1]) << 8 |
                          uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
    if (type != kBodyTypeJpeg)
        return nullptr;
    return DecodeJpeg(*file_, bodyStart + kBodyHeaderSize);
}

XpPixmap24NoHandle* KfMoffStore::DecodeFromMemory(const IndexNode& entry)
{
    if (!entry.body || entry.body->type != kBodyTypeJpeg || !entry.body->data)
        return nullptr;
    return DecodeJpeg(*entry.body->data, 0);
}

XpError KfMoffStore::Close()
{
    return CloseFile(true);
}

XpError KfMoffStore::CloseFile(bool save)
{
    XpError result = XP_S_OK;
    // This has to come before the reset below, since Save needs both the tree and the group file's
    // path. Without saving, a group file of size 0 is deleted, because it holds no content worth
    // keeping.
    if (state_ == kChanged)
    {
        if (save)
            result = Save();
        else if (XpGetFileSize(groupFilePath_) == 0)
            XpFileOperation::DeleteFile(groupFilePath_);
    }
    // The reset also runs when Save failed. The store is closed either way, and the returned code
    // is the only sign that the changes did not reach the file.
    tree_ = MakeEmptyTree();
    state_ = kClosed;
    moviePath_.Empty();
    groupFilePath_.Empty();
    file_.Reset();
    return result;
}

XpString KfMoffStore::MakeTempPath(const XpString& groupFilePath)
{
    if (groupFilePath.IsEmpty())
        return XpString();
    // The temporary file is placed in the group file's own folder, so the later rename stays
    // within one directory and does not have to cross file systems.
    const XpString base =
        XpPathCombine(XpPathGetFolder(groupFilePath), XpPathGetFileTitle(groupFilePath));
    // The names tried are ".mofb", then ".mof0", ".mof1" and so on. The one that succeeds is
    // created on the spot, which reserves it.
    for (int counter = -1; counter < INT32_MAX; ++counter)
    {
        XpString candidate = base;
        if (counter < 0)
            candidate += L".mofb";
        else
            candidate.AppendFormat(L".mof%d", counter);
        const XpError err = XpCreateNewFile(candidate);
        if (err == XP_S_OK)
            return candidate;
        // Only a name already taken is worth another try. Other errors, such as a folder that
        // cannot be written, would be the same for each name.
        if (err != XP_E_ALREADY_EXISTS)
            return XpString();
    }
    return XpString();
}

XpError KfMoffStore::WriteTree(const XpString& path)
{
    XpFile file(path);
    XpError err = file.Open(XP_FILE_WRITE);
    if (err != XP_S_OK)
        return err;
    try
    {
        // The order of the four passes matters. The total header size has to be known before
        // offsets can be assigned, and the offsets must be in the tree before the headers that
        // contain them are written. The bodies follow the headers in the file.
        HeaderSizeCounter counter;
        tree_->Accept(counter);
        WriteOffsetVisitor offsets(counter.GetTotal());
        tree_->Accept(offsets);
        WriteHeaderVisitor headers(file);
        tree_->Accept(headers);
        WriteBodyVisitor bodies(file);
        tree_->Accept(bodies);
    }
    catch (XpError code)
    {
        file.Close();
        return code;
    }
    catch (const std::bad_alloc&)
    {
        file.Close();
        return XP_E_OUT_OF_MEMORY;
    }
    // The new file must be on the disk before it takes the group file's name.
    err = file.Flush();
    // The file is closed even when the flush failed, and the flush error, being the earlier one,
    // is the one reported.
    const XpError closed = file.Close();
    return err != XP_S_OK ? err : closed;
}

XpError KfMoffStore::Save()
{
    const XpString temp = MakeTempPath(groupFilePath_);
    if (temp.IsEmpty())
        return XP_E_CANNOT_READ; // no temporary name could be made
    XpError err = WriteTree(temp);
    // The read-only mark is cleared only once the new content is completely written, so a failed
    // write does not change the group file's attributes.
    if (err == XP_S_OK && XpGetPathStatus(groupFilePath_).IsFile() &&
        XpFileOperation::IsReadOnly(groupFilePath_))
        err = XpFileOperation::ClearReadOnly(groupFilePath_);
    if (err == XP_S_OK)
    {
        const std::string from = XpFileSys::Native(temp);
        if (const int failure = XpFileSys::Rename(from, XpFileSys::Native(groupFilePath_)))
            err = XpFileSys::ErrorOf(failure, from);
    }
    // After a successful rename the temporary name no longer exists, so this removes only what a
    // failed attempt left behind.
    if (XpGetPathStatus(temp).IsFile())
        XpFileOperation::DeleteFile(temp);
    return err;
}
