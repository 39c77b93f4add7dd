// The running load seen from the outside: libmodbus as an independent RTU master on the load's
// pseudo-terminal, a raw port for bytes no master would send, and the load's own log.

#include "loadsim_process.h"
#include "raw_port.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <modbus/modbus.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

constexpr int kAddress = 7;
const QStringList kArguments{"--address", "7", "--model", "12"};
// A voltage/current read at 9600 baud: 8 + 13 characters and one silence, 25.52 ms.
constexpr qint64 kReadRoundTripUs = 25520;
constexpr qint64 kRounding = 50;

float floatAt(const std::uint16_t *regs)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(regs[0]) << 16 | regs[1]);
}

} // namespace

class TestLoadSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void maximaAndIdentity();
    void commands_data();
    void commands();
    void controlCoilsKeepWrites_data();
    void controlCoilsKeepWrites();
    void readingsFollowTheMode_data();
    void readingsFollowTheMode();
    void benchCommands_data();
    void benchCommands();
    void consoleRefusesBadLines_data();
    void consoleRefusesBadLines();
    void answersPacedByWireTime_data();
    void answersPacedByWireTime();
    void unpacedAnswersAtOnce();
    void faults_data();
    void faults();
    void garbageGoesBeforeOneAnswer();
    void faultCommandsAccepted_data();
    void faultCommandsAccepted();
    void leftoverWaitsForTheMaster();
    void lateAnswerSentLate();
    void foreignAddress();
    void injectedFrameBeforeTheAnswer();
    void exceptionInsteadOfTheAnswer();
    void badBytesDiscarded_data();
    void badBytesDiscarded();
    void otherSlavesNotAnswered();
    void capacityCountsAndClears();
    void servesAgainAfterReopen();
    void servesWithoutInput_data();
    void servesWithoutInput();
    void linkFollowsTheLoad_data();
    void linkFollowsTheLoad();

private:
    bool connectMaster();
    void closeMaster();
    bool writeFloat(int address, float value);
    bool writeCommand(int code);
    QList<std::uint16_t> readRegisters(int address, int count);
    bool writeControl(const QByteArray &lines);

    LoadSimProcess *m_sim = nullptr;
    modbus_t *m_master = nullptr;
};

void TestLoadSim::init()
{
    m_sim = new LoadSimProcess(this);
    QVERIFY(m_sim->start(kArguments));
    QVERIFY(connectMaster());
}

void TestLoadSim::cleanup()
{
    closeMaster();
    delete m_sim;
    m_sim = nullptr;
}

bool TestLoadSim::connectMaster()
{
    m_master = modbus_new_rtu(m_sim->path().toLocal8Bit().constData(), 9600, 'N', 8, 1);
    if (m_master == nullptr || modbus_set_slave(m_master, kAddress) != 0)
        return false;
    modbus_set_response_timeout(m_master, 0, 300000);
    return modbus_connect(m_master) == 0;
}

void TestLoadSim::closeMaster()
{
    if (m_master == nullptr)
        return;
    modbus_close(m_master);
    modbus_free(m_master);
    m_master = nullptr;
}

bool TestLoadSim::writeFloat(int address, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint16_t regs[2] = {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits)};
    return modbus_write_registers(m_master, address, 2, regs) == 2;
}

bool TestLoadSim::writeCommand(int code)
{
    const std::uint16_t reg = static_cast<std::uint16_t>(code);
    return modbus_write_registers(m_master, 0x0A00, 1, &reg) == 1;
}

// Console lines written to the control FIFO, as a user does from another terminal.
bool TestLoadSim::writeControl(const QByteArray &lines)
{
    QFile control(m_sim->controlPath());
    return control.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && control.write(lines) == lines.size();
}

QList<std::uint16_t> TestLoadSim::readRegisters(int address, int count)
{
    QList<std::uint16_t> regs(count);
    if (modbus_read_registers(m_master, address, count, regs.data()) != count) {
        qWarning("read of %d registers at %04X: %s", count, address, modbus_strerror(errno));
        return {};
    }
    return regs;
}

void TestLoadSim::maximaAndIdentity()
{
    const QList<std::uint16_t> maxima = readRegisters(0x0A34, 6);
    QCOMPARE(maxima.size(), 6);
    QCOMPARE(floatAt(&maxima[0]), 500.0f); // I max, U max, P max of model 12
    QCOMPARE(floatAt(&maxima[2]), 150.0f);
    QCOMPARE(floatAt(&maxima[4]), 3600.0f);
    QCOMPARE(readRegisters(0x0B04, 3), (QList<std::uint16_t>{1, 0, 12}));

    // The log holds the exact frames the master sent, CRC included.
    QVERIFY(m_sim->waitForRequests(2));
    QCOMPARE(m_sim->requests(),
             (QList<QByteArray>{hex("07 03 0A 34 00 06 87 B8"), hex("07 03 0B 04 00 03 46 48")}));
}

void TestLoadSim::commands_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("modeRegister");
    QTest::addColumn<bool>("inputOn");

    QTest::newRow("input on") << QList<int>{42} << 1 << true;
    QTest::newRow("input off") << QList<int>{42, 43} << 1 << false;
    QTest::newRow("short") << QList<int>{26} << 26 << false;
    QTest::newRow("short ended by CC") << QList<int>{26, 1} << 1 << false;
    QTest::newRow("CR") << QList<int>{4} << 4 << false;
}

void TestLoadSim::commands()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, modeRegister);
    QFETCH(bool, inputOn);

    for (int code : codes)
        QVERIFY2(writeCommand(code), modbus_strerror(errno));
    QCOMPARE(readRegisters(0x0B04, 1), QList<std::uint16_t>{std::uint16_t(modeRegister)});
    std::uint8_t input = 0xFF;
    QCOMPARE(modbus_read_bits(m_master, 0x0510, 1, &input), 1);
    QCOMPARE(input != 0, inputOn);
}

void TestLoadSim::controlCoilsKeepWrites_data()
{
    QTest::addColumn<QList<bool>>("states"); // remote, panel lock, trigger, remote sense

    QTest::newRow("all on") << QList<bool>{true, true, true, true};
    QTest::newRow("remote and sense") << QList<bool>{true, false, false, true};
    QTest::newRow("panel lock only") << QList<bool>{false, true, false, false};
}

void TestLoadSim::controlCoilsKeepWrites()
{
    QFETCH(QList<bool>, states);

    for (int i = 0; i < 4; ++i)
        QVERIFY2(modbus_write_bit(m_master, 0x0500 + i, states[i] ? 1 : 0) == 1, modbus_strerror(errno));
    std::uint8_t bits[4] = {};
    QCOMPARE(modbus_read_bits(m_master, 0x0500, 4, bits), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(bits[i] != 0, states[i]);

    // The input coil is switched by commands only.
    QCOMPARE(modbus_write_bit(m_master, 0x0510, 1), -1);
    QCOMPARE(errno, EMBXILADD);
}

void TestLoadSim::readingsFollowTheMode_data()
{
    QTest::addColumn<int>("setRegister");
    QTest::addColumn<float>("setValue");
    QTest::addColumn<int>("modeCommand");
    QTest::addColumn<float>("volts");
    QTest::addColumn<float>("amps");

    // The default source under test: 24 V behind 0.5 Ohm.
    QTest::newRow("CC 2 A") << 0x0A01 << 2.0f << 1 << 23.0f << 2.0f;
    QTest::newRow("CV 20 V") << 0x0A03 << 20.0f << 2 << 20.0f << 8.0f;
    QTest::newRow("CW 46 W") << 0x0A05 << 46.0f << 3 << 23.0f << 2.0f;
    QTest::newRow("CR 11.5 Ohm") << 0x0A07 << 11.5f << 4 << 23.0f << 2.0f;
}

void TestLoadSim::readingsFollowTheMode()
{
    QFETCH(int, setRegister);
    QFETCH(float, setValue);
    QFETCH(int, modeCommand);
    QFETCH(float, volts);
    QFETCH(float, amps);

    QVERIFY(writeFloat(setRegister, setValue));
    QVERIFY(writeCommand(modeCommand));
    QVERIFY(writeCommand(42));
    const QList<std::uint16_t> ui = readRegisters(0x0B00, 4);
    QCOMPARE(ui.size(), 4);
    QCOMPARE(floatAt(&ui[0]), volts);
    QCOMPARE(floatAt(&ui[2]), amps);
    // What was set reads back in the presets block.
    const QList<std::uint16_t> presets = readRegisters(0x0A01, 8);
    QCOMPARE(presets.size(), 8);
    QCOMPARE(floatAt(&presets[setRegister - 0x0A01]), setValue);
}

void TestLoadSim::benchCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("function"); // 1: coils, 3: registers
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<std::uint16_t>>("expected");

    using Regs = QList<std::uint16_t>;
    QTest::newRow("forced readings") << "readings 5.5 1.25" << 3 << 0x0B00 << Regs{0x40B0, 0, 0x3FA0, 0};
    QTest::newRow("source") << "source 30 1" << 3 << 0x0B00 << Regs{0x41F0, 0};
    QTest::newRow("battery") << "battery 10 12.5 10.5 0.05" << 3 << 0x0B00 << Regs{0x4148, 0};
    QTest::newRow("model maxima") << "model 3" << 3 << 0x0A34 << Regs{0x42F0, 0, 0x4316, 0, 0x4416, 0};
    QTest::newRow("model code") << "model 3" << 3 << 0x0B06 << Regs{3};
    QTest::newRow("mode") << "mode 26" << 3 << 0x0B04 << Regs{26};
    QTest::newRow("float register") << "reg 0A01 7.5" << 3 << 0x0A01 << Regs{0x40F0, 0};
    QTest::newRow("input coil") << "coil 0510 on" << 1 << 0x0510 << Regs{1};
    QTest::newRow("flag") << "flag ov on" << 1 << 0x0520 << Regs{0, 1, 0, 0, 0, 0};
}

void TestLoadSim::benchCommands()
{
    QFETCH(QString, line);
    QFETCH(int, function);
    QFETCH(int, address);
    QFETCH(QList<std::uint16_t>, expected);

    QVERIFY2(m_sim->command(line), qPrintable(m_sim->lastError()));
    const int count = int(expected.size());
    if (function == 3) {
        QCOMPARE(readRegisters(address, count), expected);
    } else {
        QList<std::uint8_t> bits(count);
        QCOMPARE(modbus_read_bits(m_master, address, count, bits.data()), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(int(bits[i]), int(expected[i]));
    }
}

void TestLoadSim::consoleRefusesBadLines_data()
{
    QTest::addColumn<QString>("line");

    for (const char *line : {"bogus",           "",
                             "source 24",       "source x 1",
                             "source 24 0",     "battery 1 2",
                             "readings 1",      "flag xx on",
                             "flag oc maybe",   "coil 0600 on",
                             "coil zz on",      "reg 0B00 1",
                             "model 300",       "mode -1",
                             "split 0 5",       "garbage ZZ",
                             "garbage",         "drop 150",
                             "delay -3",        "quit now",
                             "leftover",        "leftover 100",
                             "inject 07",       "inject 07 ZZ",
                             "foreign 256 on",  "foreign 8",
                             "foreign 8 maybe", "exception 0 on",
                             "exception 2",     "delay 400 0",
                             "delay 400 x",     "delay 400 2 3"})
        QTest::newRow(*line ? line : "empty") << QString::fromLatin1(line);
}

void TestLoadSim::consoleRefusesBadLines()
{
    QFETCH(QString, line);

    QVERIFY(!m_sim->command(line));
    QVERIFY2(!m_sim->lastError().isEmpty() && !m_sim->lastError().startsWith("no answer"),
             qPrintable(m_sim->lastError()));
    // Still there, still serving.
    QVERIFY2(m_sim->command("delay 0"), qPrintable(m_sim->lastError()));
    QCOMPARE(readRegisters(0x0B04, 1).size(), 1);
}

void TestLoadSim::answersPacedByWireTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("roundTripUs"); // 8-byte request, one silence, 13-byte answer
    QTest::addColumn<qint64>("cycleUs");     // plus the silence before the next request is served

    QTest::newRow("9600") << 9600 << kReadRoundTripUs << qint64(29167);
    QTest::newRow("19200") << 19200 << qint64(12760) << qint64(14583);
    QTest::newRow("115200, silence 1.75 ms") << 115200 << qint64(3573) << qint64(5323);
}

void TestLoadSim::answersPacedByWireTime()
{
    QFETCH(int, baud);
    QFETCH(qint64, roundTripUs);
    QFETCH(qint64, cycleUs);

    closeMaster();
    QVERIFY(m_sim->start(kArguments + QStringList{"--baud", QString::number(baud)}));
    QVERIFY(connectMaster());
    constexpr int reads = 5;
    for (int i = 0; i < reads; ++i)
        QCOMPARE(readRegisters(0x0B00, 4).size(), 4);
    QVERIFY(m_sim->waitForLines("TX", reads));

    // Lower bounds only, which the load's pacing guarantees however busy the machine is: an
    // answer never leaves before its wire time, and back-to-back requests keep the silence.
    const QList<SimLine> rx = m_sim->lines("RX");
    const QList<SimLine> tx = m_sim->lines("TX");
    for (int i = 0; i < reads; ++i)
        QVERIFY2(tx[i].us - rx[i].us >= roundTripUs - kRounding,
                 qPrintable(QString::number(tx[i].us - rx[i].us)));
    const qint64 all = tx[reads - 1].us - rx[0].us;
    QVERIFY2(all >= roundTripUs + (reads - 1) * cycleUs - kRounding, qPrintable(QString::number(all)));
}

void TestLoadSim::unpacedAnswersAtOnce()
{
    closeMaster();
    QVERIFY(m_sim->start(kArguments + QStringList{"--baud", "300", "--unpaced"}));
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray readUi = hex("07 03 0B 00 00 04 46 4B");
    const QByteArray answer = hex("07 03 08 41 C0 00 00 00 00 00 00 8E AF");
    // Paced at 300 baud, 8 + 13 characters and one silence: the answer would leave 817 ms after
    // the request at the earliest.
    constexpr qint64 pacedRoundTripUs = 816667;

    QVERIFY(port.send(readUi));
    QCOMPARE(port.receive(int(answer.size()), 5000), answer);
    QVERIFY(m_sim->waitForLines("TX", 1));
    QCOMPARE(m_sim->answers()[0], answer);
    const qint64 roundTrip = m_sim->lines("TX")[0].us - m_sim->lines("RX")[0].us;
    QVERIFY2(roundTrip < pacedRoundTripUs - kRounding, qPrintable(QString::number(roundTrip)));

    // The faults of the line still apply: a split's gap comes before the second piece.
    QVERIFY(m_sim->command("split 2 50"));
    m_sim->clearLog();
    QVERIFY(port.send(readUi));
    QCOMPARE(port.receive(int(answer.size()), 5000), answer);
    QVERIFY(m_sim->waitForLines("TXPART", 2));
    const QList<SimLine> parts = m_sim->lines("TXPART");
    QCOMPARE(parts[0].bytes + parts[1].bytes, answer);
    const qint64 second = parts[1].us - m_sim->lines("RX")[0].us;
    QVERIFY2(second >= 50000, qPrintable(QString::number(second)));
}

void TestLoadSim::faults_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("error"); // 0: the read succeeds
    QTest::addColumn<QString>("logKind");
    QTest::addColumn<int>("logCount");

    QTest::newRow("silent") << "silent on" << ETIMEDOUT << "TX" << 0;
    QTest::newRow("drop every answer") << "drop 100" << ETIMEDOUT << "DROP" << 1;
    QTest::newRow("corrupt every answer") << "corrupt 100" << int(EMBBADCRC) << "CORRUPT" << 1;
    QTest::newRow("split in three") << "split 3 5" << 0 << "TXPART" << 3;
    QTest::newRow("delay") << "delay 40" << 0 << "TX" << 1;
}

void TestLoadSim::faults()
{
    QFETCH(QString, line);
    QFETCH(int, error);
    QFETCH(QString, logKind);
    QFETCH(int, logCount);

    QVERIFY2(m_sim->command(line), qPrintable(m_sim->lastError()));
    m_sim->clearLog();
    std::uint16_t ui[4] = {};
    const int rc = modbus_read_registers(m_master, 0x0B00, 4, ui);
    if (error == 0) {
        QCOMPARE(rc, 4);
        QCOMPARE(floatAt(&ui[0]), 24.0f); // input off: the open-circuit voltage
        QCOMPARE(floatAt(&ui[2]), 0.0f);
    } else {
        QCOMPARE(rc, -1);
        QCOMPARE(errno, error);
    }
    QVERIFY(m_sim->waitForRequests(1));
    if (logCount > 0)
        QVERIFY(m_sim->waitForLines(logKind, logCount));
    QCOMPARE(m_sim->lines(logKind).size(), logCount);

    const QList<SimLine> rx = m_sim->lines("RX");
    const QList<SimLine> tx = m_sim->lines("TX");
    if (logKind == "TXPART") { // the pieces make up the answer, each after the gap
        const QList<SimLine> parts = m_sim->lines("TXPART");
        QCOMPARE(parts[0].bytes + parts[1].bytes + parts[2].bytes, tx[0].bytes);
        QVERIFY(parts[2].us - rx[0].us >= kReadRoundTripUs - kRounding + 2 * 5000);
    } else if (logKind == "CORRUPT") {
        const QByteArray damaged = m_sim->lines("CORRUPT")[0].bytes;
        QCOMPARE(damaged.size(), tx[0].bytes.size());
        QVERIFY(damaged != tx[0].bytes);
    } else if (line.startsWith("delay")) {
        QVERIFY(tx[0].us - rx[0].us >= 40000 + kReadRoundTripUs - kRounding);
    }
}

void TestLoadSim::garbageGoesBeforeOneAnswer()
{
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray readUi = hex("07 03 0B 00 00 04 46 4B");
    QVERIFY(m_sim->command("garbage AA BB"));

    QVERIFY(port.send(readUi));
    const QByteArray first = port.receive(15, 2000);
    QVERIFY(m_sim->waitForLines("TX", 1));
    QCOMPARE(first, hex("AA BB") + m_sim->answers()[0]);
    QCOMPARE(m_sim->lines("GARBAGE")[0].bytes, hex("AA BB"));

    QVERIFY(port.send(readUi));
    QVERIFY(m_sim->waitForLines("TX", 2));
    QCOMPARE(port.receive(13, 2000), m_sim->answers()[1]);
    QCOMPARE(m_sim->lines("GARBAGE").size(), 1);
}

void TestLoadSim::faultCommandsAccepted_data()
{
    QTest::addColumn<QString>("line");

    for (const char *line :
         {"leftover 01 03 02 00 00 B8 44", "leftover ff", "inject 08 03", "inject 08 03 02 00 01",
          "foreign 68 on", "foreign 0 on", "foreign 255 off", "foreign off", "exception 2 on",
          "exception 255 on", "exception 4 off", "exception off", "delay 400 2", "delay 350.5", "delay 0"})
        QTest::newRow(line) << QString::fromLatin1(line);
}

void TestLoadSim::faultCommandsAccepted()
{
    QFETCH(QString, line);

    QVERIFY2(m_sim->command(line), qPrintable(m_sim->lastError()));
}

void TestLoadSim::leftoverWaitsForTheMaster()
{
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray stale = hex("01 03 02 00 00 B8 44");

    QVERIFY(m_sim->command("leftover 01 03 02 00 00 B8 44"));
    QCOMPARE(port.receive(int(stale.size()), 2000), stale); // unasked
    QCOMPARE(m_sim->lines("LEFTOVER")[0].bytes, stale);
    QVERIFY(m_sim->requests().isEmpty());

    // The next request gets its own answer and nothing more.
    QVERIFY(port.send(hex("07 03 0B 00 00 04 46 4B")));
    QCOMPARE(port.receive(13, 2000), hex("07 03 08 41 C0 00 00 00 00 00 00 8E AF"));
    QVERIFY(port.receive(1, 200).isEmpty());
    QCOMPARE(m_sim->lines("LEFTOVER").size(), 1);
}

void TestLoadSim::lateAnswerSentLate()
{
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray readUi = hex("07 03 0B 00 00 04 46 4B");
    const QByteArray answer = hex("07 03 08 41 C0 00 00 00 00 00 00 8E AF");
    QVERIFY(m_sim->command("delay 400 1")); // longer than any master waits

    // The master gives up and asks again while the late answer is still to come.
    QVERIFY(port.send(readUi));
    QVERIFY(m_sim->waitForRequests(1));
    QVERIFY(port.send(readUi));
    QCOMPARE(port.receive(26, 3000), answer + answer);
    QVERIFY(m_sim->waitForLines("TX", 2));

    const QList<SimLine> rx = m_sim->lines("RX");
    const QList<SimLine> tx = m_sim->lines("TX");
    QCOMPARE(rx.size(), 2);
    const qint64 late = tx[0].us - rx[0].us;
    QVERIFY2(late >= 400000 + kReadRoundTripUs - kRounding && late < 400000 + 2000000,
             qPrintable(QString::number(late)));
    // Only the next answer was late: the second request waited for the line (the late answer and
    // a silence), not for the delay once more.
    const qint64 second = tx[1].us - rx[0].us;
    QVERIFY2(second >= 400000 + 2 * kReadRoundTripUs + 3645 - kRounding && tx[1].us - tx[0].us < 400000,
             qPrintable(QString::number(second)));
}

void TestLoadSim::foreignAddress()
{
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray readUi = hex("07 03 0B 00 00 04 46 4B");
    QVERIFY(m_sim->command("foreign 68 on"));

    QVERIFY(port.send(readUi));
    const QByteArray foreign = hex("44 03 08 41 C0 00 00 00 00 00 00 D4 2A"); // slave 0x44, its own CRC
    QCOMPARE(port.receive(13, 2000), foreign);
    QVERIFY(m_sim->waitForLines("FOREIGN", 1));
    QCOMPARE(m_sim->lines("FOREIGN")[0].bytes, foreign);
    QCOMPARE(m_sim->answers()[0], hex("07 03 08 41 C0 00 00 00 00 00 00 8E AF"));

    QVERIFY(m_sim->command("foreign off"));
    QVERIFY(port.send(readUi));
    QCOMPARE(port.receive(13, 2000), hex("07 03 08 41 C0 00 00 00 00 00 00 8E AF"));
    QCOMPARE(m_sim->lines("FOREIGN").size(), 1);
}

void TestLoadSim::injectedFrameBeforeTheAnswer()
{
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray readUi = hex("07 03 0B 00 00 04 46 4B");
    const QByteArray answer = hex("07 03 08 41 C0 00 00 00 00 00 00 8E AF");
    const QByteArray other = hex("08 03 02 00 01 A5 85"); // slave 8's answer, CRC added by the load
    QVERIFY(m_sim->command("inject 08 03 02 00 01"));

    QVERIFY(port.send(readUi));
    QCOMPARE(port.receive(20, 2000), other + answer);
    QVERIFY(m_sim->waitForLines("TX", 1));
    QCOMPARE(m_sim->lines("INJECT")[0].bytes, other);
    // A frame of its own on the line: its 7 characters and the silence that ends it come before
    // the answer.
    const qint64 roundTrip = m_sim->lines("TX")[0].us - m_sim->lines("RX")[0].us;
    QVERIFY2(roundTrip >= kReadRoundTripUs + 7291 + 3645 - kRounding && roundTrip < 2000000,
             qPrintable(QString::number(roundTrip)));

    // Once only.
    QVERIFY(port.send(readUi));
    QCOMPARE(port.receive(13, 2000), answer);
    QCOMPARE(m_sim->lines("INJECT").size(), 1);
}

void TestLoadSim::exceptionInsteadOfTheAnswer()
{
    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    QVERIFY(m_sim->command("exception 2 on"));

    QVERIFY(port.send(hex("07 03 0B 00 00 04 46 4B")));
    QCOMPARE(port.receive(5, 2000), hex("07 83 02 20 F0"));
    // Input on, refused and not carried out.
    QVERIFY(port.send(hex("07 10 0A 00 00 01 02 00 2A A6 2F")));
    QCOMPARE(port.receive(5, 2000), hex("07 90 02 2D C0"));
    QVERIFY(m_sim->waitForLines("TX", 2));
    QCOMPARE(m_sim->answers(), (QList<QByteArray>{hex("07 83 02 20 F0"), hex("07 90 02 2D C0")}));
    QCOMPARE(m_sim->lines("EXCEPTION").size(), 2);
    QCOMPARE(m_sim->lines("EXCEPTION")[1].bytes, hex("02"));

    QVERIFY(m_sim->command("exception off"));
    std::uint8_t input = 0xFF;
    QCOMPARE(modbus_read_bits(m_master, 0x0510, 1, &input), 1);
    QCOMPARE(int(input), 0);
}

void TestLoadSim::badBytesDiscarded_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("alone"); // sent and discarded before the good request follows

    QTest::newRow("noise") << hex("FF 00 12") << false;
    QTest::newRow("a request with a bad CRC") << hex("07 03 0B 00 00 04 00 00") << false;
    QTest::newRow("an unknown function code") << hex("07 2B 0E 01 00") << false;
    QTest::newRow("a write cut short") << hex("07 10 0A 00 00 01") << false;
    QTest::newRow("a write cut short, then silence") << hex("07 10 0A 00 00 01") << true;
}

void TestLoadSim::badBytesDiscarded()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, alone);

    RawPort port(m_sim->path());
    QVERIFY(port.isOpen());
    const QByteArray readUi = hex("07 03 0B 00 00 04 46 4B");
    if (alone) {
        QVERIFY(port.send(bad));
        QVERIFY(m_sim->waitForLines("RXBAD", 1));
        QVERIFY(port.send(readUi));
    } else {
        QVERIFY(port.send(bad + readUi));
    }
    const QByteArray answer = port.receive(13, 2000);
    QCOMPARE(answer, hex("07 03 08 41 C0 00 00 00 00 00 00") + answer.right(2));
    QVERIFY(m_sim->waitForLines("TX", 1));
    QCOMPARE(m_sim->answers()[0], answer); // the stack's CRC, as logged
    QCOMPARE(m_sim->lines("RXBAD").size(), 1);
    QCOMPARE(m_sim->lines("RXBAD")[0].bytes, bad);
    QCOMPARE(m_sim->requests(), QList<QByteArray>{readUi});
}

void TestLoadSim::otherSlavesNotAnswered()
{
    std::uint16_t ui[4] = {};
    modbus_set_slave(m_master, 8);
    QCOMPARE(modbus_read_registers(m_master, 0x0B00, 4, ui), -1);
    QCOMPARE(errno, ETIMEDOUT);
    // A broadcast is obeyed without an answer.
    modbus_set_slave(m_master, 0);
    const std::uint16_t shortCircuit = 26;
    modbus_write_registers(m_master, 0x0A00, 1, &shortCircuit);
    QVERIFY(m_sim->waitForRequests(2));
    QCOMPARE(m_sim->requests()[0].at(0), char(8));
    QCOMPARE(m_sim->requests()[1].at(0), char(0));
    QTest::qWait(100); // long past any answer's wire time
    QVERIFY(m_sim->answers().isEmpty());

    modbus_set_slave(m_master, kAddress);
    QCOMPARE(readRegisters(0x0B04, 1), QList<std::uint16_t>{26});
}

void TestLoadSim::capacityCountsAndClears()
{
    // What the battery window sends: set current with the battery command, then input on.
    QVERIFY(writeFloat(0x0A01, 36.0f));
    QVERIFY(writeCommand(38));
    QVERIFY(writeCommand(42));
    QTest::qWait(300);
    const QList<std::uint16_t> counted = readRegisters(0x0A30, 2);
    QCOMPARE(counted.size(), 2);
    QVERIFY2(floatAt(&counted[0]) >= 36.0f * 0.3f / 3600.0f,
             qPrintable(QString::number(floatAt(&counted[0]))));

    QVERIFY(writeCommand(43));
    const std::uint16_t zeros[4] = {};
    QCOMPARE(modbus_write_registers(m_master, 0x0A2E, 4, zeros), 4); // voltage parameter and capacity
    QCOMPARE(readRegisters(0x0A30, 2), (QList<std::uint16_t>{0, 0}));
}

void TestLoadSim::servesAgainAfterReopen()
{
    for (int round = 0; round < 3; ++round) {
        closeMaster();
        QVERIFY(connectMaster());
        QCOMPARE(readRegisters(0x0B04, 3).size(), 3);
    }
}

void TestLoadSim::servesWithoutInput_data()
{
    QTest::addColumn<bool>("fromTheStart"); // started on /dev/null, or its input closed later

    QTest::newRow("input closed after the start") << false;
    QTest::newRow("started on /dev/null") << true;
}

void TestLoadSim::servesWithoutInput()
{
    QFETCH(bool, fromTheStart);

    closeMaster();
    if (fromTheStart)
        m_sim->process().setStandardInputFile(QProcess::nullDevice());
    QVERIFY(m_sim->start(kArguments));
    if (!fromTheStart)
        m_sim->process().closeWriteChannel();
    QVERIFY(m_sim->waitForLines("STDIN", 1));
    QCOMPARE(m_sim->lines("STDIN")[0].text, QString("closed"));
    QVERIFY(QFileInfo(m_sim->controlPath()).isWritable());

    QVERIFY(connectMaster());
    QCOMPARE(readRegisters(0x0B04, 3), (QList<std::uint16_t>{1, 0, 12}));
    // Two commands in one write, the way a script might send them.
    QVERIFY(writeControl("readings 12 3\nflag ov on\n"));
    QVERIFY(m_sim->waitForLines("OK", 2));
    QCOMPARE(m_sim->lines("OK")[0].text, QString("readings 12 3"));
    QCOMPARE(m_sim->lines("OK")[1].text, QString("flag ov on"));
    QCOMPARE(readRegisters(0x0B00, 4), (QList<std::uint16_t>{0x4140, 0, 0x4040, 0}));
    std::uint8_t ov = 0;
    QCOMPARE(modbus_read_bits(m_master, 0x0521, 1, &ov), 1);
    QCOMPARE(int(ov), 1);
    QVERIFY(m_sim->isRunning());
}

void TestLoadSim::linkFollowsTheLoad_data()
{
    QTest::addColumn<QString>("ending");

    QTest::newRow("terminated") << "terminate";
    QTest::newRow("interrupted") << "interrupt";
    QTest::newRow("quit") << "quit";
    QTest::newRow("quit through the control channel") << "control";
}

void TestLoadSim::linkFollowsTheLoad()
{
    QFETCH(QString, ending);

    closeMaster();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("load");
    const QString control = dir.filePath("control");
    QVERIFY(QFile::link("/nonexistent", link)); // a stale link from an earlier run is replaced
    QCOMPARE(mkfifo(QFile::encodeName(control).constData(), 0600), 0); // and a stale control FIFO
    QVERIFY(m_sim->start(kArguments + QStringList{"--link", link, "--control", control}));
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_sim->path());
    QCOMPARE(m_sim->controlPath(), control);

    QProcess &process = m_sim->process();
    QSignalSpy finished(&process, &QProcess::finished);
    if (ending == "terminate")
        process.terminate();
    else if (ending == "interrupt")
        ::kill(pid_t(process.processId()), SIGINT);
    else if (ending == "quit")
        process.write("quit\n");
    else
        QVERIFY(writeControl("quit\n"));
    QVERIFY(finished.wait(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(control));
}

QTEST_MAIN(TestLoadSim)
#include "tst_loadsim.moc"
