#pragma once
// Which front-panel plot opened the plot window; the main window sets it before showing the window.

enum class DisplayPlotSource : int {
    Current = 0,                // the current plot: the current channel alone
    VoltageResistancePower = 1, // the V/R/P plot: voltage, resistance and power, each behind a check box
};
