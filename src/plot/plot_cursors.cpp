#include "plot/plot_cursors.h"

#include "plot/trend_plot.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kGrabDistance = 5.0;
const std::array<QColor, 3> kCursorColours{QColor(0, 255, 128), QColor(255, 160, 0), QColor(255, 255, 255)};
const std::array<const char *, 3> kCursorNames{"Cursor 1", "Cursor 2", "Cursor 3"};
} // namespace

PlotCursors::PlotCursors(TrendPlot *plot) : QObject(plot), m_plot(plot)
{
    m_cursors[XYValue].fraction = {0.5, 0.5};
    for (int c = 0; c < CursorCount; ++c) {
        const Cursor cursor = Cursor(c);
        State &state = m_cursors[c];
        for (int line = 0; line < lineCount(cursor); ++line) {
            auto *item = new QCPItemStraightLine(plot);
            item->setObjectName(QString::fromLatin1(kCursorNames[c]));
            item->setPen(QPen(kCursorColours[c], 1, Qt::DashLine));
            item->setSelectable(false);
            for (QCPItemPosition *p : {item->point1, item->point2}) {
                p->setType(QCPItemPosition::ptAxisRectRatio);
                p->setAxisRect(plot->axisRect());
            }
            state.lines[line] = item;
            placeLine(cursor, line);
        }
        state.label = new QCPItemText(plot);
        state.label->setObjectName(QString::fromLatin1(kCursorNames[c]));
        state.label->position->setType(QCPItemPosition::ptAxisRectRatio);
        state.label->position->setAxisRect(plot->axisRect());
        state.label->setColor(kCursorColours[c]);
        state.label->setBrush(QColor(0, 0, 0, 170));
        state.label->setPadding(QMargins(4, 2, 4, 2));
        state.label->setTextAlignment(Qt::AlignLeft);
        state.label->setSelectable(false);
    }
    m_tracer = new QCPItemTracer(plot);
    m_tracer->setStyle(QCPItemTracer::tsCircle);
    m_tracer->setSize(9);
    m_tracer->setPen(QPen(kCursorColours[XYValue], 1.5));
    m_tracer->setSelectable(false);
    for (int c = 0; c < CursorCount; ++c)
        setVisible(Cursor(c), false);
    connect(plot, &QCustomPlot::beforeReplot, this, &PlotCursors::update);
}

void PlotCursors::setVisible(Cursor cursor, bool visible)
{
    State &state = m_cursors[cursor];
    state.visible = visible;
    for (int line = 0; line < lineCount(cursor); ++line)
        state.lines[line]->setVisible(visible);
    state.label->setVisible(visible);
    if (cursor == XYValue)
        m_tracer->setVisible(visible);
    m_plot->scheduleRefresh();
}

void PlotCursors::attach(Cursor cursor, int channel)
{
    m_cursors[cursor].channel = channel;
    m_plot->scheduleRefresh();
}

void PlotCursors::setPosition(Cursor cursor, int line, double fraction)
{
    if (line < 0 || line >= lineCount(cursor) || !std::isfinite(fraction))
        return;
    m_cursors[cursor].fraction[line] = std::clamp(fraction, 0.0, 1.0);
    placeLine(cursor, line);
    m_plot->scheduleRefresh();
}

void PlotCursors::setDecimals(int timeDecimals, int valueDecimals)
{
    m_timeDecimals = timeDecimals;
    m_valueDecimals = valueDecimals;
}

void PlotCursors::placeLine(Cursor cursor, int line)
{
    const double f = m_cursors[cursor].fraction[line];
    QCPItemStraightLine *item = m_cursors[cursor].lines[line];
    if (isVertical(cursor)) {
        item->point1->setCoords(f, 0);
        item->point2->setCoords(f, 1);
    } else {
        item->point1->setCoords(0, f);
        item->point2->setCoords(1, f);
    }
}

// Both axes are linear; fractions run from the left and from the top of the data view.
double PlotCursors::timeAt(double fraction) const
{
    const QCPRange range = m_plot->xAxis->range();
    return range.lower + fraction * range.size();
}

double PlotCursors::valueAt(Cursor cursor, double fraction) const
{
    const QCPRange range = valueAxisOf(m_cursors[cursor].channel)->range();
    return range.upper - fraction * range.size();
}

QCPAxis *PlotCursors::valueAxisOf(int channel) const
{
    if (channel >= 0 && channel < m_plot->channelCount())
        return m_plot->channel(channel).valueAxis();
    return m_plot->yAxis;
}

bool PlotCursors::nearestPoint(int channel, double time, double &pointTime, double &value) const
{
    return channel >= 0 && channel < m_plot->channelCount() &&
           m_plot->channel(channel).nearestPoint(time, pointTime, value);
}

QString PlotCursors::valueLine(int channel, double time) const
{
    const QString title = m_plot->channel(channel).title();
    double pointTime = 0;
    double value = 0;
    if (!nearestPoint(channel, time, pointTime, value))
        return title + QStringLiteral(": -");
    const QString y =
        std::isnan(value) ? QStringLiteral("Null") : QString::number(value, 'f', m_valueDecimals);
    return QStringLiteral("%1: X=%2  Y=%3").arg(title, QString::number(pointTime, 'f', m_timeDecimals), y);
}

QString PlotCursors::readout(Cursor cursor) const
{
    const State &state = m_cursors[cursor];
    switch (cursor) {
    case DeltaY: {
        // Fractions run from the top, so the first line's value is the upper one when it lies above.
        const double a = valueAt(cursor, state.fraction[0]);
        const double b = valueAt(cursor, state.fraction[1]);
        return QStringLiteral("Y1=%1  Y2=%2  ΔY=%3")
            .arg(QString::number(a, 'f', m_valueDecimals), QString::number(b, 'f', m_valueDecimals),
                 QString::number(std::abs(a - b), 'f', m_valueDecimals));
    }
    case DeltaX: {
        const double a = timeAt(state.fraction[0]);
        const double b = timeAt(state.fraction[1]);
        return QStringLiteral("X1=%1  X2=%2  ΔX=%3")
            .arg(QString::number(a, 'f', m_timeDecimals), QString::number(b, 'f', m_timeDecimals),
                 QString::number(std::abs(a - b), 'f', m_timeDecimals));
    }
    case XYValue: {
        const double time = timeAt(state.fraction[0]);
        if (state.channel != kAllChannels)
            return valueLine(state.channel, time);
        QStringList lines;
        for (int c = 0; c < m_plot->channelCount(); ++c) {
            if (m_plot->channel(c).isShown())
                lines.append(valueLine(c, time));
        }
        return lines.join(QLatin1Char('\n'));
    }
    case CursorCount:
        break;
    }
    return {};
}

void PlotCursors::update()
{
    for (int c = 0; c < CursorCount; ++c) {
        const Cursor cursor = Cursor(c);
        State &state = m_cursors[c];
        if (!state.visible)
            continue;
        state.label->setText(readout(cursor));
        if (isVertical(cursor)) {
            const double f = std::max(state.fraction[0], lineCount(cursor) > 1 ? state.fraction[1] : 0.0);
            // Keep the read-out inside the view: right of the line, or left of it near the right edge.
            const bool leftOfLine = f > 0.7;
            state.label->position->setCoords(leftOfLine ? f - 0.005 : f + 0.005,
                                             cursor == XYValue ? 0.02 : 0.1);
            state.label->setPositionAlignment(Qt::AlignTop | (leftOfLine ? Qt::AlignRight : Qt::AlignLeft));
        } else {
            const double f = std::min(state.fraction[0], state.fraction[1]);
            const bool below = f < 0.08;
            state.label->position->setCoords(0.01, below ? f + 0.01 : f - 0.01);
            state.label->setPositionAlignment(Qt::AlignLeft | (below ? Qt::AlignTop : Qt::AlignBottom));
        }
    }

    const State &xy = m_cursors[XYValue];
    double pointTime = 0;
    double value = 0;
    const bool onPoint = xy.visible && xy.channel != kAllChannels && xy.channel < m_plot->channelCount() &&
                         m_plot->channel(xy.channel).isShown() &&
                         nearestPoint(xy.channel, timeAt(xy.fraction[0]), pointTime, value) &&
                         !std::isnan(value);
    m_tracer->setVisible(onPoint);
    if (onPoint) {
        m_tracer->position->setAxes(m_plot->xAxis, valueAxisOf(xy.channel));
        m_tracer->position->setCoords(pointTime, value);
    }
}

bool PlotCursors::mousePress(const QPointF &pos)
{
    const QRect r = m_plot->axisRect()->rect();
    if (!r.adjusted(-2, -2, 2, 2).contains(pos.toPoint()))
        return false;
    // The X-Y cursor is drawn last, so it is the one grabbed where lines cross.
    for (int c = CursorCount - 1; c >= 0; --c) {
        const Cursor cursor = Cursor(c);
        if (!m_cursors[c].visible)
            continue;
        for (int line = 0; line < lineCount(cursor); ++line) {
            const double f = m_cursors[c].fraction[line];
            const double distance = isVertical(cursor) ? std::abs(pos.x() - (r.left() + f * r.width()))
                                                       : std::abs(pos.y() - (r.top() + f * r.height()));
            if (distance <= kGrabDistance) {
                m_dragCursor = c;
                m_dragLine = line;
                return true;
            }
        }
    }
    return false;
}

bool PlotCursors::mouseMove(const QPointF &pos)
{
    if (m_dragCursor < 0)
        return false;
    const QRect r = m_plot->axisRect()->rect();
    const Cursor cursor = Cursor(m_dragCursor);
    const double f = isVertical(cursor) ? (pos.x() - r.left()) / std::max(1, r.width())
                                        : (pos.y() - r.top()) / std::max(1, r.height());
    setPosition(cursor, m_dragLine, f);
    return true;
}

bool PlotCursors::mouseRelease()
{
    if (m_dragCursor < 0)
        return false;
    m_dragCursor = -1;
    return true;
}
