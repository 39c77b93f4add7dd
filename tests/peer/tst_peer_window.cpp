// The real main window against a Modbus stack written elsewhere: pymodbus' RTU server serving the
// load's address map (pymodbus_load.py) on one end of a socat pseudo-terminal pair, the program's
// port the other end. The window connects, shows the live readings, and what the operator clicks on
// the front panel is what the server carries out.

#include "app/main_form.h"
#include "person_click.h"
#include "program_fixture.h"
#include "pymodbus_peer.h"
#include "widgets/seven_segment_display.h"
#include "widgets/switch_image.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using peer::floatWords;

constexpr int kAddress = 7;
constexpr int kBaud = 9600;
constexpr int kAnswerMs = 10000;

// The program's settings: the port, rate and address the server serves, in English.
QString iniForPeer(const QString &port)
{
    return QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=%2\nLoadAddress=%3\nAutoDetectLanguage=0\n"
                          "ManualLanguage=1\n")
        .arg(port)
        .arg(kBaud)
        .arg(kAddress);
}

QString command(int code)
{
    return QStringLiteral("write 16 0A00 ") +
           QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestPeerWindow : public QObject
{
    Q_OBJECT

    peer::Tools m_tools;
    std::unique_ptr<peer::Peer> m_peer;
    std::unique_ptr<Program> m_program;

    template <typename T = QWidget> T *find(const char *name)
    {
        return m_program->window().findChild<T *>(QLatin1String(name));
    }

    // What the server carried out, for the message of a failed check.
    QByteArray serverLog() { return ("--- the server:\n" + m_peer->log()).toLocal8Bit(); }

private slots:
    void initTestCase()
    {
        m_tools = peer::findTools();
        if (!m_tools.found())
            QSKIP(peer::kToolsMissing);
    }

    // A window shown, as an operator has it, connected to the server.
    void init()
    {
        m_peer = std::make_unique<peer::Peer>();
        QString why;
        QVERIFY2(m_peer->start(m_tools.python, m_tools.socat, kBaud, kAddress, &why), qPrintable(why));
        m_program = std::make_unique<Program>(iniForPeer(m_peer->port()));
        TMainForm &window = m_program->window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const bool polling =
            QTest::qWaitFor([this] { return m_program->engine->isPolling(); }, 3 * kAnswerMs);
        QVERIFY2(polling, serverLog().constData());
    }

    // The window first, while the server still answers its hand-back.
    void cleanup()
    {
        m_program.reset();
        m_peer.reset();
    }

    void connectsAndShowsLiveReadings()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_program->label("LabelStatusBarSystem"),
                                  QStringLiteral("Working Normally"), kAnswerMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_program->label("LabelStatusBarComm"), QStringLiteral("Comm Sucessful"),
                                  kAnswerMs);
        // The server's maxima, which are no model's own: read from the load, not taken from a table.
        const SystemPara &sys = m_program->params->systemPara();
        QCOMPARE(sys.CC_MAX, 24.0);
        QCOMPARE(sys.CV_MAX, 120.0);
        QCOMPARE(sys.CW_MAX, 360.0);
        // Connecting takes the load under PC control and writes nothing else.
        QVERIFY2(m_peer->takeWrites() == QStringList{"write 5 0500 1"}, serverLog().constData());

        // The server's voltage is 12.0, 12.1, ... and its current 1.00, 1.01, ..., one step a read.
        auto *voltage = find<SevenSegmentDisplay>("iAnalogOperationModeCV");
        auto *current = find<SevenSegmentDisplay>("iAnalogOperationModeCC");
        QTRY_VERIFY_WITH_TIMEOUT(voltage->value() >= 12.0 && current->value() >= 1.0, kAnswerMs);
        const double firstVoltage = voltage->value();
        const double firstCurrent = current->value();
        QTRY_VERIFY2_WITH_TIMEOUT(voltage->value() > firstVoltage && current->value() > firstCurrent,
                                  serverLog().constData(), kAnswerMs);
        QVERIFY(!voltage->isStale());
    }

    // CV and back to CC by the mode buttons, then 2.5 A on the keypad.
    void ccValueFromTheKeypad()
    {
        m_peer->takeWrites();
        personClick(find("ImageOperationModeCV"));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(),
                                  (QStringList{"write 16 0A03 " + floatWords(0), command(2)}), kAnswerMs);
        m_peer->takeWrites();
        personClick(find("ImageOperationModeCC"));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(),
                                  (QStringList{"write 16 0A01 " + floatWords(0), command(1)}), kAnswerMs);
        m_peer->takeWrites();

        // The keypad's keys 2, the separator and 5.
        for (const char *key : {"ButtonCustomSetValue2", "ButtonCustomSetValue12", "ButtonCustomSetValue6"})
            personClick(find(key));
        QCOMPARE(find<SevenSegmentDisplay>("iAnalogCustomSetValue")->value(), 2.5);
        personClick(find("ButtonCustomSetValueAffirm"));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(),
                                  (QStringList{"write 16 0A01 " + floatWords(2.5f), command(1)}), kAnswerMs);
        QTRY_COMPARE_WITH_TIMEOUT(find<SevenSegmentDisplay>("iAnalogVCRPSetValue")->value(), 2.5, kAnswerMs);
        QCOMPARE(m_program->load.setValueCC, 2.5);
    }

    void inputSwitchOnAndOff()
    {
        auto *input = find<SwitchImage>("ImageOutputState");
        QVERIFY(!input->isOn());
        m_peer->takeWrites();
        personClick(input);
        // The set value goes with the input, in the mode the load is in.
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(),
                                  (QStringList{command(42), "write 16 0A01 " + floatWords(0), command(1)}),
                                  kAnswerMs);
        // The switch is held still until the load answered the last of them.
        QTRY_VERIFY_WITH_TIMEOUT(input->isOn() && input->isEnabled(), kAnswerMs);
        m_peer->takeWrites();

        personClick(input);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), QStringList{command(43)}, kAnswerMs);
        QTRY_VERIFY_WITH_TIMEOUT(!input->isOn() && input->isEnabled(), kAnswerMs);
    }
};

QTEST_MAIN(TestPeerWindow)
#include "tst_peer_window.moc"
