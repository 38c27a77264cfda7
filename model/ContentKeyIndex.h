#pragma once
// What makes two added files the same content: the same path text, or the same file on
// disk (device and inode), whichever name reaches it: another spelling on a card that
// folds case, a hard link, a symbolic link. Each listed content's keys are kept from
// when it was added, so the test for a new file is two hash lookups, not a walk over
// the list with a look at the disk for every listed file.
//
// The index has no lock; the content manager guards it with its list lock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/XpString.h"

struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    bool known = false;

    bool operator==(const FileIdentity& other) const = default;
};

class ContentKeyIndex
{
public:
    // The identity of the file the path reaches (links followed); unknown when the
    // file cannot be reached.
    static FileIdentity IdentityOf(const XpString& path);

    // The id of the listed content with this path or identity, or -1.
    int Find(const XpString& path, const FileIdentity& identity) const;
    // Keys of a content that passed Find. A key that is taken stays with its owner.
    void Add(int id, const XpString& path, const FileIdentity& identity);
    bool Has(int id) const { return byId_.count(id) != 0; }
    // Forgets the keys of a content; an unknown id changes nothing.
    void Remove(int id);

private:
    struct IdentityHash
    {
        std::size_t operator()(const FileIdentity& identity) const
        {
            return std::hash<uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ULL ^ identity.device);
        }
    };
    struct Keys
    {
        std::wstring path;
        FileIdentity identity;
    };

    std::unordered_map<std::wstring, int> byPath_;
    std::unordered_map<FileIdentity, int, IdentityHash> byIdentity_;
    std::unordered_map<int, Keys> byId_;
};
