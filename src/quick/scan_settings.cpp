#include "quick/scan_settings.h"

#include "config/parameter_file.h"

namespace {

const QString kSection = QStringLiteral("ScanPara");

struct Field
{
    const char *name;
    double ScanModeSettings::*member;
    double defaultValue;
};
constexpr Field kFields[] = {
    {"_Start", &ScanModeSettings::Start, 0.0},
    {"_Stop", &ScanModeSettings::Stop, 1.0},
    {"_Step", &ScanModeSettings::Step, 0.1},
    {"_Delay", &ScanModeSettings::Delay, 1.0},
};

} // namespace

void ScanSettings::ReadScanPara(const ParameterFile &params)
{
    const IniSectionReader reader = params.reader(kSection);
    for (int slot = 0; slot < quick::kModeCount; ++slot) {
        for (const Field &field : kFields)
            modes[slot].*field.member =
                reader.readReal(quick::modePrefix(slot) + QLatin1String(field.name), field.defaultValue);
    }
}

bool ScanSettings::WriteScanPara(ParameterFile &params) const
{
    IniSectionWriter writer = params.writer(kSection);
    for (int slot = 0; slot < quick::kModeCount; ++slot) {
        for (const Field &field : kFields)
            writer.writeReal(quick::modePrefix(slot) + QLatin1String(field.name), modes[slot].*field.member);
    }
    return writer.commit();
}
