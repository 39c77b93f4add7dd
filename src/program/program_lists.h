#pragma once
// The four step lists of the program page, one per operation mode, and the page-wide batch and
// run settings, as section ProgramPara of syscfg.ini holds them:
//
//     CheckDelay, DelayTime, RunListModeIndex                      one copy for the page
//     CV_ProgramStepTotalIndex, CV_EditStepFromIndex, CV_EditStepToIndex,
//     CV_CheckSet, CV_SetFrom, CV_SetTo                               per mode (CV, CC, CR, CW)
//     CV_GrdSet1, CV_GrdDelay1, CV_GrdSet2 ...                        per step, the cell texts
//
// Set values and hold times stay the texts the table shows; they become numbers only when a step
// runs. Keys of steps beyond a list's count are left in the file and never read.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class IniSectionReader;
class IniSectionWriter;

struct ProgramModePara
{
    static constexpr int kMaxSteps = 200;

    int ProgramStepTotalIndex = 0; // steps − 1, 0 .. 199
    int EditStepFromIndex = 0;     // batch range start, step − 1
    int EditStepToIndex = 0;       // batch range end, step − 1
    bool CheckSet = true;          // the batch editor fills set values
    double SetFrom = 5;
    double SetTo = 5;
    QStringList GrdSet = emptySteps();   // set-value text of step n at n − 1
    QStringList GrdDelay = emptySteps(); // hold-time text of step n at n − 1

    int stepCount() const { return ProgramStepTotalIndex + 1; }
    static QStringList emptySteps();
};

// What the page shows besides the lists: the batch hold time and the run option.
struct ProgramPageSettings
{
    bool CheckDelay = true;
    double DelayTime = 1;     // seconds
    int RunListModeIndex = 0; // 0 single step, 1 continuous, 2 loop
};

struct ProgramLists
{
    static constexpr int kModeCount = 4;

    std::array<ProgramModePara, kModeCount> modes{};

    // The list of a mode 1 CV, 2 CC, 3 CR, 4 CW; nullptr for any other number.
    ProgramModePara *mode(int mode);
    const ProgramModePara *mode(int mode) const;
    // "CV", "CC", "CR", "CW" for the mode 1 .. 4.
    static QString prefix(int mode);

    // Reads the four lists (scalar keys, then the cell texts of each list's steps). A step count
    // outside 1 .. 200 in the file is held within it. `settings` takes CheckDelay and DelayTime,
    // and RunListModeIndex when it is 0, 1 or 2 (any other value leaves it as it was).
    void read(const IniSectionReader &reader, ProgramPageSettings &settings);
    // The page-wide keys, then the keys of `mode`'s list in their order.
    void write(IniSectionWriter &writer, int mode, const ProgramPageSettings &settings) const;
    // The page-wide keys once, then the keys of all four lists: every number and cell text of the
    // section in the separator now in force.
    void writeAll(IniSectionWriter &writer, const ProgramPageSettings &settings) const;

private:
    void writeList(IniSectionWriter &writer, int mode) const;
};
