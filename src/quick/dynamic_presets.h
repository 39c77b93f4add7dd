#pragma once
// The three presets of the dynamic (transition) mode and the shared trigger option, and their
// section DynamicPara of syscfg.ini: for preset 1, 2, 3 in turn LevelA, WidthA, Rising, LevelB,
// WidthB, Falling (the field name followed by the preset number), then DynamicTrigger.

#include <QString>
#include <array>

class DecimalRules;
class ParameterFile;

struct DynamicPreset
{
    double LevelA = 0;  // A
    double WidthA = 0;  // ms
    double Rising = 0;  // ms
    double LevelB = 0;  // A
    double WidthB = 0;  // ms
    double Falling = 0; // ms

    bool operator==(const DynamicPreset &) const = default;
};

struct DynamicPresets
{
    static constexpr int kPresets = 3;

    std::array<DynamicPreset, kPresets> presets{};
    // 0 continuous, 1 pulse, 2 toggle.
    int DynamicTrigger = 0;

    // Preset 1..3.
    DynamicPreset &preset(int number) { return presets[number - 1]; }
    const DynamicPreset &preset(int number) const { return presets[number - 1]; }

    // Numbers as the file holds them, without range checks (0 for what does not convert); a
    // trigger outside 0..2 reads as 0.
    void ReadDynamicPara(const ParameterFile &params);
    // The whole section in its key order. True when the file holds it.
    bool WriteDynamicPara(ParameterFile &params) const;
};

// "1A 10ms 0.5ms 5A 20ms 0.5ms": each value in the file's number form followed by its unit.
QString dynamicCaption(const DecimalRules &rules, const DynamicPreset &preset);
