#include "plot/plot_channel.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

PlotChannel::PlotChannel(QCPGraph *graph) : m_graph(graph) {}

void PlotChannel::account(double y)
{
    ++m_count;
    m_last = y;
    m_min = std::min(m_min, y);
    m_max = std::max(m_max, y);
    const double sum = m_sum + y;
    if (std::abs(m_sum) >= std::abs(y))
        m_compensation += (m_sum - sum) + y;
    else
        m_compensation += (y - sum) + m_sum;
    m_sum = sum;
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
    if (!std::isfinite(x))
        return;
    m_graph->data()->add(QCPGraphData(x, std::numeric_limits<double>::quiet_NaN()));
}

void PlotChannel::addEmpty(double x)
{
    if (!std::isfinite(x))
        return;
    m_emptyTimes.insert(std::upper_bound(m_emptyTimes.begin(), m_emptyTimes.end(), x), x);
}

void PlotChannel::addPoints(const QVector<PlotFile::Point> &points)
{
    QVector<QCPGraphData> drawn;
    drawn.reserve(points.size());
    bool emptiesAdded = false;
    for (const PlotFile::Point &point : points) {
        if (!std::isfinite(point.x))
            continue;
        switch (point.kind) {
        case PlotFile::PointKind::Value:
            if (std::isfinite(point.y)) {
                drawn.append(QCPGraphData(point.x, point.y));
                account(point.y);
            } else {
                drawn.append(QCPGraphData(point.x, std::numeric_limits<double>::quiet_NaN()));
            }
            break;
        case PlotFile::PointKind::Null:
            drawn.append(QCPGraphData(point.x, std::numeric_limits<double>::quiet_NaN()));
            break;
        case PlotFile::PointKind::Empty:
            m_emptyTimes.append(point.x);
            emptiesAdded = true;
            break;
        }
    }
    if (emptiesAdded)
        std::stable_sort(m_emptyTimes.begin(), m_emptyTimes.end());
    // One sorted merge instead of one insertion per point.
    m_graph->data()->add(drawn, false);
}

void PlotChannel::clear()
{
    m_graph->data()->clear();
    m_graph->data()->squeeze(true, true);
    m_emptyTimes.clear();
    m_emptyTimes.squeeze();
    m_count = 0;
    m_last = 0;
    m_min = std::numeric_limits<double>::infinity();
    m_max = -std::numeric_limits<double>::infinity();
    m_sum = 0;
    m_compensation = 0;
}

bool PlotChannel::isShown() const
{
    return m_graph->visible();
}

void PlotChannel::setShown(bool shown)
{
    m_graph->setVisible(shown);
}

QString PlotChannel::title() const
{
    return m_graph->name();
}

void PlotChannel::setTitle(const QString &title)
{
    m_graph->setName(title);
}

QColor PlotChannel::colour() const
{
    return m_graph->pen().color();
}

qsizetype PlotChannel::pointCount() const
{
    return m_graph->data()->size() + m_emptyTimes.size();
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
    }
    return s;
}

bool PlotChannel::timeRange(double &first, double &last) const
{
    const QSharedPointer<QCPGraphDataContainer> data = m_graph->data();
    const bool haveDrawn = !data->isEmpty();
    const bool haveEmpty = !m_emptyTimes.isEmpty();
    if (!haveDrawn && !haveEmpty)
        return false;
    first = std::numeric_limits<double>::infinity();
    last = -std::numeric_limits<double>::infinity();
    if (haveDrawn) {
        first = data->constBegin()->key;
        last = (data->constEnd() - 1)->key;
    }
    if (haveEmpty) {
        first = std::min(first, m_emptyTimes.constFirst());
        last = std::max(last, m_emptyTimes.constLast());
    }
    return true;
}

PlotFile::ChannelSource PlotChannel::source() const
{
    const QSharedPointer<QCPGraphDataContainer> data = m_graph->data();
    // Drawn points and empty points merged by time; at equal times the drawn point comes first.
    return {title(), [data, empties = m_emptyTimes, drawnAt = data->constBegin(),
                      emptyAt = qsizetype(0)](PlotFile::Point &point) mutable {
                const bool drawnLeft = drawnAt != data->constEnd();
                const bool emptyLeft = emptyAt < empties.size();
                if (!drawnLeft && !emptyLeft)
                    return false;
                if (drawnLeft && (!emptyLeft || drawnAt->key <= empties[emptyAt])) {
                    point.x = drawnAt->key;
                    point.y = drawnAt->value;
                    point.kind =
                        std::isnan(drawnAt->value) ? PlotFile::PointKind::Null : PlotFile::PointKind::Value;
                    ++drawnAt;
                } else {
                    point = {empties[emptyAt++], 0, PlotFile::PointKind::Empty};
                }
                return true;
            }};
}
