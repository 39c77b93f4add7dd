#pragma once
// The program-wide values the windows share, created by main and handed to each window by
// reference: the language, the connected model's maxima and the flags between windows.

#include <QString>

struct Session
{
    int Language = 1;        // 0 Chinese, 1 English
    int AppliedLanguage = 2; // what the main window shows; 2 = nothing applied yet
    QString ResistanceUnitText = QStringLiteral("Oh");

    // The connected model's maxima (0 until the first model code was read): the bounds the
    // configuration dialog offers for the operator's maxima.
    double DeviceMaxVoltage = 0;
    double DeviceMaxCurrent = 0;
    double DeviceMaxPower = 0;

    // Set when the operator changed a maximum; the next connect writes them to the load.
    bool WriteMaximaPending = false;
    // Which plot opened the plot window.
    int DisplayPlotSource = 0;
};
