#include "quick/scan_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

ScanPlan ScanPlan::make(double start, double stop, double step)
{
    constexpr double kMostSteps = double(std::numeric_limits<std::int32_t>::max() - 1);
    const double span = stop - start;
    const double steps = std::trunc(span / step + 0.9999);
    // Held in range as a double: a count beyond the counter must not reach the conversion.
    const double n = std::isnan(steps) ? 1.0 : std::clamp(steps, 1.0, kMostSteps);
    ScanPlan plan;
    plan.Start = start;
    plan.Stop = stop;
    plan.ScanStepCount = std::int32_t(n) + 1;
    plan.ScanStepSize = span / n;
    return plan;
}

double ScanPlan::valueOf(std::int32_t stepNow) const
{
    double value = double(stepNow - 1) * ScanStepSize + Start;
    if (value > Stop || stepNow == ScanStepCount)
        value = Stop;
    return std::trunc(value * 10000.0 + 0.5) / 10000.0;
}
