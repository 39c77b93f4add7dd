// The window in each language down to the texts Qt and the instrument parts bring: Qt's standard
// buttons follow the main window's language (and stay English, logged once, without Qt's Chinese
// translation), the run gauge, the error box of a port that does not open, the parity choices and
// the run-time units of the battery window.

#include "app/main_form.h"
#include "app/sys_config_form.h"
#include "battery/battery_test_form.h"
#include "common/language.h"
#include "panel/front_panel.h"
#include "program_fixture.h"
#include "runview/program_run_gauge.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The texts of the standard buttons as a new box shows them: OK, Cancel, Yes, No.
QStringList standardButtonTexts()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QMessageBox question(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    return {box.button(QDialogButtonBox::Ok)->text(), box.button(QDialogButtonBox::Cancel)->text(),
            question.button(QMessageBox::Yes)->text(), question.button(QMessageBox::No)->text()};
}

const QStringList kEnglishButtons{"OK", "Cancel", "&Yes", "&No"};

// Counts the messages of one logging category while it lives.
struct LogCounter
{
    static inline int count = 0;
    static inline QtMessageHandler previous = nullptr;
    LogCounter()
    {
        count = 0;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (context.category != nullptr && qstrcmp(context.category, "loadmon.language") == 0)
                    ++count;
                previous(type, context, text);
            });
    }
    ~LogCounter() { qInstallMessageHandler(previous); }
};

} // namespace

class TestLanguageTexts : public QObject
{
    Q_OBJECT

private slots:
    void qtButtonsFollowTheLanguage()
    {
        QVERIFY2(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                               QStringLiteral("/qtbase_zh_CN.qm")),
                 "Qt's Chinese translation is missing: scripts/deps installs qt6-translations-l10n");
        QCOMPARE(standardButtonTexts(), kEnglishButtons);
        {
            Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), LangChinese));
            TMainForm &window = program.window();
            const QStringList chinese = standardButtonTexts();
            QVERIFY2(chinese.at(0).startsWith(QStringLiteral("确定")), qPrintable(chinese.join(' ')));
            QVERIFY2(chinese.at(1).startsWith(QStringLiteral("取消")), qPrintable(chinese.join(' ')));
            QVERIFY2(chinese.at(2).startsWith(QStringLiteral("是")), qPrintable(chinese.join(' ')));
            QVERIFY2(chinese.at(3).startsWith(QStringLiteral("否")), qPrintable(chinese.join(' ')));
            // A box already open changes with the language as well.
            QDialogButtonBox open(QDialogButtonBox::Ok);
            window.ChangeLanguage(LangEnglish);
            QCOMPARE(standardButtonTexts(), kEnglishButtons);
            QTRY_COMPARE(open.button(QDialogButtonBox::Ok)->text(), kEnglishButtons.at(0));
            window.ChangeLanguage(LangChinese);
            QCOMPARE(standardButtonTexts(), chinese);
        }
        // The program's end takes Qt's Chinese away with it.
        QCOMPARE(standardButtonTexts(), kEnglishButtons);
    }

    void missingQtTranslationLeavesEnglish()
    {
        QTemporaryDir empty;
        LogCounter log;
        QtTranslations translations(empty.path());
        translations.apply(LangChinese);
        translations.apply(LangEnglish);
        translations.apply(LangChinese);
        QVERIFY(!translations.isInstalled());
        QCOMPARE(standardButtonTexts(), kEnglishButtons);
        QCOMPARE(LogCounter::count, 1);
    }

    void partTexts_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("gauge, Chinese") << "gauge" << 0 << QStringList{"运行中  20%"};
        QTest::newRow("gauge, English") << "gauge" << 1 << QStringList{"Running  20%"};
        QTest::newRow("port error, Chinese") << "port error" << 0 << QStringList{"错误"};
        QTest::newRow("port error, English") << "port error" << 1 << QStringList{"Error"};
        QTest::newRow("parity, Chinese") << "parity" << 0 << QStringList{"无", "奇", "偶"};
        QTest::newRow("parity, English") << "parity" << 1 << QStringList{"None", "Odd", "Even"};
        QTest::newRow("run time, Chinese") << "run time" << 0 << QStringList{" 时", " 分", " 秒"};
        QTest::newRow("run time, English") << "run time" << 1 << QStringList{" H", " M", " S"};
    }
    void partTexts()
    {
        QFETCH(QString, what);
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), language));
        TMainForm &window = program.window();
        QStringList seen;
        if (what == QLatin1String("gauge")) {
            auto *gauge = window.findChild<QProgressBar *>(QStringLiteral("bsSkinGaugeProgramRun"));
            gauge->setValue(20);
            seen << gauge->text();
            // It follows a change of the window's language too.
            window.ChangeLanguage(1 - language);
            window.ChangeLanguage(language);
            QCOMPARE(gauge->text(), seen.last());
        } else if (what == QLatin1String("port error")) {
            QTRY_COMPARE_WITH_TIMEOUT(program.dialogs.shown.size(), 1, 3000);
            seen << program.dialogs.shown.at(0).title;
        } else if (what == QLatin1String("parity")) {
            TSysConfigForm form(*program.context, window, window.frontPanel(), [](const QString &) {});
            auto *parity = form.findChild<QComboBox *>(QStringLiteral("ComboBoxCommParity"));
            for (int i = 0; i < parity->count(); ++i)
                seen << parity->itemText(i);
        } else if (what == QLatin1String("run time")) {
            TBatteryTestForm form(*program.context, window.frontPanel(), window.dataModule(), &window);
            for (const char *name : {"iIntegerSetRunTimeH", "iIntegerSetRunTimeM", "iIntegerSetRunTimeS"})
                seen << form.findChild<QSpinBox *>(QLatin1String(name))->suffix();
        }
        QCOMPARE(seen, texts);
    }
};

QTEST_MAIN(TestLanguageTexts)
#include "tst_language_texts.moc"
