// The quick-set page's sections of syscfg.ini (HotKeyPara, DynamicPara, ScanPara) read and written
// by their rules, the captions built from them, the scan's arithmetic and the run gauge's percent.

#include "config/parameter_file.h"
#include "quick/dynamic_presets.h"
#include "quick/hot_keys.h"
#include "quick/scan_plan.h"
#include "quick/scan_settings.h"
#include "runview/program_run_gauge.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// A syscfg.ini with the given text in a temporary folder, together with the ParameterFile reading
// it.
struct IniCase
{
    explicit IniCase(const QString &text, const QString &systemDecimal = QStringLiteral("."))
    {
        QFile ini(dir.filePath(QStringLiteral("syscfg.ini")));
        // If the file cannot be created, the parameter file below opens a path that holds nothing.
        if (ini.open(QIODevice::WriteOnly))
            ini.write(text.toUtf8());
        ini.close();
        params = std::make_unique<ParameterFile>(ini.fileName(), systemDecimal);
        // Reads PreSysDecimal, the separator the file was written with, so values are parsed by
        // the file's separator and not by `systemDecimal`.
        params->ReadSysDecimalPara();
    }
    QString text() const
    {
        // Returns the whole file as it stands now, or an empty string when it cannot be opened.
        QFile ini(params->iniPath());
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }
    // The keys of `section` as they stand in the file, in their order.
    QStringList lines(const QString &section) const
    {
        QStringList out;
        bool inside = false;
        // Empty lines are skipped. A line starting with '[' opens or closes the section, and any
        // other line counts only while inside the section, so keys of later sections are not
        // collected.
        for (const QString &line : text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('[')))
                inside = line.trimmed() == u'[' + section + u']';
            else if (inside)
                out << line.trimmed();
        }
        return out;
    }

    // `dir` is declared before `params`, so the parameter file is destroyed before its folder is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<ParameterFile> params;
};

} // namespace

class TestQuickSections : public QObject
{
    Q_OBJECT

private slots:
    void hotKeyValueRead_data()
    {
        // The tests read CC_HotKey4 with at(2, 4): mode 2 is the CC block and 4 is the key number.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("systemDecimal");
        QTest::addColumn<double>("value");
        const QString pointFile =
            QStringLiteral("[SystemPara]\nPreSysDecimal=.\n[HotKeyPara]\nCC_HotKey4=%1\n");
        const QString commaFile =
            QStringLiteral("[SystemPara]\nPreSysDecimal=,\n[HotKeyPara]\nCC_HotKey4=%1\n");
        // A file with no HotKeyPara section reads every key as 0.
        QTest::newRow("missing section") << "[SystemPara]\n"
                                         << "." << 0.0;
        QTest::newRow("plain") << pointFile.arg("1.5") << "." << 1.5;
        // The file's own separator decides the parse, so "2,5" from a comma file reads as 2.5 on a
        // point system and "2.5" reads as 2.5 on a comma system.
        QTest::newRow("comma file on a point system") << commaFile.arg("2,5") << "." << 2.5;
        QTest::newRow("point file on a comma system") << pointFile.arg("2.5") << "," << 2.5;
        // Reading stops at the first character that is not part of a number: "12.5V" gives 12.5,
        // and "abc" gives 0.
        QTest::newRow("trailing unit dropped") << pointFile.arg("12.5V") << "." << 12.5;
        QTest::newRow("text reads as 0") << pointFile.arg("abc") << "." << 0.0;
        QTest::newRow("exponent form") << pointFile.arg("1E-5") << "." << 1e-5;
        // 150000 is kept as read; limits are applied later by the page, not by the reader.
        QTest::newRow("no range check") << pointFile.arg("150000") << "." << 150000.0;
    }
    void hotKeyValueRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, systemDecimal);
        QFETCH(double, value);
        IniCase ini(file, systemDecimal);
        HotKeys keys;
        keys.ReadHotKeyPara(*ini.params);
        QCOMPARE(keys.at(2, 4), value);
        QCOMPARE(keys.at(2, 3), 0.0); // a missing key
    }

    void hotKeysWrittenInOrder()
    {
        // The file has no PreSysDecimal, so values are written with the system's comma.
        IniCase ini(QStringLiteral("[SystemPara]\nCommBaud=9600\n"), QStringLiteral(","));
        HotKeys keys;
        keys.at(1, 1) = 1.5;
        keys.at(1, 2) = 0.005;
        keys.at(2, 1) = 1e-5;
        keys.at(4, 8) = 120;
        QVERIFY(keys.WriteHotKeyPara(*ini.params));
        const QStringList lines = ini.lines(QStringLiteral("HotKeyPara"));
        // 32 lines: four blocks of 8 keys in the order CV, CC, CR, CW. Index 8 is therefore
        // CC_HotKey1, index 16 is CR_HotKey1 and index 31 is CW_HotKey8.
        QCOMPARE(lines.size(), 32);
        QCOMPARE(lines.at(0), QStringLiteral("CV_HotKey1=1,5"));
        QCOMPARE(lines.at(1), QStringLiteral("CV_HotKey2=0,005"));
        // 1e-5 is written in plain decimals, not exponent form.
        QCOMPARE(lines.at(8), QStringLiteral("CC_HotKey1=0,00001"));
        QCOMPARE(lines.at(16), QStringLiteral("CR_HotKey1=0"));
        QCOMPARE(lines.at(31), QStringLiteral("CW_HotKey8=120"));
        HotKeys back;
        back.ReadHotKeyPara(*ini.params);
        // Reading the comma-written file back gives exactly the values that were written.
        QVERIFY(back.values == keys.values);
    }

    void dynamicSection()
    {
        IniCase ini(
            QStringLiteral("[DynamicPara]\nLevelA2=50\nWidthA2=0.01\nFalling3=2.5ms\nDynamicTrigger=7\n"));
        DynamicPresets presets;
        presets.ReadDynamicPara(*ini.params);
        QCOMPARE(presets.DynamicTrigger, 0);
        QCOMPARE(presets.preset(2).LevelA, 50.0); // no range check on reading
        QCOMPARE(presets.preset(2).WidthA, 0.01);
        QCOMPARE(presets.preset(3).Falling, 2.5);
        // Preset 1 has no keys in the file, so it equals a default preset.
        QCOMPARE(presets.preset(1), DynamicPreset());

        presets.DynamicTrigger = 2;
        QVERIFY(presets.WriteDynamicPara(*ini.params));
        QStringList keys;
        for (const QString &line : ini.lines(QStringLiteral("DynamicPara")))
            keys << line.section(QLatin1Char('='), 0, 0);
        QStringList expected;
        // 3 presets × 6 fields, followed by DynamicTrigger, make 19 keys in all.
        for (int n = 1; n <= 3; ++n) {
            for (const char *field : {"LevelA", "WidthA", "Rising", "LevelB", "WidthB", "Falling"})
                expected << QLatin1String(field) + QString::number(n);
        }
        expected << QStringLiteral("DynamicTrigger");
        // Keys already in the file keep their lines; the written ones follow in their order.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(expected.begin(), expected.end()));
        QVERIFY(ini.text().contains(QStringLiteral("DynamicTrigger=2")));
        DynamicPresets back;
        back.ReadDynamicPara(*ini.params);
        // The round trip keeps every preset field and the trigger.
        QCOMPARE(back.presets, presets.presets);
        QCOMPARE(back.DynamicTrigger, 2);
    }

    void dynamicTrigger_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("trigger");
        QTest::newRow("pulse") << "1" << 1;
        QTest::newRow("toggle") << "2" << 2;
        // Only 1 and 2 are kept; 3, negatives and text all read as 0.
        QTest::newRow("3 is continuous") << "3" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("text") << "x" << 0;
    }
    void dynamicTrigger()
    {
        QFETCH(QString, stored);
        QFETCH(int, trigger);
        IniCase ini(QStringLiteral("[DynamicPara]\nDynamicTrigger=%1\n").arg(stored));
        DynamicPresets presets;
        presets.ReadDynamicPara(*ini.params);
        QCOMPARE(presets.DynamicTrigger, trigger);
    }

    void scanSection()
    {
        // CC_Stop=20 is read for mode 2, and the unreadable CR_Step=x reads as 0 for mode 3.
        IniCase ini(QStringLiteral("[ScanPara]\nCC_Stop=20\nCR_Step=x\n"));
        ScanSettings scan;
        scan.ReadScanPara(*ini.params);
        QCOMPARE(scan.mode(1), ScanModeSettings{}); // defaults 0, 1, 0.1, 1
        QCOMPARE(scan.mode(2).Stop, 20.0);
        QCOMPARE(scan.mode(3).Step, 0.0);
        scan.mode(4).Delay = 0.25;
        QVERIFY(scan.WriteScanPara(*ini.params));
        const QStringList lines = ini.lines(QStringLiteral("ScanPara"));
        // 16 lines: four modes × Start, Stop, Step, Delay. The last line is CW's Delay.
        QCOMPARE(lines.size(), 16);
        // A mode missing from the file is written with its defaults, so CV's step appears as 0.1.
        QVERIFY(lines.contains(QStringLiteral("CV_Step=0.1")));
        QVERIFY(lines.contains(QStringLiteral("CC_Stop=20")));
        QCOMPARE(lines.last(), QStringLiteral("CW_Delay=0.25"));
    }

    void captions()
    {
        DecimalRules point;
        // DecimalRules without an argument uses a point; this one uses a comma.
        DecimalRules comma(QStringLiteral(","));
        QCOMPARE(hotKeyCaption(point, 1.5, QStringLiteral("A")), QStringLiteral("1.5 A"));
        QCOMPARE(hotKeyCaption(comma, 1.5, QStringLiteral("Oh")), QStringLiteral("1,5 Oh"));
        QCOMPARE(hotKeyCaption(point, 0, QStringLiteral("V")), QStringLiteral("0 V"));
        // The fields are shown in the order LevelA, WidthA, Rising, LevelB, WidthB, Falling, with
        // A for the levels and ms for the rest.
        QCOMPARE(dynamicCaption(point, DynamicPreset{}), QStringLiteral("0A 0ms 0ms 0A 0ms 0ms"));
        QCOMPARE(dynamicCaption(point, DynamicPreset{1, 10, 0.5, 5, 20, 0.5}),
                 QStringLiteral("1A 10ms 0.5ms 5A 20ms 0.5ms"));
    }

    void scanPlan_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("stop");
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("step divides the span")
            << 0.0 << 1.0 << 0.1 << QList<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
        // 1 / 0.3 ≈ 3.33 intervals is rounded up to 4, so the step becomes 1 / 4 = 0.25 and there
        // are 5 points.
        QTest::newRow("step shrunk to land on stop")
            << 0.0 << 1.0 << 0.3 << QList<double>{0, 0.25, 0.5, 0.75, 1};
        // A step of 2 over a span of 1 becomes a single interval: just the start and the stop.
        QTest::newRow("step beyond the span") << 0.0 << 1.0 << 2.0 << QList<double>{0, 1};
        QTest::newRow("step 10000 times the span") << 0.0 << 1.0 << 100000.0 << QList<double>{0, 1};
        // 1 / 0.15 ≈ 6.67 is rounded up to 7 intervals. The points k/7 are rounded to four
        // decimals, half up: 3/7 = 0.428571… gives 0.4286.
        QTest::newRow("four decimals, half up")
            << 0.0 << 1.0 << 0.15 << QList<double>{0, 0.1429, 0.2857, 0.4286, 0.5714, 0.7143, 0.8571, 1};
        // The span 5 is divided by 2.5 into 2 intervals, giving 3 points from the start.
        QTest::newRow("offset start") << 5.0 << 10.0 << 2.5 << QList<double>{5, 7.5, 10};
    }
    void scanPlan()
    {
        QFETCH(double, start);
        QFETCH(double, stop);
        QFETCH(double, step);
        QFETCH(QList<double>, values);
        const ScanPlan plan = ScanPlan::make(start, stop, step);
        QCOMPARE(plan.ScanStepCount, values.size());
        QList<double> seen;
        for (int n = 1; n <= plan.ScanStepCount; ++n)
            seen << plan.valueOf(n);
        QCOMPARE(seen, values);
        QCOMPARE(plan.valueOf(plan.ScanStepCount + 3), stop); // a point past the end is Stop
    }

    void scanPlanHoldsTheCounter()
    {
        // 1000 / 1e-12 = 1e15 intervals, which does not fit an int32. The count stops at
        // INT32_MAX, the step stays positive, and the last point is still exactly 1000.
        const ScanPlan plan = ScanPlan::make(0, 1000, 1e-12);
        QCOMPARE(plan.ScanStepCount, std::numeric_limits<std::int32_t>::max());
        QVERIFY(plan.ScanStepSize > 0);
        QCOMPARE(plan.valueOf(plan.ScanStepCount), 1000.0);
    }

    void gaugePercent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        QTest::newRow("none") << 0.0 << 0;
        QTest::newRow("a third") << 1.0 / 3 << 33;
        // 0.125 is 12.5 %, which rounds half up to 13.
        QTest::newRow("rounds half up") << 0.125 << 13;
        QTest::newRow("whole") << 1.0 << 100;
        // The percent is clamped to 0..100, and NaN gives 0.
        QTest::newRow("beyond") << 2.5 << 100;
        QTest::newRow("below") << -0.5 << 0;
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void gaugePercent()
    {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        QCOMPARE(ProgramRunGauge::percentOf(fraction), percent);
    }
};

QTEST_GUILESS_MAIN(TestQuickSections)
#include "tst_quick_sections.moc"
