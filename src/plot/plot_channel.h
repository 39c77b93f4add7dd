#pragma once
// One channel of a trend plot.
//
// Its live points are a view on a column of the run's SampleStore: the samples from the view's first
// index on (Clear moves that index past the newest sample; the store itself keeps everything for the
// other plots), each at (sample time - origin) seconds (or another key, see setSource()). Nothing is
// copied per sample: before each draw the channel hands its graph only what the visible time range
// needs, the raw samples when they are few, else for every pixel column the minimum and maximum of the
// samples under it (from the store's envelopes), so a redraw costs the same after a minute or a week.
//
// The figures the legend and the axis tracking need are running values, brought up to date from the
// store as new samples come (sync()), so nothing walks a day's worth of samples per redraw.
//
// Points loaded from a file go to a second graph with the same pen, kept as ordinary QCustomPlot data:
// a file may hold times in any order and beyond the live clock. The loaded rows are also kept in their
// own order, so a file loaded and saved again comes out byte for byte.
//
// Gaps: a sample that is not a number is a gap in the store, which breaks the drawn line. Null and empty
// points added by hand (addNull, addEmpty) are kept beside the view with their place among the samples;
// a null breaks the line at its time, an empty point is not drawn at all.
//
// A saved plot file lists the loaded rows as they were read, file after file, then the live points in
// the order they came, read straight from the store.

#include "plot/plot_file.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <limits>
#include <memory>
#include <optional>

#include <qcustomplot.h>

class PlotChannel;
class SampleStore;

// The graph of a channel's live points: its data are refilled from the store for the visible range
// right before it is drawn.
class StoreGraph : public QCPGraph
{
public:
    StoreGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}
    void setChannel(const PlotChannel *channel) { m_channel = channel; }
    // Loads the points for the key axis' current range and pixel width into the graph's data.
    void fillForView();

protected:
    void draw(QCPPainter *painter) override;

private:
    const PlotChannel *m_channel = nullptr;
};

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

    // `live` draws the store's samples, `loaded` the points of plot files; both belong to the plot.
    PlotChannel(StoreGraph *live, QCPGraph *loaded);

    // The largest magnitude an axis of the plot reaches (QCustomPlot refuses wider ranges). A loaded
    // value beyond it (a file may hold 1E308) is drawn at it; its row, the legend and the saved file
    // keep the value itself. Live samples are single-precision readings, far below it.
    static double drawableLimit();

    bool owns(const QCPAbstractPlottable *plottable) const;
    // The axis the channel's values are drawn against.
    QCPAxis *valueAxis() const { return m_graph->valueAxis(); }

    // The live points: `column` of `store`, every sample it holds or will hold. A point's key is
    // (sample time - originMs) / unitsPerKey: seconds for a store kept in milliseconds (the default);
    // a plot keyed by something else that only grows (a discharged capacity) stores it in whole units
    // of its own. Without an origin, the time of the store's first sample.
    static constexpr double kMsPerSecond = 1000.0;
    void setSource(std::shared_ptr<const SampleStore> store, int column, std::optional<qint64> originMs,
                   double unitsPerKey = kMsPerSecond);
    const SampleStore *store() const { return m_store.get(); }
    // Folds the samples the store gained since the last call into the running figures.
    void sync() const;

    // Hand-made gaps among the live points; a non-finite time cannot be placed and is dropped.
    void addNull(double x);
    void addEmpty(double x);
    // Adds points in any order (a loaded file).
    void addPoints(const QVector<PlotFile::Point> &points);
    // The same in two halves: the pure work (any thread), then the adding (the plot's thread), so a
    // file of millions of points is made ready on a worker and added in a moment.
    struct Prepared
    {
        QSharedPointer<QCPGraphDataContainer> drawn; // sorted by time, taken over whole when it can
        QVector<PlotFile::Point> rows;
        // The legend's figures of the values, in the order read.
        qsizetype count = 0;
        double last = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        double sum = 0, compensation = 0, scaledSum = 0, scaledCompensation = 0;
        qsizetype empties = 0;
        double emptyFirst = 0;
        double emptyLast = 0;
        // Made beside the file's own points when the file is added to what the channel held: the
        // channel's points (and rows) as they were then, and the two merged. Taken over whole when
        // the channel still holds exactly those.
        QSharedPointer<QCPGraphDataContainer> base;
        QSharedPointer<QCPGraphDataContainer> merged;
        QVector<PlotFile::Point> baseRows;
        QVector<PlotFile::Point> mergedRows;
        bool rowsMerged = false;
    };
    static Prepared prepare(const QVector<PlotFile::Point> &points);
    // What the channel holds of loaded files, for a worker to merge a file with; the channel never
    // changes these points in place (an empty channel gets a new container), so a worker may read them.
    struct Loaded
    {
        QSharedPointer<QCPGraphDataContainer> drawn;
        QVector<PlotFile::Point> rows;
    };
    Loaded loaded() const;
    // On a worker: merges `prepared` with what the channel held.
    static void mergeWith(Prepared &prepared, const Loaded &held);
    // Takes what it keeps out of `prepared`; the rest (points superseded by a merge) stays there, for
    // the caller to let go of where freeing a day of points does not hold the window.
    void addPrepared(Prepared &prepared);
    // Empties the channel: its view starts after the store's newest sample; the time scale stays.
    void clear();

    // Shown: drawn and listed in the legend.
    bool isShown() const;
    void setShown(bool shown);

    QString title() const;
    void setTitle(const QString &title);
    QColor colour() const;

    // All points, gaps included.
    qsizetype pointCount() const;
    bool hasValues() const { return statistics().count > 0; }
    Statistics statistics() const;
    // Smallest and largest time of any point; false when the channel is empty.
    bool timeRange(double &first, double &last) const;
    // The drawn point (value or gap) nearest to `time`; false when there is none. `value` is NaN for a
    // gap. Live points are read from the store: a raw sample, never an envelope point.
    bool nearestPoint(double time, double &pointTime, double &value) const;

    // The live points to draw for times [from, to] over `columns` pixel columns, sorted by time: every
    // sample when there are at most two per column, else for each column holding samples its minimum
    // and maximum (and a gap point when it holds a gap), exactly those of the raw samples under it;
    // plus the nearest sample on either side of the range, so the line runs to the edges.
    QVector<QCPGraphData> drawnPoints(double from, double to, int columns) const;

    // The points as they were added, gaps included, for writing a plot file: the loaded rows, then the
    // live points. The samples the store gains while the source is in use are not part of it.
    PlotFile::ChannelSource source() const;

private:
    struct HandPoint
    {
        qsizetype before; // how many store samples came before it
        double x;
        PlotFile::PointKind kind;
    };

    void account(double y) const;
    void resetFigures();
    qint64 originMs() const;
    double keyOf(qsizetype index) const;
    qsizetype liveCount() const;

    StoreGraph *m_graph;
    QCPGraph *m_loaded;
    std::shared_ptr<const SampleStore> m_store;
    int m_column = 0;
    std::optional<qint64> m_origin;
    double m_unitsPerKey = kMsPerSecond;
    qsizetype m_first = 0; // the view's first sample

    QVector<HandPoint> m_handPoints; // in the order they were added
    QVector<PlotFile::Point> m_loadedRows;
    qsizetype m_loadedEmpties = 0;
    double m_loadedEmptyFirst = 0;
    double m_loadedEmptyLast = 0;

    // Running figures over loaded values and the view's samples up to m_synced.
    mutable qsizetype m_synced = 0;
    mutable qsizetype m_count = 0;
    mutable double m_last = 0;
    mutable double m_min = std::numeric_limits<double>::infinity();
    mutable double m_max = -std::numeric_limits<double>::infinity();
    // Neumaier-compensated sum, so the mean of a day of samples keeps its digits.
    mutable double m_sum = 0;
    mutable double m_compensation = 0;
    // The same sum of the values scaled down by 2^64, for the mean when values near the largest
    // double (a loaded file) make the plain sum overflow.
    mutable double m_scaledSum = 0;
    mutable double m_scaledCompensation = 0;
};
