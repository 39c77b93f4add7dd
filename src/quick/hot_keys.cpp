#include "quick/hot_keys.h"

#include "config/parameter_file.h"

namespace {
const QString kSection = QStringLiteral("HotKeyPara");
}

QString HotKeys::keyName(int slot, int button)
{
    return quick::modePrefix(slot) + QStringLiteral("_HotKey%1").arg(button);
}

void HotKeys::ReadHotKeyPara(const ParameterFile &params)
{
    const IniSectionReader reader = params.reader(kSection);
    for (int slot = 0; slot < quick::kModeCount; ++slot) {
        for (int button = 1; button <= kButtons; ++button)
            values[slot][button - 1] = reader.readReal(keyName(slot, button), 0.0);
    }
}

bool HotKeys::WriteHotKeyPara(ParameterFile &params) const
{
    IniSectionWriter writer = params.writer(kSection);
    for (int slot = 0; slot < quick::kModeCount; ++slot) {
        for (int button = 1; button <= kButtons; ++button)
            writer.writeReal(keyName(slot, button), values[slot][button - 1]);
    }
    return writer.commit();
}

QString hotKeyCaption(const DecimalRules &rules, double value, const QString &unitText)
{
    return rules.realText(value) + u' ' + unitText;
}
