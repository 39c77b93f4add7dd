// The automatic test page in the real main window against the simulated load: runs with their
// settings, hold times and brought-forward polls as the load's log stamps them, SHORT steps, the
// verdicts naming the failed steps, single steps and their records, Stop inside a step's setting,
// the batch editor, the in-cell chooser, schemes, the result database refused before a run, the
// report window on the page's database, and the table's headers and colours.

#include "autotest/auto_test_page.h"
#include "frame_text.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "person_click.h"
#include "program_fixture.h"
#include "query/query_form.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "runs/test_steps.h"
#include "steps/step_grid.h"
#include "steps/step_table_model.h"
#include "widgets/numeric_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The log's time stamps and the timers' clock round to different units.
constexpr qint64 kClockRoundingUs = 1000;
// Room for a slow machine above a promised time.
constexpr qint64 kGenerousUs = 3'000'000;

struct Step
{
    const char *mode;
    const char *set;
    const char *item;
    const char *max;
    const char *min;
    const char *delay;
};

// Section TestPara holding `steps`.
QString testPara(const QList<Step> &steps, const QString &more = {})
{
    QString out = QStringLiteral("TestStepTotalIndex=%1\n").arg(steps.size() - 1) + more;
    for (int n = 1; n <= steps.size(); ++n) {
        const Step &s = steps.at(n - 1);
        out += QStringLiteral("Grd1_%1=%2\nGrd2_%1=%3\nGrd3_%1=%4\nGrd5_%1=%5\nGrd6_%1=%6\nGrd7_%1=%7\n")
                   .arg(n)
                   .arg(QLatin1String(s.mode), QLatin1String(s.set), QLatin1String(s.item),
                        QLatin1String(s.max), QLatin1String(s.min), QLatin1String(s.delay));
    }
    return out;
}

struct Write
{
    qint64 us;
    QString what;
};

} // namespace

class TestAutoTestPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoadSimProcess> m_sim;
    std::unique_ptr<Program> m_program;

    // The main window on `para` (the body of section TestPara), front panel in CC at 1 A; with a
    // load it is connected and polling, reads 12 V and 2.5 A, and its log starts empty.
    AutoTestPage &start(const QString &para, bool withLoad = true, int language = 1)
    {
        QString port = QStringLiteral("/dev/ttyNoSuchPort");
        if (withLoad) {
            m_sim = std::make_unique<LoadSimProcess>();
            if (!m_sim->start({"--baud", "115200"}))
                qFatal("the simulated load did not come up");
            port = m_sim->path();
        }
        const QString ini = iniFor(port, language) +
                            QStringLiteral("OperationMode=2\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=1000\n"
                                           "[TestPara]\n") +
                            para;
        m_program = std::make_unique<Program>(ini);
        QString error;
        if (!TDataModule1::writeTemplate(m_program->dir->filePath(QStringLiteral("testdb.dll")),
                                         records::testTable(), &error))
            qFatal("no template: %s", qPrintable(error));
        TMainForm &window = m_program->window();
        if (withLoad) {
            if (!QTest::qWaitFor([this] { return m_program->engine->isPolling(); }, 20000))
                qFatal("the program did not connect");
            window.frontPanel().SetLoadOperationMode(2);
            window.frontPanel().applySetValue(1.0);
            if (!m_sim->command(QStringLiteral("readings 12 2.5")))
                qFatal("the simulated load refused a command");
            QTest::qWait(100);
            m_sim->clearLog();
        }
        return window.autoTestPage();
    }
    AutoTestPage &page() { return m_program->form->autoTestPage(); }
    template <typename T> T *find(const char *name) const
    {
        T *w = m_program->form->findChild<T *>(QLatin1String(name));
        if (w == nullptr)
            qFatal("no widget %s", name);
        return w;
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QStringList column(int c) const { return page().steps().columnTexts(c); }
    AutoTestPage &page() const { return m_program->form->autoTestPage(); }

    // Every write the load received (requests other than reads), with its time stamp.
    QList<Write> writes() const
    {
        QList<Write> out;
        for (const SimLine &line : m_sim->lines(QStringLiteral("RX"))) {
            const QString what = frame_text::describe(line.bytes);
            if (!what.startsWith(QLatin1String("read ")))
                out.append({line.us, what});
        }
        return out;
    }
    QStringList writeTexts() const
    {
        QStringList out;
        for (const Write &w : writes())
            out << w.what;
        return out;
    }
    bool idle() const
    {
        return !page().busy() && button("ButtonTestRun")->isEnabled() &&
               button("ButtonTestStep")->isEnabled() &&
               button("ButtonTestRun")->isVisibleTo(find<QWidget>("PanelTestRunMain")) &&
               !button("ButtonTestStop")->isVisibleTo(find<QWidget>("PanelTestRunMain")) &&
               !page().TimerTest().isActive() && find<QWidget>("PanelTestSetMain")->isEnabled() &&
               find<QWidget>("EditTestDBName")->isEnabled() && find<QWidget>("iKnobVCRP")->isEnabled();
    }
    bool waitIdle(int ms) const
    {
        return QTest::qWaitFor([this] { return idle(); }, ms);
    }
    QList<QStringList> records(const QString &name = QStringLiteral("GoNG"))
    {
        QList<QStringList> rows;
        const QString path = m_program->dir->filePath(QStringLiteral("Test/%1.mdb").arg(name));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(path);
            if (QFile::exists(path) && db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT * FROM TestGoNG ORDER BY AUTOINC"));
                while (q.next()) {
                    QStringList r;
                    for (int c = 1; c < q.record().count(); ++c)
                        r << q.value(c).toString();
                    rows << r;
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return rows;
    }
    // Clicks the middle of the control `name` on the shown test page as a person would: whatever
    // lies on top there takes the click.
    bool clickOn(const char *name)
    {
        TMainForm &window = *m_program->form;
        if (!window.isVisible()) {
            window.show();
            window.SetPageControlShow(2);
            if (!QTest::qWaitForWindowExposed(&window))
                return false;
        }
        const QWidget *target = find<QWidget>(name);
        const QPoint at = target->mapTo(&window, target->rect().center());
        QWidget *top = window.childAt(at);
        if (top == nullptr)
            return false;
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(&window, at));
        return true;
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &s : m_program->dialogs.shown)
            out << s.kind + u':' + s.text;
        return out;
    }

private slots:
    void cleanup()
    {
        m_program.reset();
        m_sim.reset();
    }

    // Show Report opens the results' query window modally, captioned in the session's language and
    // listing the page's database folder, on the page's database when that file exists (the
    // first file otherwise); it is gone once closed.
    void showReportOpensTheQueryWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::newRow("the page's database") << "Line2"
                                             << "Line2.mdb";
        QTest::newRow("typed with blanks") << " Line2 "
                                           << "Line2.mdb";
        QTest::newRow("no such file: the first") << "Line9"
                                                 << "A.mdb";
        QTest::newRow("an unusable name: the first") << "../Line2"
                                                     << "A.mdb";
    }
    void showReportOpensTheQueryWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, selected);
        start(testPara({{"CC", "2.5", "C", "3", "2", "0.5"}}), false);
        QDir(m_program->dir->path()).mkpath(QStringLiteral("Test"));
        for (const char *file : {"A", "Line2", "Z"}) {
            QString error;
            QVERIFY(
                TDataModule1::writeTemplate(m_program->dir->filePath(QStringLiteral("Test/%1.mdb").arg(file)),
                                            records::testTable(), &error));
        }
        find<QLineEdit>("EditTestDBName")->setText(name);
        QString caption;
        QString folder;
        QString current;
        std::function<void()> closeWhenShown;
        closeWhenShown = [&] {
            auto *form = qobject_cast<QueryForm *>(QApplication::activeModalWidget());
            // Closed once it has listed its files.
            if (form == nullptr || form->timer()->isActive()) {
                QTimer::singleShot(20, closeWhenShown);
                return;
            }
            caption = form->windowTitle();
            folder = form->folder();
            current = form->fileList()->currentText();
            form->reject();
        };
        QTimer::singleShot(0, closeWhenShown);
        QVERIFY(clickOn("ButtonTestReportManage"));
        QCOMPARE(caption, QStringLiteral("Query and Report"));
        QCOMPARE(folder, m_program->dir->filePath(QStringLiteral("Test")));
        QCOMPARE(current, selected);
        QVERIFY(m_program->form->findChildren<QueryForm *>().isEmpty());
        // The selected file was queried without an error.
        QCOMPARE(shownTexts().filter(QStringLiteral(".mdb")), QStringList());
    }

    // One step: Run sets it, the first tick 200 ms later sets it again, the step is measured after
    // its hold, one record is stored and the verdict shown; then the front panel's setting returns.
    void oneStepRun()
    {
        start(testPara({{"CC", "2.5", "C", "3", "2", "0.5"}}));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QVERIFY(waitIdle(3000));
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 6; }, 3000));
        QCOMPARE(shownTexts(), QStringList{"info:Pass the test!"});
        const QList<Write> w = writes();
        QCOMPARE(writeTexts(), (QStringList{"ISet 2.5", "cmd 1", "ISet 2.5", "cmd 1", "ISet 1", "cmd 1"}));
        QVERIFY(w[2].us - w[0].us >= 200'000 - kClockRoundingUs);
        QVERIFY(w[4].us - w[3].us >= 600'000 - kClockRoundingUs);
        QVERIFY(w[4].us - w[3].us < 600'000 + kGenerousUs);
        QCOMPARE(column(autotest::ColActual), QStringList{"2.5000"});
        QCOMPARE(column(autotest::ColPass), QStringList{"Pass"});
        const QList<QStringList> stored = records();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].mid(1),
                 (QStringList{"CC", "2.500", "C", "2.5000", "3.000", "2.000", "0.500", "Pass"}));
        QVERIFY(QDateTime::fromString(stored[0][0], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        // No fault read during the run; the poll reads them again afterwards.
        QVERIFY(m_program->engine->pollPlan().faults);
    }

    // The hold counts from the step's setting; the next poll comes half the hold after it, at most
    // 100 ms, so the reading at the end of the hold is fresh.
    void holdTimes_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("pollMs");
        QTest::newRow("0.05 s") << "0.050" << 100 << 50;
        QTest::newRow("2 s") << "2" << 2000 << 100;
    }
    void holdTimes()
    {
        QFETCH(QString, delay);
        QFETCH(int, holdMs);
        QFETCH(int, pollMs);
        const QByteArray d = delay.toLatin1();
        start(testPara({{"CV", "5", "V", "13", "11", d.constData()}}));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 6; }, 3000));
        const QList<Write> w = writes();
        QCOMPARE(w[3].what, QStringLiteral("cmd 2"));
        // The first request after the second setting is the brought-forward poll.
        qint64 poll = 0;
        for (const SimLine &line : m_sim->lines(QStringLiteral("RX"))) {
            if (line.us > w[3].us) {
                poll = line.us;
                break;
            }
        }
        QCOMPARE(frame_text::describe(m_sim->requests().at(4)).left(4), QStringLiteral("read"));
        QVERIFY(poll - w[3].us >= pollMs * 1000 - kClockRoundingUs);
        QVERIFY(poll - w[3].us < pollMs * 1000 + kGenerousUs);
        // Measured after the hold: the front panel's setting follows hold + 100 ms after the step's.
        QVERIFY(w[4].us - w[3].us >= (holdMs + 100) * 1000 - kClockRoundingUs);
        QCOMPARE(column(autotest::ColPass), QStringList{"Pass"});
    }

    // SHORT sends only the short-circuit command; the next step's mode command ends it, and Stop's
    // front-panel write ends a short the run is still in.
    void shortSteps()
    {
        start(testPara({{"SHORT", "0", "V", "1", "0", "0.1"}, {"CC", "1", "C", "3", "2", "0.1"}}));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 6; }, 3000));
        QCOMPARE(writeTexts(), (QStringList{"cmd 26", "cmd 26", "ISet 1", "cmd 1", "ISet 1", "cmd 1"}));
        // 12 V is not within 0 .. 1 V: the verdict is a failure, each row with its own result.
        QCOMPARE(shownTexts(), QStringList{"error:Fail the test! Failed steps: 1"});
        QCOMPARE(column(autotest::ColPass), (QStringList{"Fail", "Pass"}));

        m_sim->clearLog();
        m_program->dialogs.shown.clear();
        page().steps().setStepCount(1);
        page().steps().setCell(1, autotest::ColDelay, QStringLiteral("30"));
        button("ButtonTestRun")->click();
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 2; }, 3000));
        QVERIFY(button("ButtonTestStop")->isVisibleTo(find<QWidget>("PanelTestRunMain")));
        button("ButtonTestStop")->click();
        QVERIFY(waitIdle(3000));
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 4; }, 3000));
        QTest::qWait(400);
        QCOMPARE(writeTexts(), (QStringList{"cmd 26", "cmd 26", "ISet 1", "cmd 1"}));
        QVERIFY(m_program->dialogs.shown.isEmpty());
        QCOMPARE(records().size(), 2); // the first run only; a stopped run stores nothing
    }

    // Stop pressed while a tick is inside its setting (the load answers late): the setting
    // finishes, then the front panel's write goes out, and nothing of the test follows it.
    void stopInsideAStepsSetting()
    {
        start(testPara({{"CC", "5", "C", "6", "4", "0.3"}, {"CC", "7", "C", "8", "6", "0.3"}}));
        button("ButtonTestRun")->click();
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 2; }, 3000));
        QVERIFY(m_sim->command(QStringLiteral("delay 150 2")));
        bool stopped = false;
        bool heldWhenStopped = false;
        // Pressed from inside the engine's wait for the late answer to the tick's set value.
        QObject watch;
        connect(m_sim.get(), &LoadSimProcess::lineReceived, &watch, [&](const SimLine &line) {
            if (stopped || line.kind != QLatin1String("RX") || writes().size() < 3)
                return;
            stopped = true;
            heldWhenStopped = m_program->engine->sequences() > 0;
            button("ButtonTestStop")->click();
        });
        QVERIFY(QTest::qWaitFor([&] { return stopped; }, 3000));
        QVERIFY(heldWhenStopped);
        QVERIFY(waitIdle(3000));
        QTest::qWait(800);
        QCOMPARE(writeTexts(), (QStringList{"ISet 5", "cmd 1", "ISet 5", "cmd 1", "ISet 1", "cmd 1"}));
        QVERIFY(!page().TimerTest().isActive());
        QVERIFY(m_program->dialogs.shown.isEmpty());
    }

    // The load answers every request late, so each setting takes longer than the steps' holds:
    // every step is set once, in order, and its hold counts from the end of its setting. No tick
    // of the step clock runs while a setting waits for its answers.
    void lateAnswersSetEachStepOnce()
    {
        start(testPara({{"CC", "2", "C", "3", "2", "0.1"},
                        {"CC", "3", "C", "3", "2", "0.1"},
                        {"CC", "4", "C", "3", "2", "0.1"}}));
        QVERIFY(m_sim->command(QStringLiteral("delay 100")));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 15000));
        QVERIFY(waitIdle(3000));
        QVERIFY2(m_sim->waitFor([this] { return writes().size() >= 10; }, 3000),
                 qPrintable(writeTexts().join(u',') + u'|' + shownTexts().join(u',')));
        QTest::qWait(400);
        const QList<Write> w = writes();
        QCOMPARE(writeTexts(), (QStringList{"ISet 2", "cmd 1", "ISet 2", "cmd 1", "ISet 3", "cmd 1", "ISet 4",
                                            "cmd 1", "ISet 1", "cmd 1"}));
        // From a step's command (answered 100 ms late) to the next step: the answer, then the hold.
        for (int i = 3; i < 8; i += 2)
            QVERIFY2(w[i + 1].us - w[i].us >= 200'000 - kClockRoundingUs,
                     qPrintable(QString::number(w[i + 1].us - w[i].us)));
        QCOMPARE(column(autotest::ColPass), (QStringList{"Pass", "Pass", "Pass"}));
    }

    // The page goes away while a step's set value waits for its answer: the step's command never
    // leaves, nothing of the page runs any more, and the load hears nothing but the poll.
    void pageGoneInsideAStepsSetting()
    {
        start(testPara({{"CC", "5", "C", "6", "4", "0.3"}, {"CC", "7", "C", "8", "6", "0.3"}}));
        button("ButtonTestRun")->click();
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 2; }, 3000));
        QVERIFY(m_sim->command(QStringLiteral("delay 150 2")));
        bool gone = false;
        QObject watch;
        connect(m_sim.get(), &LoadSimProcess::lineReceived, &watch, [&](const SimLine &line) {
            if (gone || line.kind != QLatin1String("RX") || writes().size() < 3)
                return;
            gone = true;
            QVERIFY(m_program->engine->sequences() > 0);
            delete &page();
        });
        QVERIFY(QTest::qWaitFor([&] { return gone; }, 3000));
        QTest::qWait(1000);
        QCOMPARE(writeTexts(), (QStringList{"ISet 5", "cmd 1", "ISet 5"}));
        QCOMPARE(m_program->engine->sequences(), 0);
        QVERIFY(m_program->engine->isPolling());
    }

    // A single step holds at least 300 ms, stores one record with the mode in upper case and the
    // hold it waited, and moves the selection on.
    void singleStep()
    {
        start(testPara({{"cc", "2.5", "C", "3", "2", "0.050"}, {"CV", "5", "V", "13", "11", "1"}}));
        page().grid().selectStep(1);
        button("ButtonTestStep")->click();
        QVERIFY(!button("ButtonTestRun")->isEnabled());
        QVERIFY(waitIdle(5000));
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 4; }, 3000));
        const QList<Write> w = writes();
        QCOMPARE(writeTexts(), (QStringList{"ISet 2.5", "cmd 1", "ISet 1", "cmd 1"}));
        QVERIFY(w[2].us - w[1].us >= 300'000 - kClockRoundingUs);
        const QList<QStringList> stored = records();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].mid(1),
                 (QStringList{"CC", "2.500", "C", "2.5000", "3.000", "2.000", "0.300", "Pass"}));
        QCOMPARE(page().grid().selectedStep(), 2);
        QVERIFY(m_program->dialogs.shown.isEmpty());

        // A run stores the mode text as the table shows it, and the hold as typed; all records of
        // a run share one time stamp.
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        const QList<QStringList> all = records();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[1].mid(1, 1), QStringList{"cc"});
        QCOMPARE(all[1][7], QStringLiteral("0.050"));
        QCOMPARE(all[1][0], all[2][0]);
    }

    // A database name that would leave the folder Test, or a file that is no result database, is
    // refused with the file error when Run or Step is pressed: nothing is sent to the load, no
    // result is written into the table, and the operator's file stays as it was.
    void refusedDatabaseStopsRunAndStep_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("fileContent"); // of Test/<name>.mdb, when not empty
        QTest::newRow("leaves the folder") << "../escape" << QByteArray();
        QTest::newRow("no database") << "notes" << QByteArray("operator's notes, not a database\n");
    }
    void refusedDatabaseStopsRunAndStep()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, fileContent);
        start(testPara({{"CC", "2.5", "C", "3", "2", "0.1"}, {"CV", "5", "V", "13", "11", "0.1"}}));
        const QString path = m_program->dir->filePath(QStringLiteral("Test/%1.mdb").arg(name));
        if (!fileContent.isEmpty()) {
            QDir(m_program->dir->path()).mkpath(QStringLiteral("Test"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileContent);
        }
        find<QLineEdit>("EditTestDBName")->setText(name);
        for (const char *pressed : {"ButtonTestRun", "ButtonTestStep"}) {
            m_program->dialogs.shown.clear();
            const qsizetype requests = m_sim->requests().size();
            QVERIFY(clickOn(pressed));
            QCOMPARE(shownTexts(), QStringList{"error:File error, save failed!"});
            QVERIFY(idle());
            // The poll goes on; the run or step sent nothing of its own.
            QVERIFY(m_sim->waitFor([&] { return m_sim->requests().size() >= requests + 3; }, 3000));
            QCOMPARE(writeTexts(), QStringList());
            QCOMPARE(column(autotest::ColActual), (QStringList{"", ""}));
            QCOMPARE(column(autotest::ColPass), (QStringList{"", ""}));
        }
        QVERIFY(!QFile::exists(m_program->dir->filePath(QStringLiteral("escape.mdb"))));
        if (!fileContent.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), fileContent);
        }

        // A usable name runs again.
        m_program->dialogs.shown.clear();
        find<QLineEdit>("EditTestDBName")->setText(QStringLiteral("Line2"));
        QVERIFY(clickOn("ButtonTestRun"));
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QCOMPARE(shownTexts(), QStringList{"info:Pass the test!"});
        QCOMPARE(records(QStringLiteral("Line2")).size(), 2);
    }

    // A row whose mode is blank or unknown is refused before any frame, Run or Step alike, the
    // row named in the operator's language; nothing is stored and the page stays idle.
    void unknownModeRefusedBeforeAnyFrame_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("run, unknown")
            << "ButtonTestRun" << QByteArray("XY") << 1 << "error:Step 2: unknown mode \"XY\"";
        QTest::newRow("run, blank") << "ButtonTestRun" << QByteArray("") << 1
                                    << "error:Step 2: unknown mode \"\"";
        QTest::newRow("run, Chinese")
            << "ButtonTestRun" << QByteArray("XY") << 0 << QString::fromUtf8("error:第2步：未知模式\"XY\"");
        QTest::newRow("step, unknown")
            << "ButtonTestStep" << QByteArray("XY") << 1 << "error:Step 2: unknown mode \"XY\"";
    }
    void unknownModeRefusedBeforeAnyFrame()
    {
        QFETCH(QString, pressed);
        QFETCH(QByteArray, mode);
        QFETCH(int, language);
        QFETCH(QString, shown);
        start(
            testPara({{"CC", "2.5", "C", "3", "2", "0.1"}, {mode.constData(), "5", "V", "13", "11", "0.1"}}),
            true, language);
        page().grid().selectStep(2);
        m_program->dialogs.shown.clear();
        const qsizetype requests = m_sim->requests().size();
        if (pressed == QLatin1String("ButtonTestRun"))
            page().ButtonTestRunClick();
        else
            page().ButtonTestStepClick();
        QCOMPARE(shownTexts(), QStringList{shown});
        QVERIFY(idle());
        QVERIFY(m_sim->waitFor([&] { return m_sim->requests().size() >= requests + 5; }, 3000));
        QCOMPARE(writeTexts(), QStringList());
        QCOMPARE(column(autotest::ColActual), (QStringList{"", ""}));
        QVERIFY(records().isEmpty());
    }

    // A name with blanks around it loses them; an empty one becomes GoNG.
    void databaseNameTrimmed()
    {
        start(testPara({{"CC", "2.5", "C", "3", "2", "0.1"}}), false);
        auto *name = find<QLineEdit>("EditTestDBName");
        name->setText(QStringLiteral("  Line2  "));
        page().EditTestDBNameExit();
        QCOMPARE(name->text(), QStringLiteral("Line2"));
        name->setText(QStringLiteral("   "));
        page().EditTestDBNameExit();
        QCOMPARE(name->text(), QStringLiteral("GoNG"));
    }

    // A name is no longer than the parameter file reads back (29 characters), or after a restart
    // the records would go on in a file of the cut name: the field takes no more, and a longer
    // name in a file is refused with a word, at start-up and from a scheme alike.
    void databaseNameNoLongerThanReadBack_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("word");
        QTest::newRow("English") << 1 << "longer than 29 characters";
        QTest::newRow("Chinese") << 0 << "超过 29 个字符";
    }
    void databaseNameNoLongerThanReadBack()
    {
        QFETCH(int, language);
        QFETCH(QString, word);
        const QString longName = QStringLiteral("Line2_of_the_east_hall_cells_A"); // 30
        const QString para = testPara({{"CC", "2.5", "C", "3", "2", "0.1"}}, "TestDBName=" + longName + "\n");
        start(para, false, language);
        auto *name = find<QLineEdit>("EditTestDBName");
        const auto warnings = [this] {
            QStringList out;
            for (const auto &s : m_program->dialogs.shown)
                if (s.kind == QLatin1String("warning"))
                    out << s.text;
            return out;
        };
        QCOMPARE(name->text(), QStringLiteral("GoNG"));
        QCOMPARE(warnings().size(), 1);
        QVERIFY2(warnings().value(0).contains(longName) && warnings().value(0).contains(QLatin1String("29")),
                 qPrintable(warnings().value(0)));

        name->clear();
        QTest::keyClicks(name, longName);
        QCOMPARE(name->text(), longName.left(29));

        name->setText(QStringLiteral("Line2"));
        const QString scheme = m_program->dir->filePath(QStringLiteral("long.Gng"));
        QFile file(scheme);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("[TestPara]\n" + para).toUtf8());
        file.close();
        m_program->dialogs.shown.clear();
        m_program->dialogs.fileAnswers = {scheme};
        button("ButtonTestOpenTestTable")->click();
        QCOMPARE(name->text(), QStringLiteral("Line2"));
        QCOMPARE(warnings().size(), 1);
        QVERIFY2(warnings().value(0).contains(longName) &&
                     warnings().value(0).contains(QLatin1String("Line2")) &&
                     warnings().value(0).contains(word),
                 qPrintable(warnings().value(0)));
    }

    // The batch editor spreads values over a range, SHORT writes 0 set values and greys the fields,
    // and Clear empties every column of the range.
    void batchEditor()
    {
        start(testPara({{"", "", "", "", "", ""}}), false);
        find<QComboBox>("bsComboBoxTestStepTotal")->setCurrentIndex(2);
        find<QComboBox>("bsComboBoxTestStepMode")->setCurrentIndex(autotest::kShortIndex);
        QVERIFY(!find<NumericInput>("iAnalogTestSetFrom")->isEnabled());
        find<NumericInput>("iAnalogTestMAXFrom")->setValue(10);
        find<NumericInput>("iAnalogTestMAXTo")->setValue(12);
        find<NumericInput>("iAnalogTestMINFrom")->setValue(1);
        find<NumericInput>("iAnalogTestMINTo")->setValue(1);
        find<QComboBox>("bsComboBoxTestStepType")->setCurrentIndex(2);
        button("ButtonTestBatchSet")->click();
        QCOMPARE(column(autotest::ColMode), (QStringList{"SHORT", "SHORT", "SHORT"}));
        QCOMPARE(column(autotest::ColSet), (QStringList{"0.000", "0.000", "0.000"}));
        QCOMPARE(column(autotest::ColItem), (QStringList{"R", "R", "R"}));
        QCOMPARE(column(autotest::ColMax), (QStringList{"10.000", "11.000", "12.000"}));
        QCOMPARE(column(autotest::ColMin), (QStringList{"1.000", "1.000", "1.000"}));
        QCOMPARE(column(autotest::ColDelay), (QStringList{"1.000", "1.000", "1.000"}));
        find<QComboBox>("bsComboBoxTestStepMode")->setCurrentIndex(1);
        QVERIFY(find<NumericInput>("iAnalogTestSetFrom")->isEnabled());
        QCOMPARE(find<NumericInput>("iAnalogTestSetFrom")->maximum(), 30.0);

        find<QComboBox>("bsComboBoxTestStepFrom")->setCurrentIndex(1);
        button("ButtonTestBatchClear")->click();
        QCOMPARE(column(autotest::ColMode), (QStringList{"SHORT", "", ""}));
        QCOMPARE(column(autotest::ColMax), (QStringList{"10.000", "", ""}));

        // Typed cells become numbers with three decimals; a negative limit keeps its sign; the
        // mode, item, result and verdict columns take no typing.
        page().steps().setCell(2, autotest::ColMin, QStringLiteral("-1.5x"));
        page().AdvStringGridTestEditingDone(2, autotest::ColMin);
        QCOMPARE(page().steps().cell(2, autotest::ColMin), QStringLiteral("-1.500"));
        for (int c : {1, 3, 4, 8})
            QVERIFY(!page().AdvStringGridTestCanEditCell(1, c));
        for (int c : {2, 5, 6, 7})
            QVERIFY(page().AdvStringGridTestCanEditCell(1, c));
    }

    // The in-cell chooser opens on a left click in columns 1 and 3 with that column's items, writes
    // the chosen one, and hides on a right click or elsewhere.
    void inCellChooser()
    {
        start(testPara({{"CV", "1", "V", "2", "0", "1"}}), false);
        TMainForm &window = *m_program->form;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        personClick(window.findChild<QWidget *>("LabelSelectPage3"));
        QCOMPARE(window.currentPage(), 2);
        auto *table = find<QTableWidget>("AdvStringGridTest");
        auto *chooser = find<QComboBox>("bsComboBoxTestGrdEditStepType");
        table->setCurrentCell(1, autotest::ColItem);
        page().AdvStringGridTestMouseDown(Qt::LeftButton, QPoint(40, 30));
        QVERIFY(chooser->isVisible());
        QStringList items;
        for (int i = 0; i < chooser->count(); ++i)
            items << chooser->itemText(i);
        QCOMPARE(items, (QStringList{"V", "C", "R", "W"}));
        QCOMPARE(chooser->currentText(), QStringLiteral("V"));
        chooser->setCurrentIndex(2);
        emit chooser->activated(2);
        QVERIFY(!chooser->isVisible());
        QCOMPARE(page().steps().cell(1, autotest::ColItem), QStringLiteral("R"));

        table->setCurrentCell(1, autotest::ColMode);
        page().AdvStringGridTestMouseDown(Qt::LeftButton, QPoint(40, 30));
        QCOMPARE(chooser->count(), 5);
        page().AdvStringGridTestMouseDown(Qt::RightButton, QPoint(40, 30));
        QVERIFY(!chooser->isVisible());
        table->setCurrentCell(1, autotest::ColSet);
        page().AdvStringGridTestMouseDown(Qt::LeftButton, QPoint(40, 30));
        QVERIFY(!chooser->isVisible());
    }

    // A scheme saved, the table changed, the scheme opened again: columns 1, 2, 3, 5, 6, 7 come
    // back, the results in 4 and 8 stay; a scheme of five steps loads five even with more keys.
    void schemes()
    {
        start(testPara({{"CC", "1.000", "C", "2.000", "0.000", "1.000"},
                        {"CV", "5.000", "V", "6.000", "4.000", "2.000"}}),
              false);
        StepTableModel &steps = page().steps();
        steps.setCell(1, autotest::ColActual, QStringLiteral("1.2345"));
        steps.setCell(1, autotest::ColPass, QStringLiteral("Pass"));
        const QString scheme = m_program->dir->filePath(QStringLiteral("line.Gng"));
        // Typed without its extension, the scheme gets it: Open Scheme lists only *.Gng.
        m_program->dialogs.fileAnswers = {m_program->dir->filePath(QStringLiteral("line"))};
        button("ButtonTestSaveTestTable")->click();
        QVERIFY(QFile::exists(scheme));
        QVERIFY(!QFile::exists(m_program->dir->filePath(QStringLiteral("line"))));
        for (int c = 1; c <= 8; ++c)
            steps.setCell(2, c, QStringLiteral("x"));
        steps.setCell(1, autotest::ColMode, QStringLiteral("CR"));
        m_program->dialogs.fileAnswers = {scheme};
        button("ButtonTestOpenTestTable")->click();
        QCOMPARE(steps.stepCount(), 2);
        QCOMPARE(column(autotest::ColMode), (QStringList{"CC", "CV"}));
        QCOMPARE(column(autotest::ColSet), (QStringList{"1.000", "5.000"}));
        QCOMPARE(column(autotest::ColItem), (QStringList{"C", "V"}));
        QCOMPARE(column(autotest::ColMax), (QStringList{"2.000", "6.000"}));
        QCOMPARE(column(autotest::ColMin), (QStringList{"0.000", "4.000"}));
        QCOMPARE(column(autotest::ColDelay), (QStringList{"1.000", "2.000"}));
        QCOMPARE(column(autotest::ColActual), (QStringList{"1.2345", "x"}));
        QCOMPARE(column(autotest::ColPass), (QStringList{"Pass", "x"}));

        // The keys in their fixed order, the step keys last.
        QFile file(scheme);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QStringList keys;
        for (const QString &line : text.split(u'\n')) {
            if (line.contains(u'='))
                keys << line.section(u'=', 0, 0);
        }
        QCOMPARE(keys.mid(0, 19),
                 (QStringList{"TestStepTotalIndex", "EditStepFromIndex", "EditStepToIndex", "CheckTestMode",
                              "TestModeIndex", "CheckSet", "SetFrom", "SetTo", "CheckDelay", "DelayTime",
                              "CheckTestType", "TestTypeIndex", "CheckMAX", "MAXFrom", "MAXTo", "CheckMIN",
                              "MINFrom", "MINTo", "TestDBName"}));
        QCOMPARE(keys.mid(19, 6), (QStringList{"Grd1_1", "Grd2_1", "Grd3_1", "Grd5_1", "Grd6_1", "Grd7_1"}));

        QList<Step> six;
        for (int i = 0; i < 6; ++i)
            six.append({"CV", "1.000", "V", "2.000", "0.000", "1.000"});
        QFile longer(scheme);
        QVERIFY(longer.open(QIODevice::WriteOnly | QIODevice::Truncate));
        longer.write(("[TestPara]\n" + testPara(six).replace("TestStepTotalIndex=5", "TestStepTotalIndex=4"))
                         .toUtf8());
        longer.close();
        m_program->dialogs.fileAnswers = {scheme};
        button("ButtonTestOpenTestTable")->click();
        QCOMPARE(steps.stepCount(), 5);
    }

    // A failed run names its failed steps in the session's language, after the quoted verdict;
    // the result column shows Pass in green and Fail in red, and cleared results lose the colour.
    void verdictNamesTheFailedSteps_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("English") << 1 << "error:Fail the test! Failed steps: 1, 3";
        QTest::newRow("Chinese") << 0 << "error:测试失败！失败步骤：1, 3";
    }
    void verdictNamesTheFailedSteps()
    {
        QFETCH(int, language);
        QFETCH(QString, verdict);
        // The load reads 12 V and 2.5 A.
        start(testPara({{"CV", "5", "V", "5", "4", "0.1"},
                        {"CC", "2.5", "C", "3", "2", "0.1"},
                        {"CC", "2.5", "C", "2", "1", "0.1"}}),
              true, language);
        QVERIFY(clickOn("ButtonTestRun"));
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QCOMPARE(shownTexts(), QStringList{verdict});
        QCOMPARE(column(autotest::ColPass), (QStringList{"Fail", "Pass", "Fail"}));
        auto *table = find<QTableWidget>("AdvStringGridTest");
        const auto colour = [table](int row) { return table->item(row, autotest::ColPass)->foreground(); };
        QCOMPARE(colour(1).color(), QColor(220, 0, 0));
        QCOMPARE(colour(2).color(), QColor(0, 128, 0));
        QCOMPARE(colour(3).color(), QColor(220, 0, 0));
        // Moved with its row.
        page().steps().insertRow(1);
        QCOMPARE(colour(1).style(), Qt::NoBrush);
        QCOMPARE(colour(2).color(), QColor(220, 0, 0));
        QCOMPARE(colour(3).color(), QColor(0, 128, 0));
        QVERIFY(waitIdle(3000));
        QVERIFY(clickOn("ButtonTestClearRealValue"));
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(colour(row).style(), Qt::NoBrush);
    }

    // A test sets the load without touching the front panel's stored set values: after a test
    // "CC 25" the CC key writes the 1.25 A the operator stored, not the test's 25 A.
    void testLeavesTheStoredSetValues()
    {
        start(testPara({{"CC", "25", "C", "30", "0", "0.1"}}));
        FrontPanel &front = m_program->form->frontPanel();
        front.applySetValue(1.25);
        QVERIFY(m_sim->waitFor([this] { return writeTexts().contains(QStringLiteral("ISet 1.25")); }, 3000));
        front.ImageOperationModeCVClick();
        QVERIFY(m_sim->waitFor([this] { return writeTexts().contains(QStringLiteral("cmd 2")); }, 3000));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QVERIFY(waitIdle(3000));
        QVERIFY(m_sim->waitFor([this] { return writeTexts().contains(QStringLiteral("ISet 25")); }, 3000));
        QTest::qWait(300);
        m_sim->clearLog();
        front.ImageOperationModeCCClick();
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 2; }, 3000));
        QCOMPARE(writeTexts(), (QStringList{"ISet 1.25", "cmd 1"}));
    }

    // The load leaves the test's setting before the results are stored and the verdict is shown:
    // a last step SHORT does not stay on while the verdict waits. Nothing is written after it.
    void frontPanelSettingBeforeTheVerdict()
    {
        start(testPara({{"CC", "2.5", "C", "3", "2", "0.1"}, {"SHORT", "0", "V", "13", "11", "0.1"}}));
        QStringList afterVerdict;
        QObject watch;
        connect(m_program->engine.get(), &RequestEngine::requestSent, &watch,
                [&](const QByteArray &frame, RequestKind) {
                    const QString what = frame_text::describe(frame);
                    if (!m_program->dialogs.shown.isEmpty() && !what.startsWith(QLatin1String("read ")))
                        afterVerdict << what;
                });
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QCOMPARE(records().size(), 2);
        QVERIFY(waitIdle(3000));
        QTest::qWait(300);
        QCOMPARE(afterVerdict, QStringList{});
        QCOMPARE(writeTexts().mid(writeTexts().size() - 3), (QStringList{"cmd 26", "ISet 1", "cmd 1"}));
    }

    // A cell above the mode's maximum: the load is sent the maximum, the table shows it and the
    // record holds it, in a run as in a single step.
    void recordHoldsWhatWasSent()
    {
        start(testPara({{"CC", "50", "C", "3", "2", "0.1"}}));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 10000));
        QVERIFY(waitIdle(3000));
        QCOMPARE(writeTexts().first(), QStringLiteral("ISet 30"));
        QCOMPARE(column(autotest::ColSet), QStringList{"30.000"});
        page().steps().setCell(1, autotest::ColSet, QStringLiteral("50.000"));
        page().grid().selectStep(1);
        button("ButtonTestStep")->click();
        QVERIFY(waitIdle(5000));
        const QList<QStringList> stored = records();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][2], QStringLiteral("30.000"));
        QCOMPARE(stored[1][2], QStringLiteral("30.000"));
    }

    // The load falls silent during a run: the run ends at once as "link lost", in the session's
    // language, with no verdict and no record for a step that has no fresh reading.
    void silentLoadEndsTheRunAsLinkLost_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << 1 << "error:The load stopped answering, the test ended: link lost";
        QTest::newRow("Chinese") << 0 << QString::fromUtf8("error:负载停止应答，测试中止：连接中断");
    }
    void silentLoadEndsTheRunAsLinkLost()
    {
        QFETCH(int, language);
        QFETCH(QString, shown);
        start(testPara({{"CC", "2.5", "C", "3", "2", "1"}, {"CC", "2.5", "C", "3", "2", "1"}}), true,
              language);
        button("ButtonTestRun")->click();
        // Silent once step 1 is set the second time.
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 4; }, 3000));
        QVERIFY(m_sim->command(QStringLiteral("silent on")));
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 15000));
        QVERIFY(waitIdle(10000));
        // The front panel's setting was tried first, and the silent load did not take it.
        QCOMPARE(shownTexts().size(), 2);
        QVERIFY(shownTexts().first().startsWith(QLatin1String("warning:")));
        QCOMPARE(shownTexts().last(), shown);
        QCOMPARE(column(autotest::ColPass), (QStringList{"", ""}));
        QCOMPARE(column(autotest::ColActual), (QStringList{"", ""}));
        QCOMPARE(records().size(), 0);
    }

    // The chooser writes into the cell it was opened on and closes when the selection moves away,
    // by keyboard too.
    void chooserClosesWhenTheSelectionMoves()
    {
        start(testPara({{"CV", "1", "V", "2", "0", "1"}, {"CV", "1", "V", "2", "0", "1"}}), false);
        TMainForm &window = *m_program->form;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        personClick(window.findChild<QWidget *>("LabelSelectPage3"));
        auto *table = find<QTableWidget>("AdvStringGridTest");
        auto *chooser = find<QComboBox>("bsComboBoxTestGrdEditStepType");
        table->setCurrentCell(1, autotest::ColItem);
        page().AdvStringGridTestMouseDown(Qt::LeftButton, QPoint(40, 30));
        QVERIFY(chooser->isVisible());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentRow(), 2);
        QVERIFY(!chooser->isVisible());
        chooser->setCurrentIndex(2);
        emit chooser->activated(2);
        QCOMPARE(page().steps().cell(2, autotest::ColItem), QStringLiteral("V"));
    }

    // A single step whose record cannot be stored keeps the selection on its step.
    void failedSingleStepSaveKeepsTheSelection()
    {
        start(testPara({{"CC", "2.5", "C", "3", "2", "0.5"}, {"CC", "2.5", "C", "3", "2", "0.5"}}));
        page().grid().selectStep(1);
        button("ButtonTestStep")->click();
        QVERIFY(m_sim->waitFor([this] { return writes().size() >= 2; }, 3000));
        // The database is replaced by a file that is no database while the step holds.
        QFile notes(m_program->dir->filePath(QStringLiteral("Test/GoNG.mdb")));
        QVERIFY(notes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        notes.write("the operator's notes\n");
        notes.close();
        QVERIFY(waitIdle(5000));
        QCOMPARE(shownTexts(), QStringList{"error:File error, save failed!"});
        QCOMPARE(page().grid().selectedStep(), 1);
    }

    // Every header of the test table fits its text in both languages; where the panel is narrower
    // than the table, the table scrolls sideways to its last column.
    void headersFitTheirTexts()
    {
        start(testPara({{"CV", "1", "V", "2", "0", "1"}}), false);
        TMainForm &window = *m_program->form;
        window.show();
        window.SetPageControlShow(2);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = find<QTableWidget>("AdvStringGridTest");
        const int margins =
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const QStringList english{"Step",      "Test Mode", "Set Value", "Meas. Item", "Actual Value",
                                  "Max Value", "Min Value", "Delay(S)",  "Pass"};
        for (int language : {0, 1}) {
            window.ChangeLanguage(language);
            for (int c = 0; c < table->columnCount(); ++c) {
                const QString text = table->item(0, c)->text();
                if (language == 1)
                    QCOMPARE(text, english.at(c));
                const int needed = table->fontMetrics().horizontalAdvance(text) + margins;
                QVERIFY2(table->columnWidth(c) >= needed,
                         qPrintable(
                             QStringLiteral("%1: %2 < %3").arg(text).arg(table->columnWidth(c)).arg(needed)));
            }
        }
        int total = 0;
        for (int c = 0; c < table->columnCount(); ++c)
            total += table->columnWidth(c);
        QVERIFY(table->viewport()->width() < total);
        QVERIFY(table->horizontalScrollBar()->isVisible());
        table->scrollToItem(table->item(1, autotest::ColPass));
        QVERIFY(table->viewport()->rect().contains(table->visualItemRect(table->item(1, autotest::ColPass))));
    }

    // A whole table of 200 steps against the load, every step stored in the database.
    void twoHundredSteps()
    {
        QList<Step> steps;
        for (int i = 0; i < 200; ++i)
            steps.append({i % 2 == 0 ? "CC" : "CV", "1", i % 2 == 0 ? "C" : "V", "13", "2", "0.05"});
        start(testPara(steps));
        button("ButtonTestRun")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_program->dialogs.shown.isEmpty(); }, 120000));
        QCOMPARE(shownTexts(), QStringList{"info:Pass the test!"});
        const QList<QStringList> stored = records();
        QCOMPARE(stored.size(), 200);
        QCOMPARE(stored[199].mid(1, 2), (QStringList{"CV", "1.000"}));
        QCOMPARE(column(autotest::ColPass), QStringList(200, QStringLiteral("Pass")));
    }
};

QTEST_MAIN(TestAutoTestPage)
#include "tst_auto_test_page.moc"
