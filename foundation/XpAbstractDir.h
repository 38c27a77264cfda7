#pragma once
// The enumeration contract of folders: a filter on folders/files and on the name
// (equal to, beginning with or ending with a pattern, case exact), and the counts and
// sizes built on it. An object runs at most one enumeration at a time; the operations
// that enumerate internally use and end that one, leaving the filter at "everything".

#include <cstdint>

#include "foundation/XpAbstractFSObj.h"
#include "foundation/XpSharedPtr.h"

// Filter flags.
constexpr int XP_DIR_FOLDERS = 0x1;
constexpr int XP_DIR_FILES = 0x2;
constexpr int XP_DIR_NAME_EQUALS = 0x100;
constexpr int XP_DIR_NAME_BEGINS = 0x200;
constexpr int XP_DIR_NAME_ENDS = 0x400;

class XpAbstractDir : public XpAbstractFSObj
{
public:
    // The sum of the sizes of every file below the folder; -1 when it cannot be listed.
    int64_t GetSize() override;
    bool IsFile() const override { return false; }
    bool IsDirectory() const override { return true; }

    virtual XpError BeginEnum(int filter, const XpString& pattern) = 0;
    // The next entry (an XpDir or an XpFile), empty at the end.
    virtual XpSharedPtr<XpAbstractFSObj> NextEntry() = 0;
    virtual XpError EndEnum() = 0;
    virtual uint64_t CountEntries(bool recursive);
    // False also when the folder cannot be listed.
    virtual bool IsEmpty();
    virtual bool MatchFilter(bool isFolder, const XpString& name) const;

protected:
    int filter_ = XP_DIR_FOLDERS | XP_DIR_FILES;
    XpString pattern_;
    int patternLength_ = 0;
};
