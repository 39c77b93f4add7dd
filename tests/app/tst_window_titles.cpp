// The window titles as an X server holds them. Under X11 the platform may add to the title a window
// sets (the application's display name), so the titles are read back from the server: a virtual X
// server (Xvfb) started for this suite, the program's own application object, and xprop.

#include "app/about_form.h"
#include "app/error_report.h"
#include "app/qt_dialogs.h"
#include "common/language.h"
#include "program_fixture.h"

#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb as a child of the test, started before the application object so that the application
// connects to it. It names its display on its first line; it is stopped by its own id, and by the
// system should the test die first.
class VirtualDisplay
{
public:
    bool start()
    {
        int out[2];
        if (::pipe(out) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        if (m_pid < 0) {
            ::close(out[0]);
            m_pid = 0;
            return false;
        }
        // The display number and a line end, once the server takes connections.
        std::string number;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(out[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

bool g_onX11 = false;

// The title the X server holds for `window` (_NET_WM_NAME, what window managers show).
QString serverTitle(QWidget &window)
{
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("<xprop did not answer>");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = out.indexOf(u'"');
    const qsizetype last = out.lastIndexOf(u'"');
    return first >= 0 && last > first ? out.mid(first + 1, last - first - 1) : out;
}

} // namespace

class TestWindowTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_onX11)
            QSKIP("no virtual X server (Xvfb) to hold the titles");
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("xprop is not installed");
    }

    void titles_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("mainTitle");
        QTest::addColumn<QString>("aboutTitle");
        QTest::newRow("English") << int(LangEnglish) << "Load Monitor Software"
                                 << "About Load Monitor";
        QTest::newRow("Chinese") << int(LangChinese) << "负载监控软件"
                                 << "关于负载监控软件";
    }
    void titles()
    {
        QFETCH(int, language);
        QFETCH(QString, mainTitle);
        QFETCH(QString, aboutTitle);
        // A port that is not there: the connect fails into the scripted dialogs.
        Program program(iniFor(QStringLiteral("/tmp/no-such-port"), language));
        TMainForm &window = program.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(serverTitle(window), mainTitle);

        TAboutForm about(language, QStringLiteral("1.0"), &window);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(serverTitle(about), aboutTitle);

        // An operator's message box carries its own title only: read once it is up, then closed.
        QtDialogs dialogs(&window);
        QString boxTitle;
        std::function<void()> readBox = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) {
                QTimer::singleShot(20, &window, readBox);
                return;
            }
            boxTitle = serverTitle(*box);
            box->reject();
        };
        QTimer::singleShot(0, &window, readBox);
        const QString errorTitle = language == LangChinese ? QStringLiteral("错误") : QStringLiteral("Error");
        dialogs.showError(errorTitle, QStringLiteral("-"));
        QCOMPARE(boxTitle, errorTitle);
    }
};

int main(int argc, char *argv[])
{
    // The X11 platform loads xkbcommon, which reads key names with strndup up to their length
    // rather than to a NUL; AddressSanitizer's strict string checks take that for an overflow.
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    if (sanitizer.contains("strict_string_checks=1")) {
        qputenv("ASAN_OPTIONS",
                QByteArray(sanitizer).replace("strict_string_checks=1", "strict_string_checks=0"));
        ::execv("/proc/self/exe", argv);
    }
    VirtualDisplay display;
    if (display.start()) {
        g_onX11 = true;
        qputenv("DISPLAY", QByteArray::fromStdString(display.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    LoadMonApplication app(argc, argv);
    TestWindowTitles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_titles.moc"
