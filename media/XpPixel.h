#pragma once
// Pixel types of the pixmaps. Every pixel algorithm is written against these accessors,
// so one algorithm serves both the opaque BGR and the BGRA pixmaps: a BGR pixel reads as
// fully opaque and ignores writes of its alpha.
#include <cstdint>

template <typename T> struct XpPixelBGR
{
    static constexpr int kBytes = 3;
    static constexpr int kChannels = 3;
    static constexpr int kChannelMask = 7;
    T b, g, r;
    T GetB() const { return b; }
    T GetG() const { return g; }
    T GetR() const { return r; }
    T GetA() const { return T(255); }
    void SetB(T v) { b = v; }
    void SetG(T v) { g = v; }
    void SetR(T v) { r = v; }
    void SetA(T) {}
};

template <typename T> struct XpPixelBGRA
{
    static constexpr int kBytes = 4;
    static constexpr int kChannels = 4;
    static constexpr int kChannelMask = 15;
    T b, g, r, a;
    T GetB() const { return b; }
    T GetG() const { return g; }
    T GetR() const { return r; }
    T GetA() const { return a; }
    void SetB(T v) { b = v; }
    void SetG(T v) { g = v; }
    void SetR(T v) { r = v; }
    void SetA(T v) { a = v; }
};

// The pixel type of the placeholder planes, which hold no bytes.
template <typename T> struct XpPixelNull
{
    static constexpr int kBytes = 1;
    static constexpr int kChannels = 1;
    static constexpr int kChannelMask = 0;
};

static_assert(sizeof(XpPixelBGR<uint8_t>) == 3 && sizeof(XpPixelBGRA<uint8_t>) == 4);
