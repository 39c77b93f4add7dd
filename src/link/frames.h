#pragma once
// What goes on the wire: the Modbus RTU frame of every request the program sends to the load,
// the CRC that closes each frame, and the most-significant-byte-first float encoding.
//
// The builders are pure: they return the finished frame (CRC appended) for a slave address and
// leave sending to the request engine.

#include <QByteArray>
#include <array>
#include <cstdint>

using Frame = QByteArray;

// The low and high byte of the Modbus CRC-16 over the first `length` bytes of `data`.
struct Crc
{
    std::uint8_t low;
    std::uint8_t high;
};
Crc GetCRC(const std::uint8_t *data, int length);
inline Crc GetCRC(const QByteArray &data)
{
    return GetCRC(reinterpret_cast<const std::uint8_t *>(data.constData()), int(data.size()));
}

// True when the last two of `length` bytes are the CRC of the bytes before them.
bool CheckCrc(const std::uint8_t *frame, int length);
inline bool CheckCrc(const QByteArray &frame)
{
    return CheckCrc(reinterpret_cast<const std::uint8_t *>(frame.constData()), int(frame.size()));
}

// The byte-order probe: stores 0x1234 and looks at its first byte in memory. Run once at start-up.
bool HostIsBigEndian();

// The four wire bytes of a single-precision float, most significant byte first.
std::array<std::uint8_t, 4> ConvSingleToByte(float value);
// The inverse; b1 is the first byte on the wire. Four 0xFF bytes are never a number: they read as 0.0.
float ConvByteToSingle(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);

namespace frame {

// Reads (function 03 / 01)
Frame readModeAndModel(std::uint8_t address);
Frame readUI(std::uint8_t address);
Frame readVCPMax(std::uint8_t address);
Frame readPreSetVCRP(std::uint8_t address);
Frame readRemoteRWLockSenseState(std::uint8_t address);
Frame readFaultState(std::uint8_t address);
Frame readOutputState(std::uint8_t address);
Frame readBatteryCapacity(std::uint8_t address);

// Coil writes (function 05)
Frame setRemoteState(std::uint8_t address, bool on);
Frame setRWLockState(std::uint8_t address, bool localAllowed); // the coil holds the inverse
Frame setTriggerState(std::uint8_t address, bool on);
Frame setSenseState(std::uint8_t address, bool remote);

// Register writes (function 0x10)
Frame writeCommand(std::uint8_t address, int code);
Frame writeFloat(std::uint8_t address, std::uint16_t reg, float value);
Frame setVCPMax(std::uint8_t address, float uMax, float iMax, float pMax);
Frame setBatteryVoltageCapacity(std::uint8_t address, float voltage, float capacity);
Frame setDynamicModePara(std::uint8_t address, int trigger, float levelA, float widthA, float rising,
                         float levelB, float widthB, float falling);

} // namespace frame

namespace frame {

// The length of the load's answer to `request`: 5 bytes and the data of a read, 8 for the echo of a
// write. 0 for a frame that is not one of ours.
int expectedAnswerLength(const QByteArray &request);

// How a received frame (its CRC already found good) relates to the request in flight.
enum class AnswerFit {
    Fits,      // the load's answer to this request: same slave, function and byte count
    Exception, // the load refused the request with a Modbus exception
    Foreign,   // another slave's, another request's, or a left-over frame: never decoded
};
AnswerFit fitOf(const QByteArray &request, const QByteArray &answer);

} // namespace frame
