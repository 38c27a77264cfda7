#pragma once
// A folder on disk: enumeration of its entries as new XpDir / XpFile objects, its
// times and attributes, and the space and block size of the file system holding it.
// Entries come in a fixed order (names without regard to case, then exactly), not in
// the arbitrary order the file system keeps them.

#include <memory>
#include <string>
#include <vector>

#include "foundation/XpAbstractDir.h"

class XpDir : public XpAbstractDir
{
public:
    explicit XpDir(const XpString& path);
    ~XpDir() override;

    // The last level without what follows its last dot ("2008.05" gives "2008").
    XpString GetName() const override;
    // The creation time is the birth time where the file system keeps one.
    XpError GetTimes(XpDateTime* creation, XpDateTime* modification, XpDateTime* access) override;
    bool IsReadOnly() override;
    bool IsHidden() override;

    XpError BeginEnum(int filter, const XpString& pattern) override;
    XpSharedPtr<XpAbstractFSObj> NextEntry() override;
    // XP_E_INVALID_STATE when no enumeration runs.
    XpError EndEnum() override;

    // Bytes; -1 when the file system cannot be asked.
    virtual int64_t GetTotalSpace();
    virtual int64_t GetUsedSpace();
    virtual int64_t GetFreeSpace();
    // The size rounded up to whole blocks of the file system; 0 stays 0.
    virtual uint64_t RoundUpToCluster(uint64_t size);

    // Each output optional; free is what this user may use.
    bool GetDiskSpace(int64_t* total, int64_t* used, int64_t* free);
    // The file system's block size, 4096 when it cannot be read; asked once per object.
    unsigned GetClusterSize();

private:
    struct Entry
    {
        std::string name;
        bool isFolder;
    };
    struct FindState
    {
        std::vector<Entry> entries;
        size_t next = 0;
    };

    void SkipToMatch();

    std::unique_ptr<FindState> find_;
    unsigned clusterSize_ = 0;
};

// The paths of every entry of a folder, ordered by the bytes of their names (as the
// system sorts them); empty when the folder cannot be read. Nothing is filtered.
std::vector<XpString> XpListFolderPaths(const XpString& folder);
