// Writes every section of a full syscfg.ini the way the section writers do (SystemPara, hotkeys,
// dynamic presets, scan, the four 200-step program lists, a 200-step test table, the battery test,
// the decimal separator: one replacement of the file per section or list) and prints:
//   file_bytes, file_keys, replacements_per_full_write,
//   full_write_ms (every section written again with changed values, mean of several rounds),
//   single_key_write_ms (one hotkey changed in that file, mean), full_read_ms (a fresh reader takes
//   every key).
// Usage: bench_ini_write [folder]   (a temporary folder by default)

#include "config/ini_document.h"
#include "config/parameter_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

const char *const kModes[] = {"CV", "CC", "CR", "CW"};
constexpr int kSteps = 200;

QString key(const char *prefix, const char *name, int n = -1)
{
    return QLatin1String(prefix) + QLatin1String(name) + (n < 0 ? QString() : QString::number(n));
}

QString cell(double value)
{
    return QString::number(value, 'f', 3);
}

// Every section once; returns the number of file replacements.
int writeAll(ParameterFile &params, int round)
{
    const double shift = round * 0.001;
    int replacements = 0;

    params.systemPara().CV_MAX = 120 + shift;
    params.WriteSystemPara();
    ++replacements;

    {
        IniSectionWriter w = params.writer(QStringLiteral("HotKeyPara"));
        for (const char *mode : kModes) {
            for (int n = 1; n <= 8; ++n)
                w.writeReal(key(mode, "_HotKey", n), n * 0.5 + shift);
        }
        w.commit();
        ++replacements;
    }
    {
        IniSectionWriter w = params.writer(QStringLiteral("DynamicPara"));
        for (int p = 1; p <= 3; ++p) {
            w.writeReal(key("", "LevelA", p), p + shift);
            w.writeReal(key("", "WidthA", p), 10 * p);
            w.writeReal(key("", "Rising", p), 0.5);
            w.writeReal(key("", "LevelB", p), 5 * p + shift);
            w.writeReal(key("", "WidthB", p), 20 * p);
            w.writeReal(key("", "Falling", p), 0.5);
        }
        w.writeInt(QStringLiteral("DynamicTrigger"), round % 3);
        w.commit();
        ++replacements;
    }
    {
        IniSectionWriter w = params.writer(QStringLiteral("ScanPara"));
        for (const char *mode : kModes) {
            w.writeReal(key(mode, "_Start"), shift);
            w.writeReal(key(mode, "_Stop"), 1);
            w.writeReal(key(mode, "_Step"), 0.1);
            w.writeReal(key(mode, "_Delay"), 1);
        }
        w.commit();
        ++replacements;
    }
    // WriteProgramPara saves the list of one mode at a time.
    for (const char *mode : kModes) {
        IniSectionWriter w = params.writer(QStringLiteral("ProgramPara"));
        w.writeFlag(QStringLiteral("CheckDelay"), true);
        w.writeReal(QStringLiteral("DelayTime"), 1 + shift);
        w.writeInt(QStringLiteral("RunListModeIndex"), 1);
        w.writeInt(key(mode, "_ProgramStepTotalIndex"), kSteps - 1);
        w.writeInt(key(mode, "_EditStepFromIndex"), 0);
        w.writeInt(key(mode, "_EditStepToIndex"), kSteps - 1);
        w.writeFlag(key(mode, "_CheckSet"), true);
        w.writeReal(key(mode, "_SetFrom"), 5);
        w.writeReal(key(mode, "_SetTo"), 25.5);
        for (int n = 1; n <= kSteps; ++n) {
            w.writeText(key(mode, "_GrdSet", n), cell(n * 0.125 + shift));
            w.writeText(key(mode, "_GrdDelay", n), cell(0.5 + shift));
        }
        w.commit();
        ++replacements;
    }
    {
        IniSectionWriter w = params.writer(QStringLiteral("TestPara"));
        w.writeInt(QStringLiteral("TestStepTotalIndex"), kSteps - 1);
        w.writeInt(QStringLiteral("EditStepFromIndex"), 0);
        w.writeInt(QStringLiteral("EditStepToIndex"), kSteps - 1);
        w.writeFlag(QStringLiteral("CheckTestMode"), true);
        w.writeInt(QStringLiteral("TestModeIndex"), 1);
        w.writeFlag(QStringLiteral("CheckSet"), true);
        w.writeReal(QStringLiteral("SetFrom"), 1);
        w.writeReal(QStringLiteral("SetTo"), 20 + shift);
        w.writeFlag(QStringLiteral("CheckDelay"), true);
        w.writeReal(QStringLiteral("DelayTime"), 1);
        w.writeFlag(QStringLiteral("CheckTestType"), true);
        w.writeInt(QStringLiteral("TestTypeIndex"), 0);
        w.writeFlag(QStringLiteral("CheckMAX"), true);
        w.writeReal(QStringLiteral("MAXFrom"), 12.5);
        w.writeReal(QStringLiteral("MAXTo"), 12.5);
        w.writeFlag(QStringLiteral("CheckMIN"), true);
        w.writeReal(QStringLiteral("MINFrom"), 11.5);
        w.writeReal(QStringLiteral("MINTo"), 11.5);
        w.writeText(QStringLiteral("TestDBName"), QStringLiteral("GoNG"));
        for (int n = 1; n <= kSteps; ++n) {
            w.writeText(key("", "Grd1_", n), QStringLiteral("CC"));
            w.writeText(key("", "Grd2_", n), cell(n * 0.05 + shift));
            w.writeText(key("", "Grd3_", n), QStringLiteral("V"));
            w.writeText(key("", "Grd5_", n), cell(12.5));
            w.writeText(key("", "Grd6_", n), cell(11.5));
            w.writeText(key("", "Grd7_", n), cell(1 + shift));
        }
        w.commit();
        ++replacements;
    }
    {
        IniSectionWriter w = params.writer(QStringLiteral("BatteryTestPara"));
        w.writeInt(QStringLiteral("EndConditionIndex"), 0);
        w.writeReal(QStringLiteral("SafeVoltage"), 10.5 + shift);
        w.writeInt(QStringLiteral("RunTimeH"), 1);
        w.writeInt(QStringLiteral("RunTimeM"), 30);
        w.writeInt(QStringLiteral("RunTimeS"), 0);
        w.writeReal(QStringLiteral("RunCapacity"), 2.2);
        w.writeFlag(QStringLiteral("CheckSaveTime"), true);
        w.writeInt(QStringLiteral("SaveTimeInterval"), 1000);
        w.writeText(QStringLiteral("TestDBName"), QStringLiteral("Sample1"));
        w.writeInt(QStringLiteral("TestStepTotal"), kSteps);
        w.writeFlag(QStringLiteral("CheckTestRepeat"), true);
        for (int n = 1; n <= kSteps; ++n) {
            w.writeText(key("", "Grd0_", n), cell(1 + n * 0.01 + shift));
            w.writeText(key("", "Grd1_", n), cell(60));
        }
        w.commit();
        ++replacements;
    }
    params.WriteSysDecimalPara();
    return replacements + 1;
}

void print(const char *name, double value)
{
    std::printf("%s=%.3f\n", name, value);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = folder + QStringLiteral("/syscfg.ini");
    QFile::remove(path);

    ParameterFile params(path, QStringLiteral("."));
    params.ReadSysDecimalPara();
    const int replacements = writeAll(params, 0);

    constexpr int kRounds = 10;
    QElapsedTimer timer;
    timer.start();
    for (int round = 1; round <= kRounds; ++round)
        writeAll(params, round);
    const double fullMs = double(timer.nsecsElapsed()) / 1e6 / kRounds;

    constexpr int kSingles = 100;
    timer.restart();
    for (int i = 0; i < kSingles; ++i)
        params.writer(QStringLiteral("HotKeyPara")).writeReal(QStringLiteral("CC_HotKey3"), 1 + i * 0.25);
    const double singleMs = double(timer.nsecsElapsed()) / 1e6 / kSingles;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    const QList<IniDocument::KeyRef> keys = IniDocument::parse(bytes).keys();

    timer.restart();
    const ParameterFile reader(path, QStringLiteral("."));
    double sum = 0;
    for (const IniDocument::KeyRef &ref : keys)
        sum += reader.reader(ref.section).readReal(ref.key, 0);
    const double readMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("file_bytes=%lld\n", static_cast<long long>(bytes.size()));
    std::printf("file_keys=%lld\n", static_cast<long long>(keys.size()));
    std::printf("replacements_per_full_write=%d\n", replacements);
    print("full_write_ms", fullMs);
    print("single_key_write_ms", singleMs);
    print("full_read_ms", readMs);
    return sum > 0 ? 0 : 1;
}
