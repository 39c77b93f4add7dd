#pragma once
// The eight hotkey values of each operation mode and their section HotKeyPara of syscfg.ini:
// keys CV_HotKey1 .. CV_HotKey8, then CC_, CR_, CW_, each a number in the file's number rules.

#include "quick/quick_modes.h"

#include <array>

class DecimalRules;
class ParameterFile;

struct HotKeys
{
    static constexpr int kButtons = 8;

    // [mode slot][button 0..7]; units are those of the mode.
    std::array<std::array<double, kButtons>, quick::kModeCount> values{};

    // Button 1..8 of mode 1..4.
    double &at(int mode, int button) { return values[quick::modeSlot(mode)][button - 1]; }
    double at(int mode, int button) const { return values[quick::modeSlot(mode)][button - 1]; }

    // Every key read as a number; a missing key, or text that does not convert, gives 0.
    void ReadHotKeyPara(const ParameterFile &params);
    // All 32 keys in their order, in the general number form with the current separator. True
    // when the file holds them.
    bool WriteHotKeyPara(ParameterFile &params) const;

    static QString keyName(int slot, int button);
};

// A button's caption: the value as the file holds it, a blank and the unit ("1.5 A", "150 V").
QString hotKeyCaption(const DecimalRules &rules, double value, const QString &unitText);
