/*
 * Stores the battery window's settings as keys of one ini section and loads them back. read()
 * takes every key with a default, holds the end condition, run time, save interval and step count
 * within their ranges, and rebuilds the discharge list as two number texts per step, under
 * Grd0_<row> and Grd1_<row>. write() emits the same keys, and writes cells only as far as both the
 * count and the list reach.
 */
#include "battery/battery_para.h"

#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"

#include <algorithm>

namespace {

QString key(int column, int row)
{
    return QStringLiteral("Grd%1_%2").arg(column).arg(row);
}

} // namespace

void BatteryTestPara::read(const IniSectionReader &r)
{
    const int end = r.readInt(QStringLiteral("EndConditionIndex"), 0);
    // Only 1 or 2 are taken as stored; 0, 3 or a negative value becomes discharge::EndSafeVoltage.
    test.EndConditionIndex = end == 1 || end == 2 ? end : discharge::EndSafeVoltage;
    test.SafeVoltage = r.readReal(QStringLiteral("SafeVoltage"), 0);
    // Hours are held to 0 .. 99, minutes and seconds to 0 .. 59, so a stored 75 minutes reads as
    // 59.
    test.RunTimeH = std::clamp(r.readInt(QStringLiteral("RunTimeH"), 0), 0, 99);
    test.RunTimeM = std::clamp(r.readInt(QStringLiteral("RunTimeM"), 0), 0, 59);
    test.RunTimeS = std::clamp(r.readInt(QStringLiteral("RunTimeS"), 0), 0, 59);
    test.RunCapacity = r.readReal(QStringLiteral("RunCapacity"), 0);
    CheckSaveTime = r.readFlag(QStringLiteral("CheckSaveTime"), true);
    // The interval in milliseconds is held to 100 .. 100000000, so a stored 20 becomes 100.
    SaveTimeInterval = std::clamp(r.readInt(QStringLiteral("SaveTimeInterval"), 1000), 100, 100000000);
    TestDBName = r.readText(QStringLiteral("TestDBName"), QStringLiteral("Sample1"));
    refusedDBName = r.textLongerThanRead(QStringLiteral("TestDBName"));
    if (!refusedDBName.isEmpty())
        TestDBName = QStringLiteral("Sample1");
    // A missing key reads as 0, which the clamp raises to 1, so the list always has at least one
    // step; a count above kMaxSteps is cut to 10000.
    TestStepTotal = std::clamp(r.readInt(QStringLiteral("TestStepTotal"), 0), 1, kMaxSteps);
    test.CheckTestRepeat = r.readFlag(QStringLiteral("CheckTestRepeat"), true);
    cells.clear();
    // In each pair, first is the current and second is the hold; both are read as number text.
    for (int row = 1; row <= TestStepTotal; ++row)
        cells.append(qMakePair(r.readNumberText(key(0, row)), r.readNumberText(key(1, row))));
}

void BatteryTestPara::write(IniSectionWriter &w) const
{
    w.writeInt(QStringLiteral("EndConditionIndex"), test.EndConditionIndex);
    w.writeReal(QStringLiteral("SafeVoltage"), test.SafeVoltage);
    w.writeInt(QStringLiteral("RunTimeH"), test.RunTimeH);
    w.writeInt(QStringLiteral("RunTimeM"), test.RunTimeM);
    w.writeInt(QStringLiteral("RunTimeS"), test.RunTimeS);
    w.writeReal(QStringLiteral("RunCapacity"), test.RunCapacity);
    w.writeFlag(QStringLiteral("CheckSaveTime"), CheckSaveTime);
    w.writeInt(QStringLiteral("SaveTimeInterval"), SaveTimeInterval);
    w.writeText(QStringLiteral("TestDBName"), TestDBName);
    w.writeInt(QStringLiteral("TestStepTotal"), TestStepTotal);
    w.writeFlag(QStringLiteral("CheckTestRepeat"), test.CheckTestRepeat);
    // A list shorter than TestStepTotal writes only the rows it has, while the count is still
    // written whole.
    for (int row = 1; row <= std::min<int>(TestStepTotal, int(cells.size())); ++row) {
        w.writeText(key(0, row), cells.at(row - 1).first);
        w.writeText(key(1, row), cells.at(row - 1).second);
    }
}
