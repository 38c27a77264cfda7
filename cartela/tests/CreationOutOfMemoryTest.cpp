// Tracks and markers made while memory runs out. Its own program: it replaces the global
// allocation functions so that one chosen allocation on the test's thread fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "cartela/CLogTrackManager.h"
#include "cartela/CMapManager.h"
#include "cartela/CMarkerManager.h"
#include "cartela/ILogTrack.h"
#include "cartela/IMarker.h"
#include "cartela/MapResult.h"

namespace
{
// Allocations on this thread to let through before one fails; -1 lets all through.
thread_local int t_allocationsBeforeFailure = -1;
} // namespace

void* operator new(std::size_t size)
{
    if (t_allocationsBeforeFailure == 0)
    {
        t_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (t_allocationsBeforeFailure > 0)
        --t_allocationsBeforeFailure;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// Every other plain form goes through the two above, so that no block is made by one
// allocator and given back to another.
void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace
{

using Cartela::Map::LogTrack::ILogTrack;

TEST(LogTrackManagerOutOfMemoryTest, AFailedAllocationIsReportedAsSuchAndKeepsNothing)
{
    Cartela::Map::LogTrack::CLogTrackManager tracks;
    Cartela::Map::MapView::CMapManager page; // never created: its page never loads
    tracks.SetMapManager(&page);
    ILogTrack* track = nullptr;
    int reserved = 0;
    const std::wstring name(64, L'n'); // long enough to need memory of its own
    // The name's copy, then the track itself: both refusals end the same way.
    for (int before : {0, 1})
    {
        SCOPED_TRACE(before);
        t_allocationsBeforeFailure = before;
        EXPECT_EQ(tracks.CreateLogTrack(&track, &reserved, 0, &name),
                  Cartela::Map::kMapOutOfMemory);
        t_allocationsBeforeFailure = -1;
        EXPECT_EQ(track, nullptr);
        int32_t count = -1;
        ASSERT_EQ(tracks.GetCount(&count), 0);
        EXPECT_EQ(count, 0);
    }
    // Memory back: the next track takes the first id, as none was handed out.
    ASSERT_EQ(tracks.CreateLogTrack(&track, &reserved, 0, &name), Cartela::Map::kMapOk);
    int32_t id = 0;
    ASSERT_EQ(track->GetId(&id), 0);
    EXPECT_EQ(id, 2 << 16);
    tracks.RemoveLogTrack(track);
}

// Each allocation of a creation fails in turn, until one is let through whole: every
// refusal says the memory ran out, which a later creation may find again, and keeps
// nothing of the marker, not even its id in the caller's record.
TEST(MarkerManagerOutOfMemoryTest, AFailedAllocationIsReportedAsSuchAndKeepsNothing)
{
    Cartela::Map::Marker::CMarkerManager markers;
    Cartela::Map::MapView::CMapManager page; // never created: its page never loads
    markers.SetMapManager(&page);
    const GeoPosition where(8340.25, 2100.5);
    Cartela::Map::Marker::IMarker* marker = nullptr;
    MarkerCreateInfo info;
    int32_t result = -1;
    for (int before = 0; result != Cartela::Map::kMapOk; ++before)
    {
        ASSERT_LT(before, 20) << "the creation never came through";
        SCOPED_TRACE(before);
        info.id = 7;
        t_allocationsBeforeFailure = before;
        result = markers.CreateMarker(&marker, &info, &where, -1);
        t_allocationsBeforeFailure = -1;
        if (result == Cartela::Map::kMapOk)
            break;
        EXPECT_EQ(result, Cartela::Map::kMapOutOfMemory);
        EXPECT_EQ(marker, nullptr);
        EXPECT_EQ(info.id, 7);
        int32_t count = -1;
        ASSERT_EQ(markers.GetCount(&count), 0);
        EXPECT_EQ(count, 0);
    }
    Cartela::Map::Marker::IMarker* found = nullptr;
    ASSERT_EQ(markers.Find(info.id, &found), 0);
    EXPECT_EQ(found, marker);
    markers.RemoveMarker(marker);
}

} // namespace
