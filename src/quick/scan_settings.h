#pragma once
// The scan's start, stop, step and delay of each operation mode, and their section ScanPara of
// syscfg.ini: CV_Start, CV_Stop, CV_Step, CV_Delay, then CC_, CR_, CW_.

#include "quick/quick_modes.h"

#include <array>

class ParameterFile;

struct ScanModeSettings
{
    double Start = 0; // the mode's unit
    double Stop = 1;
    double Step = 0.1;
    double Delay = 1; // seconds

    bool operator==(const ScanModeSettings &) const = default;
};

struct ScanSettings
{
    std::array<ScanModeSettings, quick::kModeCount> modes{};

    ScanModeSettings &mode(int mode) { return modes[quick::modeSlot(mode)]; }
    const ScanModeSettings &mode(int mode) const { return modes[quick::modeSlot(mode)]; }

    // Numbers as the file holds them, without range checks; a missing key takes its default
    // (0, 1, 0.1, 1), text that does not convert gives 0.
    void ReadScanPara(const ParameterFile &params);
    // The whole section in its key order. True when the file holds it.
    bool WriteScanPara(ParameterFile &params) const;
};
