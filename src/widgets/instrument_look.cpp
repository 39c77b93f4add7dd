#include "widgets/instrument_look.h"

#include <algorithm>
#include <cmath>

namespace instrument_look {

QColor panel()
{
    return QColor(0x16, 0x19, 0x1d);
}
QColor panelEdge()
{
    return QColor(0x4a, 0x50, 0x58);
}
QColor readout()
{
    return QColor(0x3d, 0xf5, 0x6c);
}
QColor scale()
{
    return QColor(0xc8, 0xcd, 0xd4);
}
QColor accent()
{
    return QColor(0xff, 0xa8, 0x26);
}
QColor ledOn()
{
    return QColor(0xff, 0x3b, 0x30);
}
QColor ledOff()
{
    return QColor(0x3a, 0x14, 0x12);
}

QFont fontWithPixelSize(const QFont &base, double pixels)
{
    QFont f(base);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return f;
}

} // namespace instrument_look
