// Clicks where a person's click lands: the page tabs reach their page from every page, and in
// every window the program opens, in every page state and both languages, each visible, enabled
// control is what lies on top at its centre, so a click aimed at it reaches it.

#include "app/about_form.h"
#include "app/main_form.h"
#include "app/sys_config_form.h"
#include "battery/battery_test_form.h"
#include "panel/front_panel.h"
#include "person_click.h"
#include "plot/display_plot_form.h"
#include "program_fixture.h"
#include "query/query_form.h"
#include "quick/set_dynamic_form.h"
#include "quick/set_hot_key_form.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

// What a person can click: buttons, fields, lists, the plots, our instrument controls, and any
// other widget that shows the hand cursor because it takes clicks (the page tabs, the mode tabs).
// What lies under something by design is no control and needs no exception: the backgrounds
// (ImageMainBG, ImagePage1..3, the dialogs' backgrounds) and the running marks under the dynamic
// preset buttons (ImageDynamicON1..3, LabelDynamicON1..3), which show when the button hides.
// The tab of the page shown takes no click; the tab test reaches all three.
bool isControl(const QWidget *w)
{
    static const char *const kinds[] = {"QAbstractButton",
                                        "QComboBox",
                                        "QAbstractSpinBox",
                                        "QLineEdit",
                                        "QAbstractSlider",
                                        "QAbstractItemView",
                                        "QTextEdit",
                                        "QCustomPlot",
                                        "ImageButton",
                                        "SwitchImage",
                                        "Knob",
                                        "ScrollText"};
    for (const char *kind : kinds)
        if (w->inherits(kind))
            return true;
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

QString describe(const QWidget *w)
{
    QString path;
    for (const QWidget *p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        const QString name =
            p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName();
        path = path.isEmpty() ? name : name + QLatin1Char('/') + path;
    }
    return path;
}

// The controls of `window` a click at their centre does not reach, each with what lies on top.
QStringList coveredControls(QWidget *window)
{
    QStringList covered;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisible() || !w->isEnabled() || !isControl(w) || w->size().isEmpty())
            continue;
        if (!reachesItself(w))
            covered << describe(w) + QStringLiteral(" under ") + describe(widgetAt(w));
    }
    return covered;
}

QWidget *tab(TMainForm &window, int page)
{
    return window.findChild<QWidget *>(QStringLiteral("LabelSelectPage%1").arg(page + 1));
}

} // namespace

class TestPersonClicks : public QObject
{
    Q_OBJECT

private slots:
    // A tab click from each page to each other page shows that page.
    void tabsReachEveryPage_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (int from = 0; from < 3; ++from)
            for (int to = 0; to < 3; ++to)
                if (from != to)
                    QTest::addRow("page %d to %d", from, to) << from << to;
    }
    void tabsReachEveryPage()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort")));
        TMainForm &window = program.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (from != 0)
            personClick(tab(window, from));
        QCOMPARE(window.currentPage(), from);
        for (int page = 0; page < 3; ++page)
            QVERIFY2(reachesItself(tab(window, page)),
                     qPrintable(QStringLiteral("tab %1 lies under %2")
                                    .arg(page + 1)
                                    .arg(describe(widgetAt(tab(window, page))))));
        personClick(tab(window, to));
        QCOMPARE(window.currentPage(), to);
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("ImagePage%1").arg(to + 1))->isVisible());
        // The tab of the page shown does nothing.
        personClick(tab(window, to));
        QCOMPARE(window.currentPage(), to);
    }

    // Each window the program opens, in each of its page states and both languages.
    void controlsLieOnTop_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("language");
        for (int language : {LangChinese, LangEnglish}) {
            const char *lang = language == LangChinese ? "Chinese" : "English";
            for (int page = 0; page < 3; ++page)
                QTest::addRow("main window, page %d, %s", page, lang) << "main" << page << language;
            for (int page = 0; page < 4; ++page)
                QTest::addRow("configuration, mode page %d, %s", page, lang) << "config" << page << language;
            for (const char *window :
                 {"battery", "hotkey", "dynamic", "query tests", "query batteries", "plot", "about"})
                QTest::addRow("%s, %s", window, lang) << window << 0 << language;
        }
    }
    void controlsLieOnTop()
    {
        QFETCH(QString, window);
        QFETCH(int, page);
        QFETCH(int, language);
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), language));
        TMainForm &main = program.window();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        std::unique_ptr<QWidget> owned;
        QWidget *shown = nullptr;
        if (window == QLatin1String("main")) {
            if (page != 0)
                personClick(tab(main, page));
            QCOMPARE(main.currentPage(), page);
            shown = &main;
        } else if (window == QLatin1String("config")) {
            auto *form = new TSysConfigForm(
                *program.context, main, main.frontPanel(), [](const QString &) {}, &main);
            form->SetModePageControlShow(page);
            owned.reset(form);
        } else if (window == QLatin1String("battery")) {
            owned = std::make_unique<TBatteryTestForm>(*program.context, main.frontPanel(), main.dataModule(),
                                                       &main);
        } else if (window == QLatin1String("hotkey")) {
            owned = std::make_unique<TSetHotKeyForm>(language, 2, QStringLiteral("A"), 30.0, 1.5, &main);
        } else if (window == QLatin1String("dynamic")) {
            owned = std::make_unique<TSetDynamicForm>(language, 30.0, DynamicPreset{1, 2, 3, 4, 5, 6}, &main);
        } else if (window == QLatin1String("query tests")) {
            owned = std::make_unique<TQueryAutoTestForm>(*program.context, main.dataModule(), &main);
        } else if (window == QLatin1String("query batteries")) {
            owned = std::make_unique<TQueryBattTestForm>(*program.context, main.dataModule(), &main);
        } else if (window == QLatin1String("plot")) {
            shown = &main.frontPanel().plotWindow();
        } else if (window == QLatin1String("about")) {
            owned = std::make_unique<TAboutForm>(language, QStringLiteral("1.0"), &main);
        }
        if (owned)
            shown = owned.get();
        QVERIFY(shown != nullptr);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QStringList covered = coveredControls(shown);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1String("\n  "))));
        shown->hide();
    }
};

QTEST_MAIN(TestPersonClicks)
#include "tst_person_clicks.moc"
