#pragma once
// BatteryTestPara: the battery window's settings as section BatteryTestPara of syscfg.ini holds
// them: the end condition, saving, the database name and the discharge list.

#include "runs/discharge_rules.h"

#include <QList>
#include <QPair>
#include <QString>

class IniSectionReader;
class IniSectionWriter;

struct BatteryTestPara
{
    // The list holds every step the section holds, up to this many (a hand-edited count is held
    // to it).
    static constexpr int kMaxSteps = 10000;

    discharge::DischargePara test; // end condition, run time, capacity, repeat
    bool CheckSaveTime = true;
    int SaveTimeInterval = 1000; // ms
    QString TestDBName = QStringLiteral("Sample1");
    // A stored name longer than what reads back: the file's whole name, not taken (records under
    // its cut form would go to another file). TestDBName is then the default.
    QString refusedDBName;
    int TestStepTotal = 1;
    QList<QPair<QString, QString>> cells; // per step: current (A) and hold (s), as the list shows them

    // Missing keys take the defaults above; a step count below 1 is 1; an end condition other
    // than 1 or 2 is the safe voltage; the step keys beyond the count are ignored.
    void read(const IniSectionReader &reader);
    void write(IniSectionWriter &writer) const;
};
