#pragma once
// The value kinds of the EXIF GPS record. Each element says whether it is set; getters
// fill their outputs and return true only for a set element.

#include <cstdint>

#include "foundation/XpMemoryFile.h"
#include "foundation/XpString.h"

class XpAbstractFile;

class XpGPSElement
{
public:
    XpGPSElement() = default;
    XpGPSElement(const XpGPSElement&) = default;
    virtual ~XpGPSElement() = default;

    virtual void Clear() { isSet = false; }
    bool IsSet() const { return isSet; }
    void MarkSet() { isSet = true; }

private:
    bool isSet = false;
};

class XpGPSVer : public XpGPSElement
{
public:
    void Set(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    bool Get(uint8_t bytes[4]) const;

private:
    uint8_t version[4] = {};
};

// A reference letter's character code, or the altitude reference 0 / 1.
class XpGPSRef : public XpGPSElement
{
public:
    XpGPSRef() = default;
    XpGPSRef(const XpGPSRef&) = default;
    void Set(int32_t value);
    bool Get(uint16_t* value) const;

private:
    int32_t value = 0;
};

class XpGPSShort : public XpGPSElement
{
public:
    void Set(uint16_t value);
    bool Get(uint16_t* value) const;

private:
    uint32_t value = 0;
};

class XpGPSRational : public XpGPSElement
{
public:
    void Set(uint32_t numerator, uint32_t denominator);
    bool Get(uint32_t* numerator, uint32_t* denominator) const;

private:
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};

class XpGPSRational3 : public XpGPSElement
{
public:
    void Set(uint32_t num1, uint32_t den1, uint32_t num2, uint32_t den2, uint32_t num3,
             uint32_t den3);
    bool Get(uint32_t* num1, uint32_t* den1, uint32_t* num2, uint32_t* den2, uint32_t* num3,
             uint32_t* den3) const;

private:
    uint32_t numerators[3] = {};
    uint32_t denominators[3] = {};
};

class XpGPSAnyString : public XpGPSElement
{
public:
    void Set(const char* text);
    void SetW(const wchar_t* text);
    bool Get(XpString* text) const;
    // The bytes as held, for writing them back unchanged.
    const XpStringA& GetBytes() const { return text; }

private:
    XpStringA text;
};

class XpGPSDateStamp : public XpGPSElement
{
public:
    // At most 10 characters are kept.
    void Set(const char* text);
    bool Get(XpString* text) const;
    const char* GetBytes() const { return date; }

private:
    char date[11] = {};
};

// An UNDEFINED value: an 8-byte character-code prefix, then the data.
class XpGPSUndef : public XpGPSElement
{
public:
    XpGPSUndef() = default;
    XpGPSUndef(const XpGPSUndef&) = delete;
    XpGPSUndef& operator=(const XpGPSUndef&) = delete;

    void Clear() override;
    // Holds a copy of the value's bytes, prefix included.
    void SetBytes(const void* bytes, uint32_t count);
    // code: the prefix up to a NUL; data: the bytes after the prefix, from its start.
    bool Get(XpString* code, XpAbstractFile* data) const;
    const uint8_t* GetBytes() const;
    uint32_t GetByteCount() const;

private:
    XpMemoryFile bytes;
};
