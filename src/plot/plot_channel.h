#pragma once
// One channel of a trend plot: its points live in a QCPGraph (16 bytes a point, sorted by time), and
// the figures the legend and the axis tracking need are kept as running values, so nothing ever walks
// a day's worth of points per sample.
//
// Live samples arrive in time order and are appended at the end of one graph. Points loaded from a file
// go to a second graph with the same pen: a file recorded in a longer session may hold times beyond
// the live clock, and mixing them into the live graph would turn every later sample into an insertion
// in the middle of millions of points.
//
// Gaps: a null point is stored as a NaN value, which the graph draws as a break in the line. Empty
// points are not drawn at all (the line joins their neighbours), so they stay out of the graphs; they
// are rare (they come from loaded files) and matter only when saving.
//
// A saved plot file lists the loaded rows as they were read, file after file, then the live points in
// the order they came, so a file loaded and saved again comes out byte for byte. The graphs hold their
// points sorted by time, so the loaded rows are also kept in their own order (24 bytes a loaded point
// beside the graph's 16); live points arrive in time order, and the graph's order is theirs.

#include "plot/plot_file.h"

#include <QColor>
#include <QPair>
#include <QString>
#include <QVector>

#include <limits>

class QCPAbstractPlottable;
class QCPGraph;

class PlotChannel
{
public:
    struct Statistics
    {
        qsizetype count = 0; // values only; gaps do not count
        double last = 0;     // the value added most recently
        double min = 0;
        double max = 0;
        double mean = 0;
    };

    // `live` takes the samples, `loaded` the points of plot files; both belong to the plot.
    PlotChannel(QCPGraph *live, QCPGraph *loaded);

    // The largest magnitude an axis of the plot reaches (QCustomPlot refuses wider ranges). A loaded
    // value beyond it (a file may hold 1E308) is drawn at it; its row, the legend and the saved file
    // keep the value itself. Live samples are single-precision readings, far below it.
    static double drawableLimit();

    bool owns(const QCPAbstractPlottable *plottable) const;

    // A non-finite value is stored as a gap; a non-finite time cannot be placed and is dropped.
    void addValue(double x, double y);
    void addNull(double x);
    void addEmpty(double x);
    // Adds points in any order (a loaded file).
    void addPoints(const QVector<PlotFile::Point> &points);
    void clear();

    // Shown: drawn and listed in the legend.
    bool isShown() const;
    void setShown(bool shown);

    QString title() const;
    void setTitle(const QString &title);
    QColor colour() const;

    // All points, gaps included.
    qsizetype pointCount() const;
    bool hasValues() const { return m_count > 0; }
    Statistics statistics() const;
    // Smallest and largest time of any point; false when the channel is empty.
    bool timeRange(double &first, double &last) const;
    // The drawn point (value or gap) nearest to `time`; false when there is none. `value` is NaN for a gap.
    bool nearestPoint(double time, double &pointTime, double &value) const;

    // The points as they were added, gaps included, for writing a plot file: the loaded rows, then the
    // live points. The channel must not change while the source is in use.
    PlotFile::ChannelSource source() const;

private:
    void account(double y);

    QCPGraph *m_graph;
    QCPGraph *m_loaded;
    QVector<double> m_emptyTimes; // sorted, loaded and live
    QVector<PlotFile::Point> m_loadedRows;
    // A live empty point: how many live graph points came before it, and its time.
    QVector<QPair<qsizetype, double>> m_liveEmpties;

    qsizetype m_count = 0;
    double m_last = 0;
    double m_min = std::numeric_limits<double>::infinity();
    double m_max = -std::numeric_limits<double>::infinity();
    // Neumaier-compensated sum, so the mean of a day of samples keeps its digits.
    double m_sum = 0;
    double m_compensation = 0;
    // The same sum of the values scaled down by 2^64, for the mean when values near the largest
    // double (a loaded file) make the plain sum overflow.
    double m_scaledSum = 0;
    double m_scaledCompensation = 0;
};
