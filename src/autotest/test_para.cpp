/*
 * Stores the automatic test's set-up as keys of one ini section and loads it back. read() takes
 * each setting by name with its default, keeps the step count within the table's range, refuses a
 * database name that was cut on reading, and rebuilds the step list. write() emits the same
 * settings and then six text keys per step. Both sides hold a step's texts in the order of
 * kStoredColumns, so index i means the same column in each.
 */
#include "autotest/test_para.h"

#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"
#include "steps/step_table_model.h"

#include <algorithm>

namespace {

// Steps count from 1, as the read and write loops do: column 5 of step 12 gives "Grd5_12".
QString stepKey(int column, int step)
{
    return QStringLiteral("Grd%1_%2").arg(column).arg(step);
}

// Of the stored columns, only 1 (mode) and 3 (measured item) hold words; set value, limits and
// hold (2, 5, 6, 7) go through readNumberText.
bool isNumberColumn(int column)
{
    return column != 1 && column != 3;
}

} // namespace

void TestPara::read(const IniSectionReader &r)
{
    // Clamping the index to 0 .. kMaxSteps - 1 keeps stepCount() between 1 and kMaxSteps, and with
    // it the length of the loop below; a stored -3 reads as 0, one step.
    TestStepTotalIndex =
        std::clamp(r.readInt(QStringLiteral("TestStepTotalIndex"), 0), 0, StepTableModel::kMaxSteps - 1);
    EditStepFromIndex = r.readInt(QStringLiteral("EditStepFromIndex"), 0);
    EditStepToIndex = r.readInt(QStringLiteral("EditStepToIndex"), 0);
    // A flag is true only when the stored integer is exactly 1; 0, 2 or any other value reads as
    // false.
    CheckTestMode = r.readInt(QStringLiteral("CheckTestMode"), 1) == 1;
    TestModeIndex = r.readInt(QStringLiteral("TestModeIndex"), 0);
    CheckSet = r.readInt(QStringLiteral("CheckSet"), 1) == 1;
    SetFrom = r.readReal(QStringLiteral("SetFrom"), 1);
    SetTo = r.readReal(QStringLiteral("SetTo"), 1);
    CheckMAX = r.readInt(QStringLiteral("CheckMAX"), 1) == 1;
    MAXFrom = r.readReal(QStringLiteral("MAXFrom"), 1);
    MAXTo = r.readReal(QStringLiteral("MAXTo"), 1);
    CheckMIN = r.readInt(QStringLiteral("CheckMIN"), 1) == 1;
    MINFrom = r.readReal(QStringLiteral("MINFrom"), 0);
    MINTo = r.readReal(QStringLiteral("MINTo"), 0);
    CheckTestType = r.readInt(QStringLiteral("CheckTestType"), 1) == 1;
    TestTypeIndex = r.readInt(QStringLiteral("TestTypeIndex"), 0);
    CheckDelay = r.readInt(QStringLiteral("CheckDelay"), 1) == 1;
    DelayTime = r.readReal(QStringLiteral("DelayTime"), 1);
    TestDBName = r.readText(QStringLiteral("TestDBName"), QStringLiteral("GoNG"));
    // When the stored name was longer than what readText gave back, the cut form is dropped and
    // "GoNG" is used instead, while refusedDBName keeps the whole stored name.
    refusedDBName = r.textLongerThanRead(QStringLiteral("TestDBName"));
    if (!refusedDBName.isEmpty())
        TestDBName = QStringLiteral("GoNG");
    // The list is rebuilt with exactly stepCount() entries, so keys of steps beyond the count are
    // never read.
    steps.clear();
    for (int n = 1; n <= stepCount(); ++n) {
        StepTexts texts;
        for (std::size_t i = 0; i < kStoredColumns.size(); ++i) {
            const int column = kStoredColumns[i];
            texts[i] = isNumberColumn(column) ? r.readNumberText(stepKey(column, n))
                                              : r.readText(stepKey(column, n));
        }
        steps.append(texts);
    }
}

void TestPara::write(IniSectionWriter &w) const
{
    w.writeInt(QStringLiteral("TestStepTotalIndex"), TestStepTotalIndex);
    w.writeInt(QStringLiteral("EditStepFromIndex"), EditStepFromIndex);
    w.writeInt(QStringLiteral("EditStepToIndex"), EditStepToIndex);
    w.writeFlag(QStringLiteral("CheckTestMode"), CheckTestMode);
    w.writeInt(QStringLiteral("TestModeIndex"), TestModeIndex);
    w.writeFlag(QStringLiteral("CheckSet"), CheckSet);
    w.writeReal(QStringLiteral("SetFrom"), SetFrom);
    w.writeReal(QStringLiteral("SetTo"), SetTo);
    // The order differs from read()'s, but read() looks each key up by name, so the order only
    // shapes the file.
    w.writeFlag(QStringLiteral("CheckDelay"), CheckDelay);
    w.writeReal(QStringLiteral("DelayTime"), DelayTime);
    w.writeFlag(QStringLiteral("CheckTestType"), CheckTestType);
    w.writeInt(QStringLiteral("TestTypeIndex"), TestTypeIndex);
    w.writeFlag(QStringLiteral("CheckMAX"), CheckMAX);
    w.writeReal(QStringLiteral("MAXFrom"), MAXFrom);
    w.writeReal(QStringLiteral("MAXTo"), MAXTo);
    w.writeFlag(QStringLiteral("CheckMIN"), CheckMIN);
    w.writeReal(QStringLiteral("MINFrom"), MINFrom);
    w.writeReal(QStringLiteral("MINTo"), MINTo);
    w.writeText(QStringLiteral("TestDBName"), TestDBName);
    // Only steps present both in the count and in the list are written: a count of 10 with 4
    // entries in the list writes steps 1 .. 4.
    for (int n = 1; n <= std::min<int>(stepCount(), int(steps.size())); ++n) {
        const StepTexts &texts = steps.at(n - 1);
        for (std::size_t i = 0; i < kStoredColumns.size(); ++i)
            w.writeText(stepKey(kStoredColumns[i], n), texts[i]);
    }
}
