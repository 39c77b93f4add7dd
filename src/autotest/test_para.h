#pragma once
// TestPara: the whole set-up of the automatic test page, the batch editor and the test table, as
// section TestPara holds it in syscfg.ini and in a test scheme file (*.Gng). Results (columns 4
// and 8) are never part of it.

#include <QList>
#include <QString>

#include <array>

class IniSectionReader;
class IniSectionWriter;

struct TestPara
{
    // The columns a step keeps: 1 mode, 2 set value, 3 measured item, 5 maximum, 6 minimum, 7 hold.
    static constexpr std::array<int, 6> kStoredColumns = {1, 2, 3, 5, 6, 7};
    using StepTexts = std::array<QString, 6>; // in the order of kStoredColumns

    int TestStepTotalIndex = 0;
    int EditStepFromIndex = 0;
    int EditStepToIndex = 0;
    bool CheckTestMode = true;
    int TestModeIndex = 0;
    bool CheckSet = true;
    double SetFrom = 1;
    double SetTo = 1;
    bool CheckDelay = true;
    double DelayTime = 1;
    bool CheckTestType = true;
    int TestTypeIndex = 0;
    bool CheckMAX = true;
    double MAXFrom = 1;
    double MAXTo = 1;
    bool CheckMIN = true;
    double MINFrom = 0;
    double MINTo = 0;
    QString TestDBName = QStringLiteral("GoNG");
    // A stored name longer than what reads back: the file's whole name, not taken (records under
    // its cut form would go to another file). TestDBName is then the default.
    QString refusedDBName;
    QList<StepTexts> steps; // TestStepTotalIndex + 1 of them after read()

    int stepCount() const { return TestStepTotalIndex + 1; }

    // Missing keys take the defaults above; a step count outside 1 .. 200 in a hand-edited file is
    // held within it; the step keys beyond the count are ignored.
    void read(const IniSectionReader &reader);
    // The keys in their fixed order: the nineteen settings, then six keys per step.
    void write(IniSectionWriter &writer) const;
};
