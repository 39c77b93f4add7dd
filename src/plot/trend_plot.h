#pragma once
// A trend plot that keeps every point of a long run: channels over a shared key axis (time, or the
// capacity of a battery discharge), each on a value axis of its own choosing (the left one unless
// told), a statistics legend, three measuring cursors, and the actions of an instrument plot's toolbar
// (zoom in and out by a fixed factor, box zoom, zoom to fit, resume tracking, scroll or zoom mode for
// the mouse). Zooming, scrolling and fitting act on the key axis and on every value axis in use.
//
// While tracking, the time axis follows the newest point with a fixed span (smooth scrolling) and the
// value axis keeps its start range until the data leave it, then spans the data's minimum to maximum,
// taken from the channels' running figures; a plot with a rule of its own sets it with setTracker().
// Any zoom or scroll by the operator stops tracking until resumeTracking(). Samples only mark the plot
// dirty: a timer redraws it at most ~30 times a second (or as set), and not at all while it is hidden.

#include "plot/plot_channel.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <qcustomplot.h>

class PlotCursors;
class QPrinter;
class StatsLegend;

class TrendPlot : public QCustomPlot
{
    Q_OBJECT

public:
    enum class AxesMode { Scroll, Zoom };

    static constexpr double kZoomFactor = 2.0;
    static constexpr int kRefreshIntervalMs = 33;

    explicit TrendPlot(QWidget *parent = nullptr);
    ~TrendPlot() override;

    // `valueAxis`: yAxis (the default) or yAxis2, which is then shown.
    PlotChannel &addChannel(const QString &objectName, const QColor &colour, QCPAxis *valueAxis = nullptr);
    int channelCount() const { return int(m_channels.size()); }
    PlotChannel &channel(int index) { return *m_channels.at(std::size_t(index)); }
    const PlotChannel &channel(int index) const { return *m_channels.at(std::size_t(index)); }
    // Drawn and listed in the legend.
    void setChannelShown(int index, bool shown);

    // The channel marked as selected (bold in the legend); -1 for none.
    void setSelectedChannel(int index);
    int selectedChannel() const { return m_selected; }

    void setTitle(const QString &title);
    QString title() const;
    StatsLegend &statsLegend() { return *m_legend; }
    PlotCursors &cursors() { return *m_cursors; }

    void setTimeTracking(double designMinimum, double span);
    void setValueTracking(double designMinimum, double span);
    // Replaces the time and value rule: while tracking, `tracker` sets the axes' ranges before every
    // redraw, and its changes do not count as the operator's.
    void setTracker(std::function<void()> tracker) { m_tracker = std::move(tracker); }
    bool isTracking() const { return m_tracking; }
    // The value axes the channels use, the left one first.
    const QList<QCPAxis *> &valueAxes() const { return m_valueAxes; }

    // Toolbar actions.
    void zoomIn();
    void zoomOut();
    void setBoxZoom(bool on);
    bool boxZoom() const { return m_boxZoom; }
    void zoomToFit();
    void resumeTracking();
    void setAxesMode(AxesMode mode);
    AxesMode axesMode() const { return m_axesMode; }

    // The shortest time between two redraws that samples cause (kRefreshIntervalMs unless set).
    void setRefreshInterval(int ms) { m_refreshTimer.setInterval(ms); }

    // Call after adding or removing points or changing what is shown: schedules a redraw, or one at
    // the next showing while the plot is hidden.
    void scheduleRefresh();
    // Brings the axes up to date and redraws now.
    void refresh(QCustomPlot::RefreshPriority priority = QCustomPlot::rpQueuedReplot);

    // Plot files (*.plt): column pair j is channel j. The file is read completely first, so a refused
    // file changes nothing; `Replace` empties the channels before adding what was read. False with the
    // reason in `error`.
    enum class FileLoad { Add, Replace };
    bool loadPlotFile(const QString &path, FileLoad how, QString *error = nullptr);
    // Every channel, hidden ones included, in channel order, with the system's decimal separator.
    bool savePlotFile(const QString &path, QString *error = nullptr);

    // The same two in halves, for a worker thread: what a save writes, taken now and readable from
    // any thread while the plot goes on; a file read and made ready on any thread, then added here.
    QList<PlotFile::ChannelSource> plotFileSources() const;
    struct LoadedFile
    {
        QVector<PlotChannel::Prepared> channels;
    };
    // `addTo`: what the channels held when the file is to be added to them (loadedChannels()); the
    // file's points are then merged with those here, on the reader's thread, too.
    static bool readPlotFile(const QString &path, int channelCount, LoadedFile &out, QString *error,
                             const PlotFile::ReadProgress &progress = {},
                             const QVector<PlotChannel::Loaded> &addTo = {});
    QVector<PlotChannel::Loaded> loadedChannels() const;
    void addLoadedFile(LoadedFile file, FileLoad how);

    // BMP unless the name ends in .png; the file is replaced atomically.
    bool savePicture(const QString &path, QString *error = nullptr);
    // The plot scaled to the printer's page, keeping its proportions.
    bool print(QPrinter &printer);

signals:
    void channelClicked(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyTracking();
    void setRangesQuietly(const QCPRange &time, const QCPRange &value);
    void onRangeChanged();
    void onPlottableClick(QCPAbstractPlottable *plottable);
    void updateInteractions();
    // Over the shown channels; false when they hold nothing.
    bool shownTimeRange(double &first, double &last) const;
    bool shownValueRange(const QCPAxis *axis, double &min, double &max) const;

    std::vector<std::unique_ptr<PlotChannel>> m_channels;
    QCPTextElement *m_title = nullptr;
    StatsLegend *m_legend = nullptr;
    PlotCursors *m_cursors = nullptr;
    QTimer m_refreshTimer;
    QList<QCPAxis *> m_valueAxes;
    std::function<void()> m_tracker;

    bool m_tracking = true;
    bool m_settingRange = false;
    double m_timeDesignMinimum = 0;
    double m_timeSpan = 100;
    double m_valueDesignMinimum = 0;
    double m_valueSpan = 100;

    AxesMode m_axesMode = AxesMode::Scroll;
    bool m_boxZoom = false;
    int m_selected = -1;

    // Dragging in zoom mode.
    bool m_zoomDragging = false;
    QPointF m_zoomDragStart;
    QCPRange m_zoomStartTime;
    QList<QCPRange> m_zoomStartValues; // one per value axis
};
