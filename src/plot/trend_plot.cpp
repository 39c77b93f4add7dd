#include "plot/trend_plot.h"

#include "common/part_file.h"

#include "plot/plot_channel.h"
#include "plot/plot_cursors.h"
#include "plot/plot_log.h"
#include "plot/stats_legend.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {
const QColor kPlotBackground(4, 100, 176);
const QColor kAxisColour(Qt::white);
const QColor kGridColour(150, 150, 150);
constexpr int kLegendRows = 3;
constexpr double kValueMargin = 0.05; // of the span, above and below the data when the data set the range

// Ends beyond what an axis reaches are taken in to it first, so that neither the span nor the margin
// overflows and the axis accepts the range (QCustomPlot keeps the old range for one it refuses).
void takeIntoReach(double &min, double &max)
{
    const double limit = PlotChannel::drawableLimit();
    min = std::clamp(min, -limit, limit);
    max = std::clamp(max, -limit, limit);
}

QCPRange paddedRange(double min, double max)
{
    takeIntoReach(min, max);
    double pad = (max - min) * kValueMargin;
    if (pad <= 0)
        pad = std::max(std::abs(max) * 0.1, 1.0);
    return {min - pad, max + pad};
}

QCPRange fittedRange(double first, double last)
{
    takeIntoReach(first, last);
    if (first < last)
        return {first, last};
    // One second either side of a single time, where a second still tells apart.
    return first - 1 < first ? QCPRange(first - 1, last + 1) : paddedRange(first, last);
}
} // namespace

TrendPlot::TrendPlot(QWidget *parent) : QCustomPlot(parent)
{
    setBackground(kPlotBackground);
    axisRect()->setBackground(Qt::black);
    setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    legend->setVisible(false);

    for (QCPAxis *axis : {xAxis, yAxis, yAxis2}) {
        axis->setBasePen(QPen(kAxisColour));
        axis->setTickPen(QPen(kAxisColour));
        axis->setSubTickPen(QPen(kAxisColour));
        axis->setTickLabelColor(kAxisColour);
        axis->setLabelColor(kAxisColour);
        axis->grid()->setPen(QPen(kGridColour, 0, Qt::DotLine));
        connect(axis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &TrendPlot::onRangeChanged);
    }
    // The second value axis draws no grid of its own: two grids over one view read as noise.
    yAxis2->grid()->setVisible(false);
    xAxis->setObjectName(QStringLiteral("X-Axis 1"));
    yAxis->setObjectName(QStringLiteral("Y-Axis 1"));
    yAxis2->setObjectName(QStringLiteral("Y-Axis 2"));
    m_valueAxes = {yAxis};

    plotLayout()->insertRow(0);
    m_title = new QCPTextElement(this, QString(), QFont(font().family(), 11, QFont::Bold));
    m_title->setTextColor(kAxisColour);
    plotLayout()->addElement(0, 0, m_title);
    m_legend = new StatsLegend(this, kLegendRows);
    m_legend->setObjectName(QStringLiteral("Legend 1"));
    plotLayout()->addElement(2, 0, m_legend);
    plotLayout()->setRowSpacing(2);

    m_cursors = new PlotCursors(this);

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this]() { refresh(); });
    connect(this, &QCustomPlot::plottableClick, this, &TrendPlot::onPlottableClick);
    connect(selectionRect(), &QCPSelectionRect::accepted, this, [this]() { m_tracking = false; });

    setTimeTracking(0, 100);
    setValueTracking(0, 100);
    updateInteractions();
}

TrendPlot::~TrendPlot() = default;

PlotChannel &TrendPlot::addChannel(const QString &objectName, const QColor &colour, QCPAxis *valueAxis)
{
    if (valueAxis != yAxis2)
        valueAxis = yAxis;
    if (!m_valueAxes.contains(valueAxis)) {
        valueAxis->setVisible(true);
        m_valueAxes.append(valueAxis);
        updateInteractions();
    }
    auto style = [&colour](QCPGraph *graph, const QString &name) {
        graph->setObjectName(name);
        graph->setPen(QPen(colour, 1));
        graph->setSelectable(QCP::stWhole);
    };
    // The live graph is handed at most a few points per pixel column, so QCustomPlot's own thinning
    // has nothing to do; loaded files are drawn as they are, thinned by QCustomPlot.
    auto *live = new StoreGraph(xAxis, valueAxis);
    style(live, objectName);
    live->setAdaptiveSampling(false);
    QCPGraph *loaded = addGraph(xAxis, valueAxis);
    style(loaded, objectName + QStringLiteral(" loaded"));
    loaded->setAdaptiveSampling(true);
    m_channels.push_back(std::make_unique<PlotChannel>(live, loaded));

    QList<const PlotChannel *> listed;
    for (const auto &channel : m_channels)
        listed.append(channel.get());
    m_legend->setChannels(listed);
    return *m_channels.back();
}

void TrendPlot::setChannelShown(int index, bool shown)
{
    channel(index).setShown(shown);
    scheduleRefresh();
}

void TrendPlot::setSelectedChannel(int index)
{
    m_selected = index;
    m_legend->setSelectedChannel(index);
    scheduleRefresh();
}

void TrendPlot::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString TrendPlot::title() const
{
    return m_title->text();
}

void TrendPlot::setTimeTracking(double designMinimum, double span)
{
    m_timeDesignMinimum = designMinimum;
    m_timeSpan = span;
    setRangesQuietly(QCPRange(designMinimum, designMinimum + span), yAxis->range());
}

void TrendPlot::setValueTracking(double designMinimum, double span)
{
    m_valueDesignMinimum = designMinimum;
    m_valueSpan = span;
    setRangesQuietly(xAxis->range(), QCPRange(designMinimum, designMinimum + span));
}

void TrendPlot::setRangesQuietly(const QCPRange &time, const QCPRange &value)
{
    m_settingRange = true;
    xAxis->setRange(time);
    yAxis->setRange(value);
    m_settingRange = false;
}

void TrendPlot::onRangeChanged()
{
    // A range we did not set ourselves was set by the operator: stop following the data.
    if (!m_settingRange)
        m_tracking = false;
}

bool TrendPlot::shownTimeRange(double &first, double &last) const
{
    bool found = false;
    for (const auto &channel : m_channels) {
        double a = 0;
        double b = 0;
        if (channel->isShown() && channel->timeRange(a, b)) {
            first = found ? std::min(first, a) : a;
            last = found ? std::max(last, b) : b;
            found = true;
        }
    }
    return found;
}

bool TrendPlot::shownValueRange(const QCPAxis *axis, double &min, double &max) const
{
    bool found = false;
    for (const auto &channel : m_channels) {
        if (!channel->isShown() || !channel->hasValues() || channel->valueAxis() != axis)
            continue;
        const PlotChannel::Statistics s = channel->statistics();
        min = found ? std::min(min, s.min) : s.min;
        max = found ? std::max(max, s.max) : s.max;
        found = true;
    }
    return found;
}

void TrendPlot::applyTracking()
{
    if (!m_tracking)
        return;
    if (m_tracker) {
        const QScopedValueRollback quiet(m_settingRange, true);
        m_tracker();
        return;
    }
    QCPRange time(m_timeDesignMinimum, m_timeDesignMinimum + m_timeSpan);
    double first = 0;
    double last = 0;
    if (shownTimeRange(first, last) && last > time.upper)
        time = QCPRange(last - m_timeSpan, last);

    QCPRange value(m_valueDesignMinimum, m_valueDesignMinimum + m_valueSpan);
    double min = 0;
    double max = 0;
    if (shownValueRange(yAxis, min, max) && (min < value.lower || max > value.upper))
        value = paddedRange(min, max);
    setRangesQuietly(time, value);
}

void TrendPlot::scheduleRefresh()
{
    // A hidden plot is brought up to date when it is shown.
    if (isVisible() && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void TrendPlot::refresh(QCustomPlot::RefreshPriority priority)
{
    applyTracking();
    replot(priority);
}

void TrendPlot::showEvent(QShowEvent *event)
{
    QCustomPlot::showEvent(event);
    refresh();
}

void TrendPlot::zoomIn()
{
    m_tracking = false;
    xAxis->scaleRange(1.0 / kZoomFactor);
    for (QCPAxis *axis : std::as_const(m_valueAxes))
        axis->scaleRange(1.0 / kZoomFactor);
    scheduleRefresh();
}

void TrendPlot::zoomOut()
{
    m_tracking = false;
    xAxis->scaleRange(kZoomFactor);
    for (QCPAxis *axis : std::as_const(m_valueAxes))
        axis->scaleRange(kZoomFactor);
    scheduleRefresh();
}

void TrendPlot::zoomToFit()
{
    double first = 0;
    double last = 0;
    bool fitted = false;
    if (shownTimeRange(first, last)) {
        m_tracking = false;
        xAxis->setRange(fittedRange(first, last));
        fitted = true;
    }
    // Each value axis fits the channels drawn on it; an axis whose channels hold nothing stays.
    for (QCPAxis *axis : std::as_const(m_valueAxes)) {
        double min = 0;
        double max = 0;
        if (shownValueRange(axis, min, max)) {
            m_tracking = false;
            axis->setRange(min < max ? fittedRange(min, max) : paddedRange(min, max));
            fitted = true;
        }
    }
    if (fitted)
        scheduleRefresh();
}

void TrendPlot::resumeTracking()
{
    m_tracking = true;
    scheduleRefresh();
}

void TrendPlot::setBoxZoom(bool on)
{
    m_boxZoom = on;
    updateInteractions();
}

void TrendPlot::setAxesMode(AxesMode mode)
{
    m_axesMode = mode;
    updateInteractions();
}

void TrendPlot::updateInteractions()
{
    // Scroll mode drags the view; zoom mode zooms it while dragging up or down. The wheel zooms in both.
    QCP::Interactions interactions = QCP::iRangeZoom;
    if (m_axesMode == AxesMode::Scroll)
        interactions |= QCP::iRangeDrag;
    setInteractions(interactions);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeDragAxes({xAxis}, m_valueAxes);
    axisRect()->setRangeZoomAxes({xAxis}, m_valueAxes);
    setSelectionRectMode(m_boxZoom ? QCP::srmZoom : QCP::srmNone);
}

void TrendPlot::onPlottableClick(QCPAbstractPlottable *plottable)
{
    for (int i = 0; i < channelCount(); ++i) {
        if (channel(i).owns(plottable)) {
            emit channelClicked(i);
            return;
        }
    }
}

void TrendPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_cursors->mousePress(event->position())) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_axesMode == AxesMode::Zoom && !m_boxZoom &&
        axisRect()->rect().contains(event->position().toPoint())) {
        m_zoomDragging = true;
        m_zoomDragStart = event->position();
        m_zoomStartTime = xAxis->range();
        m_zoomStartValues.clear();
        for (const QCPAxis *axis : std::as_const(m_valueAxes))
            m_zoomStartValues.append(axis->range());
    }
    QCustomPlot::mousePressEvent(event);
}

void TrendPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (m_cursors->mouseMove(event->position())) {
        event->accept();
        return;
    }
    if (m_zoomDragging) {
        // Dragging up zooms in, down zooms out, about the point where the drag began.
        const double factor = std::pow(kZoomFactor, (event->position().y() - m_zoomDragStart.y()) / 100.0);
        // Each axis zooms about the coordinate it had under the point where the drag began.
        auto zoomed = [factor](const QCPRange &start, double centre) {
            return QCPRange(centre + (start.lower - centre) * factor,
                            centre + (start.upper - centre) * factor);
        };
        auto centreOf = [](const QCPRange &start, double fraction) {
            return start.lower + fraction * start.size();
        };
        const QRect r = axisRect()->rect();
        const double across = (m_zoomDragStart.x() - r.left()) / std::max(1, r.width());
        const double down = 1.0 - (m_zoomDragStart.y() - r.top()) / std::max(1, r.height());
        xAxis->setRange(zoomed(m_zoomStartTime, centreOf(m_zoomStartTime, across)));
        for (int a = 0; a < m_valueAxes.size() && a < m_zoomStartValues.size(); ++a) {
            const QCPRange &start = m_zoomStartValues[a];
            m_valueAxes[a]->setRange(zoomed(start, centreOf(start, down)));
        }
        scheduleRefresh();
    }
    QCustomPlot::mouseMoveEvent(event);
}

void TrendPlot::mouseReleaseEvent(QMouseEvent *event)
{
    m_zoomDragging = false;
    if (m_cursors->mouseRelease()) {
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

bool TrendPlot::readPlotFile(const QString &path, int channelCount, LoadedFile &out, QString *error,
                             const PlotFile::ReadProgress &progress,
                             const QVector<PlotChannel::Loaded> &addTo)
{
    PlotFile::ReadResult result = PlotFile::read(path, channelCount, progress);
    if (!result.ok) {
        if (error)
            *error = result.error;
        return false;
    }
    out.channels.clear();
    for (const QVector<PlotFile::Point> &points : std::as_const(result.contents.channels)) {
        out.channels.append(PlotChannel::prepare(points));
        if (out.channels.size() <= addTo.size())
            PlotChannel::mergeWith(out.channels.last(), addTo.at(out.channels.size() - 1));
    }
    return true;
}

QVector<PlotChannel::Loaded> TrendPlot::loadedChannels() const
{
    QVector<PlotChannel::Loaded> out;
    for (int c = 0; c < channelCount(); ++c)
        out.append(channel(c).loaded());
    return out;
}

void TrendPlot::addLoadedFile(LoadedFile file, FileLoad how)
{
    for (int c = 0; c < channelCount() && c < file.channels.size(); ++c) {
        if (how == FileLoad::Replace)
            channel(c).clear();
        channel(c).addPrepared(file.channels[c]);
    }
    // What was merged away (a day of points is hundreds of megabytes) is freed on a worker.
    QThreadPool::globalInstance()->start([leftover = std::move(file)]() mutable { leftover = {}; });
    scheduleRefresh();
}

bool TrendPlot::loadPlotFile(const QString &path, FileLoad how, QString *error)
{
    LoadedFile file;
    if (!readPlotFile(path, channelCount(), file, error))
        return false;
    addLoadedFile(std::move(file), how);
    return true;
}

QList<PlotFile::ChannelSource> TrendPlot::plotFileSources() const
{
    QList<PlotFile::ChannelSource> sources;
    for (int c = 0; c < channelCount(); ++c)
        sources.append(channel(c).source());
    return sources;
}

bool TrendPlot::savePlotFile(const QString &path, QString *error)
{
    return PlotFile::write(path, plotFileSources(), QLocale::system().decimalPoint(), error);
}

bool TrendPlot::savePicture(const QString &path, QString *error)
{
    const bool png = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    applyTracking();
    const QPixmap picture = toPixmap(width(), height());
    partfile::PartFile file(path);
    QString why;
    if (!file.open(&why)) {
        // why says it
    } else if (!picture.save(&file.device(), png ? "PNG" : "BMP")) {
        why = QStringLiteral("the picture could not be encoded");
    } else {
        file.commit(&why);
    }
    if (!why.isEmpty()) {
        qCWarning(lcPlot) << "could not save picture" << path << ":" << why;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

bool TrendPlot::print(QPrinter &printer)
{
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcPlot) << "the printer could not be started";
        return false;
    }
    applyTracking();
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = std::min(page.width() / std::max(1, width()), page.height() / std::max(1, height()));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    toPainter(&painter, width(), height());
    return painter.end();
}
