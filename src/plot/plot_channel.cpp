#include "plot/plot_channel.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
constexpr int kMeanScale = 64;

void addCompensated(double &sum, double &compensation, double y)
{
    const double next = sum + y;
    if (std::abs(sum) >= std::abs(y))
        compensation += (sum - next) + y;
    else
        compensation += (y - next) + sum;
    sum = next;
}

// Hands out the points of one sorted graph in order.
struct GraphCursor
{
    QSharedPointer<QCPGraphDataContainer> data;
    QCPGraphDataContainer::const_iterator at;

    explicit GraphCursor(QSharedPointer<QCPGraphDataContainer> d) : data(std::move(d)), at(data->constBegin())
    {
    }
    bool done() const { return at == data->constEnd(); }
};

} // namespace

PlotChannel::PlotChannel(QCPGraph *live, QCPGraph *loaded) : m_graph(live), m_loaded(loaded) {}

double PlotChannel::drawableLimit()
{
    // Both ends and the span between them stay below QCPRange::maxRange, also with a margin added.
    return QCPRange::maxRange * 0.4;
}

bool PlotChannel::owns(const QCPAbstractPlottable *plottable) const
{
    return plottable == m_graph || plottable == m_loaded;
}

void PlotChannel::account(double y)
{
    ++m_count;
    m_last = y;
    m_min = std::min(m_min, y);
    m_max = std::max(m_max, y);
    addCompensated(m_sum, m_compensation, y);
    addCompensated(m_scaledSum, m_scaledCompensation, std::ldexp(y, -kMeanScale));
}

void PlotChannel::addValue(double x, double y)
{
    if (!std::isfinite(x))
        return;
    if (!std::isfinite(y)) {
        addNull(x);
        return;
    }
    m_graph->data()->add(QCPGraphData(x, y));
    account(y);
}

void PlotChannel::addNull(double x)
{
    if (std::isfinite(x))
        m_graph->data()->add(QCPGraphData(x, kGap));
}

void PlotChannel::addEmpty(double x)
{
    if (!std::isfinite(x))
        return;
    m_emptyTimes.insert(std::upper_bound(m_emptyTimes.begin(), m_emptyTimes.end(), x), x);
    m_liveEmpties.append({m_graph->data()->size(), x});
}

void PlotChannel::addPoints(const QVector<PlotFile::Point> &points)
{
    QVector<QCPGraphData> drawn;
    drawn.reserve(points.size());
    m_loadedRows.reserve(m_loadedRows.size() + points.size());
    bool emptiesAdded = false;
    for (const PlotFile::Point &point : points) {
        if (!std::isfinite(point.x))
            continue;
        if (point.kind == PlotFile::PointKind::Empty) {
            m_emptyTimes.append(point.x);
            m_loadedRows.append({point.x, 0, PlotFile::PointKind::Empty});
            emptiesAdded = true;
        } else if (point.kind == PlotFile::PointKind::Value && std::isfinite(point.y)) {
            const double limit = drawableLimit();
            drawn.append(
                QCPGraphData(std::clamp(point.x, -limit, limit), std::clamp(point.y, -limit, limit)));
            m_loadedRows.append(point);
            account(point.y);
        } else {
            const double limit = drawableLimit();
            drawn.append(QCPGraphData(std::clamp(point.x, -limit, limit), kGap));
            m_loadedRows.append({point.x, 0, PlotFile::PointKind::Null});
        }
    }
    if (emptiesAdded)
        std::stable_sort(m_emptyTimes.begin(), m_emptyTimes.end());
    // One sort and merge for the whole file instead of one insertion per point.
    m_loaded->data()->add(drawn, false);
}

void PlotChannel::clear()
{
    for (QCPGraph *graph : {m_graph, m_loaded}) {
        graph->data()->clear();
        graph->data()->squeeze(true, true);
    }
    m_emptyTimes.clear();
    m_emptyTimes.squeeze();
    m_loadedRows.clear();
    m_loadedRows.squeeze();
    m_liveEmpties.clear();
    m_liveEmpties.squeeze();
    m_count = 0;
    m_last = 0;
    m_min = std::numeric_limits<double>::infinity();
    m_max = -std::numeric_limits<double>::infinity();
    m_sum = 0;
    m_compensation = 0;
    m_scaledSum = 0;
    m_scaledCompensation = 0;
}

bool PlotChannel::isShown() const
{
    return m_graph->visible();
}

void PlotChannel::setShown(bool shown)
{
    m_graph->setVisible(shown);
    m_loaded->setVisible(shown);
}

QString PlotChannel::title() const
{
    return m_graph->name();
}

void PlotChannel::setTitle(const QString &title)
{
    m_graph->setName(title);
    m_loaded->setName(title);
}

QColor PlotChannel::colour() const
{
    return m_graph->pen().color();
}

qsizetype PlotChannel::pointCount() const
{
    return m_graph->data()->size() + m_loaded->data()->size() + m_emptyTimes.size();
}

PlotChannel::Statistics PlotChannel::statistics() const
{
    Statistics s;
    s.count = m_count;
    if (m_count > 0) {
        s.last = m_last;
        s.min = m_min;
        s.max = m_max;
        s.mean = (m_sum + m_compensation) / double(m_count);
        if (!std::isfinite(s.mean))
            s.mean = std::ldexp((m_scaledSum + m_scaledCompensation) / double(m_count), kMeanScale);
    }
    return s;
}

bool PlotChannel::timeRange(double &first, double &last) const
{
    bool found = false;
    auto take = [&](double a, double b) {
        first = found ? std::min(first, a) : a;
        last = found ? std::max(last, b) : b;
        found = true;
    };
    for (const QCPGraph *graph : {m_graph, m_loaded}) {
        const QSharedPointer<QCPGraphDataContainer> data = graph->data();
        if (!data->isEmpty())
            take(data->constBegin()->key, (data->constEnd() - 1)->key);
    }
    if (!m_emptyTimes.isEmpty())
        take(m_emptyTimes.constFirst(), m_emptyTimes.constLast());
    return found;
}

bool PlotChannel::nearestPoint(double time, double &pointTime, double &value) const
{
    bool found = false;
    for (const QCPGraph *graph : {m_graph, m_loaded}) {
        const QSharedPointer<QCPGraphDataContainer> data = graph->data();
        if (data->isEmpty())
            continue;
        auto at = std::lower_bound(data->constBegin(), data->constEnd(), QCPGraphData::fromSortKey(time),
                                   qcpLessThanSortKey<QCPGraphData>);
        if (at == data->constEnd() || (at != data->constBegin() && time - (at - 1)->key < at->key - time))
            --at;
        if (!found || std::abs(at->key - time) < std::abs(pointTime - time)) {
            pointTime = at->key;
            value = at->value;
            found = true;
        }
    }
    return found;
}

PlotFile::ChannelSource PlotChannel::source() const
{
    return {title(), [rows = m_loadedRows, rowAt = qsizetype(0), live = GraphCursor(m_graph->data()),
                      liveAt = qsizetype(0), empties = m_liveEmpties,
                      emptyAt = qsizetype(0)](PlotFile::Point &point) mutable {
                if (rowAt < rows.size()) {
                    point = rows[rowAt++];
                    return true;
                }
                if (emptyAt < empties.size() && (empties[emptyAt].first <= liveAt || live.done())) {
                    point = {empties[emptyAt++].second, 0, PlotFile::PointKind::Empty};
                    return true;
                }
                if (live.done())
                    return false;
                const bool gap = std::isnan(live.at->value);
                point = {live.at->key, gap ? 0.0 : live.at->value,
                         gap ? PlotFile::PointKind::Null : PlotFile::PointKind::Value};
                ++live.at;
                ++liveAt;
                return true;
            }};
}
