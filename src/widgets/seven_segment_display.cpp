#include "widgets/seven_segment_display.h"

#include "widgets/instrument_look.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Digit geometry in units of half a digit's height: a digit is 1 wide and 2 high, leaning right by
// `slant` over its height; `pitch` is the distance between cells, with room for the decimal point.
constexpr double thickness = 0.2;
constexpr double gap = 0.03;
constexpr double slant = 0.12;
constexpr double pitch = 1.6;
constexpr double margin = 0.35;

enum Segment { A, B, C, D, E, F, G };

// Segments a..g as bits 0..6.
constexpr std::array<quint8, 10> digitSegments = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};
constexpr quint8 minusSegments = 1 << G;

QPolygonF horizontal(double v)
{
    const double t = thickness, h = t / 2.0;
    return QPolygonF({{h + gap, v},
                      {t + gap, v - h},
                      {1 - t - gap, v - h},
                      {1 - h - gap, v},
                      {1 - t - gap, v + h},
                      {t + gap, v + h}});
}

QPolygonF vertical(double u, double v0, double v1)
{
    const double t = thickness, h = t / 2.0;
    return QPolygonF({{u, v0 + h + gap},
                      {u + h, v0 + t + gap},
                      {u + h, v1 - t - gap},
                      {u, v1 - h - gap},
                      {u - h, v1 - t - gap},
                      {u - h, v0 + t + gap}});
}

const std::array<QPolygonF, 7> &segmentShapes()
{
    const double h = thickness / 2.0;
    static const std::array<QPolygonF, 7> shapes = {
        horizontal(h),     vertical(1 - h, 0, 1), vertical(1 - h, 1, 2), horizontal(2 - h),
        vertical(h, 1, 2), vertical(h, 0, 1),     horizontal(1),
    };
    return shapes;
}

} // namespace

SevenSegmentDisplay::SevenSegmentDisplay(QWidget *parent)
    : QWidget(parent), m_segmentColor(instrument_look::readout()), m_backgroundColor(instrument_look::panel())
{
}

QString SevenSegmentDisplay::format(double value, int decimals, int digitCount)
{
    const QString overflow(digitCount, QLatin1Char('-'));
    if (!std::isfinite(value))
        return overflow;
    for (int d = decimals; d >= 0; --d) {
        const QString digits = QString::number(std::abs(value), 'f', d);
        // A value that rounds to zero shows no minus.
        const bool negative = value < 0.0 && std::any_of(digits.begin(), digits.end(),
                                                         [](QChar ch) { return ch.isDigit() && ch != u'0'; });
        const qsizetype cells = digits.size() - (d > 0 ? 1 : 0) + (negative ? 1 : 0);
        if (cells <= digitCount)
            return negative ? QLatin1Char('-') + digits : digits;
    }
    return overflow;
}

QString SevenSegmentDisplay::text() const
{
    return format(m_value, m_decimals, m_digitCount);
}

void SevenSegmentDisplay::setValue(double value)
{
    if (value == m_value || (std::isnan(value) && std::isnan(m_value)))
        return;
    m_value = value;
    update();
    emit valueChanged(m_value);
}

void SevenSegmentDisplay::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 10);
    update();
}

void SevenSegmentDisplay::setDigitCount(int count)
{
    m_digitCount = std::clamp(count, 1, 30);
    updateGeometry();
    update();
}

void SevenSegmentDisplay::setSegmentColor(const QColor &color)
{
    m_segmentColor = color;
    update();
}

void SevenSegmentDisplay::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void SevenSegmentDisplay::setUnlitSegmentsShown(bool shown)
{
    m_unlitShown = shown;
    update();
}

void SevenSegmentDisplay::setStale(bool stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    update();
    emit staleChanged(m_stale);
}

QSize SevenSegmentDisplay::sizeHint() const
{
    // 9 digits give the 164 x 28 of the front panel's displays.
    const double unit = 9.5;
    return {static_cast<int>(std::lround((m_digitCount * pitch + 2 * margin) * unit * 1.05)), 28};
}

QSize SevenSegmentDisplay::minimumSizeHint() const
{
    return {m_digitCount * 6 + 4, 12};
}

void SevenSegmentDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(instrument_look::panelEdge(), 1.0));
    p.setBrush(m_backgroundColor);
    const double corner = std::min(frame.height(), frame.width()) * 0.12;
    p.drawRoundedRect(frame, corner, corner);

    // Scale so that the cells fit both ways, then right-align them and centre them vertically.
    const double unit =
        std::min(height() / (2.0 + 2 * margin), width() / (m_digitCount * pitch + slant + 2 * margin));
    if (unit <= 0.0)
        return;
    const double rowWidth = m_digitCount * pitch * unit;
    const double left = width() - margin * unit - rowWidth;
    const double top = (height() - 2.0 * unit) / 2.0;

    struct Cell
    {
        quint8 segments = 0;
        bool point = false;
    };
    std::vector<Cell> cells(m_digitCount);
    const QString shown = text();
    int used = 0;
    for (QChar ch : shown)
        used += ch == u'.' ? 0 : 1;
    int index = m_digitCount - used - 1;
    for (QChar ch : shown) {
        if (ch == u'.') {
            if (index >= 0)
                cells[index].point = true;
            continue;
        }
        ++index;
        cells[index].segments = ch == u'-' ? minusSegments : digitSegments[ch.digitValue()];
    }

    // A stale number stays readable but dim and without its colour, so nobody takes it for live.
    QColor litColor = m_segmentColor;
    if (m_stale) {
        const int grey = qGray(m_segmentColor.rgb());
        litColor = QColor(grey, grey, grey);
        litColor.setAlphaF(0.4f);
    }
    QColor unlit = m_segmentColor;
    unlit.setAlphaF(0.08f);
    p.setPen(Qt::NoPen);
    const auto &shapes = segmentShapes();
    for (int i = 0; i < m_digitCount; ++i) {
        QTransform toCell;
        toCell.translate(left + i * pitch * unit + slant * 2.0 * unit, top);
        toCell.scale(unit, unit);
        toCell.shear(-slant, 0.0);
        for (int s = 0; s < 7; ++s) {
            const bool lit = cells[i].segments & (1 << s);
            if (!lit && !m_unlitShown)
                continue;
            p.setBrush(lit ? litColor : unlit);
            p.drawPolygon(toCell.map(shapes[s]));
        }
        if (cells[i].point || m_unlitShown) {
            p.setBrush(cells[i].point ? litColor : unlit);
            const QPointF dot = toCell.map(QPointF(1.0 + 0.28, 2.0 - thickness / 2.0));
            p.drawEllipse(dot, thickness * 0.6 * unit, thickness * 0.6 * unit);
        }
    }
}
