// The program page in the real main window against the simulated load: single step, continuous
// and loop runs with their hold times as the load's log stamps them, Stop between and inside a
// step, the batch editor, the row operations at both ends of the step range, cell edits, and the
// four lists through syscfg.ini and parameter sets, on point and comma systems.

#include "frame_text.h"
#include "link/link_sequence.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "person_click.h"
#include "program/program_page.h"
#include "program_fixture.h"
#include "steps/step_table_model.h"
#include "widgets/numeric_input.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

namespace {

// The log's time stamps and the timers' clock round to different units.
constexpr qint64 kClockRoundingUs = 1000;
// Room for a slow machine above a promised hold.
constexpr qint64 kGenerousUs = 2'000'000;

// A list of `texts` (set values) and `holds` for the prefix P, as ProgramPara holds it.
QString listKeys(const QString &p, const QStringList &texts, const QStringList &holds = {})
{
    // The total is stored as the index of the last step, so a list of n texts writes n - 1: for
    // prefix CV and {"1.000", "2.000"} the first key is CV_ProgramStepTotalIndex=1, then
    // CV_GrdSet1/CV_GrdDelay1 and CV_GrdSet2/CV_GrdDelay2. An empty list writes -1.
    QString out = QStringLiteral("%1_ProgramStepTotalIndex=%2\n").arg(p).arg(texts.size() - 1);
    for (int n = 1; n <= texts.size(); ++n) {
        out += QStringLiteral("%1_GrdSet%2=%3\n").arg(p).arg(n).arg(texts.at(n - 1));
        // holds.value returns an empty string past the end of holds, so a step without a given
        // hold still gets its GrdDelay key, with an empty value.
        out += QStringLiteral("%1_GrdDelay%2=%3\n").arg(p).arg(n).arg(holds.value(n - 1));
    }
    return out;
}

// One set value seen by the simulated load: its time stamp in the load's log (microseconds) and
// the number parsed from the frame.
struct SetWrite
{
    qint64 us;
    double value;
};

// Another function's action: it holds the line for `ms` and then lets go.
LinkSequence holdTheLine(int ms, bool *done)
{
    // The sequence keeps running through the pause and sets *done only after it, so a test can
    // wait on *done to know when the line is free again.
    co_await LinkPause{ms};
    *done = true;
}

} // namespace

// Each test builds its own Program (and, when asked, a simulated load) through start, and cleanup
// tears both down, so no state carries from one test or data row to the next.
class TestProgramPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoadSimProcess> m_sim;
    // Reset before m_sim in cleanup, so the program goes away while its load is still up.
    std::unique_ptr<Program> m_program;

    // The main window on `programPara` (the body of section ProgramPara), in CC; with a load it is
    // connected and polling, and the load's log starts empty.
    ProgramPage &start(const QString &programPara, bool withLoad,
                       const QString &decimal = QStringLiteral("."), int baud = 115200)
    {
        // Used when no load is wanted, so the program starts with a port it cannot open.
        QString port = QStringLiteral("/dev/ttyNoSuchPort");
        if (withLoad) {
            m_sim = std::make_unique<LoadSimProcess>();
            // The load runs at the baud the test asks for, and the program's ini is given the same
            // rate below.
            if (!m_sim->start({"--baud", QString::number(baud)}))
                qFatal("the simulated load did not come up");
            // The program is pointed at the simulated load's device path instead.
            port = m_sim->path();
        }
        // The baud is changed only if iniFor's text holds CommBaud=115200. The system keys fix
        // mode 2 and the four maxima, and programPara is appended after the [ProgramPara] header,
        // so it must hold only keys of that section.
        const QString ini =
            iniFor(port).replace(QStringLiteral("CommBaud=115200"), QStringLiteral("CommBaud=%1").arg(baud)) +
            QStringLiteral("OperationMode=2\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\n"
                           "CW_MAX=1000\n[ProgramPara]\n") +
            programPara;
        // decimal is the system's decimal separator the program runs under; "," models a comma
        // system.
        m_program = std::make_unique<Program>(ini, decimal);
        TMainForm &window = m_program->window();
        if (withLoad) {
            // Up to 5 s for the engine to reach polling; before that a Run would find no connected
            // load.
            if (!QTest::qWaitFor([this] { return m_program->engine->isPolling(); }, 5000))
                qFatal("the program did not connect");
            // Mode 2 is sent to the load through the front panel before the log is cleared, so the
            // mode command does not show up among a test's lines.
            window.frontPanel().SetLoadOperationMode(2);
            // From here on the log holds only what the test itself causes; setWrites and the time
            // marks rely on that.
            m_sim->clearLog();
        }
        return window.programPage();
    }
    template <typename T> T *find(const char *name) const
    {
        // Looked up by object name anywhere under the form; a wrong name yields nullptr.
        return m_program->form->findChild<T *>(QLatin1String(name));
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    // Row 0 of this grid is the header row; steps are rows 1 and up.
    QTableWidget *table() const { return find<QTableWidget>("AdvStringGridProgram"); }
    // Starts at row 1 to skip the header, so entry k - 1 is step k's text in column c (1 set
    // value, 2 hold).
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 1; row < table()->rowCount(); ++row)
            texts << table()->item(row, c)->text();
        return texts;
    }
    QStringList comboItems(const char *name) const
    {
        QStringList items;
        auto *combo = find<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // The set values the load received (CC), with their time stamps.
    QList<SetWrite> setWrites() const
    {
        // Only frames the load received count. A frame described as "ISet 0.200" yields 0.2: the
        // second space-separated field is read as the value.
        QList<SetWrite> writes;
        for (const SimLine &line : m_sim->lines(QStringLiteral("RX"))) {
            const QString what = frame_text::describe(line.bytes);
            if (what.startsWith(QLatin1String("ISet ")))
                writes.append({line.us, what.section(u' ', 1).toDouble()});
        }
        return writes;
    }
    QList<double> values(const QList<SetWrite> &writes) const
    {
        QList<double> out;
        for (const SetWrite &w : writes)
            out << w.value;
        return out;
    }
    // True once at least n set values have arrived; later writes do not make it fail.
    bool waitForSetWrites(int n, int timeoutMs)
    {
        return m_sim->waitFor([&] { return setWrites().size() >= n; }, timeoutMs);
    }
    // A console line whose acknowledgement stamps the load's log: later requests are timed from it.
    qint64 markLog()
    {
        // A "delay 0" command is sent to the load's console; its last "OK" line is the time origin
        // that the tests measure writes against.
        if (!m_sim->command(QStringLiteral("delay 0")))
            qFatal("the simulated load refused a command");
        return m_sim->lines(QStringLiteral("OK")).last().us;
    }
    bool idle() const
    {
        // All of these hold only when no run is going: Run usable, Stop not, the run timer
        // stopped, the gauge hidden and the editing panels and knob enabled again.
        return button("ButtonProgramRun")->isEnabled() && !button("ButtonProgramStop")->isEnabled() &&
               !m_program->form->programPage().TimerProgramRun().isActive() &&
               !find<QWidget>("PanelProgramRunGuage")->isVisible() &&
               find<QWidget>("PanelProgramSetMain")->isEnabled() &&
               find<QWidget>("PanelProgramRunOption")->isEnabled() && find<QWidget>("iKnobVCRP")->isEnabled();
    }
    // Option 1 is single step, 2 continuous and 3 loop, as the radio texts in controlsAndTexts
    // show.
    void chooseRunOption(int option)
    {
        find<QRadioButton>(qPrintable(QStringLiteral("RadioButtonProgramRunOption%1").arg(option)))
            ->setChecked(true);
    }

private slots:
    // Runs after every test function and data row.
    void cleanup()
    {
        m_program.reset();
        m_sim.reset();
    }

    // ---- the page and its texts

    void controlsAndTexts_data()
    {
        // 1 selects English and 0 Chinese, as the two rows below pass them to iniFor.
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("menu");
        // The texts are in the same order as the names array in controlsAndTexts.
        QTest::newRow("English") << 1 << QStringList{"Program Steps", "Begin Step", "End Step",
                                                     "Set Value",     " ~",         "Delay",
                                                     "Set",           "Clear",      "Work Mode",
                                                     "Step",          "Continuous", "Loop",
                                                     "Run",           "Stop"}
                                 << QStringList{"Step", "Set Value(A)", "Delay(S)"}
                                 << QStringList{"Add A Row(&X)", "Insert A Row(&Y)", "Delete A Row(&Z)", "",
                                                "Delete All Rows(&A)"};
        // The same fourteen texts, headers and menu entries as the English row, in Chinese.
        QTest::newRow("Chinese") << 0
                                 << QStringList{"程序步骤总数", "起始步骤", "截止步骤", "设置值",   " ～",
                                                "延时",         "设置",     "清除",     "工作模式", "单步",
                                                "连续",         "循环",     "运行",     "停止"}
                                 << QStringList{"步骤", "设置值(A)", "延时(S)"}
                                 << QStringList{"增加行(&X)", "插入行(&Y)", "删除行(&Z)", "",
                                                "删除所有行(&A)"};
    }
    void controlsAndTexts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, menu);
        // Built directly rather than through start: no load, no ProgramPara section, and the
        // default decimal.
        m_program = std::make_unique<Program>(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), language) +
                                              QStringLiteral("OperationMode=2\nCC_MAX=30\n"));
        // The returned window is not used; the call is made for its effect before the lookups
        // through form.
        m_program->window();
        // Read in this order and compared as one list against the data row's texts.
        const char *const names[] = {"LabelProgramStepTotal",
                                     "LabelProgramStepFrom",
                                     "LabelProgramStepTo",
                                     "CheckRadioBoxProgramSet",
                                     "LabelProgramSetTo",
                                     "CheckRadioBoxProgramDelay",
                                     "ButtonProgramBatchSet",
                                     "ButtonProgramBatchClear",
                                     "LabelProgramRunOption",
                                     "RadioButtonProgramRunOption1",
                                     "RadioButtonProgramRunOption2",
                                     "RadioButtonProgramRunOption3",
                                     "ButtonProgramRun",
                                     "ButtonProgramStop"};
        QStringList shown;
        for (const char *name : names) {
            QObject *o = find<QObject>(name);
            // Names the control in the failure message if it is missing.
            QVERIFY2(o != nullptr, name);
            // The "text" property is read the same way for labels, check boxes, radio buttons and
            // push buttons.
            shown << o->property("text").toString();
        }
        QCOMPARE(shown, texts);
        QStringList headerTexts;
        // The column headers live in the grid's row 0, not in a header view.
        for (int c = 0; c < 3; ++c)
            headerTexts << table()->item(0, c)->text();
        QCOMPARE(headerTexts, headers);
        QStringList menuTexts;
        // The menu's fourth action is a separator, which is why the expected list has an empty
        // text there.
        for (QAction *a : find<QWidget>("PopupMenuAdvStringGridProgram")->actions())
            menuTexts << a->text();
        QCOMPARE(menuTexts, menu);

        // Design state: 1 step of "1" .. "200", widths 50/100/100, Stop disabled, option 1, both
        // batch boxes checked, the delay in seconds.
        QCOMPARE(comboItems("bsComboBoxProgramStepTotal").size(), 200);
        // The step-total combo offers 1 to 200 steps.
        QCOMPARE(comboItems("bsComboBoxProgramStepTotal").constLast(), QStringLiteral("200"));
        // One header row plus a single step.
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(table()->columnCount(), 3);
        QCOMPARE((QList<int>{table()->columnWidth(0), table()->columnWidth(1), table()->columnWidth(2)}),
                 (QList<int>{50, 100, 100}));
        QVERIFY(!button("ButtonProgramStop")->isEnabled());
        QVERIFY(find<QRadioButton>("RadioButtonProgramRunOption1")->isChecked());
        QVERIFY(find<QCheckBox>("CheckRadioBoxProgramSet")->isChecked());
        QVERIFY(find<QCheckBox>("CheckRadioBoxProgramDelay")->isChecked());
        QCOMPARE(find<NumericInput>("iAnalogProgramDelay")->unitText(), QStringLiteral(" S"));
        QCOMPARE(find<NumericInput>("iAnalogProgramSetFrom")->unitText(), QStringLiteral(" A"));
        QCOMPARE(find<NumericInput>("iAnalogProgramSetTo")->maximum(), 30.0);
        // The run timer is found under its object name and is stopped before any run.
        QCOMPARE(m_program->form->programPage().TimerProgramRun().objectName(),
                 QStringLiteral("TimerProgramRun"));
        QVERIFY(!m_program->form->programPage().TimerProgramRun().isActive());
    }

    // Each mode shows its own list, in its unit and with its maximum; the list shown is saved into
    // its mode before another is shown.
    void modeChangeSwapsLists_data()
    {
        // Modes 1 to 4 are CV, CC, CR and CW, each with its own unit and maximum from start's ini.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("maximum");
        QTest::newRow("CV") << 1 << QStringList{"1.000", "2.000"} << "Set Value(V)"
                            << " V" << 120.0;
        QTest::newRow("CC") << 2 << QStringList{"0.100"} << "Set Value(A)"
                            << " A" << 30.0;
        QTest::newRow("CR") << 3 << QStringList{"", "", "3.300"} << "Set Value(Oh)"
                            << " Oh" << 300.0;
        QTest::newRow("CW") << 4 << QStringList{"40.000"} << "Set Value(W)"
                            << " W" << 1000.0;
    }
    void modeChangeSwapsLists()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, cells);
        QFETCH(QString, header);
        QFETCH(QString, unit);
        QFETCH(double, maximum);
        // Each mode gets a list of its own length, so a wrong list shows up in the cells as well
        // as in the StepTo count.
        ProgramPage &page = start(listKeys("CV", {"1.000", "2.000"}) + listKeys("CC", {"0.100"}) +
                                      listKeys("CR", {"", "", "3.300"}) + listKeys("CW", {"40.000"}),
                                  false);
        FrontPanel &front = m_program->form->frontPanel();
        // start's ini sets OperationMode=2, so the CC list is shown first.
        QCOMPARE(page.ProgramPageMode(), 2);
        // An edit of the CC list survives a trip through the mode.
        page.steps().setCell(1, 2, QStringLiteral("0.500"));
        // For the CC row this sets the mode already shown.
        front.SetLoadOperationMode(mode);
        QCOMPARE(page.ProgramPageMode(), mode);
        // The edit above went to the hold column (2), so the CC row still shows 0.100 as its set
        // value.
        QCOMPARE(column(1), cells);
        QCOMPARE(table()->item(0, 1)->text(), header);
        QCOMPARE(find<NumericInput>("iAnalogProgramSetFrom")->unitText(), unit);
        QCOMPARE(find<NumericInput>("iAnalogProgramSetTo")->maximum(), maximum);
        // StepTo offers one entry per step of the list now shown.
        QCOMPARE(comboItems("bsComboBoxProgramStepTo").size(), cells.size());
        front.SetLoadOperationMode(2);
        // Back in CC the edited hold is still there after the list was swapped out and in again.
        QCOMPARE(column(2), QStringList{"0.500"});
        // The edit also reaches the program's ini text, in its GrdDelay key.
        QVERIFY(m_program->iniText().contains("CC_GrdDelay1=0.500\n"));
    }

    // ---- runs

    void singleStep_data()
    {
        // selected is the row before Run, applied the value written and nextSelected the row
        // chosen afterwards.
        QTest::addColumn<int>("selected");
        QTest::addColumn<double>("applied");
        QTest::addColumn<int>("nextSelected");
        // Step n holds n / 10, so row 7 writes 0.7; after the last of ten rows the selection goes
        // back to row 1.
        QTest::newRow("row 7 of 10") << 7 << 0.7 << 8;
        QTest::newRow("row 10 of 10 wraps") << 10 << 1.0 << 1;
    }
    void singleStep()
    {
        QFETCH(int, selected);
        QFETCH(double, applied);
        QFETCH(int, nextSelected);
        QStringList texts;
        // Texts 0.100 to 1.000 for steps 1 to 10.
        for (int n = 1; n <= 10; ++n)
            texts << QString::number(n / 10.0, 'f', 3);
        start(listKeys("CC", texts), true);
        // Single step writes the selected row.
        table()->setCurrentCell(selected, 1);
        // Marked just before Run, so the 200 ms delay before the first step is measured from it.
        const qint64 mark = markLog();
        button("ButtonProgramRun")->click();
        // Run is disabled at once, while the click is still being handled.
        QVERIFY(!button("ButtonProgramRun")->isEnabled());
        QVERIFY(waitForSetWrites(1, 3000));
        QTRY_VERIFY(idle());
        // Waits past the 200 ms step delay to make sure a single step writes exactly once.
        QTest::qWait(400);
        const QList<SetWrite> writes = setWrites();
        QCOMPARE(values(writes), QList<double>{applied});
        // The write comes no earlier than 200 ms after the mark, with 1 ms allowed for rounding:
        // 199 000 us at least.
        QVERIFY2(writes.at(0).us - mark >= 200'000 - kClockRoundingUs,
                 qPrintable(QString::number(writes.at(0).us - mark)));
        // And no later than 2.2 s after the mark.
        QVERIFY(writes.at(0).us - mark <= 200'000 + kGenerousUs);
        // The run moves the selection on by one row, or back to row 1 after the last.
        QCOMPARE(table()->currentRow(), nextSelected);
    }

    // A step above the mode's maximum is written as the maximum, and the line under the knob says
    // so until a step sets something else.
    void stepAboveTheMaximum()
    {
        // 99 is above CC_MAX=30 from start's ini; the second step is in range.
        start(listKeys("CC", {"99.000", "1.000"}), true);
        auto *notice = find<QLabel>("LabelVCRPNotice");
        table()->setCurrentCell(1, 1);
        button("ButtonProgramRun")->click();
        QVERIFY(waitForSetWrites(1, 3000));
        QTRY_VERIFY(idle());
        // The load gets the maximum, not the step's value.
        QCOMPARE(values(setWrites()), QList<double>{30});
        QCOMPARE(notice->text(), QStringLiteral("99.000 A is above the maximum 30.000 A; 30.000 A set"));
        // The first step moved the selection to row 2, so this Run writes 1.000.
        button("ButtonProgramRun")->click();
        QVERIFY(waitForSetWrites(2, 3000));
        QTRY_VERIFY(idle());
        // Both writes are in the log, the clamped one first.
        QCOMPARE(values(setWrites()), (QList<double>{30, 1}));
        QCOMPARE(notice->text(),
                 QStringLiteral("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value"));
    }

    // Continuous writes every step and the last step once more, one hold later; loop starts over.
    // Both start at step 1 whatever row is selected; a hold below 100 ms or missing lasts 100 ms.
    void continuousAndLoop_data()
    {
        // option is the run option, count the number of writes to wait for, written their expected
        // values and holdMs the wait after each write up to the last.
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QStringList>("holds");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("written");
        QTest::addColumn<QList<int>>("holdMs");
        // The 0.050 hold and the empty one both become 100 ms; three steps give four writes
        // because the last step is written again after its hold.
        QTest::newRow("continuous") << 2 << QStringList{"0.100", "0.200", "0.300"}
                                    << QStringList{"0.300", "0.050", ""} << 4
                                    << QList<double>{0.1, 0.2, 0.3, 0.3} << QList<int>{300, 100, 100};
        // "abc" is written as 0 and "0.2V" as 0.2; the hold "x" and the 0.050 hold both last 100
        // ms.
        QTest::newRow("cells that are not numbers")
            << 2 << QStringList{"abc", "0.2V"} << QStringList{"0.050", "x"} << 3
            << QList<double>{0.0, 0.2, 0.2} << QList<int>{100, 100};
        // Loop goes 1, 2, 1, 2, 1 with each step's own hold between, until Stop.
        QTest::newRow("loop wraps") << 3 << QStringList{"0.100", "0.200"} << QStringList{"0.250", "0.400"}
                                    << 5 << QList<double>{0.1, 0.2, 0.1, 0.2, 0.1}
                                    << QList<int>{250, 400, 250, 400};
    }
    void continuousAndLoop()
    {
        QFETCH(int, option);
        QFETCH(QStringList, sets);
        QFETCH(QStringList, holds);
        QFETCH(int, count);
        QFETCH(QList<double>, written);
        QFETCH(QList<int>, holdMs);
        // Every step gets its hold from the data row.
        start(listKeys("CC", sets, holds), true);
        chooseRunOption(option);
        // Row 2 is selected, yet every row's expected writes begin with step 1.
        table()->setCurrentCell(2, 1);
        // The run's timeline starts here.
        const qint64 mark = markLog();
        button("ButtonProgramRun")->click();
        QVERIFY(waitForSetWrites(1, 3000));
        // Running: only Run/Stop stay usable; the gauge shows the run.
        QVERIFY(button("ButtonProgramStop")->isEnabled());
        QVERIFY(!find<QWidget>("PanelProgramSetMain")->isEnabled());
        QVERIFY(!find<QWidget>("PanelProgramRunOption")->isEnabled());
        QVERIFY(!find<QWidget>("iKnobVCRP")->isEnabled());
        QVERIFY(find<QWidget>("PanelProgramRunMain")->isEnabled());
        QVERIFY(!find<QWidget>("PanelProgramRunGuage")->isHidden());
        // Up to 10 s for the expected number of writes; loop keeps going after that.
        QVERIFY(waitForSetWrites(count, 10000));
        // Continuous ends by itself; loop only ends with Stop.
        if (option == 2) {
            QTRY_VERIFY(idle());
            QTest::qWait(500); // nothing follows the end
        } else {
            button("ButtonProgramStop")->click();
            // No waiting here: the page is idle as soon as Stop's click returns.
            QVERIFY(idle());
        }
        const QList<SetWrite> writes = setWrites();
        // mid(0, count) because loop may write more before Stop lands.
        QCOMPARE(values(writes).mid(0, count), written);
        // Continuous writes exactly count values: nothing after the repeated last step.
        if (option == 2)
            QCOMPARE(writes.size(), count);
        // No step goes out before its time on the run's timeline: 0.2 s after Run, then the holds
        // of the steps before it.
        QVERIFY(writes.at(0).us - mark >= 200'000 - kClockRoundingUs);
        // dueUs adds up the timeline: for the continuous row the second write is due at 200 + 300
        // = 500 ms, the third at 600 ms and the fourth at 700 ms.
        qint64 dueUs = 200'000;
        for (int i = 0; i < holdMs.size(); ++i) {
            dueUs += holdMs.at(i) * 1000;
            QVERIFY2(
                writes.at(i + 1).us - mark >= dueUs - kClockRoundingUs,
                qPrintable(QStringLiteral("write %1: %2 us").arg(i + 1).arg(writes.at(i + 1).us - mark)));
            const qint64 gap = writes.at(i + 1).us - writes.at(i).us;
            // A late write may arrive up to 2 s past its hold, but none arrives early.
            QVERIFY2(gap <= holdMs.at(i) * 1000 + kGenerousUs, qPrintable(QString::number(gap)));
        }
    }

    // A list takes the time its holds add up to. At 9600 baud a step's write takes some 80 ms:
    // it comes out of the hold that follows, where adding it to every hold would stretch this
    // list of twenty 0.1 s steps from 2 s to about 3.6 s.
    void listTakesTheTimeItSays()
    {
        // Twenty steps with 0.1 s holds plan 2 s from the first write to the last.
        constexpr int kSteps = 20;
        QStringList sets;
        QStringList holds;
        for (int n = 1; n <= kSteps; ++n) {
            // Set values 0.100 to 2.000 for steps 1 to 20.
            sets << QString::number(n * 0.1, 'f', 3);
            holds << QStringLiteral("0.100");
        }
        // At 9600 baud each write takes long enough to be measured against the holds.
        start(listKeys("CC", sets, holds), true, QStringLiteral("."), 9600);
        chooseRunOption(2);
        const qint64 mark = markLog();
        button("ButtonProgramRun")->click();
        // 21 writes: the twenty steps and the last one repeated, with 30 s allowed on the slow
        // line.
        QVERIFY(waitForSetWrites(kSteps + 1, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        const QList<SetWrite> writes = setWrites();
        QCOMPARE(writes.size(), kSteps + 1);
        for (int k = 0; k <= kSteps; ++k) {
            // Write k carries step k + 1's value, and write 20 repeats step 20's 2.0.
            QCOMPARE(writes.at(k).value, (k < kSteps ? k + 1 : kSteps) * 0.1);
            // Write k is due 200 + 100k ms after the mark: write 20 no earlier than 2.2 s less 1
            // ms.
            QVERIFY2(writes.at(k).us - mark >= (200 + 100 * k) * 1000 - kClockRoundingUs,
                     qPrintable(QStringLiteral("write %1: %2 us").arg(k).arg(writes.at(k).us - mark)));
        }
        // What one step's write takes on this line: from the set value's arrival to the echo of
        // the mode command that completes it.
        const QList<SimLine> lines = m_sim->lines();
        // Only the first step's write is measured: the outer loop stops once writeUs is set.
        qint64 writeUs = -1;
        for (qsizetype i = 0; i < lines.size() && writeUs < 0; ++i) {
            if (lines.at(i).kind != QLatin1String("RX") ||
                !frame_text::describe(lines.at(i).bytes).startsWith(QLatin1String("ISet ")))
                continue;
            int answers = 0;
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                // The second line the load sends after the set value ends the write, as the
                // comment above calls it the echo of the mode command.
                if (lines.at(j).kind == QLatin1String("TX") && ++answers == 2) {
                    writeUs = lines.at(j).us - lines.at(i).us;
                    break;
                }
            }
        }
        // A write must have been found and must take some time.
        QVERIFY(writeUs > 0);
        // 20 holds of 100 000 us: 2 000 000 us.
        const qint64 planned = kSteps * 100'000;
        // Measured from the first write to the repeated last one, the span the holds cover.
        const qint64 measured = writes.last().us - writes.first().us;
        // With some 80 ms per write this gives about 2 s + 20 × 80 ms = 3.6 s.
        const qint64 writeTimeAdded = planned + kSteps * writeUs;
        // Passes only when the span lies closer to 2 s than to the figure that adds every write to
        // its hold.
        QVERIFY2(std::abs(measured - planned) < std::abs(measured - writeTimeAdded),
                 qPrintable(QStringLiteral("planned %1 us, measured %2 us, with every write added %3 us")
                                .arg(planned)
                                .arg(measured)
                                .arg(writeTimeAdded)));
    }

    // Stop ends the run: between two steps, and while a step's write still waits for the load's
    // answer; in both cases no further step is written and the page is idle.
    void stopEndsTheRun_data()
    {
        // false stops while the run sleeps between steps, true while a write awaits the load's
        // answer.
        QTest::addColumn<bool>("insideWrite");
        QTest::newRow("between steps") << false;
        QTest::newRow("inside a step's write") << true;
    }
    void stopEndsTheRun()
    {
        QFETCH(bool, insideWrite);
        // 0.6 s holds leave enough time between steps for the click.
        start(listKeys("CC", {"0.100", "0.200", "0.300"}, {"0.600", "0.600", "0.600"}), true);
        chooseRunOption(2);
        bool stoppedInsideWrite = false;
        if (insideWrite) {
            // The load answers late, so the click lands while the write waits for its answer.
            QVERIFY(m_sim->command(QStringLiteral("delay 100")));
            // Reacts to the first set value the load receives while Stop is still usable; after
            // the click Stop is disabled, so the handler clicks once only.
            connect(m_sim.get(), &LoadSimProcess::lineReceived, this, [&](const SimLine &line) {
                if (line.kind == QLatin1String("RX") && frame_text::describe(line.bytes).startsWith("ISet") &&
                    button("ButtonProgramStop")->isEnabled()) {
                    // True when the engine still has a sequence running at the click, that is when
                    // the write is not yet complete.
                    stoppedInsideWrite = m_program->engine->sequences() > 0;
                    button("ButtonProgramStop")->click();
                }
            });
        }
        button("ButtonProgramRun")->click();
        QVERIFY(waitForSetWrites(1, 3000));
        // Here Stop comes right after the first write was seen, during the first 0.6 s hold.
        if (!insideWrite)
            button("ButtonProgramStop")->click();
        QTRY_VERIFY(idle());
        // Stays false in the row without the handler, so each row proves where Stop landed.
        QCOMPARE(stoppedInsideWrite, insideWrite);
        // 1.5 s covers more than two further holds, time enough for a stray step to show up.
        QTest::qWait(1500);
        // Only the first step reached the load.
        QCOMPARE(values(setWrites()), QList<double>{0.1});
        QVERIFY(idle());
    }

    // A step whose write finds the line held goes out once it is free, and its hold counts from
    // then: the next step follows one whole hold after the late write.
    void stepWaitsForTheLine()
    {
        // Two steps of 0.3 s each: three writes in continuous mode.
        start(listKeys("CC", {"0.100", "0.200"}, {"0.300", "0.300"}), true);
        chooseRunOption(2);
        const qint64 mark = markLog();
        button("ButtonProgramRun")->click();
        // Another function holds the line while the first step comes due.
        bool held = false;
        // Started right after Run, so the line is held for 700 ms while the first step comes due
        // at 200 ms.
        m_program->engine->run(LinkTarget::Dynamic, nullptr, holdTheLine(700, &held));
        // held turns true only after the 700 ms pause ends.
        QVERIFY(QTest::qWaitFor([&] { return held; }, 2000));
        // Waits for the steps and the repeated last one.
        QVERIFY(waitForSetWrites(3, 5000));
        QTRY_VERIFY(idle());
        const QList<SetWrite> writes = setWrites();
        QCOMPARE(values(writes), (QList<double>{0.1, 0.2, 0.2}));
        // The first write waits for the line: not before 700 ms after the mark, though due at 200
        // ms.
        QVERIFY2(writes.at(0).us - mark >= 700'000 - kClockRoundingUs,
                 qPrintable(QString::number(writes.at(0).us - mark)));
        // Each following write keeps a full 300 ms hold after the one before, with the late write
        // as its start.
        for (int i = 0; i < 2; ++i) {
            const qint64 gap = writes.at(i + 1).us - writes.at(i).us;
            QVERIFY2(gap >= 300'000 - kClockRoundingUs, qPrintable(QString::number(gap)));
            QVERIFY(gap <= 300'000 + kGenerousUs);
        }
    }

    // Stop pressed while a step waits for the line: nothing of the run leaves once the line is free.
    void stopWhileAStepWaitsForTheLine()
    {
        // Same list as stepWaitsForTheLine.
        start(listKeys("CC", {"0.100", "0.200"}, {"0.300", "0.300"}), true);
        chooseRunOption(2);
        bool held = false;
        // The line is held here before Run, for 800 ms.
        m_program->engine->run(LinkTarget::Dynamic, nullptr, holdTheLine(800, &held));
        button("ButtonProgramRun")->click();
        // The first step comes due 200 ms after Run and waits for the line.
        QTest::qWait(400);
        // The line has not been released yet, so Stop lands during the wait.
        QVERIFY(!held);
        button("ButtonProgramStop")->click();
        // Idle at once, without waiting for the line.
        QVERIFY(idle());
        // Now the 800 ms pause ends and the line is free.
        QVERIFY(QTest::qWaitFor([&] { return held; }, 2000));
        // A further second in which a waiting step would have gone out.
        QTest::qWait(1000);
        // Nothing at all reached the load.
        QCOMPARE(values(setWrites()), QList<double>{});
        QVERIFY(idle());
    }

    // Without a load (start with false) Run shows one dialog and the page never enters the running
    // state.
    void runWithoutLoadDoesNotStart()
    {
        start(listKeys("CC", {"0.100"}), false);
        // Dialogs shown while starting up are dropped, so only Run's own dialog is counted.
        m_program->dialogs.shown.clear();
        button("ButtonProgramRun")->click();
        QCOMPARE(m_program->dialogs.shown.size(), 1);
        QVERIFY(idle());
    }

    // ---- the batch editor

    void batchSet_data()
    {
        // steps is the table length, from/to the batch range (either way round), vFrom/vTo the set
        // values at its ends, the two flags the batch check boxes, and sets/delays the expected
        // columns.
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("vFrom");
        QTest::addColumn<double>("vTo");
        QTest::addColumn<bool>("fillSet");
        QTest::addColumn<bool>("fillDelay");
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QStringList>("delays");
        // Steps 3 to 9 go from 1.0 to 4.0: (4 - 1) / (9 - 3) = 0.5 per step; steps 1, 2 and 10
        // stay empty.
        const QStringList upward{"", "", "1.000", "1.500", "2.000", "2.500", "3.000", "3.500", "4.000", ""};
        const QStringList holds{"", "", "2.500", "2.500", "2.500", "2.500", "2.500", "2.500", "2.500", ""};
        // Five steps from 1 to 2: (2 - 1) / 4 = 0.25 per step.
        QTest::newRow("1..2 over steps 1..5")
            << 5 << 1 << 5 << 1.0 << 2.0 << true << true
            << QStringList{"1.000", "1.250", "1.500", "1.750", "2.000"} << QStringList(5, "2.500");
        // A reversed range still gives step 9 the value 4 and step 3 the value 1, the same cells
        // as the next row.
        QTest::newRow("from 9 to 3") << 10 << 9 << 3 << 4.0 << 1.0 << true << true << upward << holds;
        QTest::newRow("from 3 to 9") << 10 << 3 << 9 << 1.0 << 4.0 << true << true << upward << holds;
        // A range of one step writes vFrom there only; the hold box is unchecked, so no hold is
        // written.
        QTest::newRow("one step writes vFrom")
            << 6 << 5 << 5 << 2.0 << 7.0 << true << false << QStringList{"", "", "", "", "2.000", ""}
            << QStringList(6, "");
        // The set box is unchecked, so only holds are written.
        QTest::newRow("hold times only")
            << 2 << 1 << 2 << 1.0 << 2.0 << false << true << QStringList(2, "") << QStringList(2, "2.500");
    }
    void batchSet()
    {
        QFETCH(int, steps);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, vFrom);
        QFETCH(double, vTo);
        QFETCH(bool, fillSet);
        QFETCH(bool, fillDelay);
        QFETCH(QStringList, sets);
        QFETCH(QStringList, delays);
        // An empty ProgramPara section: the table starts with one empty step.
        start({}, false);
        // Index steps - 1 chooses a table of steps rows.
        find<QComboBox>("bsComboBoxProgramStepTotal")->setCurrentIndex(steps - 1);
        // Plus the header row.
        QCOMPARE(table()->rowCount(), steps + 1);
        // Combo index k - 1 stands for step k.
        find<QComboBox>("bsComboBoxProgramStepFrom")->setCurrentIndex(from - 1);
        find<QComboBox>("bsComboBoxProgramStepTo")->setCurrentIndex(to - 1);
        find<NumericInput>("iAnalogProgramSetFrom")->setValue(vFrom);
        find<NumericInput>("iAnalogProgramSetTo")->setValue(vTo);
        // 2.5 shows as 2.500 in the hold cells of the range.
        find<NumericInput>("iAnalogProgramDelay")->setValue(2.5);
        find<QCheckBox>("CheckRadioBoxProgramSet")->setChecked(fillSet);
        find<QCheckBox>("CheckRadioBoxProgramDelay")->setChecked(fillDelay);
        // Fills the range from the inputs above.
        button("ButtonProgramBatchSet")->click();
        QCOMPARE(column(1), sets);
        QCOMPARE(column(2), delays);

        // Clear empties the same range, whichever way it was given.
        button("ButtonProgramBatchClear")->click();
        // Everything outside the range was empty already, so after Clear each cell of both columns
        // is empty.
        QCOMPARE(column(1), QStringList(steps, QString()));
        QCOMPARE(column(2), QStringList(steps, QString()));
    }

    // A range that names no step (a stored index beyond the list) is a conversion error for the
    // error report; no cell changes.
    void rangeNotAnIntegerIsReported_data()
    {
        // The same error comes from Set and from Clear.
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("set") << "ButtonProgramBatchSet";
        QTest::newRow("clear") << "ButtonProgramBatchClear";
    }
    void rangeNotAnIntegerIsReported()
    {
        QFETCH(QString, buttonName);
        // CC_EditStepFromIndex=7 names step 8 of a four-step list.
        start(listKeys("CC", {"1.000", "2.000", "3.000", "4.000"}) + "CC_EditStepFromIndex=7\n", false);
        // So the From combo shows no text at all.
        QCOMPARE(find<QComboBox>("bsComboBoxProgramStepFrom")->currentText(), QString());
        // Only the button's own dialog is counted.
        m_program->dialogs.shown.clear();
        button(qPrintable(buttonName))->click();
        QCOMPARE(m_program->dialogs.shown.size(), 1);
        QCOMPARE(m_program->dialogs.shown.at(0).title, QStringLiteral("Error"));
        // The empty From text fails to convert to an integer and is reported in this error.
        QCOMPARE(m_program->dialogs.shown.at(0).text, QStringLiteral("'' is not a valid integer value"));
        // Nothing in either column changes.
        QCOMPARE(column(1), (QStringList{"1.000", "2.000", "3.000", "4.000"}));
        QCOMPARE(column(2), QStringList(4, QString()));
    }

    // ---- table editing

    void rowOperations_data()
    {
        // steps is the table length, selected the selected row before the menu action, action the
        // action's object name suffix and after the set values after it.
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("after");
        // numbered(3) gives "1", "2", "3".
        const auto numbered = [](int n) {
            QStringList texts;
            for (int i = 1; i <= n; ++i)
                texts << QString::number(i);
            return texts;
        };
        // Insert puts an empty step before the selected one: {"1", "", "2", "3"}.
        QStringList inserted = numbered(3);
        inserted.insert(1, QString());
        QTest::newRow("add at 1 step") << 1 << 1 << "AddClick" << QStringList{"1", ""};
        // Deleting the only step leaves one empty step, not an empty table.
        QTest::newRow("delete the only step empties it") << 1 << 1 << "DeleteClick" << QStringList{""};
        QTest::newRow("insert at 2 of 3") << 3 << 2 << "InsertClick" << inserted;
        QTest::newRow("delete 2 of 3") << 3 << 2 << "DeleteClick" << QStringList{"1", "3"};
        // Delete All also leaves one empty step.
        QTest::newRow("delete all") << 3 << 2 << "DeleteAllClick" << QStringList{""};
        // At 200 steps, the most the total combo offers, Add and Insert leave the table as it was.
        QTest::newRow("add at 200 steps") << 200 << 5 << "AddClick" << numbered(200);
        QTest::newRow("insert at 200 steps") << 200 << 5 << "InsertClick" << numbered(200);
        QStringList deleted = numbered(200);
        deleted.removeAt(199);
        // Deleting the last of 200 leaves 199 steps.
        QTest::newRow("delete the last of 200") << 200 << 200 << "DeleteClick" << deleted;
    }
    void rowOperations()
    {
        QFETCH(int, steps);
        QFETCH(int, selected);
        QFETCH(QString, action);
        QFETCH(QStringList, after);
        // No stored list: the table starts with one step.
        ProgramPage &page = start({}, false);
        find<QComboBox>("bsComboBoxProgramStepTotal")->setCurrentIndex(steps - 1);
        // Each step's set value is its own number, so moved or missing rows show up in the column.
        for (int s = 1; s <= steps; ++s)
            page.steps().setCell(s, 1, QString::number(s));
        // A narrowed range is set back to the whole table by every change of the count.
        find<QComboBox>("bsComboBoxProgramStepTo")->setCurrentIndex(0);
        table()->setCurrentCell(selected, 1);
        // The action's object name is the menu's name with the suffix, as in
        // PopupMenuAdvStringGridProgramAddClick.
        find<QAction>(qPrintable(QStringLiteral("PopupMenuAdvStringGridProgram") + action))->trigger();
        QCOMPARE(column(1), after);
        // The number of steps after the action.
        const int count = int(after.size());
        // The total combo follows the new count.
        QCOMPARE(find<QComboBox>("bsComboBoxProgramStepTotal")->currentIndex(), count - 1);
        QStringList stepNumbers;
        for (int row = 1; row < table()->rowCount(); ++row)
            stepNumbers << table()->item(row, 0)->text();
        // Step numbers in column 0 run to the new count.
        QCOMPARE(stepNumbers.constLast(), QString::number(count));
        // From offers one entry per step.
        QCOMPARE(comboItems("bsComboBoxProgramStepFrom").size(), count);
        // Only when the count changed is the range expected to be back at 1..count; at 200 steps
        // Add and Insert change nothing.
        if (count != steps) {
            QCOMPARE(find<QComboBox>("bsComboBoxProgramStepFrom")->currentText(), QStringLiteral("1"));
            QCOMPARE(find<QComboBox>("bsComboBoxProgramStepTo")->currentText(), QString::number(count));
        }
    }

    // columnIndex is 1 for a set value and 2 for a hold; typed goes into the editor and shown is
    // the stored cell text.
    void cellEdit_data()
    {
        QTest::addColumn<int>("columnIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // A negative value is shown as 0.000.
        QTest::newRow("negative set value") << 1 << "-3"
                                            << "0.000";
        // The unit letter is dropped and the number kept.
        QTest::newRow("unit typed") << 1 << "2.5V"
                                    << "2.500";
        // Text that is no number becomes 0.000.
        QTest::newRow("not a number") << 2 << "abc"
                                      << "0.000";
        // Ten digits typed give 123456789.000: the tenth digit does not reach the cell.
        QTest::newRow("nine characters at most") << 2 << "1234567890"
                                                 << "123456789.000";
    }
    void cellEdit()
    {
        QFETCH(int, columnIndex);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // No load is needed for editing.
        start({}, false);
        // Shown so that the click below and the cell editor work on visible widgets.
        m_program->form->show();
        // The second page tab is page index 1, the program page.
        personClick(m_program->form->findChild<QWidget *>("LabelSelectPage2"));
        QCOMPARE(m_program->form->currentPage(), 1);
        table()->setCurrentCell(1, columnIndex);
        // Opens the grid's line-edit editor on the cell, found below as a child of the table.
        table()->editItem(table()->item(1, columnIndex));
        auto *editor = table()->findChild<QLineEdit *>();
        QVERIFY(editor != nullptr);
        // Typed key by key, as a person would.
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits on its next event-loop turn.
        QTRY_COMPARE(table()->item(1, columnIndex)->text(), shown);
        // The step model holds the same text the grid shows.
        QCOMPARE(m_program->form->programPage().steps().cell(1, columnIndex), shown);
    }

    // ---- the parameter file

    void pageSettingsRead_data()
    {
        // keys is the ProgramPara text, and the rest are the option, hold box and hold input
        // expected after reading it.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("checkDelay");
        QTest::addColumn<double>("delay");
        // Without keys: option 1, the hold box checked and a 1.0 hold.
        QTest::newRow("missing") << QString() << 1 << true << 1.0;
        // RunListModeIndex is zero-based: 2 selects option 3, loop.
        QTest::newRow("loop, no hold times") << "CheckDelay=0\nDelayTime=2.5\nRunListModeIndex=2\n"
                                             << 3 << false << 2.5;
        // An index with no option leaves option 1 as it was.
        QTest::newRow("unknown option keeps it") << "RunListModeIndex=5\n" << 1 << true << 1.0;
    }
    void pageSettingsRead()
    {
        QFETCH(QString, keys);
        QFETCH(int, option);
        QFETCH(bool, checkDelay);
        QFETCH(double, delay);
        // Keys read without a load.
        start(keys, false);
        QVERIFY(find<QRadioButton>(qPrintable(QStringLiteral("RadioButtonProgramRunOption%1").arg(option)))
                    ->isChecked());
        QCOMPARE(find<QCheckBox>("CheckRadioBoxProgramDelay")->isChecked(), checkDelay);
        QCOMPARE(find<NumericInput>("iAnalogProgramDelay")->value(), delay);
        // With no SetFrom key in any row, the set-from input reads 5.0.
        QCOMPARE(find<NumericInput>("iAnalogProgramSetFrom")->value(), 5.0);
    }

    // Four lists written on a point system go through a close and come back, on a point system and
    // on a comma system (where the close rewrites every list with the comma).
    void fourListsRoundTrip_data()
    {
        // The system's decimal separator under which the program reads and saves.
        QTest::addColumn<QString>("decimal");
        QTest::newRow("point system") << ".";
        QTest::newRow("comma system") << ",";
    }
    void fourListsRoundTrip()
    {
        QFETCH(QString, decimal);
        // The lists include empty cells and "9.5" with a single decimal, which comes back as
        // written rather than as 9.500.
        const QStringList lists[4] = {
            {"1.500", "2.000"}, {"0.250"}, {"", "3.300", "4.400"}, {"40.000", "", "", "9.5"}};
        const char *const prefixes[4] = {"CV", "CC", "CR", "CW"};
        // RunListModeIndex=1 selects option 2, continuous; checkShown expects that, the hold box
        // unchecked and a 0.5 hold.
        QString keys = QStringLiteral("CheckDelay=0\nDelayTime=0.5\nRunListModeIndex=1\n");
        // Every list has 0.100 holds, SetFrom 1.25 and StepTo on its last step, all written with a
        // point.
        for (int m = 0; m < 4; ++m)
            keys += listKeys(prefixes[m], lists[m], QStringList(int(lists[m].size()), "0.100")) +
                    QStringLiteral("%1_SetFrom=1.25\n%1_EditStepToIndex=%2\n")
                        .arg(prefixes[m])
                        .arg(lists[m].size() - 1);
        // Puts the system's separator into expected texts: "1.500" becomes "1,500" on a comma
        // system and stays as it is on a point system.
        const auto local = [&](QStringList texts) {
            for (QString &t : texts)
                t.replace(u'.', decimal);
            return texts;
        };
        // Walks modes 1 to 4 and checks each mode's list, holds, SetFrom and StepTo, then the page
        // settings common to all modes.
        const auto checkShown = [&](const QString &stage) {
            FrontPanel &front = m_program->form->frontPanel();
            for (int m = 0; m < 4; ++m) {
                front.SetLoadOperationMode(m + 1);
                // On failure the message names the stage and lists the cells shown.
                QVERIFY2(column(1) == local(lists[m]), qPrintable(stage + column(1).join('|')));
                QCOMPARE(column(2), local(QStringList(int(lists[m].size()), "0.100")));
                QCOMPARE(find<NumericInput>("iAnalogProgramSetFrom")->value(), 1.25);
                QCOMPARE(find<QComboBox>("bsComboBoxProgramStepTo")->currentIndex(),
                         int(lists[m].size()) - 1);
            }
            QVERIFY(find<QRadioButton>("RadioButtonProgramRunOption2")->isChecked());
            QVERIFY(!find<QCheckBox>("CheckRadioBoxProgramDelay")->isChecked());
            QCOMPARE(find<NumericInput>("iAnalogProgramDelay")->value(), 0.5);
        };
        // Point-written keys read on a comma system already show commas.
        start(keys, false, decimal);
        checkShown(QStringLiteral("first run: "));
        // Closing saves the lists and settings into the program's ini text.
        m_program->form->close();
        // The saved text is what the second program starts from.
        const QString saved = m_program->iniText();
        for (int m = 0; m < 4; ++m) {
            // Each step's set value is saved with the system's separator.
            for (int n = 1; n <= lists[m].size(); ++n)
                QVERIFY2(saved.contains(QStringLiteral("%1_GrdSet%2=%3\n")
                                            .arg(prefixes[m])
                                            .arg(n)
                                            .arg(local(lists[m]).at(n - 1))),
                         qPrintable(saved));
        }
        // SetFrom and DelayTime are saved with the system's separator too: 1,25 and 0,5 on a comma
        // system.
        QVERIFY(saved.contains(QString(QStringLiteral("CV_SetFrom=1") + decimal + QStringLiteral("25\n"))));
        QVERIFY(saved.contains(QString(QStringLiteral("DelayTime=0") + decimal + QStringLiteral("5\n"))));

        // A fresh program from the saved text, under the same separator.
        m_program = std::make_unique<Program>(saved, decimal);
        // Built only for the checks below.
        m_program->window();
        checkShown(QStringLiteral("second run: "));
    }

    // Opening a parameter set reads the lists anew; the list the page showed is not saved into it.
    void openedParameterSetReplacesTheLists()
    {
        // The page shows a two-step CC list.
        ProgramPage &page = start(listKeys("CC", {"1.000", "2.000"}), false);
        // An edit that exists only on the page.
        page.steps().setCell(1, 1, QStringLiteral("7.000"));
        // The parameter set is written into the program's directory.
        const QString par = m_program->dir->filePath(QStringLiteral("other.Par"));
        QFile file(par);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A set with a system section in CC mode and a three-step CC list.
        file.write(QStringLiteral("[SystemPara]\nOperationMode=2\nCC_MAX=30\n[ProgramPara]\n%1")
                       .arg(listKeys("CC", {"0.300", "0.400", "0.500"}))
                       .toUtf8());
        file.close();
        // The next file dialog answers with this path.
        m_program->dialogs.fileAnswers << par;
        // Opens the parameter set through the system page's open button.
        m_program->form->ImageButtonSystemOpenClick();
        // The set's OperationMode=2 keeps the page in CC.
        QCOMPARE(page.ProgramPageMode(), 2);
        // The cells now hold the set's list, and the edit is gone.
        QCOMPARE(column(1), (QStringList{"0.300", "0.400", "0.500"}));
        // The edited 7.000 never reached the ini.
        QVERIFY(!m_program->iniText().contains("7.000"));
        // StepTo follows the new list's length.
        QCOMPARE(comboItems("bsComboBoxProgramStepTo").size(), 3);
    }
};

// The test runner's main function for this class.
QTEST_MAIN(TestProgramPage)
#include "tst_program_page.moc"
