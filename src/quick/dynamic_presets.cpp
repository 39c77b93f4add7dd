#include "quick/dynamic_presets.h"

#include "config/parameter_file.h"

namespace {

const QString kSection = QStringLiteral("DynamicPara");
const QString kTriggerKey = QStringLiteral("DynamicTrigger");

// The six fields in their key order.
struct Field
{
    const char *name;
    double DynamicPreset::*member;
};
constexpr Field kFields[] = {
    {"LevelA", &DynamicPreset::LevelA}, {"WidthA", &DynamicPreset::WidthA},
    {"Rising", &DynamicPreset::Rising}, {"LevelB", &DynamicPreset::LevelB},
    {"WidthB", &DynamicPreset::WidthB}, {"Falling", &DynamicPreset::Falling},
};

QString keyOf(const Field &field, int number)
{
    return QLatin1String(field.name) + QString::number(number);
}

} // namespace

void DynamicPresets::ReadDynamicPara(const ParameterFile &params)
{
    const IniSectionReader reader = params.reader(kSection);
    for (int number = 1; number <= kPresets; ++number) {
        for (const Field &field : kFields)
            preset(number).*field.member = reader.readReal(keyOf(field, number), 0.0);
    }
    const int trigger = reader.readInt(kTriggerKey, 0);
    DynamicTrigger = trigger >= 0 && trigger <= 2 ? trigger : 0;
}

bool DynamicPresets::WriteDynamicPara(ParameterFile &params) const
{
    IniSectionWriter writer = params.writer(kSection);
    for (int number = 1; number <= kPresets; ++number) {
        for (const Field &field : kFields)
            writer.writeReal(keyOf(field, number), preset(number).*field.member);
    }
    writer.writeInt(kTriggerKey, DynamicTrigger);
    return writer.commit();
}

QString dynamicCaption(const DecimalRules &rules, const DynamicPreset &p)
{
    return rules.realText(p.LevelA) + QStringLiteral("A ") + rules.realText(p.WidthA) +
           QStringLiteral("ms ") + rules.realText(p.Rising) + QStringLiteral("ms ") +
           rules.realText(p.LevelB) + QStringLiteral("A ") + rules.realText(p.WidthB) +
           QStringLiteral("ms ") + rules.realText(p.Falling) + QStringLiteral("ms");
}
