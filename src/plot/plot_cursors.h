#pragma once
// The three measuring cursors of a trend plot, placed at fixed fractions of the data view so that they
// stay put while the plot scrolls and read what passes under them:
//   Cursor 1  ΔY: two horizontal lines, their values (on the value axis of its channel) and the
//             difference;
//   Cursor 2  ΔX: two vertical lines, their times and the difference;
//   Cursor 3  X-Y value: one vertical line and the value of its channel (or of every shown channel)
//             at the nearest point.
// Lines are dragged with the left mouse button.

#include <QObject>
#include <QPointF>
#include <QString>

#include <array>

class QCPAxis;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class TrendPlot;

class PlotCursors : public QObject
{
    Q_OBJECT

public:
    enum Cursor { DeltaY = 0, DeltaX = 1, XYValue = 2, CursorCount = 3 };
    static constexpr int kAllChannels = -1;

    explicit PlotCursors(TrendPlot *plot);

    void setVisible(Cursor cursor, bool visible);
    bool isVisible(Cursor cursor) const { return m_cursors[cursor].visible; }
    // The channel the cursor reads, or kAllChannels.
    void attach(Cursor cursor, int channel);
    int attachedChannel(Cursor cursor) const { return m_cursors[cursor].channel; }
    // Line positions as fractions of the data view, 0 at the left or top edge.
    void setPosition(Cursor cursor, int line, double fraction);
    double position(Cursor cursor, int line) const { return m_cursors[cursor].fraction[line]; }
    // The read-out as drawn next to the cursor.
    QString readout(Cursor cursor) const;

    void setDecimals(int timeDecimals, int valueDecimals);

    // Mouse handling, called by the plot before its own; true when a cursor took the event.
    bool mousePress(const QPointF &pos);
    bool mouseMove(const QPointF &pos);
    bool mouseRelease();

private:
    struct State
    {
        bool visible = false;
        int channel = kAllChannels;
        std::array<double, 2> fraction{0.3, 0.7};
        std::array<QCPItemStraightLine *, 2> lines{};
        QCPItemText *label = nullptr;
    };

    void update();
    int lineCount(Cursor cursor) const { return cursor == XYValue ? 1 : 2; }
    bool isVertical(Cursor cursor) const { return cursor != DeltaY; }
    void placeLine(Cursor cursor, int line);
    double timeAt(double fraction) const;
    double valueAt(Cursor cursor, double fraction) const;
    // The value axis a cursor attached to `channel` reads: the channel's, else the left one.
    QCPAxis *valueAxisOf(int channel) const;
    // The channel's point nearest to `time`; false when it has none. `value` may be NaN (a gap).
    bool nearestPoint(int channel, double time, double &pointTime, double &value) const;
    QString valueLine(int channel, double time) const;

    TrendPlot *m_plot;
    std::array<State, CursorCount> m_cursors;
    QCPItemTracer *m_tracer = nullptr;
    int m_timeDecimals = 3;
    int m_valueDecimals = 4;

    int m_dragCursor = -1;
    int m_dragLine = 0;
};
