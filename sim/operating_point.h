#pragma once
// Where a load in each regulation mode settles on a source under test: an open-circuit voltage
// behind an internal resistance. Pure arithmetic, shared by the fixed source and the battery.

namespace loadsim {

struct Source
{
    double voc = 24.0; // V, open-circuit voltage
    double rint = 0.5; // Ohm, internal resistance
};

struct Reading
{
    double voltage = 0.0;
    double current = 0.0;
};

// A battery whose open-circuit voltage falls linearly from full to empty over its rated capacity
// (and on below empty, down to 0 V, if discharged further).
struct Battery
{
    double capacityAh = 1.0;
    double fullV = 12.6;
    double emptyV = 10.5;
    double rint = 0.05;
    double dischargedAh = 0.0;

    Source source() const;
};

Reading openCircuit(Source s);
Reading constantCurrent(Source s, double iset);
Reading constantVoltage(Source s, double vset);
Reading constantPower(Source s, double pset);
Reading constantResistance(Source s, double rset);
// A short draws what the source gives, up to the load's maximum current.
Reading shortCircuit(Source s, double imax);

} // namespace loadsim
