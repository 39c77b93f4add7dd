/*
 * Reads and writes the program page's four per-mode step lists and its page-wide settings, through
 * the section reader and writer of the ini file. Mode numbers 1 to 4 map to array slots 0 to 3 and
 * to key prefixes from the modes table. read first takes the scalar keys of every list, then the
 * page settings, then the cell texts of each list up to the step count it has just read. write
 * stores the page keys and one mode's list, while writeAll stores the page keys once and then
 * every list; both go through writeList.
 */
#include "program/program_lists.h"

#include "link/set_value_writer.h"

#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"

#include <algorithm>

QStringList ProgramModePara::emptySteps()
{
    // Always kMaxSteps entries, so any step index 0 to 199 that read or the page uses is within
    // the list, whatever the current count.
    QStringList steps;
    steps.resize(kMaxSteps);
    return steps;
}

ProgramModePara *ProgramLists::mode(int mode)
{
    // Mode 1 gives modes[0] and mode 4 gives modes[3]; 0, 5 or a negative number gives nullptr.
    return mode >= 1 && mode <= kModeCount ? &modes[std::size_t(mode - 1)] : nullptr;
}

const ProgramModePara *ProgramLists::mode(int mode) const
{
    return mode >= 1 && mode <= kModeCount ? &modes[std::size_t(mode - 1)] : nullptr;
}

QString ProgramLists::prefix(int mode)
{
    const modes::Mode *m = modes::of(mode);
    // An empty QString when modes::of knows no such mode.
    return m != nullptr ? QLatin1String(m->name) : QString();
}

void ProgramLists::read(const IniSectionReader &reader, ProgramPageSettings &settings)
{
    for (int m = 1; m <= kModeCount; ++m) {
        ProgramModePara &list = modes[std::size_t(m - 1)];
        const QString p = prefix(m);
        // At most 200 steps are ever shown; a count beyond that in a hand-edited file is cut.
        list.ProgramStepTotalIndex =
            std::clamp(reader.readInt(p + QLatin1String("_ProgramStepTotalIndex"), 0), 0,
                       ProgramModePara::kMaxSteps - 1);
        // The batch range indexes are taken as written, with no bounds check here.
        list.EditStepFromIndex = reader.readInt(p + QLatin1String("_EditStepFromIndex"), 0);
        list.EditStepToIndex = reader.readInt(p + QLatin1String("_EditStepToIndex"), 0);
        // Any stored number other than 1 reads as false; a missing key reads as true.
        list.CheckSet = reader.readInt(p + QLatin1String("_CheckSet"), 1) == 1;
        list.SetFrom = reader.readReal(p + QLatin1String("_SetFrom"), 5);
        list.SetTo = reader.readReal(p + QLatin1String("_SetTo"), 5);
    }
    settings.CheckDelay = reader.readInt(QStringLiteral("CheckDelay"), 1) == 1;
    settings.DelayTime = reader.readReal(QStringLiteral("DelayTime"), 1);
    const int runMode = reader.readInt(QStringLiteral("RunListModeIndex"), 0);
    // An out-of-range index leaves the caller's value, which ProgramPage fills with what the page
    // shows now.
    if (runMode >= 0 && runMode <= 2)
        settings.RunListModeIndex = runMode;
    // Kept as a second pass so that every list's step count is known before its cells are read.
    for (int m = 1; m <= kModeCount; ++m) {
        ProgramModePara &list = modes[std::size_t(m - 1)];
        const QString p = prefix(m);
        for (int n = 1; n <= list.stepCount(); ++n) {
            // Step n's text goes to index n − 1; it stays text and is not turned into a number
            // here.
            list.GrdSet[n - 1] = reader.readNumberText(p + QLatin1String("_GrdSet") + QString::number(n));
            list.GrdDelay[n - 1] = reader.readNumberText(p + QLatin1String("_GrdDelay") + QString::number(n));
        }
    }
}

void ProgramLists::write(IniSectionWriter &writer, int mode, const ProgramPageSettings &settings) const
{
    // An unknown mode writes nothing, not even the page-wide keys.
    if (this->mode(mode) == nullptr)
        return;
    writer.writeFlag(QStringLiteral("CheckDelay"), settings.CheckDelay);
    writer.writeReal(QStringLiteral("DelayTime"), settings.DelayTime);
    writer.writeInt(QStringLiteral("RunListModeIndex"), settings.RunListModeIndex);
    writeList(writer, mode);
}

void ProgramLists::writeAll(IniSectionWriter &writer, const ProgramPageSettings &settings) const
{
    // Mode 1 goes through write() so that the page keys appear once; modes 2 to 4 then add only
    // their lists.
    write(writer, 1, settings);
    for (int m = 2; m <= kModeCount; ++m)
        writeList(writer, m);
}

void ProgramLists::writeList(IniSectionWriter &writer, int mode) const
{
    // Dereferenced without a check: every caller passes a mode from 1 to 4 (write() checks it, and
    // writeAll loops over 1 to 4).
    const ProgramModePara &list = *this->mode(mode);
    const QString p = prefix(mode);
    writer.writeInt(p + QLatin1String("_ProgramStepTotalIndex"), list.ProgramStepTotalIndex);
    writer.writeInt(p + QLatin1String("_EditStepFromIndex"), list.EditStepFromIndex);
    writer.writeInt(p + QLatin1String("_EditStepToIndex"), list.EditStepToIndex);
    writer.writeFlag(p + QLatin1String("_CheckSet"), list.CheckSet);
    writer.writeReal(p + QLatin1String("_SetFrom"), list.SetFrom);
    writer.writeReal(p + QLatin1String("_SetTo"), list.SetTo);
    // Only the first stepCount cells are written, so the keys of higher steps from an earlier,
    // longer list stay in the file.
    for (int n = 1; n <= list.stepCount(); ++n) {
        writer.writeText(p + QLatin1String("_GrdSet") + QString::number(n), list.GrdSet.at(n - 1));
        writer.writeText(p + QLatin1String("_GrdDelay") + QString::number(n), list.GrdDelay.at(n - 1));
    }
}
