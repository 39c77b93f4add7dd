// Help opens the manual's contents in the window's language and F1 the page of the window it is
// pressed in, through the dialog seam (nothing is launched); where no desktop browser takes a page,
// the program's own help window shows it with its links and pictures.

#include "app/main_form.h"
#include "app/qt_dialogs.h"
#include "common/dialogs.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "plot/display_plot_form.h"
#include "program_fixture.h"
#include "query/query_form.h"
#include "widgets/help_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

namespace {

QList<ScriptedDialogs::Shown> helpShown(const ScriptedDialogs &dialogs)
{
    QList<ScriptedDialogs::Shown> pages;
    for (const auto &shown : dialogs.shown)
        if (shown.kind == QLatin1String("help"))
            pages << shown;
    return pages;
}

void pressF1(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F1);
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void helpButtonOpensTheContents_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << int(LangEnglish);
        QTest::newRow("Chinese") << int(LangChinese);
    }
    void helpButtonOpensTheContents()
    {
        QFETCH(int, language);
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), language));
        TMainForm &window = program.window();
        QTest::mouseClick(window.findChild<QWidget *>("ImageButtonSystemHelp"), Qt::LeftButton);
        const auto pages = helpShown(program.dialogs);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].title, QString::number(language));
        QCOMPARE(pages[0].text, help::pagePath(language, help::Index));
        QVERIFY(pages[0].text.endsWith(language == LangEnglish ? QStringLiteral("/help/en/index.html")
                                                               : QStringLiteral("/help/zh_CN/index.html")));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void f1OpensTheWindowsPage_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("page");
        QTest::newRow("QuickSet page") << "page 0" << int(LangEnglish) << help::QuickSet;
        QTest::newRow("Program page") << "page 1" << int(LangChinese) << help::Program;
        QTest::newRow("AutoTest page") << "page 2" << int(LangEnglish) << help::AutoTest;
        QTest::newRow("configuration dialog")
            << "ImageButtonSystemConfig" << int(LangChinese) << help::Config;
        QTest::newRow("battery window") << "ImageButtonSystemBattery" << int(LangEnglish) << help::Battery;
        QTest::newRow("hotkey editor") << "right ButtonHotKey3" << int(LangChinese) << help::QuickSet;
        QTest::newRow("plot window") << "plot" << int(LangChinese) << help::Plot;
        QTest::newRow("query window") << "query" << int(LangEnglish) << help::Query;
    }
    void f1OpensTheWindowsPage()
    {
        QFETCH(QString, where);
        QFETCH(int, language);
        QFETCH(QString, page);
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), language));
        TMainForm &window = program.window();
        if (where.startsWith(QLatin1String("page "))) {
            window.SetPageControlShow(where.mid(5).toInt());
            pressF1(&window);
        } else if (where == QLatin1String("plot")) {
            TDisplayPlotForm form(program.dialogs, language, &window);
            pressF1(&form);
        } else if (where == QLatin1String("query")) {
            TQueryBattTestForm form(*program.context, window.dataModule(), &window);
            pressF1(&form);
        } else {
            bool pressed = false;
            QTimer::singleShot(300, [&pressed] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    QTest::keyClick(modal, Qt::Key_F1);
                    pressed = true;
                    modal->close();
                }
            });
            if (where.startsWith(QLatin1String("right "))) {
                window.show();
                QTest::mousePress(window.findChild<QWidget *>(where.mid(6)), Qt::RightButton);
            } else {
                QTest::mouseClick(window.findChild<QWidget *>(where), Qt::LeftButton);
            }
            QVERIFY(pressed);
        }
        const auto pages = helpShown(program.dialogs);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].text, help::pagePath(language, page));
        QCOMPARE(pages[0].title, QString::number(language));
    }

    // Without a desktop (the offscreen platform) the page opens in the program's own window, from
    // the manual the build puts beside the executable: every link of the contents leads to a page
    // with a title, and every picture the pages show loads once the pictures are made.
    void helpWindowShowsTheManualOffline_data() { helpButtonOpensTheContents_data(); }
    void helpWindowShowsTheManualOffline()
    {
        QFETCH(int, language);
        QWidget parent;
        QtDialogs dialogs(&parent);
        const QString index = help::pagePath(QStringLiteral(LOADMON_HELP_DIR "/.."), language, help::Index);
        dialogs.openHelp(index, language);
        auto *window = parent.findChild<HelpWindow *>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QTextBrowser *browser = window->browser();
        QCOMPARE(browser->source(), QUrl::fromLocalFile(index));
        QCOMPARE(window->windowTitle(), browser->documentTitle());
        QVERIFY(!browser->documentTitle().isEmpty());

        const QString html = browser->toHtml();
        static const QRegularExpression link(QStringLiteral("href=\"([^\"]+\\.html)\""));
        int followed = 0;
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const QUrl target = browser->source().resolved(QUrl(m.next().captured(1)));
            browser->setSource(target);
            QCOMPARE(browser->source(), target);
            QVERIFY2(!browser->documentTitle().isEmpty(), qPrintable(target.toString()));
            static const QRegularExpression picture(QStringLiteral("src=\"([^\"]+)\""));
            for (auto p = picture.globalMatch(browser->toHtml()); p.hasNext();) {
                const QString src = p.next().captured(1);
                if (QFileInfo::exists(browser->source().resolved(QUrl(src)).toLocalFile()))
                    QVERIFY2(browser->loadResource(QTextDocument::ImageResource, QUrl(src)).isValid(),
                             qPrintable(src));
            }
            ++followed;
        }
        QVERIFY(followed >= help::pages().size() - 1);
        browser->backward();
        QVERIFY(browser->isBackwardAvailable());

        // A second page reuses the window; a missing manual says where it was looked for.
        dialogs.openHelp(QStringLiteral("/nonexistent/help/en/index.html"), language);
        QCOMPARE(parent.findChildren<HelpWindow *>().size(), 1);
        QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("/nonexistent/help/en/index.html")));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
