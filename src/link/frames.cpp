#include "link/frames.h"

#include "link/address_map.h"

#include <cstring>
#include <initializer_list>

namespace {

// Decided once: the probe's answer never changes while the program runs.
const bool kHostBigEndian = HostIsBigEndian();

// A fresh buffer of exactly the bytes given plus the CRC.
Frame finish(QByteArray body)
{
    const Crc crc = GetCRC(body);
    body.append(char(crc.low));
    body.append(char(crc.high));
    return body;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()) + 2);
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

void appendFloat(QByteArray &out, float value)
{
    for (std::uint8_t b : ConvSingleToByte(value))
        out.append(char(b));
}

Frame readRegisters(std::uint8_t a, std::uint16_t reg, int count)
{
    return finish(bytes({a, 0x03, reg >> 8, reg & 0xFF, 0x00, count}));
}

Frame readCoils(std::uint8_t a, std::uint16_t coil, int count)
{
    return finish(bytes({a, 0x01, coil >> 8, coil & 0xFF, 0x00, count}));
}

Frame writeCoil(std::uint8_t a, std::uint16_t coil, bool on)
{
    return finish(bytes({a, 0x05, coil >> 8, coil & 0xFF, on ? 0xFF : 0x00, 0x00}));
}

// Header of a multiple-register write: address, count of registers, count of bytes.
QByteArray registersHeader(std::uint8_t a, std::uint16_t reg, int registers)
{
    return bytes({a, 0x10, reg >> 8, reg & 0xFF, 0x00, registers, registers * 2});
}

} // namespace

Crc GetCRC(const std::uint8_t *data, int length)
{
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? std::uint16_t((crc >> 1) ^ 0xA001u) : std::uint16_t(crc >> 1);
    }
    return {std::uint8_t(crc & 0xFF), std::uint8_t(crc >> 8)};
}

bool CheckCrc(const std::uint8_t *frame, int length)
{
    if (length < 2)
        return false;
    const Crc crc = GetCRC(frame, length - 2);
    return frame[length - 2] == crc.low && frame[length - 1] == crc.high;
}

bool HostIsBigEndian()
{
    const std::uint16_t probe = 0x1234;
    std::uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0x12;
}

std::array<std::uint8_t, 4> ConvSingleToByte(float value)
{
    std::array<std::uint8_t, 4> image{};
    std::memcpy(image.data(), &value, 4);
    if (kHostBigEndian)
        return image;
    return {image[3], image[2], image[1], image[0]};
}

float ConvByteToSingle(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    if (b1 == 0xFF && b2 == 0xFF && b3 == 0xFF && b4 == 0xFF)
        return 0.0f;
    const std::array<std::uint8_t, 4> image = kHostBigEndian ? std::array<std::uint8_t, 4>{b1, b2, b3, b4}
                                                             : std::array<std::uint8_t, 4>{b4, b3, b2, b1};
    float value = 0.0f;
    std::memcpy(&value, image.data(), 4);
    return value;
}

namespace frame {

using namespace addr;

Frame readModeAndModel(std::uint8_t a)
{
    return readRegisters(a, RegModeCode, 3);
}
Frame readUI(std::uint8_t a)
{
    return readRegisters(a, RegUMeas, 4);
}
Frame readVCPMax(std::uint8_t a)
{
    return readRegisters(a, RegIMax, 6);
}
Frame readPreSetVCRP(std::uint8_t a)
{
    return readRegisters(a, RegISet, 8);
}
Frame readRemoteRWLockSenseState(std::uint8_t a)
{
    return readCoils(a, CoilRemote, 4);
}
Frame readFaultState(std::uint8_t a)
{
    return readCoils(a, CoilOC, 6);
}
Frame readOutputState(std::uint8_t a)
{
    return readCoils(a, CoilInput, 1);
}
Frame readBatteryCapacity(std::uint8_t a)
{
    return readRegisters(a, RegBattCapacity, 2);
}

Frame setRemoteState(std::uint8_t a, bool on)
{
    return writeCoil(a, CoilRemote, on);
}
Frame setRWLockState(std::uint8_t a, bool localAllowed)
{
    return writeCoil(a, CoilPanelLock, !localAllowed);
}
Frame setTriggerState(std::uint8_t a, bool on)
{
    return writeCoil(a, CoilTrigger, on);
}
Frame setSenseState(std::uint8_t a, bool remote)
{
    return writeCoil(a, CoilRemoteSense, remote);
}

Frame writeCommand(std::uint8_t a, int code)
{
    QByteArray body = registersHeader(a, RegCommand, 1);
    body.append(char(0x00));
    body.append(char(code & 0xFF));
    return finish(body);
}

Frame writeFloat(std::uint8_t a, std::uint16_t reg, float value)
{
    QByteArray body = registersHeader(a, reg, 2);
    appendFloat(body, value);
    return finish(body);
}

Frame setVCPMax(std::uint8_t a, float uMax, float iMax, float pMax)
{
    // The registers hold current, voltage, power: not the argument order.
    QByteArray body = registersHeader(a, RegIMax, 6);
    appendFloat(body, iMax);
    appendFloat(body, uMax);
    appendFloat(body, pMax);
    return finish(body);
}

Frame setBatteryVoltageCapacity(std::uint8_t a, float voltage, float capacity)
{
    QByteArray body = registersHeader(a, RegBattVoltage, 4);
    appendFloat(body, voltage);
    appendFloat(body, capacity);
    return finish(body);
}

Frame setDynamicModePara(std::uint8_t a, int trigger, float levelA, float widthA, float rising, float levelB,
                         float widthB, float falling)
{
    // Register order: both levels, both widths, both slopes, then the trigger mode register.
    QByteArray body = registersHeader(a, RegDynLevelA, 13);
    for (float v : {levelA, levelB, widthA, widthB, rising, falling})
        appendFloat(body, v);
    body.append(char(0x00));
    body.append(char(trigger == 1 || trigger == 2 ? trigger : 0));
    return finish(body);
}

} // namespace frame

namespace frame {

namespace {

quint8 at(const QByteArray &bytes, int i)
{
    return quint8(bytes.at(i));
}

int readDataBytes(const QByteArray &request)
{
    const int count = (at(request, 4) << 8) | at(request, 5);
    return at(request, 1) == 0x01 ? (count + 7) / 8 : 2 * count;
}

} // namespace

int expectedAnswerLength(const QByteArray &request)
{
    if (request.size() < 8)
        return 0;
    switch (at(request, 1)) {
    case 0x01:
    case 0x03:
        return 5 + readDataBytes(request);
    case 0x05:
    case 0x10:
        return 8;
    default:
        return 0;
    }
}

AnswerFit fitOf(const QByteArray &request, const QByteArray &answer)
{
    const int expected = expectedAnswerLength(request);
    if (expected == 0 || answer.size() < 5 || at(answer, 0) != at(request, 0))
        return AnswerFit::Foreign;
    const quint8 function = at(request, 1);
    if (answer.size() == 5 && at(answer, 1) == (function | 0x80))
        return AnswerFit::Exception;
    if (answer.size() != expected || at(answer, 1) != function)
        return AnswerFit::Foreign;
    if (function == 0x01 || function == 0x03)
        return at(answer, 2) == readDataBytes(request) ? AnswerFit::Fits : AnswerFit::Foreign;
    // A write is answered by its own first six bytes.
    return answer.left(6) == request.left(6) ? AnswerFit::Fits : AnswerFit::Foreign;
}

} // namespace frame
