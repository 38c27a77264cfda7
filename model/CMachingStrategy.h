#pragma once
// The matching rule of the program. Stateless, so one instance serves every log and
// every thread of a matching pass.

#include <cstdint>

#include "model/ILogMachingStrategy.h"

class CMachingStrategy : public ILogMachingStrategy
{
public:
    // How far before a log's first point and after its last point a capture time still
    // belongs to the log: a camera clock set to the wrong half of the day still matches.
    static constexpr int64_t kWindowBeforeSeconds = 12 * 3600 + 5 * 60;
    static constexpr int64_t kWindowAfterSeconds = 13 * 3600 + 5 * 60;
    static constexpr double kHalfTurn = 10800.0;
    static constexpr double kFullTurn = 21600.0;
    // 89 deg 59 min 59.95 s: from here on every longitude names the same place.
    static constexpr double kPoleLatitude = 5399.9991666666665;

    ILogContent* ChooseLog(const std::vector<ILogContent*>& logs, double captureTime,
                           IMatchingMonitor* monitor, bool* cancelled) override;
    void LocatePosition(const std::vector<GPSLogPoint>& points, int bias, double captureTime,
                        GPSLogPoint* point, int* status, IMatchingMonitor* monitor,
                        bool* cancelled) override;

    // a - b in whole seconds, halves away from zero: the comparison every rule here uses.
    static int64_t SecondsBetween(double a, double b);
    // The capture time (local) in the log's UTC.
    static double ToUtc(double captureTime, int bias)
    {
        return captureTime + static_cast<double>(bias) * 60 / 86400.0;
    }
    // Linear in time between a and b; handles the antimeridian and the pole.
    static void Interpolate(const GPSLogPoint& a, const GPSLogPoint& b, double target,
                            GPSLogPoint* out);
    static void ApplyPoleRule(GPSLogPoint* point);

private:
    struct SearchResult
    {
        bool found = false;
        bool exact = false;
        std::size_t lower = 0;
        std::size_t upper = 0;
    };

    static SearchResult Search(const std::vector<GPSLogPoint>& points, double target);
    static bool IsCancelled(IMatchingMonitor* monitor, int progress, bool* cancelled);
};
