/*
 * Recognises content that is already listed. Find looks for the path text first, then for the disk
 * identity, and gets an id from either. Add also keeps the keys under the id, because Remove is
 * given nothing else to find its entries by.
 */
#include "model/ContentKeyIndex.h"

#include "foundation/XpPathStatus.h"

FileIdentity ContentKeyIndex::IdentityOf(const XpString& path)
{
    const XpPathStatus status = XpGetPathStatus(path);
    FileIdentity identity;
    if (status.Exists())
    {
        identity.device = status.device;
        identity.inode = status.inode;
        identity.known = true;
    }
    return identity;
}

int ContentKeyIndex::Find(const XpString& path, const FileIdentity& identity) const
{
    auto byPath = byPath_.find(std::wstring(path.View()));
    if (byPath != byPath_.end())
    {
        return byPath->second;
    }
    // Files that could not be reached all carry the same default identity, so looking it up would
    // take them for one content.
    if (identity.known)
    {
        auto byIdentity = byIdentity_.find(identity);
        if (byIdentity != byIdentity_.end())
        {
            return byIdentity->second;
        }
    }
    return -1;
}

void ContentKeyIndex::Add(int id, const XpString& path, const FileIdentity& identity)
{
    Keys keys{std::wstring(path.View()), identity};
    byPath_.emplace(keys.path, id);
    if (identity.known)
    {
        byIdentity_.emplace(identity, id);
    }
    byId_[id] = std::move(keys);
}

void ContentKeyIndex::Remove(int id)
{
    auto found = byId_.find(id);
    if (found == byId_.end())
    {
        return;
    }
    auto byPath = byPath_.find(found->second.path);
    // Add leaves a taken path with its first id: if 1 and 2 share a path, removing 2 must not
    // erase the entry of 1.
    if (byPath != byPath_.end() && byPath->second == id)
    {
        byPath_.erase(byPath);
    }
    if (found->second.identity.known)
    {
        auto byIdentity = byIdentity_.find(found->second.identity);
        if (byIdentity != byIdentity_.end() && byIdentity->second == id)
        {
            byIdentity_.erase(byIdentity);
        }
    }
    byId_.erase(found);
}
