// The window in each language down to the texts Qt and the instrument parts bring: Qt's standard
// buttons follow the main window's language (and stay English, logged once, without Qt's Chinese
// translation), the program's Chinese translation is installed with them, the main window's
// controls show their texts exactly in both languages and after each switch, the run gauge, the
// error box of a port that does not open, the parity choices, the run-time units of the battery
// window, and the own texts of every other window: the configuration dialog, the battery window, the
// two query windows, the plot window, the hotkey and transition editors and the About box; and the
// windows that can be open across a language switch follow the change of the translators.

#include "app/about_form.h"
#include "app/main_form.h"
#include "app/sys_config_form.h"
#include "battery/battery_test_form.h"
#include "common/language.h"
#include "panel/front_panel.h"
#include "plot/display_plot_form.h"
#include "program_fixture.h"
#include "query/query_form.h"
#include "quick/set_dynamic_form.h"
#include "quick/set_hot_key_form.h"
#include "runview/program_run_gauge.h"
#include "widgets/named_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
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

// The main window's texts by the objectName of the control that shows them: Chinese, English.
struct ShownText
{
    const char *name;
    const char *chinese;
    const char *english;
};
const ShownText kMainWindowTexts[] = {
    {"LabelSelectPage1", "快速设置", "QuickSet"},
    {"LabelSelectPage2", "程序", "Program"},
    {"LabelSelectPage3", "自动测试", "AutoTest"},
    {"LabelVCRPRealValue", "实际值", "Actual Value"},
    {"LabelVCRPSetValue", "设置值", "Setting Value"},
    {"LabelVCRPNotice", "注意：你可以通过鼠标滚动及方向键或翻页键来设置值",
     "Use Mouse wheel , Arrow or Page Up/Down key to change the setting value"},
    {"ButtonCustomSetValueAffirm", "设置", "Enter"},
    {"LabelOperationModeCV", "电压", "Voltage"},
    {"LabelOperationModeCC", "电流", "Current"},
    {"LabelOperationModeCR", "电阻", "Resistance"},
    {"LabelOperationModeCW", "功率", "Power"},
    {"LabelHotKey", "热键", "HotKey"},
    {"LabelDynamic", "动态", "Transition"},
    {"LabelDynamicTitle", "电流A  脉宽A  上升沿  电流B  脉宽B  下降沿",
     "LevelA WidthA Rising LevelB WidthB Falling"},
    {"LabelDynamicOption", "触发", "Trigger Set"},
    {"RadioButtonDynamicOption1", "连续", "Continuous"},
    {"RadioButtonDynamicOption2", "脉冲", "Pulse"},
    {"RadioButtonDynamicOption3", "翻转", "Toggle"},
    {"ButtonDynamicStop", "停止动态", "Stop"},
    {"ButtonDynamicTrigger", "触发一次", "Trigger"},
    {"LabelVoltageScan", "扫描", "Scan"},
    {"ButtonVoltageRun", "运行", "Run"},
    {"ButtonVoltagePause", "暂停", "Pause"},
    {"ButtonVoltageStop", "停止", "Stop"},
    {"LabelProgramStepTotal", "程序步骤总数", "Program Steps"},
    {"CheckRadioBoxProgramSet", "设置值", "Set Value"},
    {"LabelProgramSetTo", " ～", " ~"},
    {"LabelProgramRunOption", "工作模式", "Work Mode"},
    {"RadioButtonProgramRunOption1", "单步", "Step"},
    {"RadioButtonProgramRunOption2", "连续", "Continuous"},
    {"RadioButtonProgramRunOption3", "循环", "Loop"},
    {"ButtonProgramRun", "运行", "Run"},
    {"ButtonProgramStop", "停止", "Stop"},
    {"LabelTestStepTotal", "测试步骤总数", "Test Steps"},
    {"CheckRadioBoxTestMode", "工作模式", "Test Mode"},
    {"CheckRadioBoxTestType", "测量项", "Meas.Item"},
    {"CheckRadioBoxTestMAX", "最大值", "Max Value"},
    {"LabelTestDBName", "保存的数据库名称", "Database Filename"},
    {"ButtonTestStep", "单步", "Step"},
    {"ButtonTestClearRealValue", "清除实测", "Clear Result"},
    {"ButtonTestReportManage", "报表操作", "Show Report"},
    {"LabelTestMINTo", " ～", " ~"},
};

// The test table's header row, column 0 to 8.
const QStringList kTestHeaders[] = {
    {"步骤", "工作模式", "设置值", "测量项", "实际值", "最大值", "最小值", "延时(S)", "通过"},
    {"Step", "Test Mode", "Set Value", "Meas. Item", "Actual Value", "Max Value", "Min Value", "Delay(S)",
     "Pass"},
};

QString shownText(const QWidget &window, const char *name)
{
    const auto *widget = window.findChild<QWidget *>(QLatin1String(name));
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QStringLiteral("<no label or button %1>").arg(QLatin1String(name));
}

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

    // The main window in the language it starts with, then after each switch: every control shows
    // its text exactly, and the application's translator follows.
    void mainWindowTexts_data()
    {
        QTest::addColumn<int>("first");
        QTest::newRow("Chinese first") << int(LangChinese);
        QTest::newRow("English first") << int(LangEnglish);
    }
    void mainWindowTexts()
    {
        QFETCH(int, first);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("has no text called")));
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), first));
        TMainForm &window = program.window();
        auto *testTable = window.findChild<QTableWidget *>(QStringLiteral("AdvStringGridTest"));
        QVERIFY(testTable != nullptr);
        for (int language : {first, 1 - first, first}) {
            window.ChangeLanguage(language);
            const bool chinese = language == LangChinese;
            QCOMPARE(window.windowTitle(),
                     chinese ? QStringLiteral("负载监控软件") : QStringLiteral("Load Monitor Software"));
            QCOMPARE(QCoreApplication::translate("MainForm", "Load Monitor Software"), window.windowTitle());
            for (const ShownText &text : kMainWindowTexts) {
                const QString expected = QString::fromUtf8(chinese ? text.chinese : text.english);
                QVERIFY2(
                    shownText(window, text.name) == expected,
                    qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"")
                                   .arg(QLatin1String(text.name), shownText(window, text.name), expected)));
            }
            QStringList headers;
            for (int c = 0; c < testTable->columnCount(); ++c)
                headers << testTable->item(0, c)->text();
            QCOMPARE(headers, kTestHeaders[chinese ? 0 : 1]);
        }
    }

    // A control whose name the window's table lacks keeps its text and is logged, not left blank
    // without a word; a known one shows the table's text in each language.
    void namedTextsSayWhatTheyLack()
    {
        static const NamedText table[] = {{"LabelKnown", QT_TRANSLATE_NOOP("ProgramPage", "Program Steps")}};
        NamedTexts texts("ProgramPage", table);
        QLabel known;
        QLabel renamed(QStringLiteral("before"));
        texts.add(&known, "LabelKnown");
        QTest::ignoreMessage(QtWarningMsg,
                             "ProgramPage has no text called LabelRenamed; the control keeps its text");
        texts.add(&renamed, "LabelRenamed");
        texts.apply(LangChinese);
        QCOMPARE(known.text(), QStringLiteral("程序步骤总数"));
        QCOMPARE(renamed.text(), QStringLiteral("before"));
        texts.apply(LangEnglish);
        QCOMPARE(known.text(), QStringLiteral("Program Steps"));
        QCOMPARE(texts.text(LangChinese, "LabelRenamed"), QString());
    }

    // The language switch is a change of the installed translators: the main window, the plot window
    // it owns and an open battery or query window follow it to the session's language, and back.
    void windowsFollowTheTranslators()
    {
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), LangEnglish));
        TMainForm &window = program.window();
        TBatteryTestForm battery(*program.context, window.frontPanel(), window.dataModule(), &window);
        TQueryBattTestForm query(*program.context, window.dataModule(), &window);
        auto *plot = window.findChild<TDisplayPlotForm *>();
        QVERIFY(plot != nullptr);
        const auto shown = [&] {
            return QStringList{window.windowTitle(), plot->windowTitle(), battery.windowTitle(),
                               shownText(query, "bsSkinLabelSelectFile")};
        };
        QCOMPARE(shown(),
                 (QStringList{"Load Monitor Software", "Plot", "Battery Discharge", " Select File"}));

        QtTranslations translations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        program.context->session.Language = LangChinese;
        translations.apply(LangChinese);
        QTRY_COMPARE(shown(), (QStringList{"负载监控软件", "图表", "电池放电", " 选择文件"}));
        QCOMPARE(program.label("LabelSelectPage1"), QStringLiteral("快速设置"));

        program.context->session.Language = LangEnglish;
        translations.apply(LangEnglish);
        QTRY_COMPARE(shown(),
                     (QStringList{"Load Monitor Software", "Plot", "Battery Discharge", " Select File"}));
        QCOMPARE(program.label("LabelSelectPage1"), QStringLiteral("QuickSet"));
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
        // The dialogs take the language they are made in: title, then labels and buttons.
        QTest::newRow("config dialog, Chinese")
            << "config dialog" << 0
            << QStringList{"系统配置", "通信端口", "语言设置", "自动设置", "确定", "取消"};
        QTest::newRow("config dialog, English")
            << "config dialog" << 1
            << QStringList{"System Config", "Comm Set", "Language", "Auto Detect", "OK", "Cancel"};
        QTest::newRow("battery window, Chinese")
            << "battery window" << 0
            << QStringList{"电池放电", "放电列表", "安全电压", "保存数据", "开始", "退出"};
        QTest::newRow("battery window, English")
            << "battery window" << 1 << QStringList{"Battery Discharge", "Discharge List", "Safe Voltage",
                                                    "Timing Save",       "Start",          "Cancel"};
        // The query windows: caption, then the labels and buttons both twins share.
        const QStringList queryChinese{" 选择文件",   " 起始日期", " 截止日期", " 重新查询",   " 删除记录",
                                       " 删除表文件", " 打印预览", " 快速打印", "导出到Excel", "导出到Word"};
        const QStringList queryEnglish{" Select File",   " Begin Date",   " End Date", " Query",
                                       " Delete Record", " Delete Table", " Preview",  " Print",
                                       "Save To Excel",  "Save To Word"};
        QTest::newRow("battery query, Chinese")
            << "battery query" << 0 << QStringList{"电池测试查询打印"} + queryChinese;
        QTest::newRow("battery query, English")
            << "battery query" << 1 << QStringList{"Battery Test Query and Report"} + queryEnglish;
        QTest::newRow("test query, Chinese") << "test query" << 0 << QStringList{"查询打印"} + queryChinese;
        QTest::newRow("test query, English")
            << "test query" << 1 << QStringList{"Query and Report"} + queryEnglish;
        // The plot window: caption, check boxes, Cancel, then three of its image hints.
        QTest::newRow("plot window, Chinese")
            << "plot window" << 0 << QStringList{"图表", "显示电压曲线", "显示电阻曲线", "显示功率曲线",
                                                 "取消", "纵轴标记",     "自动刻度",     "保存图表到文件"};
        QTest::newRow("plot window, English")
            << "plot window" << 1
            << QStringList{"Plot",   "Display Voltage", "Display Resistance", "Display Power",
                           "Cancel", "Vertical Marker", "Auto Scale",         "Save plot to file"};
        // The editors: caption, the quantity or the six field labels, OK and Cancel (the hotkey
        // editor's buttons read the same in both languages).
        QTest::newRow("hotkey editor, Chinese")
            << "hotkey editor" << 0 << QStringList{"设置热键", " 电流", "OK", "Cancel"};
        QTest::newRow("hotkey editor, English")
            << "hotkey editor" << 1 << QStringList{"HotKey Setting", " Current", "OK", "Cancel"};
        QTest::newRow("transition editor, Chinese")
            << "transition editor" << 0
            << QStringList{"设置动态参数", " 电流A",  " 脉宽A", " 上升沿", " 电流B",
                           " 脉宽B",       " 下降沿", "确定",   "取消"};
        QTest::newRow("transition editor, English")
            << "transition editor" << 1
            << QStringList{"Transition Setting", " LevelA", " WidthA", " Rising", " LevelB", " WidthB",
                           " Falling",           "OK",      "Cancel"};
        QTest::newRow("about box, Chinese") << "about box" << 0 << QStringList{"关于负载监控软件"};
        QTest::newRow("about box, English") << "about box" << 1 << QStringList{"About Load Monitor"};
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
        } else if (what == QLatin1String("config dialog")) {
            TSysConfigForm form(*program.context, window, window.frontPanel(), [](const QString &) {});
            seen << form.windowTitle();
            for (const char *name :
                 {"LabelComm", "LabelLanguage", "RadioLanguageOptionSet1", "ButtonOk", "ButtonCancel"})
                seen << shownText(form, name);
        } else if (what == QLatin1String("battery window")) {
            TBatteryTestForm form(*program.context, window.frontPanel(), window.dataModule(), &window);
            seen << form.windowTitle();
            for (const char *name : {"LabelListMain", "TeRadioTestSetSafeVoltage", "LabelSaveMain",
                                     "ButtonStart", "ButtonCancel"})
                seen << shownText(form, name);
        } else if (what == QLatin1String("battery query") || what == QLatin1String("test query")) {
            std::unique_ptr<QueryForm> form;
            if (what == QLatin1String("battery query"))
                form = std::make_unique<TQueryBattTestForm>(*program.context, window.dataModule(), &window);
            else
                form = std::make_unique<TQueryAutoTestForm>(*program.context, window.dataModule(), &window);
            seen << form->config().caption(language);
            for (const char *name : {"bsSkinLabelSelectFile", "bsSkinLabelFromDate", "bsSkinLabelToDate",
                                     "ButtonQuery", "ButtonDelete", "ButtonDeleteFile", "ButtonPreview",
                                     "ButtonPrint", "ButtonSaveToXLS", "ButtonSaveToDOC"})
                seen << shownText(*form, name);
        } else if (what == QLatin1String("plot window")) {
            TDisplayPlotForm form(program.dialogs, language, &window);
            seen << form.windowTitle();
            for (const char *name : {"CheckRadioBoxCurveVoltage", "CheckRadioBoxCurveResistance",
                                     "CheckRadioBoxCurvePower", "ButtonCancel"})
                seen << shownText(form, name);
            for (const char *name : {"ImageCursorY", "ImageZoomToFit", "ImageSave"})
                seen << form.findChild<QWidget *>(QLatin1String(name))->toolTip();
        } else if (what == QLatin1String("hotkey editor")) {
            TSetHotKeyForm form(language, 2, QStringLiteral("A"), 30.0, 1.0, &window);
            seen << form.windowTitle();
            for (const char *name : {"LabelHot", "ButtonOk", "ButtonCancel"})
                seen << shownText(form, name);
        } else if (what == QLatin1String("transition editor")) {
            TSetDynamicForm form(language, 30.0, DynamicPreset{}, &window);
            seen << form.windowTitle();
            for (const char *name : {"LabelLevelA", "LabelWidthA", "LabelRising", "LabelLevelB",
                                     "LabelWidthB", "LabelFalling", "ButtonOk", "ButtonCancel"})
                seen << shownText(form, name);
        } else if (what == QLatin1String("about box")) {
            TAboutForm form(language, QStringLiteral("1.0"), &window);
            seen << form.windowTitle();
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
