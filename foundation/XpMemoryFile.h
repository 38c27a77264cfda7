#pragma once
// A growable byte buffer that behaves as a file: image readers decode from it, the JPEG
// rewrite assembles its output in it, the value tree keeps raw chunks in one. The buffer
// is either owned (malloc/realloc, freed by the file) or borrowed (the caller's memory,
// never freed or reallocated by the file). Unlike XpFile, a raw Read that gets fewer
// bytes than asked succeeds; the typed reads still fail on a partial value.

#include <cstdint>

#include "foundation/XpAbstractFile.h"
#include "foundation/XpFileTime.h"

class XpMemoryFile : public XpAbstractFile, public XpFileTime
{
public:
    enum Ownership
    {
        kNoBuffer = 0,
        kOwned = 1,
        kBorrowed = 2
    };

    XpMemoryFile();
    // Takes the buffer: owned when takeOwnership is set (it must come from malloc).
    XpMemoryFile(char* buffer, uint64_t size, bool takeOwnership);
    ~XpMemoryFile() override;

    XpString GetName() const override;
    int64_t GetSize() override { return static_cast<int64_t>(size_); }
    XpError GetTimes(XpDateTime* creation, XpDateTime* modification, XpDateTime* access) override;
    bool IsReadOnly() override { return false; }
    bool IsHidden() override { return false; }

    // With the write bit the content is dropped (the buffer stays).
    XpError Open(int flags) override;
    XpError Close() override;
    XpError Read(void* buffer, uint64_t count, uint64_t* countRead = nullptr) override;
    XpError Write(const void* buffer, uint64_t count, uint64_t* countWritten = nullptr) override;
    XpError Flush() override { return XP_S_OK; }
    // A position beyond the size is allowed (a write there fills the gap with zeros);
    // one before the start is refused.
    XpError Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return static_cast<int64_t>(position_); }
    XpError SetSize(int64_t size) override;

    virtual char* GetBuffer() { return data_; }
    virtual const char* GetBufferConst() const { return data_; }
    // Installs a buffer in an empty or detached file; the position stays.
    virtual XpError Attach(char* buffer, uint64_t size, bool takeOwnership);
    // Frees an owned buffer (null comes back) or hands a borrowed one back; then Reset.
    virtual char* Detach();
    // Forgets the buffer without freeing it.
    virtual void Reset();
    // The next multiple of 64 KiB strictly above the need.
    virtual uint64_t RoundCapacity(uint64_t need) const;

    uint64_t GetCapacity() const { return capacity_; }
    Ownership GetOwnership() const { return ownership_; }

private:
    // Makes room for `need` bytes; false when memory fails (nothing changed then).
    bool Grow(uint64_t need);

    uint64_t size_ = 0;
    uint64_t capacity_ = 0;
    uint64_t position_ = 0;
    char* data_ = nullptr;
    Ownership ownership_ = kNoBuffer;
};
