// bench-libs: cartela
//
// Loads a day's GPS log at one point per second (86,400 points) into a log track through
// the library's public interfaces, as the model does (notify on the last point only, which
// also encodes the polyline), and reports the time per point. A second pass adds every
// point again with the same times, the replace path of the point set.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "cartela/CMapEngineCreator.h"
#include "cartela/ILogTrack.h"
#include "cartela/ILogTrackManager.h"
#include "cartela/ILogTrackPointSet.h"
#include "cartela/IMapEngine.h"
#include "cartela/LogTrackInfo.h"
#include "cartela/MapResult.h"

namespace
{

constexpr int kPoints = 86400;
constexpr double kSecond = 1.0 / 86400.0;

using Cartela::Map::IMapEngine;
using Cartela::Map::LogTrack::ILogTrack;
using Cartela::Map::LogTrack::ILogTrackManager;

// A wandering walk around Tokyo, in arc-minutes.
GeoPosition PointAt(int i)
{
    const double t = i / 600.0;
    return GeoPosition(8340.0 + 30.0 * std::sin(t) + i * 0.0002, 2130.0 + 20.0 * std::cos(t * 0.7));
}

double AddAll(ILogTrack* track, double firstTime)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPoints; ++i)
    {
        const GeoPosition position = PointAt(i);
        track->GetPointSet()->AddPoint(firstTime + i * kSecond, &position, i == kPoints - 1);
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

} // namespace

int main()
{
    IMapEngine* engine = Cartela::Map::CMapEngineCreator::CreateEngine();
    void* manager = nullptr;
    if (engine == nullptr ||
        engine->GetManager(IMapEngine::kLogTrackManager, &manager) != Cartela::Map::kMapOk)
    {
        std::fprintf(stderr, "no map engine\n");
        return 1;
    }
    auto* tracks = static_cast<ILogTrackManager*>(manager);
    ILogTrack* track = nullptr;
    int reserved = 0;
    const std::wstring name = L"day";
    tracks->CreateLogTrack(&track, &reserved, -540, &name);

    const double firstTime = 45000.0;
    const double loadNs = AddAll(track, firstTime);
    const double replaceNs = AddAll(track, firstTime);

    LogTrackInfo info;
    track->GetInfo(&info);
    std::printf("points: %d\n", kPoints);
    std::printf("load (append + encode): %.1f ns/point, %.2f ms total\n", loadNs / kPoints,
                loadNs / 1e6);
    std::printf("reload (same times, replace): %.1f ns/point, %.2f ms total\n", replaceNs / kPoints,
                replaceNs / 1e6);
    std::printf("encoded: %zu point chars, %zu level chars\n", info.encodedPoints.size(),
                info.encodedLevels.size());

    engine->Shutdown();
    engine->Release();
    return 0;
}
