#pragma once
// The arithmetic of a scan run: how many points, how far apart, and the value of each point.
//
// The span Stop − Start is cut into n equal steps, n = integer part of span / Step + 0.9999, so a
// Step that does not divide the span is shrunk until the last point lands on Stop: 0 .. 1 with
// Step 0.3 gives n = 4 and the points 0, 0.25, 0.5, 0.75, 1. The run has n + 1 points.
//
// A Step more than 10000 times the span would make n zero: the scan then takes the one step the
// span allows (n = 1, the points Start and Stop), as any Step of at least the span does. A Step so
// small that the count would not fit a 32-bit counter is held at the largest count that does.

#include <cstdint>

struct ScanPlan
{
    double Start = 0;
    double Stop = 0;
    std::int32_t ScanStepCount = 0; // points, n + 1
    double ScanStepSize = 0;        // (Stop − Start) / n

    // Start < Stop and Step > 0 are the caller's to check (the run refuses other values).
    static ScanPlan make(double start, double stop, double step);

    // The value of point `stepNow` (1-based): Start + (stepNow − 1) × size, Stop itself for the last
    // point and for anything beyond Stop, rounded to 4 decimals (half up).
    double valueOf(std::int32_t stepNow) const;
};
