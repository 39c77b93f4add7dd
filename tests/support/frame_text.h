/*
 * Turns each request frame into one short line so tests can compare request sequences as strings.
 * A frame shorter than eight bytes or failing its CRC becomes "bad frame" followed by its bytes in
 * spaced hex. The function byte at offset 1 and the address word at offset 2 choose the wording,
 * and only 0x10 writes are read further.
 */
#pragma once
// What a request frame asks of the load, in words, decoded from the wire layout the load knows
// (not from the program's frame builders): "ISet 12.5", "cmd 25", "coil 0502 on",
// "dyn A=1 B=5 WA=10 WB=20 R=0.5 F=0.5 t=0", "read 0B00". Tests compare these lists.

#include "link/frames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace frame_text {

// Big-endian 16-bit value at offset `at`: bytes 0A 01 give 0x0A01.
inline int word(const QByteArray &f, int at)
{
    return (std::uint8_t(f.at(at)) << 8) | std::uint8_t(f.at(at + 1));
}

inline QString number(const QByteArray &f, int at)
{
    // The four bytes from `at` go to ConvByteToSingle in frame order, and the float prints with
    // six significant digits, so 12.5 stays "12.5".
    const float v = ConvByteToSingle(std::uint8_t(f.at(at)), std::uint8_t(f.at(at + 1)),
                                     std::uint8_t(f.at(at + 2)), std::uint8_t(f.at(at + 3)));
    return QString::number(double(v), 'g', 6);
}

inline QString describe(const QByteArray &f)
{
    if (f.size() < 8 || !CheckCrc(f))
        return QStringLiteral("bad frame %1").arg(QString::fromLatin1(f.toHex(' ')));
    const int function = std::uint8_t(f.at(1));
    const int address = word(f, 2);
    const QString hexAddress = QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
    if (function == 0x05)
        return QStringLiteral("coil %1 %2").arg(hexAddress, word(f, 4) == 0xFF00 ? "on" : "off");
    if (function == 0x01 || function == 0x03)
        return QStringLiteral("read %1").arg(hexAddress);
    if (function != 0x10)
        return QStringLiteral("function %1").arg(function);
    // For 0x10 the byte count sits at offset 6, so register data starts at offset 7, and each
    // float takes two registers.
    const int count = word(f, 4);
    if (address == 0x0A00 && count == 1)
        return QStringLiteral("cmd %1").arg(word(f, 7));
    static const QList<QPair<int, const char *>> sets = {
        {0x0A01, "ISet"}, {0x0A03, "USet"}, {0x0A05, "PSet"}, {0x0A07, "RSet"}};
    for (const auto &[reg, name] : sets) {
        if (address == reg && count == 2)
            return QLatin1String(name) + u' ' + number(f, 7);
    }
    // Thirteen registers hold six floats (offsets 7 to 30) and one word at 31. The first arg call
    // fills %1 to %6, which leaves %7 for the word.
    if (address == 0x0A21 && count == 13)
        return QStringLiteral("dyn A=%1 B=%2 WA=%3 WB=%4 R=%5 F=%6 t=%7")
            .arg(number(f, 7), number(f, 11), number(f, 15), number(f, 19), number(f, 23), number(f, 27))
            .arg(word(f, 31));
    if (address == 0x0A34 && count == 6)
        return QStringLiteral("max I=%1 U=%2 P=%3").arg(number(f, 7), number(f, 11), number(f, 15));
    // Any other write names its address and register count, for example "write 0A10 x4".
    return QStringLiteral("write %1 x%2").arg(hexAddress).arg(count);
}

inline QStringList describe(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &f : frames)
        out << describe(f);
    return out;
}

} // namespace frame_text
