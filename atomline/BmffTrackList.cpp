// The movie's track list and its identifier rules.

#include "atomline/BmffMovie.h"

#include <algorithm>

namespace atomline
{

namespace
{

// The smallest positive identifier no listed track uses. Identifiers are only added while a
// movie is read, so the answer never goes down and each call costs little.
uint32_t SmallestFreeId(BmffMovie& movie)
{
    while (movie.trackIds.count(movie.freeTrackId))
        ++movie.freeTrackId;
    return movie.freeTrackId;
}

void RebuildIds(BmffMovie& movie)
{
    movie.trackIds.clear();
    movie.freeTrackId = 1;
    for (const auto& track : movie.tracks)
        movie.trackIds.insert(track->Id());
}

} // namespace

int BmffAddTrack(BmffMovie& movie, std::unique_ptr<BmffTrack> track)
{
    if (!track)
        return kNullRecord;
    // Track numbers are 16-bit in every query: a movie cannot list more.
    if (movie.tracks.size() >= kMaxTracks)
        return kIndexRange;
    if (track->tkhd)
    {
        uint32_t id = track->tkhd->trackId;
        if (id == 0 || movie.trackIds.count(id))
            track->tkhd->trackId = SmallestFreeId(movie);
    }
    movie.trackIds.insert(track->Id());
    track->movie = &movie;
    movie.tracks.push_back(std::move(track));
    if (movie.mvhd)
        movie.mvhd->nextTrackId = SmallestFreeId(movie);
    return kOk;
}

int BmffRemoveTrack(BmffMovie& movie, uint32_t trackId)
{
    if (!movie.mvhd)
        return kMissingBox;
    for (const auto& track : movie.tracks)
        if (!track->tkhd)
            return kMissingBox;
    auto it = std::find_if(movie.tracks.begin(), movie.tracks.end(),
                           [trackId](const auto& t) { return t->Id() == trackId; });
    if (it == movie.tracks.end())
        return kNoEntry;
    movie.tracks.erase(it);
    RebuildIds(movie);
    uint32_t largest = 0;
    uint32_t duration = 0;
    for (const auto& track : movie.tracks)
    {
        largest = std::max(largest, track->tkhd->trackId);
        if (track->mdia && track->mdia->hdlr)
            duration = std::max(duration, track->tkhd->duration);
    }
    movie.mvhd->nextTrackId = largest + 1;
    movie.mvhd->duration = duration;
    return kOk;
}

int BmffFindTrack(const BmffMovie& movie, uint32_t index, BmffTrack** track)
{
    if (movie.moovSize == 0)
        return kMissingBox;
    if (index == 0 || index > movie.TrackCount())
        return kTrackIndex;
    *track = movie.tracks[index - 1].get();
    return kOk;
}

BmffTrack* BmffFindTrackById(const BmffMovie& movie, uint32_t trackId)
{
    for (const auto& track : movie.tracks)
        if (track->Id() == trackId)
            return track.get();
    return nullptr;
}

} // namespace atomline
