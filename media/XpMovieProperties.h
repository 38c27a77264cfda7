#pragma once
// The properties of one movie as the thumbnail child reported them: values keyed by
// (stream, property id), stream -1 the movie as a whole, 0 and 1 its first two streams,
// plus the block value (the reported stream count). Filled once by its creator, then only
// read, so readers on several threads need no lock.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "foundation/XpError.h"
#include "foundation/XpString.h"
#include "media/XpAnyTypeValue.h"

class XpMovieProperties
{
public:
    XpMovieProperties() = default;
    virtual ~XpMovieProperties() = default;
    XpMovieProperties(const XpMovieProperties&) = delete;
    XpMovieProperties& operator=(const XpMovieProperties&) = delete;

    // 0 with the value written; XP_E_MOVIE_NO_OUTPUT for a null output,
    // XP_E_MOVIE_PROP_MISSING when nothing is stored under the key,
    // XP_E_MOVIE_PROP_TYPE when the stored value has another kind. The output is left
    // alone on failure.
    virtual XpError GetInt32(int stream, int id, int32_t* out) const;
    virtual XpError GetUInt32(int stream, int id, uint32_t* out) const;
    virtual XpError GetUInt64(int stream, int id, uint64_t* out) const;
    // No text or double values are ever stored: these never succeed.
    virtual XpError GetString(int stream, int id, XpString* out) const;
    virtual XpError GetDouble(int stream, int id, double* out) const;
    virtual int GetBlockValue() const { return blockValue_; }

    // The first value stored under a key stays; a later set of the key is ignored.
    void SetInt32(int stream, int id, int32_t value);
    void SetUInt32(int stream, int id, uint32_t value);
    void SetUInt64(int stream, int id, uint64_t value);
    void SetBlockValue(int value) { blockValue_ = value; }

private:
    using Key = std::pair<int32_t, int32_t>;

    // The stored value for the key, after the checks every getter shares.
    XpError Find(int stream, int id, const void* out, int kind,
                 const XpAnyTypeValueBase** value) const;
    template <typename Tag> XpError Get(int stream, int id, typename Tag::ValueType* out) const;
    template <typename Tag> void Set(int stream, int id, typename Tag::ValueType value);

    std::map<Key, std::unique_ptr<XpAnyTypeValueBase>> values_;
    int blockValue_ = 0;
};
