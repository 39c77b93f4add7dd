#pragma once
// The SystemPara section of syscfg.ini in memory: serial settings, slave address, operation mode,
// language choice, and for each mode (CV, CC, CR, CW) the knob steps and the set-value maximum.
// Field names are the keys of the file; the initial values are the defaults of a missing key.

#include <QString>
#include <QtGlobal>

struct SystemPara
{
    // Port as chosen in the configuration dialog, possibly followed by a description: "COM3 (USB)".
    QString CommPort = QStringLiteral("COM1");
    // Kept whole, however large the stored number: a rate no port takes is refused when the port
    // opens, and the file keeps the operator's number rather than the int it would be cut to.
    qint64 CommBaud = 9600;
    int CommParity = 0; // 0 none, 1 odd, 2 even
    // How often a write the load did not answer is sent again before it counts as failed (0 .. 10).
    // Read only: the file keeps the operator's line, and a file without it is not changed.
    int CommRetries = 3;
    quint8 LoadAddress = 1;
    quint8 OperationMode = 2; // 1 CV, 2 CC, 3 CR, 4 CW
    bool AutoDetectLanguage = true;
    int ManualLanguage = 0; // 0 Chinese, any other value English

    double CV_DirectKey = 0.01;
    double CV_PageUpDown = 1;
    double CV_MouseScroll = 0.01;
    double CV_MAX = 120;
    double CC_DirectKey = 0.01;
    double CC_PageUpDown = 1;
    double CC_MouseScroll = 0.01;
    double CC_MAX = 30;
    double CR_DirectKey = 0.01;
    double CR_PageUpDown = 1;
    double CR_MouseScroll = 0.01;
    double CR_MAX = 300;
    double CW_DirectKey = 0.01;
    double CW_PageUpDown = 1;
    double CW_MouseScroll = 0.01;
    double CW_MAX = 150;

    // The maximum set value of a mode by the program's number (1 CV, 2 CC, 3 CR, 4 CW); 0 otherwise.
    double maximumOf(int mode) const
    {
        switch (mode) {
        case 1:
            return CV_MAX;
        case 2:
            return CC_MAX;
        case 3:
            return CR_MAX;
        case 4:
            return CW_MAX;
        default:
            return 0;
        }
    }

    bool operator==(const SystemPara &) const = default;
};

// A real-valued key of the section and the field that holds it.
struct SystemParaRealKey
{
    const char *key;
    double SystemPara::*field;
};

// The sixteen real-valued keys in the order of the file: per mode (CV, CC, CR, CW) the three knob
// steps, then the maximum.
inline constexpr SystemParaRealKey kSystemParaRealKeys[16] = {
    {"CV_DirectKey", &SystemPara::CV_DirectKey},     {"CV_PageUpDown", &SystemPara::CV_PageUpDown},
    {"CV_MouseScroll", &SystemPara::CV_MouseScroll}, {"CV_MAX", &SystemPara::CV_MAX},
    {"CC_DirectKey", &SystemPara::CC_DirectKey},     {"CC_PageUpDown", &SystemPara::CC_PageUpDown},
    {"CC_MouseScroll", &SystemPara::CC_MouseScroll}, {"CC_MAX", &SystemPara::CC_MAX},
    {"CR_DirectKey", &SystemPara::CR_DirectKey},     {"CR_PageUpDown", &SystemPara::CR_PageUpDown},
    {"CR_MouseScroll", &SystemPara::CR_MouseScroll}, {"CR_MAX", &SystemPara::CR_MAX},
    {"CW_DirectKey", &SystemPara::CW_DirectKey},     {"CW_PageUpDown", &SystemPara::CW_PageUpDown},
    {"CW_MouseScroll", &SystemPara::CW_MouseScroll}, {"CW_MAX", &SystemPara::CW_MAX},
};
