#include "operating_point.h"

#include <algorithm>
#include <cmath>

namespace loadsim {

// Every source the sim accepts has rint > 0 and voc >= 0, so none of the divisions below can fail.

Source Battery::source() const
{
    const double fall = capacityAh > 0 ? (fullV - emptyV) * dischargedAh / capacityAh : 0.0;
    return {std::max(0.0, fullV - fall), rint};
}

Reading openCircuit(Source s)
{
    return {s.voc, 0.0};
}

Reading constantCurrent(Source s, double iset)
{
    const double i = std::clamp(iset, 0.0, s.voc / s.rint);
    return {s.voc - i * s.rint, i};
}

Reading constantVoltage(Source s, double vset)
{
    if (vset >= s.voc)
        return openCircuit(s);
    const double v = std::max(0.0, vset);
    return {v, (s.voc - v) / s.rint};
}

Reading constantPower(Source s, double pset)
{
    if (pset <= 0)
        return openCircuit(s);
    // P = (voc - I·rint)·I has two roots; the load settles on the lower current. Beyond the
    // source's maximum power point it can only hold that point.
    const double disc = s.voc * s.voc - 4.0 * s.rint * pset;
    const double i = disc <= 0 ? s.voc / (2.0 * s.rint) : (s.voc - std::sqrt(disc)) / (2.0 * s.rint);
    return {s.voc - i * s.rint, i};
}

Reading constantResistance(Source s, double rset)
{
    const double r = std::max(0.0, rset);
    const double i = s.voc / (r + s.rint);
    return {i * r, i};
}

Reading shortCircuit(Source s, double imax)
{
    return {0.0, std::clamp(s.voc / s.rint, 0.0, std::max(0.0, imax))};
}

} // namespace loadsim
