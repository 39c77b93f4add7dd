// manual_pictures HELPDIR [--screens DIR]: the pictures of the manual, taken from the real program.
//
// For each language it starts the simulated load on a pseudo-terminal, builds the program's own
// windows against it (offscreen), puts each in a state worth showing — readings flowing, a list
// program running, an automatic test's verdict, a battery discharge with its curve, its records in
// the query window, the configuration dialog — and saves each window's picture as
// HELPDIR/<language>/pictures/<name>.png. With --screens, pages of the manual as the program's help
// window shows them are saved into DIR as well, to look at.

#include "app/main_form.h"
#include "app/sys_config_form.h"
#include "autotest/auto_test_page.h"
#include "battery/battery_test_form.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "plot/display_plot_form.h"
#include "plot/plot_cursors.h"
#include "plot/plot_toolbar.h"
#include "program/program_page.h"
#include "program_fixture.h"
#include "query/query_form.h"
#include "query/report_preview.h"
#include "quick/quick_set_page.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "widgets/help_window.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace {

bool failed = false;

void fail(const char *what)
{
    std::fprintf(stderr, "manual_pictures: %s\n", what);
    failed = true;
}

void save(QWidget &widget, const QString &folder, const QString &name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path))
        fail(qPrintable(QStringLiteral("cannot write ") + path));
    else
        std::printf("%s\n", qPrintable(path));
}

QString programPara()
{
    QString out = QStringLiteral("[ProgramPara]\nCC_ProgramStepTotalIndex=7\n");
    const char *const sets[] = {"0.5", "1", "1.5", "2", "2.5", "2", "1.5", "1"};
    for (int n = 1; n <= 8; ++n)
        out += QStringLiteral("CC_GrdSet%1=%2\nCC_GrdDelay%1=0.3\n").arg(n).arg(QLatin1String(sets[n - 1]));
    return out;
}

// Hotkeys for the current mode and three transition presets, so the QuickSet page shows values.
QString quickPara()
{
    QString out = QStringLiteral("[HotKeyPara]\n");
    const char *const amps[] = {"0.5", "1", "1.5", "2", "2.5", "3", "4", "5"};
    for (int n = 1; n <= 8; ++n)
        out += QStringLiteral("CC_HotKey%1=%2\n").arg(n).arg(QLatin1String(amps[n - 1]));
    out += QStringLiteral("[DynamicPara]\n");
    const char *const presets[3][6] = {{"1", "10", "0.5", "3", "10", "0.5"},
                                       {"0.5", "2", "0.1", "5", "2", "0.1"},
                                       {"2", "50", "1", "2.5", "50", "1"}};
    const char *const fields[] = {"LevelA", "WidthA", "Rising", "LevelB", "WidthB", "Falling"};
    for (int n = 1; n <= 3; ++n)
        for (int f = 0; f < 6; ++f)
            out += QStringLiteral("%1%2=%3\n")
                       .arg(QLatin1String(fields[f]))
                       .arg(n)
                       .arg(QLatin1String(presets[n - 1][f]));
    return out;
}

QString testPara()
{
    struct Step
    {
        const char *mode, *set, *item, *max, *min, *delay;
    };
    const Step steps[] = {{"CC", "2", "V", "13", "11", "0.3"},
                          {"CC", "2", "C", "2.2", "1.8", "0.3"},
                          {"CV", "12", "W", "30", "20", "0.3"},
                          {"CR", "6", "R", "5.5", "4.5", "0.3"}};
    QString out = QStringLiteral("[TestPara]\nTestStepTotalIndex=3\nTestDBName=Board7\n");
    int n = 1;
    for (const Step &s : steps) {
        out += QStringLiteral("Grd1_%1=%2\nGrd2_%1=%3\nGrd3_%1=%4\nGrd5_%1=%5\nGrd6_%1=%6\nGrd7_%1=%7\n")
                   .arg(n++)
                   .arg(QLatin1String(s.mode), QLatin1String(s.set), QLatin1String(s.item),
                        QLatin1String(s.max), QLatin1String(s.min), QLatin1String(s.delay));
    }
    return out;
}

QString batteryPara()
{
    return QStringLiteral("[BatteryTestPara]\nEndConditionIndex=0\nSafeVoltage=10.8\nCheckSaveTime=1\n"
                          "SaveTimeInterval=500\nTestDBName=Cell7\nCheckTestRepeat=1\nTestStepTotal=2\n"
                          "Grd0_1=1.5\nGrd1_1=2\nGrd0_2=0.8\nGrd1_2=1\n");
}

void takePictures(int language, const QString &folder)
{
    LoadSimProcess sim;
    if (!sim.start({"--baud", "115200", "--model", "5"}))
        return fail("the simulated load did not come up");
    Program program(iniFor(sim.path(), language) +
                    QStringLiteral("OperationMode=2\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=1000\n") +
                    programPara() + quickPara() + testPara() + batteryPara());
    QString error;
    if (!TDataModule1::writeTemplate(program.dir->filePath(QStringLiteral("battdb.dll")),
                                     records::batteryTable(), &error) ||
        !TDataModule1::writeTemplate(program.dir->filePath(QStringLiteral("testdb.dll")),
                                     records::testTable(), &error))
        return fail(qPrintable(error));
    TMainForm &window = program.window();
    window.show();
    if (!QTest::qWaitFor([&] { return program.engine->isPolling(); }, 20000))
        return fail("the program did not connect");
    // The window at its design size and more, as on a desktop, not the offscreen screen's.
    window.showNormal();
    window.resize(1280, 800);
    window.frontPanel().SetLoadOperationMode(ModeCC);
    window.frontPanel().applySetValue(2.0);
    window.frontPanel().ImageOutputStateMouseDown(Qt::LeftButton);

    // Readings flowing: a source that sags and recovers under a steady current.
    for (int i = 0; i < 150; ++i) {
        const double volts = 12.0 + 0.6 * std::sin(i / 12.0);
        const double amps = 2.0 + 0.3 * std::sin(i / 18.0 + 1.0);
        sim.command(QStringLiteral("readings %1 %2").arg(volts, 0, 'f', 3).arg(amps, 0, 'f', 3));
        QTest::qWait(100);
    }
    save(window, folder, QStringLiteral("main-window"));
    {
        // The page on the window's own background: the part of the window it covers.
        QWidget &page = window.quickSetPage();
        const QPixmap part = window.grab(QRect(page.mapTo(&window, QPoint(0, 0)), page.size()));
        const QString path = QDir(folder).filePath(QStringLiteral("quick-set.png"));
        if (!part.save(path))
            fail(qPrintable(QStringLiteral("cannot write ") + path));
        else
            std::printf("%s\n", qPrintable(path));
    }
    {
        // The voltage, resistance and power plot enlarged, fitted to its data, a cursor on it.
        TDisplayPlotForm &plot = window.frontPanel().plotWindow();
        plot.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
        plot.show();
        QTest::qWait(300);
        plot.toolbar().zoomToFit();
        plot.toolbar().showCursor(PlotCursors::XYValue);
        QTest::qWait(300);
        save(plot, folder, QStringLiteral("plot"));
        plot.hide();
    }

    // A list program looping.
    window.SetPageControlShow(1);
    window.findChild<QRadioButton *>(QStringLiteral("RadioButtonProgramRunOption3"))->setChecked(true);
    window.programPage().ButtonProgramRunClick();
    QTest::qWait(1500);
    save(window, folder, QStringLiteral("program"));
    window.programPage().ButtonProgramStopClick();
    (void)QTest::qWaitFor([&] { return !window.programPage().busy(); }, 5000);

    // An automatic test through to its verdict: three steps pass, the resistance step fails.
    sim.command(QStringLiteral("readings 12 2"));
    window.SetPageControlShow(2);
    program.dialogs.shown.clear();
    window.autoTestPage().ButtonTestRunClick();
    if (!QTest::qWaitFor([&] { return !program.dialogs.shown.isEmpty() && !window.autoTestPage().busy(); },
                         20000))
        fail("the automatic test did not end");
    // The measured values and the verdicts in view.
    if (auto *grid = window.findChild<QTableWidget *>(QStringLiteral("AdvStringGridTest")))
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    save(window, folder, QStringLiteral("autotest"));
    window.SetPageControlShow(0);

    // A battery discharge to its safe voltage, samples stored.
    sim.command(QStringLiteral("readings auto"));
    sim.command(QStringLiteral("battery 0.004 12.6 10 0.05"));
    {
        TBatteryTestForm battery(*program.context, window.frontPanel(), window.dataModule(), &window);
        battery.show();
        battery.ButtonStartClick();
        if (!QTest::qWaitFor([&] { return !battery.endText().isEmpty(); }, 60000))
            fail("the discharge did not end");
        QTest::qWait(300);
        save(battery, folder, QStringLiteral("battery"));
    }
    {
        TQueryBattTestForm query(*program.context, window.dataModule(), &window);
        query.show();
        QTest::qWait(600);
        save(query, folder, QStringLiteral("query"));
        // The printed report in its preview.
        query.ButtonPreviewClick();
        query::ReportPreview *preview = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    preview = query.findChild<query::ReportPreview *>();
                    return preview != nullptr && preview->isVisible();
                },
                30000))
            fail("the report preview did not show");
        preview->resize(900, 700);
        QTest::qWait(500);
        save(*preview, folder, QStringLiteral("report"));
        preview->close();
    }
    {
        TSysConfigForm config(
            *program.context, window, window.frontPanel(), [](const QString &) {}, &window);
        config.show();
        save(config, folder, QStringLiteral("config"));
    }
    window.close();
}

void takeScreens(int language, const QString &helpDir, const QString &out)
{
    const QString lang = help::languageFolder(language);
    for (const QString &page : {help::Index, help::Battery}) {
        HelpWindow window(language);
        window.resize(900, 760);
        window.showPage(help::pagePath(helpDir + QStringLiteral("/.."), language, page));
        window.show();
        QTest::qWait(200);
        save(window, out, QStringLiteral("help-%1-%2").arg(lang, page));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--screens"))) {
        std::fprintf(stderr, "usage: manual_pictures HELPDIR [--screens DIR]\n");
        return 2;
    }
    const QString helpDir = args[1];
    for (const int language : {int(LangEnglish), int(LangChinese)}) {
        const QString folder = helpDir + u'/' + help::languageFolder(language) + QStringLiteral("/pictures");
        if (!QDir().mkpath(folder)) {
            fail("cannot make the pictures folder");
            continue;
        }
        // Pictures of an earlier run go first: what is there afterwards is this run's.
        QDir old(folder);
        for (const QString &name : old.entryList({QStringLiteral("*.png")}, QDir::Files))
            old.remove(name);
        takePictures(language, folder);
        if (args.size() == 4 && QDir().mkpath(args[3]))
            takeScreens(language, helpDir, args[3]);
    }
    // Every picture the manual shows was made, and no other.
    const QStringList expected = QString::fromUtf8(LOADMON_MANUAL_PICTURES).split(u',', Qt::SkipEmptyParts);
    for (const int language : {int(LangEnglish), int(LangChinese)}) {
        QDir folder(helpDir + u'/' + help::languageFolder(language) + QStringLiteral("/pictures"));
        QStringList made = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
        for (QString &name : made)
            name.chop(4);
        for (const QString &name : expected)
            if (!made.contains(name))
                fail(qPrintable(QStringLiteral("no picture ") +
                                folder.filePath(name + QStringLiteral(".png"))));
        for (const QString &name : std::as_const(made))
            if (!expected.contains(name))
                fail(qPrintable(QStringLiteral("a picture the manual does not show: ") + name));
    }
    return failed ? 1 : 0;
}
