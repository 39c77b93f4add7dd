// The load model on its own: driven through its Modbus view as the wire would drive it.

#include "load_model.h"

#include <QTest>

#include <cmath>

using namespace loadsim;

namespace {

void writeFloat(LoadModel &m, int address, float value)
{
    const auto [high, low] = floatToRegisters(value);
    const std::array<std::uint16_t, 2> regs{high, low};
    m.writeRegisters(address, regs);
}

void command(LoadModel &m, int code)
{
    const std::array<std::uint16_t, 1> regs{static_cast<std::uint16_t>(code)};
    m.writeRegisters(reg::Command, regs);
}

bool near(double actual, double expected, double tolerance = 1e-6)
{
    return std::abs(actual - expected) <= tolerance;
}

// The measured pair as the master reads it: two floats in the measurement registers.
Reading measured(const LoadModel &m)
{
    return {m.floatAt(reg::UMeas), m.floatAt(reg::IMeas)};
}

} // namespace

class TestLoadSimModel : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void forcedReadings();
    void commands_data();
    void commands();
    void capacityCounting();
    void batteryDischarge();
    void protection_data();
    void protection();
    void benchFlagsStay();
    void dynamicLevels_data();
    void dynamicLevels();
    void addressMap_data();
    void addressMap();
    void maxima_data();
    void maxima();
    void floatsTravelMostSignificantFirst();
};

void TestLoadSimModel::readings_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<int>("setRegister");
    QTest::addColumn<float>("setValue");
    QTest::addColumn<int>("modeCommand");
    QTest::addColumn<bool>("inputOn");
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("amps");

    // The default source: 24 V open circuit behind 0.5 Ohm.
    QTest::newRow("input off reads the open circuit") << 12 << reg::ISet << 2.0f << 1 << false << 24.0 << 0.0;
    QTest::newRow("CC 2 A") << 12 << reg::ISet << 2.0f << 1 << true << 23.0 << 2.0;
    QTest::newRow("CC beyond what the source gives") << 12 << reg::ISet << 60.0f << 1 << true << 0.0 << 48.0;
    QTest::newRow("CV below the open circuit") << 12 << reg::USet << 20.0f << 2 << true << 20.0 << 8.0;
    QTest::newRow("CV above the open circuit") << 12 << reg::USet << 30.0f << 2 << true << 24.0 << 0.0;
    QTest::newRow("CW on the lower root") << 12 << reg::PSet << 46.0f << 3 << true << 23.0 << 2.0;
    QTest::newRow("CW past the maximum power point")
        << 12 << reg::PSet << 500.0f << 3 << true << 12.0 << 24.0;
    QTest::newRow("CR 11.5 Ohm") << 12 << reg::RSet << 11.5f << 4 << true << 23.0 << 2.0;
    QTest::newRow("short takes what the source gives")
        << 12 << reg::ISet << 0.0f << 26 << true << 0.0 << 48.0;
    QTest::newRow("short limited by I max") << 0 << reg::ISet << 0.0f << 26 << true << 0.0 << 30.0;
}

void TestLoadSimModel::readings()
{
    QFETCH(int, modelCode);
    QFETCH(int, setRegister);
    QFETCH(float, setValue);
    QFETCH(int, modeCommand);
    QFETCH(bool, inputOn);
    QFETCH(double, volts);
    QFETCH(double, amps);

    LoadModel m(modelCode);
    writeFloat(m, setRegister, setValue);
    command(m, modeCommand);
    if (inputOn)
        command(m, cmd::InputOn);
    QCOMPARE(m.inputOn(), inputOn);
    const Reading r = measured(m);
    QVERIFY2(near(r.voltage, volts), qPrintable(QString::number(r.voltage)));
    QVERIFY2(near(r.current, amps), qPrintable(QString::number(r.current)));
}

void TestLoadSimModel::forcedReadings()
{
    LoadModel m(12);
    m.forceReadings(Reading{5.5, 1.25});
    QVERIFY(near(measured(m).voltage, 5.5));
    QVERIFY(near(measured(m).current, 1.25));
    m.forceReadings(std::nullopt);
    QVERIFY(near(measured(m).voltage, 24.0));
    QVERIFY(near(measured(m).current, 0.0));
}

void TestLoadSimModel::commands_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("modeRegister");
    QTest::addColumn<bool>("inputOn");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<bool>("batteryTest");

    QTest::newRow("input on") << QList<int>{42} << 1 << true << false << false;
    QTest::newRow("input off") << QList<int>{42, 43} << 1 << false << false << false;
    QTest::newRow("CV") << QList<int>{2} << 2 << false << false << false;
    QTest::newRow("CW") << QList<int>{3} << 3 << false << false << false;
    QTest::newRow("CR") << QList<int>{4} << 4 << false << false << false;
    QTest::newRow("short") << QList<int>{42, 26} << 26 << true << false << false;
    QTest::newRow("input switching keeps the short")
        << QList<int>{26, 43, 42} << 26 << true << false << false;
    QTest::newRow("a mode command ends the short") << QList<int>{26, 2} << 2 << false << false << false;
    QTest::newRow("dynamic") << QList<int>{25} << 1 << false << true << false;
    QTest::newRow("a mode command ends dynamic") << QList<int>{25, 4} << 4 << false << false << false;
    QTest::newRow("battery test switches the input on") << QList<int>{38} << 1 << true << false << true;
    QTest::newRow("a mode command ends the battery test") << QList<int>{38, 1} << 1 << true << false << false;
    QTest::newRow("apply settings changes nothing") << QList<int>{3, 41} << 3 << false << false << false;
    QTest::newRow("an unknown code changes nothing") << QList<int>{4, 99} << 4 << false << false << false;
}

void TestLoadSimModel::commands()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, modeRegister);
    QFETCH(bool, inputOn);
    QFETCH(bool, dynamic);
    QFETCH(bool, batteryTest);

    LoadModel m(12);
    for (int code : codes)
        command(m, code);
    QCOMPARE(int(m.reg(reg::ModeCode)), modeRegister);
    QCOMPARE(m.coil(coil::Input), inputOn);
    QCOMPARE(m.dynamicActive(), dynamic);
    QCOMPARE(m.batteryTestActive(), batteryTest);
    QCOMPARE(int(m.reg(reg::Command)), codes.last());
}

void TestLoadSimModel::capacityCounting()
{
    LoadModel m(12);
    writeFloat(m, reg::ISet, 2.0f);
    command(m, cmd::InputOn);
    m.advance(1800);
    QCOMPARE(m.floatAt(reg::BattCapacity), 0.0f); // plain CC does not count

    command(m, cmd::BatteryTest);
    m.advance(1800);
    QVERIFY2(near(m.floatAt(reg::BattCapacity), 1.0, 1e-6), qPrintable(QString::number(m.capacityAh())));
    command(m, 1); // back to CC: the count stays and stops
    command(m, cmd::BatteryTest);
    command(m, cmd::InputOff);
    m.advance(1800);
    QVERIFY(near(m.capacityAh(), 1.0));

    // The program clears it with a zero in the battery write: voltage parameter and capacity.
    const std::array<std::uint16_t, 4> zeros{};
    m.writeRegisters(reg::BattVoltage, zeros);
    QCOMPARE(m.floatAt(reg::BattCapacity), 0.0f);
}

void TestLoadSimModel::batteryDischarge()
{
    LoadModel m(12);
    m.setBattery(Battery{10.0, 12.6, 10.5, 0.05, 0.0});
    writeFloat(m, reg::ISet, 5.0f);
    command(m, cmd::BatteryTest);
    QVERIFY(near(measured(m).voltage, 12.35, 1e-5));

    m.advance(3600); // 5 Ah out of 10: half-way from full to empty
    QVERIFY(near(m.capacityAh(), 5.0, 1e-6));
    QVERIFY2(near(measured(m).voltage, 11.3, 1e-4), qPrintable(QString::number(measured(m).voltage)));

    // An end voltage in the battery voltage parameter ends the discharge when reached: 11 V is
    // reached after 6.43 Ah at 5 A.
    writeFloat(m, reg::BattVoltage, 11.0f);
    m.advance(3600);
    QVERIFY(!m.inputOn());
    QVERIFY2(near(m.capacityAh(), 6.4286, 1e-3), qPrintable(QString::number(m.capacityAh())));
}

void TestLoadSimModel::protection_data()
{
    QTest::addColumn<double>("voc");
    QTest::addColumn<double>("rint");
    QTest::addColumn<float>("amps");
    QTest::addColumn<QList<Flag>>("raised");

    // Model 0 allows 150 V, 30 A, 200 W.
    QTest::newRow("within every limit") << 24.0 << 0.5 << 2.0f << QList<Flag>{};
    QTest::newRow("over-current") << 6.0 << 0.01 << 31.0f << QList<Flag>{Flag::OC};
    QTest::newRow("over-power") << 24.0 << 0.5 << 12.0f << QList<Flag>{Flag::OP};
    QTest::newRow("over-voltage") << 160.0 << 0.5 << 1.0f << QList<Flag>{Flag::OV};
}

void TestLoadSimModel::protection()
{
    QFETCH(double, voc);
    QFETCH(double, rint);
    QFETCH(float, amps);
    QFETCH(QList<Flag>, raised);

    LoadModel m(0);
    m.setSource({voc, rint});
    writeFloat(m, reg::ISet, amps);
    command(m, mode::CC);
    command(m, cmd::InputOn);
    for (Flag f : {Flag::OC, Flag::OV, Flag::OP, Flag::OT, Flag::RV, Flag::Unreg})
        QCOMPARE(m.coil(coil::FlagFirst + int(f)), raised.contains(f));
    QCOMPARE(m.inputOn(), raised.isEmpty());

    // Once the cause is gone the next input-on clears what the protection raised.
    m.setSource({1.0, 0.5});
    writeFloat(m, reg::ISet, 0.5f);
    command(m, cmd::InputOn);
    QVERIFY(m.inputOn());
    for (Flag f : raised)
        QVERIFY(!m.flag(f));
}

void TestLoadSimModel::benchFlagsStay()
{
    LoadModel m(12);
    command(m, cmd::InputOn);
    m.setFlag(Flag::OT, true);
    QVERIFY(m.inputOn()); // a raised flag alone does not switch anything
    command(m, cmd::InputOn);
    QVERIFY(m.coil(coil::FlagFirst + int(Flag::OT)));
    m.setFlag(Flag::OT, false);
    QVERIFY(!m.coil(coil::FlagFirst + int(Flag::OT)));
}

void TestLoadSimModel::dynamicLevels_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<double>("triggerAtMs"); // < 0: no trigger
    QTest::addColumn<double>("readAtMs");
    QTest::addColumn<double>("amps");

    // Level A 1 A for 10 ms, level B 3 A for 20 ms.
    QTest::newRow("continuous, in A") << 0 << -1.0 << 5.0 << 1.0;
    QTest::newRow("continuous, in B") << 0 << -1.0 << 15.0 << 3.0;
    QTest::newRow("continuous, next period") << 0 << -1.0 << 35.0 << 1.0;
    QTest::newRow("pulse, untriggered") << 1 << -1.0 << 15.0 << 1.0;
    QTest::newRow("pulse, within width B") << 1 << 5.0 << 15.0 << 3.0;
    QTest::newRow("pulse, after width B") << 1 << 5.0 << 30.0 << 1.0;
    QTest::newRow("toggle, untriggered") << 2 << -1.0 << 100.0 << 1.0;
    QTest::newRow("toggle, triggered") << 2 << 5.0 << 100.0 << 3.0;
}

void TestLoadSimModel::dynamicLevels()
{
    QFETCH(int, trigger);
    QFETCH(double, triggerAtMs);
    QFETCH(double, readAtMs);
    QFETCH(double, amps);

    LoadModel m(12);
    // The program's 35-byte write: both levels, both widths, both slopes, the trigger mode.
    std::vector<std::uint16_t> regs;
    for (float v : {1.0f, 3.0f, 10.0f, 20.0f, 0.5f, 0.5f}) {
        const auto [high, low] = floatToRegisters(v);
        regs.push_back(high);
        regs.push_back(low);
    }
    regs.push_back(static_cast<std::uint16_t>(trigger));
    m.writeRegisters(reg::DynLevelA, regs);
    command(m, cmd::Dynamic);
    command(m, cmd::InputOn);
    if (triggerAtMs >= 0) {
        m.advance(triggerAtMs / 1000);
        m.writeCoil(coil::Trigger, true);
        m.advance((readAtMs - triggerAtMs) / 1000);
    } else {
        m.advance(readAtMs / 1000);
    }
    QVERIFY2(near(measured(m).current, amps), qPrintable(QString::number(measured(m).current)));
}

void TestLoadSimModel::addressMap_data()
{
    QTest::addColumn<bool>("coils");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("allowed");

    // What the program reads and writes, and what it must not.
    QTest::newRow("read U and I") << false << false << 0x0B00 << 4 << true;
    QTest::newRow("read mode and model") << false << false << 0x0B04 << 3 << true;
    QTest::newRow("read maxima") << false << false << 0x0A34 << 6 << true;
    QTest::newRow("read presets") << false << false << 0x0A01 << 8 << true;
    QTest::newRow("read capacity") << false << false << 0x0A30 << 2 << true;
    QTest::newRow("read into the gap") << false << false << 0x0A30 << 4 << false;
    QTest::newRow("read past the model code") << false << false << 0x0B06 << 2 << false;
    QTest::newRow("write command") << false << true << 0x0A00 << 1 << true;
    QTest::newRow("write dynamic block") << false << true << 0x0A21 << 13 << true;
    QTest::newRow("write battery block") << false << true << 0x0A2E << 4 << true;
    QTest::newRow("write maxima") << false << true << 0x0A34 << 6 << true;
    QTest::newRow("write a measurement") << false << true << 0x0B00 << 2 << false;
    QTest::newRow("read control coils") << true << false << 0x0500 << 4 << true;
    QTest::newRow("read fault coils") << true << false << 0x0520 << 6 << true;
    QTest::newRow("read input coil") << true << false << 0x0510 << 1 << true;
    QTest::newRow("read past the control coils") << true << false << 0x0500 << 5 << false;
    QTest::newRow("write sense coil") << true << true << 0x0503 << 1 << true;
    QTest::newRow("write input coil") << true << true << 0x0510 << 1 << false;
    QTest::newRow("write a fault coil") << true << true << 0x0520 << 1 << false;
}

void TestLoadSimModel::addressMap()
{
    QFETCH(bool, coils);
    QFETCH(bool, write);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(bool, allowed);

    const LoadModel m;
    const bool actual =
        coils ? (write ? m.coilsWritable(address, count) : m.coilsReadable(address, count))
              : (write ? m.registersWritable(address, count) : m.registersReadable(address, count));
    QCOMPARE(actual, allowed);
}

void TestLoadSimModel::maxima_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("iMax");
    QTest::addColumn<float>("uMax");
    QTest::addColumn<float>("pMax");

    QTest::newRow("model 0") << 0 << 30.0f << 150.0f << 200.0f;
    QTest::newRow("model 12") << 12 << 500.0f << 150.0f << 3600.0f;
    QTest::newRow("model 25") << 25 << 120.0f << 600.0f << 6000.0f;
    QTest::newRow("model 35") << 35 << 500.0f << 150.0f << 100000.0f;
    QTest::newRow("unknown model") << 99 << 30.0f << 150.0f << 200.0f;
}

void TestLoadSimModel::maxima()
{
    QFETCH(int, code);
    QFETCH(float, iMax);
    QFETCH(float, uMax);
    QFETCH(float, pMax);

    LoadModel m(code);
    QCOMPARE(int(m.reg(reg::ModelCode)), code);
    QCOMPARE(m.floatAt(reg::IMax), iMax);
    QCOMPARE(m.floatAt(reg::UMax), uMax);
    QCOMPARE(m.floatAt(reg::PMax), pMax);

    // A write of the maxima is kept; a model change from the bench brings its row back.
    writeFloat(m, reg::UMax, 80.0f);
    QCOMPARE(m.floatAt(reg::UMax), 80.0f);
    m.setModelCode(code);
    QCOMPARE(m.floatAt(reg::UMax), uMax);
}

void TestLoadSimModel::floatsTravelMostSignificantFirst()
{
    LoadModel m;
    QVERIFY(m.setFloat(reg::ISet, 12.5f));
    QCOMPARE(m.reg(reg::ISet), std::uint16_t(0x4148));
    QCOMPARE(m.reg(reg::ISet + 1), std::uint16_t(0x0000));
    QVERIFY(!m.setFloat(reg::UMeas, 1.0f));
}

QTEST_APPLESS_MAIN(TestLoadSimModel)
#include "tst_loadsim_model.moc"
