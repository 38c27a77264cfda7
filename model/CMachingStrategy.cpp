/*
 * Matches a capture time to a GPS log and then to a place in it. ChooseLog compares the local
 * times in the log headers with the capture time; LocatePosition turns the capture time into UTC
 * and searches a log's points, giving the first or last point, an exact hit or an interpolated
 * one, with a status for the case. Both work in whole seconds through SecondsBetween and ask the
 * monitor between steps whether to stop.
 */
#include "model/CMachingStrategy.h"

#include <algorithm>
#include <cmath>

#include "foundation/XpDateTime.h"
#include "model/ILogContent.h"
#include "model/IMatchingMonitor.h"

namespace
{

// Progress values the monitor receives; it does not interpret them.
constexpr int kProgressChoose = 0;
constexpr int kProgressLocate = 1;

} // namespace

int64_t CMachingStrategy::SecondsBetween(double a, double b)
{
    return XpDateTime(a).Difference(XpDateTime(b)).GetTotalSeconds();
}

// The return value carries the stop even when cancelled is null. The flag is only raised here, not
// cleared, so both public methods reset it before their first call.
bool CMachingStrategy::IsCancelled(IMatchingMonitor* monitor, int progress, bool* cancelled)
{
    if (monitor == nullptr)
    {
        return false;
    }
    bool stop = false;
    monitor->ReportProgress(progress, &stop);
    if (stop && cancelled != nullptr)
    {
        *cancelled = true;
    }
    return stop;
}

ILogContent* CMachingStrategy::ChooseLog(const std::vector<ILogContent*>& logs, double captureTime,
                                         IMatchingMonitor* monitor, bool* cancelled)
{
    if (cancelled != nullptr)
    {
        *cancelled = false;
    }
    if (IsCancelled(monitor, kProgressChoose, cancelled))
    {
        return nullptr;
    }
    if (logs.empty())
    {
        return nullptr;
    }

    // First pass: the logs whose windows hold the time. The list is ordered by local
    // start, so the first window that opens after the time ends the search.
    std::vector<ILogContent*> candidates;
    for (ILogContent* log : logs)
    {
        if (IsCancelled(monitor, kProgressChoose, cancelled))
        {
            return nullptr;
        }
        const LogHeader* header = log != nullptr ? log->GetHeader() : nullptr;
        if (header == nullptr)
        {
            continue;
        }
        // Header time minus capture time: a log that opens later gives a positive toStart, one
        // already over a negative toEnd. A log starting 43500 s after the picture is still a
        // candidate; at 43501 s it is not.
        const int64_t toStart = SecondsBetween(header->GetLocalStart(), captureTime);
        const int64_t toEnd = SecondsBetween(header->GetLocalEnd(), captureTime);
        if (toStart - kWindowBeforeSeconds <= 0 && toEnd + kWindowAfterSeconds >= 0)
        {
            candidates.push_back(log);
        }
        else if (toStart - kWindowBeforeSeconds > 0)
        {
            break;
        }
    }
    if (candidates.empty())
    {
        // No window holds the time, yet the first entry is returned, so a result other than null
        // does not prove a match.
        return logs.front();
    }

    // Second pass: a log that holds the time itself wins at once; otherwise the nearest
    // end, the earlier log on a tie.
    ILogContent* best = nullptr;
    int64_t bestDistance = 0;
    for (ILogContent* log : candidates)
    {
        if (IsCancelled(monitor, kProgressChoose, cancelled))
        {
            return nullptr;
        }
        // The first pass let in only logs that have a header.
        const LogHeader* header = log->GetHeader();
        const int64_t toStart = SecondsBetween(header->GetLocalStart(), captureTime);
        const int64_t toEnd = SecondsBetween(header->GetLocalEnd(), captureTime);
        if (toStart <= 0 && toEnd >= 0)
        {
            return log;
        }
        // A log that ended 3600 s before the picture loses to one that starts 1800 s after it.
        const int64_t distance = std::min(std::llabs(toStart), std::llabs(toEnd));
        if (best == nullptr || distance < bestDistance)
        {
            best = log;
            bestDistance = distance;
        }
    }
    return best;
}

void CMachingStrategy::LocatePosition(const std::vector<GPSLogPoint>& points, int bias,
                                      double captureTime, GPSLogPoint* point, int* status,
                                      IMatchingMonitor* monitor, bool* cancelled)
{
    if (cancelled != nullptr)
    {
        *cancelled = false;
    }
    // On a cancel, here or further down, point and status keep the caller's values, so the flag
    // must be read before the status.
    if (IsCancelled(monitor, kProgressLocate, cancelled) || point == nullptr || status == nullptr)
    {
        return;
    }
    if (points.empty())
    {
        *status = kMatchNone;
        return;
    }
    const double target = ToUtc(captureTime, bias);

    const int64_t toFirst = SecondsBetween(points.front().position.time, target);
    if (toFirst > 0)
    {
        if (toFirst <= kWindowBeforeSeconds)
        {
            *point = points.front();
            point->kind = GPSLogPoint::kDerived;
            *status = kMatchBeforeLog;
        }
        else
        {
            *status = kMatchNone;
        }
        return;
    }
    const int64_t toLast = SecondsBetween(points.back().position.time, target);
    if (toLast < 0)
    {
        // toLast is negative past the end, hence the negated limit: -47100 still takes the last
        // point, -47101 gives kMatchNone.
        if (toLast >= -kWindowAfterSeconds)
        {
            *point = points.back();
            point->kind = GPSLogPoint::kDerived;
            *status = kMatchAfterLog;
        }
        else
        {
            *status = kMatchNone;
        }
        return;
    }

    if (IsCancelled(monitor, kProgressLocate, cancelled))
    {
        return;
    }
    const SearchResult found = Search(points, target);
    if (!found.found)
    {
        *status = kMatchNone;
        return;
    }
    if (found.exact)
    {
        *point = points[found.lower];
        point->kind = GPSLogPoint::kExact;
        ApplyPoleRule(point);
        *status = kMatchExact;
        return;
    }
    if (IsCancelled(monitor, kProgressLocate, cancelled))
    {
        return;
    }
    Interpolate(points[found.lower], points[found.upper], target, point);
    *status = kMatchBetween;
}

// Binary search over points in ascending time. With times 0, 10, 20 and target 14, mid 1 gives -4
// and moves low to 2, then mid 2 gives 6 and moves high to 1: lower is 1, upper 2. Among points in
// the target's own second, the first one met wins, not necessarily the earliest.
CMachingStrategy::SearchResult CMachingStrategy::Search(const std::vector<GPSLogPoint>& points,
                                                        double target)
{
    const std::size_t count = points.size();
    std::size_t low = 0;
    std::size_t high = count - 1;
    SearchResult result;
    while (low <= high)
    {
        // high runs below 0 as an unsigned number when the times are out of order.
        if (low >= count || high >= count)
        {
            return result;
        }
        const std::size_t mid = low + (high - low) / 2;
        const int64_t diff = SecondsBetween(points[mid].position.time, target);
        if (diff == 0)
        {
            result.found = true;
            result.exact = true;
            result.lower = result.upper = mid;
            return result;
        }
        if (diff < 0)
        {
            low = mid + 1;
        }
        else
        {
            high = mid - 1;
        }
    }
    // The callers have made sure the target lies within the log, so both neighbours
    // exist; the check only keeps a broken list from reading past its ends.
    if (high >= count || low >= count)
    {
        return result;
    }
    result.found = true;
    result.lower = high;
    result.upper = low;
    return result;
}

// With latitude 100 at second 10, 110 at second 20 and a target at 14, weightB is 4 and weightA 6,
// giving (110*4 + 100*6) / 10 = 104. The weights must not add up to 0; Search sees to that by
// returning neighbours strictly before and after the target.
void CMachingStrategy::Interpolate(const GPSLogPoint& a, const GPSLogPoint& b, double target,
                                   GPSLogPoint* out)
{
    // Each end weighs by the time to the other end.
    const double weightB = static_cast<double>(SecondsBetween(target, a.position.time));
    const double weightA = static_cast<double>(SecondsBetween(b.position.time, target));

    double lonA = a.position.SignedLongitude();
    double lonB = b.position.SignedLongitude();
    const double latA = a.position.SignedLatitude();
    const double latB = b.position.SignedLatitude();

    // The short way between two hemispheres may cross the antimeridian: then both
    // longitudes are taken east of Greenwich, beyond 180 degrees where needed.
    if (a.position.west != b.position.west && std::fabs(lonA) + std::fabs(lonB) > kHalfTurn)
    {
        if (lonA < 0)
        {
            lonA += kFullTurn;
        }
        if (lonB < 0)
        {
            lonB += kFullTurn;
        }
    }
    // With 10790 east and 10780 west, the second has become 10820; halfway gives 10805, which
    // folds back to 10795 west. Unshifted, the mean would be 5, next to Greenwich.
    double lon = (lonB * weightB + lonA * weightA) / (weightA + weightB);
    const double lat = (latB * weightB + latA * weightA) / (weightA + weightB);
    if (lon > kHalfTurn)
    {
        lon -= kFullTurn;
    }

    out->position.time = target;
    out->position.south = lat < 0 ? 1 : 0;
    out->position.latitude = std::fabs(lat);
    out->position.west = lon < 0 ? 1 : 0;
    out->position.longitude = std::fabs(lon);
    ApplyPoleRule(out);
    out->kind = GPSLogPoint::kDerived;
}

void CMachingStrategy::ApplyPoleRule(GPSLogPoint* point)
{
    // Latitude is stored as a magnitude, so one comparison covers both poles.
    if (point->position.latitude >= kPoleLatitude)
    {
        point->position.longitude = 0.0;
    }
}
