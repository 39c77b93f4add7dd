// Frames, CRC and floats: pure functions checked against known vectors.

#include "link/address_map.h"
#include "link/answer_decoder.h"
#include "link/frames.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {
// Parses hex text into bytes; QByteArray::fromHex skips characters that are not hex digits, so the
// tables may space their bytes freely, as in "46 2D" just below.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}
// Builds a whole frame from a hex body by appending the body's CRC, so the answer tables need not
// spell out their checksums.
QByteArray crcd(const char *text)
{
    QByteArray f = hex(text);
    const Crc crc = GetCRC(f);
    // Low byte first, then high: the order the example frames carry their CRC, and the order
    // CheckCrc accepts, as the swapped-bytes row shows.
    f.append(char(crc.low));
    f.append(char(crc.high));
    return f;
}
} // namespace

// Registered so these types can be table columns read back with QFETCH.
Q_DECLARE_METATYPE(frame::AnswerFit)
Q_DECLARE_METATYPE(RequestKind)
Q_DECLARE_METATYPE(answer::Decoded)

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    // The nine ASCII digits are the customary check input for a 16-bit CRC; the result is known
    // only as one number, so it is compared as a single value.
    void crcCheckValue()
    {
        const QByteArray ascii("123456789");
        const Crc crc = GetCRC(ascii);
        // The high byte is shifted above the low to rebuild the 16-bit value, and 0x4B37 must come
        // out.
        QCOMPARE(int(crc.high) << 8 | crc.low, 0x4B37);
    }

    // CheckCrc takes the last two bytes as the CRC, low then high, of everything before them.
    void checkCrc_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("good");
        QTest::newRow("read UI") << hex("01030B00000446 2D") << true;
        QTest::newRow("one bit off") << hex("01030B000004462C") << false;
        QTest::newRow("swapped CRC bytes") << hex("01030B0000042D46") << false;
        // Two bytes are a frame with an empty body, so FF FF being accepted means that is the CRC
        // of nothing.
        QTest::newRow("CRC of nothing") << hex("FFFF") << true;
        // A frame shorter than the two CRC bytes is refused, as is an empty one.
        QTest::newRow("one byte") << hex("01") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void checkCrc()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, good);
        QCOMPARE(CheckCrc(frame), good);
    }

    // Whole frames for slave 1, CRC included, written out exactly as they go on the wire.
    void exampleFrames_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("read UI") << frame::readUI(1) << hex("01 03 0B 00 00 04 46 2D");
        QTest::newRow("read mode and model") << frame::readModeAndModel(1) << hex("01 03 0B 04 00 03 46 2E");
        QTest::newRow("remote on") << frame::setRemoteState(1, true) << hex("01 05 05 00 FF 00 8C F6");
        // The command is one 16-bit register, high byte first: 42 goes out as 00 2A.
        QTest::newRow("command 42") << frame::writeCommand(1, 42) << hex("01 10 0A 00 00 01 02 00 2A 8D 8F");
        // The float occupies two registers, four bytes, and 1.5 is written as 3F C0 00 00, the
        // same bytes floats() expects.
        QTest::newRow("float 1.5 to RegISet")
            << frame::writeFloat(1, addr::RegISet, 1.5f) << hex("01 10 0A 01 00 02 04 3F C0 00 00 40 EB");
    }
    void exampleFrames()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        // Comparing the spaced hex text makes a failure print both frames byte by byte.
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
    }

    // Every builder at addresses outside the usual Modbus range: the body is fixed, the first byte
    // is the address, the CRC closes the frame.
    void buildersAtAnyAddress_data()
    {
        // Each row gives the expected first byte, the frame built at that address, and the fixed
        // body that must follow it.
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("body"); // after the address, before the CRC
        // 0 and 255 are the two ends of the byte the address is sent in.
        for (int a : {0, 7, 255}) {
            // The address goes into the row name so the three passes produce distinct rows.
            const auto row = [a](const char *name) -> QTestData & {
                return QTest::addRow("%s @%d", name, a);
            };
            const auto ad = std::uint8_t(a);
            row("mode/model") << a << frame::readModeAndModel(ad) << hex("03 0B 04 00 03");
            row("UI") << a << frame::readUI(ad) << hex("03 0B 00 00 04");
            row("maxima") << a << frame::readVCPMax(ad) << hex("03 0A 34 00 06");
            row("presets") << a << frame::readPreSetVCRP(ad) << hex("03 0A 01 00 08");
            row("control coils") << a << frame::readRemoteRWLockSenseState(ad) << hex("01 05 00 00 04");
            row("fault coils") << a << frame::readFaultState(ad) << hex("01 05 20 00 06");
            row("input coil") << a << frame::readOutputState(ad) << hex("01 05 10 00 01");
            row("capacity") << a << frame::readBatteryCapacity(ad) << hex("03 0A 30 00 02");
            row("remote off") << a << frame::setRemoteState(ad, false) << hex("05 05 00 00 00");
            row("local allowed") << a << frame::setRWLockState(ad, true) << hex("05 05 01 00 00");
            row("panel locked") << a << frame::setRWLockState(ad, false) << hex("05 05 01 FF 00");
            row("trigger on") << a << frame::setTriggerState(ad, true) << hex("05 05 02 FF 00");
            row("remote sense") << a << frame::setSenseState(ad, true) << hex("05 05 03 FF 00");
            row("local sense") << a << frame::setSenseState(ad, false) << hex("05 05 03 00 00");
            row("command 43") << a << frame::writeCommand(ad, 43) << hex("10 0A 00 00 01 02 00 2B");
            // 300 is 0x12C; only its low byte 2C is kept, and the high byte goes out as 00, not
            // 01.
            row("command 300 keeps its low byte")
                << a << frame::writeCommand(ad, 300) << hex("10 0A 00 00 01 02 00 2C");
            row("12.5 to RegUSet") << a << frame::writeFloat(ad, addr::RegUSet, 12.5f)
                                   << hex("10 0A 03 00 02 04 41 48 00 00");
            // Arguments voltage, current, power; registers current, voltage, power.
            row("maxima write") << a << frame::setVCPMax(ad, 150.f, 30.f, 200.f)
                                << hex("10 0A 34 00 06 0C 41 F0 00 00 43 16 00 00 43 48 00 00");
            row("battery") << a << frame::setBatteryVoltageCapacity(ad, 12.f, 0.f)
                           << hex("10 0A 2E 00 04 08 41 40 00 00 00 00 00 00");
            // Arguments level A, width A, rising, level B, width B, falling; registers levels, widths,
            // slopes.
            row("dynamic, trigger 2")
                << a << frame::setDynamicModePara(ad, 2, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f)
                << hex("10 0A 21 00 0D 1A 3F 80 00 00 40 80 00 00 40 00 00 00 40 A0 00 00"
                       "40 40 00 00 40 C0 00 00 00 02");
            // The 48 hex zeros are 24 zero bytes, six zero floats; only the final register, the
            // trigger, differs between these rows.
            row("dynamic, trigger 1") << a << frame::setDynamicModePara(ad, 1, 0, 0, 0, 0, 0, 0)
                                      << hex("10 0A 21 00 0D 1A" + QByteArray(48, '0') + "00 01");
            // Only 1 and 2 are sent as themselves; both 3 and -1 come out as 0.
            row("dynamic, trigger 3 sent as 0") << a << frame::setDynamicModePara(ad, 3, 0, 0, 0, 0, 0, 0)
                                                << hex("10 0A 21 00 0D 1A" + QByteArray(48, '0') + "00 00");
            row("dynamic, trigger -1 sent as 0") << a << frame::setDynamicModePara(ad, -1, 0, 0, 0, 0, 0, 0)
                                                 << hex("10 0A 21 00 0D 1A" + QByteArray(48, '0') + "00 00");
        }
    }
    void buildersAtAnyAddress()
    {
        QFETCH(int, address);
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, body);
        // Three bytes more than the body: one for the address and two for the CRC.
        QCOMPARE(built.size(), body.size() + 3);
        QCOMPARE(quint8(built.at(0)), quint8(address));
        // The body is compared in the middle of the frame, skipping the address at the front and
        // the CRC at the end.
        QCOMPARE(built.mid(1, body.size()).toHex(' '), body.toHex(' '));
        // Whatever the address, the CRC must still close the frame correctly.
        QVERIFY(CheckCrc(built));
    }

    void floats_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("12.5") << 12.5f << hex("41 48 00 00");
        QTest::newRow("1.5") << 1.5f << hex("3F C0 00 00");
        QTest::newRow("zero") << 0.0f << hex("00 00 00 00");
        // Negative zero must keep its sign bit, giving 80 rather than 00 in the first byte.
        QTest::newRow("negative zero") << -0.0f << hex("80 00 00 00");
        QTest::newRow("-2") << -2.0f << hex("C0 00 00 00");
        // The smallest subnormal sets only the last bit, which shows the least significant byte
        // comes last.
        QTest::newRow("smallest subnormal") << std::numeric_limits<float>::denorm_min() << hex("00 00 00 01");
        QTest::newRow("largest") << std::numeric_limits<float>::max() << hex("7F 7F FF FF");
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << hex("7F 80 00 00");
    }
    void floats()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, wire);
        // The four bytes are expected most significant first on every host, matching the wire
        // column.
        const auto bytes = ConvSingleToByte(value);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes.data()), 4).toHex(' '), wire.toHex(' '));
        const float back = ConvByteToSingle(bytes[0], bytes[1], bytes[2], bytes[3]);
        // -0.0f and 0.0f compare equal, so only signbit can tell whether the sign survived the
        // round trip.
        QCOMPARE(std::signbit(back), std::signbit(value));
        QCOMPARE(back, value);
    }

    // All four bytes 0xFF decode as 0 instead of the NaN that bit pattern would otherwise be.
    void allOnesIsZeroNotNaN()
    {
        QCOMPARE(ConvByteToSingle(0xFF, 0xFF, 0xFF, 0xFF), 0.0f);
        // Only all four 0xFF: other NaN patterns are passed through as they are.
        QVERIFY(std::isnan(ConvByteToSingle(0xFF, 0xFF, 0xFF, 0xFE)));
        // A NaN pattern that is not all 0xFF comes back as a NaN.
        QVERIFY(std::isnan(ConvByteToSingle(0x7F, 0xFF, 0xFF, 0xFF)));
    }

    // An answer is credited to the request in flight only when slave, function and byte count
    // fit it; a write only by its own echo.
    void answerFit_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<frame::AnswerFit>("fit");
        using F = frame::AnswerFit;
        const QByteArray maxima = frame::readVCPMax(1);
        const QByteArray presets = frame::readPreSetVCRP(1);
        // twelve carries byte count 0C, the twelve bytes of the maxima read; sixteen carries 10,
        // the sixteen of the presets read.
        const QByteArray twelve = crcd("01 03 0C 41 F0 00 00 43 16 00 00 43 48 00 00");
        const QByteArray sixteen = crcd("01 03 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        QTest::newRow("maxima") << maxima << twelve << F::Fits;
        QTest::newRow("presets answer to the maxima read") << maxima << sixteen << F::Foreign;
        QTest::newRow("maxima answer to the presets read") << presets << twelve << F::Foreign;
        QTest::newRow("another slave") << frame::readVCPMax(44) << twelve << F::Foreign;
        // Byte count 0B, eleven, does not fit the twelve the maxima read asks for, so the answer
        // is foreign.
        QTest::newRow("byte count that does not fit")
            << maxima << crcd("01 03 0B 41 F0 00 00 43 16 00 00 43 48 00 00") << F::Foreign;
        QTest::newRow("coils read, registers answered")
            << frame::readOutputState(1) << crcd("01 03 01 01") << F::Foreign;
        QTest::newRow("input coil") << frame::readOutputState(1) << crcd("01 01 01 01") << F::Fits;
        QTest::newRow("six fault coils in one byte")
            << frame::readFaultState(1) << crcd("01 01 01 3F") << F::Fits;
        // 83 is the read's function 03 with its top bit set, which makes it an exception to this
        // request; 81 belongs to function 01 and is foreign.
        QTest::newRow("exception") << maxima << crcd("01 83 02") << F::Exception;
        QTest::newRow("exception of another function") << maxima << crcd("01 81 02") << F::Foreign;
        QTest::newRow("echo of the write")
            << frame::writeCommand(1, 42) << crcd("01 10 0A 00 00 01") << F::Fits;
        // A write is matched on its echoed start register and count as well: here 01 00 02 does
        // not match the 00 00 01 of the command write.
        QTest::newRow("echo of another write")
            << frame::writeCommand(1, 42) << crcd("01 10 0A 01 00 02") << F::Foreign;
        QTest::newRow("coil echo") << frame::setRemoteState(1, true) << frame::setRemoteState(1, true)
                                   << F::Fits;
        QTest::newRow("coil echo of the other state")
            << frame::setRemoteState(1, true) << frame::setRemoteState(1, false) << F::Foreign;
        // fitOf accepts a matching answer from address 0 for a request to address 0.
        QTest::newRow("slave 0 is never answered")
            << frame::readVCPMax(0) << crcd("00 03 0C 41 F0 00 00 43 16 00 00 43 48 00 00") << F::Fits;
    }
    void answerFit()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        QFETCH(frame::AnswerFit, fit);
        QCOMPARE(frame::fitOf(request, answer), fit);
    }

    void expectedAnswerLength_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("length");
        // Every read answer is 3 header bytes, the data and 2 CRC bytes: 3+6+2 = 11 here, 3+8+2 =
        // 13 for the voltage and current, 3+12+2 = 17 for the maxima and 3+16+2 = 21 for the
        // presets.
        QTest::newRow("mode and model") << frame::readModeAndModel(1) << 11;
        QTest::newRow("voltage and current") << frame::readUI(1) << 13;
        QTest::newRow("maxima") << frame::readVCPMax(1) << 17;
        QTest::newRow("presets") << frame::readPreSetVCRP(1) << 21;
        QTest::newRow("control coils") << frame::readRemoteRWLockSenseState(1) << 6;
        QTest::newRow("capacity") << frame::readBatteryCapacity(1) << 9;
        // A register write is answered by an eight-byte echo: address, function, start, count and
        // CRC.
        QTest::newRow("dynamic parameters") << frame::setDynamicModePara(1, 0, 1, 2, 3, 4, 5, 6) << 8;
        // A request whose function the table does not know gets 0.
        QTest::newRow("no frame of ours") << hex("01 2B 0E 01") << 0;
    }
    void expectedAnswerLength()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, length);
        QCOMPARE(frame::expectedAnswerLength(request), length);
    }

    // The decoder as a table of accepted answers: what each kind changes in LoadState.
    void decodeAnswer_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<RequestKind>("kind");
        QTest::addColumn<answer::Decoded>("decoded");
        QTest::addColumn<QString>("state"); // the fields that changed, as "field=value"
        using D = answer::Decoded;
        QTest::newRow("CV, model 12")
            << crcd("01 03 06 00 02 00 00 00 0C") << rkModeModel << D::ModeModel << "mode=1 short=0 model=12";
        QTest::newRow("short keeps the mode")
            << crcd("01 03 06 00 1A 00 00 00 05") << rkModeModel << D::ModeModel << "mode=2 short=1 model=5";
        // R and P are derived from V and I: 12.5 / 2 = 6.25 and 12.5 × 2 = 25.
        QTest::newRow("12.5 V, 2 A") << crcd("01 03 08 41 48 00 00 40 00 00 00") << rkMeasUI
                                     << D::Measurements << "V=12.5 I=2 R=6.25 P=25";
        // The all-FF voltage reads as 0, so R = 0 / 1.5 and P = 0 × 1.5 both come out 0.
        QTest::newRow("all-FF voltage reads 0")
            << crcd("01 03 08 FF FF FF FF 3F C0 00 00") << rkMeasUI << D::Measurements << "V=0 I=1.5 R=0 P=0";
        QTest::newRow("set values") << crcd("01 03 10 3F C0 00 00 41 48 00 00 41 F0 00 00 42 C8 00 00")
                                    << rkPresets << D::Presets << "CC=1.5 CV=12.5 CW=30 CR=100";
        QTest::newRow("remote, locked, sense")
            << crcd("01 01 01 0B") << rkControlCoils << D::ControlCoils << "remote=1 local=0 sense=1";
        // inputOn starts true, so input=0 shows that the decoder cleared it, and forced=1 shows
        // that the result reports doing so.
        QTest::newRow("over-voltage forces the input off")
            << crcd("01 01 01 02") << rkFaultCoils << D::Faults << "OV=1 input=0 forced=1";
        QTest::newRow("a write's echo changes nothing")
            << crcd("01 10 0A 00 00 01") << rkWriteAck << D::Nothing << "";
        QTest::newRow("registers for a coil read") << crcd("01 03 01 01") << rkInputCoil << D::Nothing << "";
    }
    void decodeAnswer()
    {
        QFETCH(QByteArray, frame);
        QFETCH(RequestKind, kind);
        QFETCH(answer::Decoded, decoded);
        QFETCH(QString, state);
        LoadState load;
        // Input starts on so that a forced switch-off can be seen, and so that the default branch
        // can check that nothing else cleared it.
        load.inputOn = true;
        const answer::Result result = answer::decode(frame, kind, load);
        QCOMPARE(result.decoded, decoded);
        QStringList fields;
        // Only the fields the decoded kind touches are listed, in the order the state column names
        // them.
        switch (decoded) {
        case answer::Decoded::ModeModel:
            fields << QStringLiteral("mode=%1").arg(load.operationMode)
                   << QStringLiteral("short=%1").arg(int(load.shortActive))
                   << QStringLiteral("model=%1").arg(load.modelCode);
            break;
        case answer::Decoded::Measurements:
            fields << QStringLiteral("V=%1").arg(load.measV) << QStringLiteral("I=%1").arg(load.measI)
                   << QStringLiteral("R=%1").arg(load.measR) << QStringLiteral("P=%1").arg(load.measP);
            break;
        case answer::Decoded::Presets:
            fields << QStringLiteral("CC=%1").arg(load.setValueCC)
                   << QStringLiteral("CV=%1").arg(load.setValueCV)
                   << QStringLiteral("CW=%1").arg(load.setValueCW)
                   << QStringLiteral("CR=%1").arg(load.setValueCR);
            break;
        case answer::Decoded::ControlCoils:
            fields << QStringLiteral("remote=%1").arg(int(load.remote))
                   << QStringLiteral("local=%1").arg(int(load.localAllowed))
                   << QStringLiteral("sense=%1").arg(int(load.remoteSense));
            break;
        case answer::Decoded::Faults:
            fields << QStringLiteral("OV=%1").arg(int(load.faultOV))
                   << QStringLiteral("input=%1").arg(int(load.inputOn))
                   << QStringLiteral("forced=%1").arg(int(result.inputForcedOff));
            break;
        default:
            // For answers that decode to nothing, the load must be left untouched; the input still
            // being on is the field checked.
            QCOMPARE(load.inputOn, true);
            break;
        }
        // With no fields, the join gives "", which matches the rows whose state column is empty.
        QCOMPARE(fields.join(QLatin1Char(' ')), state);
    }

    void byteOrderProbeMatchesHost()
    {
        // The run-time probe must agree with Qt's compile-time idea of the host byte order.
        QCOMPARE(HostIsBigEndian(), QSysInfo::ByteOrder == QSysInfo::BigEndian);
    }
};

// A GUI-less main is enough, since these tests build frames and decode bytes without any window.
QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
