#pragma once
// The root of files, folders and volumes: an object named by a path, with a size,
// three times and two attributes. Files answer IsFile, folders IsDirectory.

#include <cstdint>

#include "foundation/XpDateTime.h"
#include "foundation/XpError.h"
#include "foundation/XpString.h"

class XpAbstractFSObj
{
public:
    XpAbstractFSObj() = default;
    XpAbstractFSObj(const XpAbstractFSObj&) = delete;
    XpAbstractFSObj& operator=(const XpAbstractFSObj&) = delete;
    virtual ~XpAbstractFSObj() = default;

    virtual XpError SetPath(const XpString& path);
    virtual XpString GetPath() const;
    virtual XpString GetName() const = 0;
    // Bytes, or -1 when the size cannot be read.
    virtual int64_t GetSize() = 0;
    // Each output is optional.
    virtual XpError GetTimes(XpDateTime* creation, XpDateTime* modification,
                             XpDateTime* access) = 0;
    // One time each; an invalid date when it cannot be read.
    virtual XpDateTime GetCreationTime();
    virtual XpDateTime GetModificationTime();
    virtual XpDateTime GetAccessTime();
    // Objects that cannot keep times answer XP_E_NOT_SUPPORTED.
    virtual XpError SetTimes(const XpDateTime* creation, const XpDateTime* modification,
                             const XpDateTime* access);
    virtual bool IsReadOnly() = 0;
    virtual bool IsHidden() = 0;
    // The times (when any is asked for), then the size when that worked.
    virtual XpError GetStat(XpDateTime* creation, XpDateTime* modification, XpDateTime* access,
                            int64_t* size);
    virtual bool IsFile() const = 0;
    virtual bool IsDirectory() const = 0;

protected:
    XpString path_;
};
