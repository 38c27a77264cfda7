/*
 * Keeps typed movie values in a map keyed by stream and property id and hands them back with an
 * error code. The numeric getters and setters are thin wrappers that choose a tag type for the
 * private Get and Set templates, and the getters' checks are all in Find. The tag given to a
 * setter fixes the kind that a later getter has to ask for, as no conversion is made between
 * kinds.
 */
#include "media/XpMovieProperties.h"

XpError XpMovieProperties::Find(int stream, int id, const void* out, int kind,
                                const XpAnyTypeValueBase** value) const
{
    if (out == nullptr)
        return XP_E_MOVIE_NO_OUTPUT;
    // The null check comes first, so a null output is reported even when the key is missing too.
    const auto found = values_.find(Key(stream, id));
    if (found == values_.end())
        return XP_E_MOVIE_PROP_MISSING;
    if (found->second->GetKind() != kind)
        return XP_E_MOVIE_PROP_TYPE;
    *value = found->second.get();
    return XP_S_OK;
}

template <typename Tag>
XpError XpMovieProperties::Get(int stream, int id, typename Tag::ValueType* out) const
{
    const XpAnyTypeValueBase* value = nullptr;
    const XpError error = Find(stream, id, out, Tag::kKind, &value);
    // Find has compared the stored kind with Tag::kKind, which is what makes this downcast valid.
    if (error == XP_S_OK)
        *out = static_cast<const XpAnyTypeValue<Tag>*>(value)->GetValue();
    return error;
}

template <typename Tag>
void XpMovieProperties::Set(int stream, int id, typename Tag::ValueType value)
{
    // Kinds share one key space: after SetInt32(0, 5, 1), a SetUInt64(0, 5, 2) changes nothing and
    // GetUInt64(0, 5) gives XP_E_MOVIE_PROP_TYPE.
    values_.try_emplace(Key(stream, id), std::make_unique<XpAnyTypeValue<Tag>>(value));
}

XpError XpMovieProperties::GetInt32(int stream, int id, int32_t* out) const
{
    return Get<XpAnyTypeValueInt32>(stream, id, out);
}

XpError XpMovieProperties::GetUInt32(int stream, int id, uint32_t* out) const
{
    return Get<XpAnyTypeValueUInt32>(stream, id, out);
}

XpError XpMovieProperties::GetUInt64(int stream, int id, uint64_t* out) const
{
    return Get<XpAnyTypeValueUInt64>(stream, id, out);
}

XpError XpMovieProperties::GetString(int stream, int id, XpString* out) const
{
    const XpAnyTypeValueBase* value = nullptr;
    // The value found is dropped, as no setter stores this kind; a number under the key gives
    // XP_E_MOVIE_PROP_TYPE.
    return Find(stream, id, out, XP_ANY_KIND_STRING, &value);
}

XpError XpMovieProperties::GetDouble(int stream, int id, double* out) const
{
    const XpAnyTypeValueBase* value = nullptr;
    return Find(stream, id, out, XP_ANY_KIND_DOUBLE, &value);
}

void XpMovieProperties::SetInt32(int stream, int id, int32_t value)
{
    Set<XpAnyTypeValueInt32>(stream, id, value);
}

void XpMovieProperties::SetUInt32(int stream, int id, uint32_t value)
{
    Set<XpAnyTypeValueUInt32>(stream, id, value);
}

void XpMovieProperties::SetUInt64(int stream, int id, uint64_t value)
{
    Set<XpAnyTypeValueUInt64>(stream, id, value);
}
