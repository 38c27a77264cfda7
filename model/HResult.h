#pragma once
// The model's interfaces answer in the manner of COM: 0 for success and negative 32-bit
// values for failures, which callers test by sign, so the type must stay signed.

#include <cstdint>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline bool Succeeded(HRESULT result)
{
    return result >= 0;
}
inline bool Failed(HRESULT result)
{
    return result < 0;
}
