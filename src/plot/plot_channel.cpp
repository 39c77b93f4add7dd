#include "plot/plot_channel.h"

#include "samples/sample_store.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
constexpr int kMeanScale = 64;
// Up to this many samples per pixel column are drawn as they are.
constexpr qsizetype kRawPerColumn = 2;

void addCompensated(double &sum, double &compensation, double y)
{
    const double next = sum + y;
    if (std::abs(sum) >= std::abs(y))
        compensation += (sum - next) + y;
    else
        compensation += (y - next) + sum;
    sum = next;
}

} // namespace

void StoreGraph::fillForView()
{
    if (!m_channel)
        return;
    const QCPAxis *keys = keyAxis();
    if (!keys)
        return;
    const QCPRange range = keys->range();
    const double pixels = std::abs(keys->coordToPixel(range.upper) - keys->coordToPixel(range.lower));
    const int columns = std::max(1, int(std::ceil(pixels)));
    mDataContainer->set(m_channel->drawnPoints(range.lower, range.upper, columns), true);
}

void StoreGraph::draw(QCPPainter *painter)
{
    fillForView();
    QCPGraph::draw(painter);
}

PlotChannel::PlotChannel(StoreGraph *live, QCPGraph *loaded) : m_graph(live), m_loaded(loaded)
{
    m_graph->setChannel(this);
}

double PlotChannel::drawableLimit()
{
    // Both ends and the span between them stay below QCPRange::maxRange, also with a margin added.
    return QCPRange::maxRange * 0.4;
}

bool PlotChannel::owns(const QCPAbstractPlottable *plottable) const
{
    return plottable == m_graph || plottable == m_loaded;
}

void PlotChannel::setSource(std::shared_ptr<const SampleStore> store, int column,
                            std::optional<qint64> originMs, double unitsPerKey)
{
    m_unitsPerKey = unitsPerKey > 0 && std::isfinite(unitsPerKey) ? unitsPerKey : kMsPerSecond;
    m_store = std::move(store);
    m_column = column;
    m_origin = originMs;
    m_first = 0;
    m_synced = 0;
    m_handPoints.clear();
    resetFigures();
    // The loaded values stay in the figures.
    for (const PlotFile::Point &point : std::as_const(m_loadedRows)) {
        if (point.kind == PlotFile::PointKind::Value)
            account(point.y);
    }
}

qint64 PlotChannel::originMs() const
{
    if (m_origin)
        return *m_origin;
    return m_store && m_store->size() > 0 ? m_store->time(0) : 0;
}

double PlotChannel::keyOf(qsizetype index) const
{
    return double(m_store->time(index) - originMs()) / m_unitsPerKey;
}

qsizetype PlotChannel::liveCount() const
{
    return m_store ? m_store->size() - m_first : 0;
}

void PlotChannel::account(double y) const
{
    ++m_count;
    m_last = y;
    m_min = std::min(m_min, y);
    m_max = std::max(m_max, y);
    addCompensated(m_sum, m_compensation, y);
    addCompensated(m_scaledSum, m_scaledCompensation, std::ldexp(y, -kMeanScale));
}

void PlotChannel::resetFigures()
{
    m_count = 0;
    m_last = 0;
    m_min = std::numeric_limits<double>::infinity();
    m_max = -std::numeric_limits<double>::infinity();
    m_sum = 0;
    m_compensation = 0;
    m_scaledSum = 0;
    m_scaledCompensation = 0;
}

void PlotChannel::sync() const
{
    if (!m_store)
        return;
    const qsizetype size = m_store->size();
    for (qsizetype i = std::max(m_synced, m_first); i < size; ++i) {
        const float v = m_store->value(m_column, i);
        if (!std::isnan(v))
            account(double(v));
    }
    m_synced = size;
}

void PlotChannel::addNull(double x)
{
    if (std::isfinite(x))
        m_handPoints.append({m_store ? m_store->size() : 0, x, PlotFile::PointKind::Null});
}

void PlotChannel::addEmpty(double x)
{
    if (std::isfinite(x))
        m_handPoints.append({m_store ? m_store->size() : 0, x, PlotFile::PointKind::Empty});
}

void PlotChannel::addPoints(const QVector<PlotFile::Point> &points)
{
    Prepared prepared = prepare(points);
    addPrepared(prepared);
}

PlotChannel::Prepared PlotChannel::prepare(const QVector<PlotFile::Point> &points)
{
    Prepared out;
    QVector<QCPGraphData> drawn;
    drawn.reserve(points.size());
    out.rows.reserve(points.size());
    const double limit = drawableLimit();
    for (const PlotFile::Point &point : points) {
        if (!std::isfinite(point.x))
            continue;
        if (point.kind == PlotFile::PointKind::Empty) {
            out.emptyFirst = out.empties > 0 ? std::min(out.emptyFirst, point.x) : point.x;
            out.emptyLast = out.empties > 0 ? std::max(out.emptyLast, point.x) : point.x;
            ++out.empties;
            out.rows.append({point.x, 0, PlotFile::PointKind::Empty});
        } else if (point.kind == PlotFile::PointKind::Value && std::isfinite(point.y)) {
            drawn.append(
                QCPGraphData(std::clamp(point.x, -limit, limit), std::clamp(point.y, -limit, limit)));
            out.rows.append(point);
            ++out.count;
            out.last = point.y;
            out.min = std::min(out.min, point.y);
            out.max = std::max(out.max, point.y);
            addCompensated(out.sum, out.compensation, point.y);
            addCompensated(out.scaledSum, out.scaledCompensation, std::ldexp(point.y, -kMeanScale));
        } else {
            drawn.append(QCPGraphData(std::clamp(point.x, -limit, limit), kGap));
            out.rows.append({point.x, 0, PlotFile::PointKind::Null});
        }
    }
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const QCPGraphData &a, const QCPGraphData &b) { return a.key < b.key; });
    out.drawn = QSharedPointer<QCPGraphDataContainer>::create();
    out.drawn->set(drawn, true);
    return out;
}

void PlotChannel::addPrepared(Prepared &prepared)
{
    // The samples so far come before the file's values, for the newest value in the legend.
    sync();
    if (prepared.empties > 0) {
        m_loadedEmptyFirst =
            m_loadedEmpties > 0 ? std::min(m_loadedEmptyFirst, prepared.emptyFirst) : prepared.emptyFirst;
        m_loadedEmptyLast =
            m_loadedEmpties > 0 ? std::max(m_loadedEmptyLast, prepared.emptyLast) : prepared.emptyLast;
        m_loadedEmpties += prepared.empties;
    }
    if (prepared.rowsMerged && m_loadedRows.isSharedWith(prepared.baseRows))
        m_loadedRows = std::move(prepared.mergedRows);
    else if (m_loadedRows.isEmpty())
        m_loadedRows = std::move(prepared.rows);
    else
        m_loadedRows.append(prepared.rows);
    if (prepared.count > 0) {
        m_count += prepared.count;
        m_last = prepared.last;
        m_min = std::min(m_min, prepared.min);
        m_max = std::max(m_max, prepared.max);
        addCompensated(m_sum, m_compensation, prepared.sum);
        addCompensated(m_sum, m_compensation, prepared.compensation);
        addCompensated(m_scaledSum, m_scaledCompensation, prepared.scaledSum);
        addCompensated(m_scaledSum, m_scaledCompensation, prepared.scaledCompensation);
    }
    // Points made ready on the worker are taken over whole; only when the channel changed meanwhile
    // are they merged here.
    if (!prepared.drawn)
        return;
    if (prepared.merged && m_loaded->data() == prepared.base)
        m_loaded->setData(prepared.merged);
    else if (m_loaded->data()->isEmpty())
        m_loaded->setData(prepared.drawn);
    else {
        auto merged = QSharedPointer<QCPGraphDataContainer>::create(*m_loaded->data());
        merged->add(*prepared.drawn);
        m_loaded->setData(merged);
    }
}

PlotChannel::Loaded PlotChannel::loaded() const
{
    return {m_loaded->data(), m_loadedRows};
}

void PlotChannel::mergeWith(Prepared &prepared, const Loaded &held)
{
    if (prepared.drawn && held.drawn && !held.drawn->isEmpty()) {
        prepared.base = held.drawn;
        prepared.merged = QSharedPointer<QCPGraphDataContainer>::create(*held.drawn);
        prepared.merged->add(*prepared.drawn);
    }
    if (!held.rows.isEmpty()) {
        prepared.baseRows = held.rows;
        prepared.mergedRows.reserve(held.rows.size() + prepared.rows.size());
        prepared.mergedRows.append(held.rows);
        prepared.mergedRows.append(prepared.rows);
        prepared.rowsMerged = true;
    }
}

void PlotChannel::clear()
{
    // A new container: a worker may still be reading the old one.
    m_loaded->setData(QSharedPointer<QCPGraphDataContainer>::create());
    m_graph->data()->clear();
    m_graph->data()->squeeze(true, true);
    m_loadedRows.clear();
    m_loadedRows.squeeze();
    m_loadedEmpties = 0;
    m_handPoints.clear();
    m_handPoints.squeeze();
    m_first = m_store ? m_store->size() : 0;
    m_synced = m_first;
    resetFigures();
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
    return liveCount() + m_handPoints.size() + m_loaded->data()->size() + m_loadedEmpties;
}

PlotChannel::Statistics PlotChannel::statistics() const
{
    sync();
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
    if (liveCount() > 0)
        take(keyOf(m_first), keyOf(m_store->size() - 1));
    const QSharedPointer<QCPGraphDataContainer> loaded = m_loaded->data();
    if (!loaded->isEmpty())
        take(loaded->constBegin()->key, (loaded->constEnd() - 1)->key);
    if (m_loadedEmpties > 0)
        take(m_loadedEmptyFirst, m_loadedEmptyLast);
    for (const HandPoint &point : m_handPoints)
        take(point.x, point.x);
    return found;
}

bool PlotChannel::nearestPoint(double time, double &pointTime, double &value) const
{
    bool found = false;
    auto offer = [&](double t, double v) {
        if (!found || std::abs(t - time) < std::abs(pointTime - time)) {
            pointTime = t;
            value = v;
            found = true;
        }
    };
    if (liveCount() > 0 && std::isfinite(time)) {
        const double ms = std::clamp(time * m_unitsPerKey + double(originMs()), -9e18, 9e18);
        qsizetype at = m_store->lowerBound(qint64(std::ceil(ms)), m_first);
        for (qsizetype i : {at - 1, at}) {
            if (i >= m_first && i < m_store->size()) {
                const float v = m_store->value(m_column, i);
                offer(keyOf(i), std::isnan(v) ? kGap : double(v));
            }
        }
    }
    const QSharedPointer<QCPGraphDataContainer> loaded = m_loaded->data();
    if (!loaded->isEmpty()) {
        auto at = std::lower_bound(loaded->constBegin(), loaded->constEnd(), QCPGraphData::fromSortKey(time),
                                   qcpLessThanSortKey<QCPGraphData>);
        if (at == loaded->constEnd() || (at != loaded->constBegin() && time - (at - 1)->key < at->key - time))
            --at;
        offer(at->key, at->value);
    }
    for (const HandPoint &point : m_handPoints) {
        if (point.kind == PlotFile::PointKind::Null)
            offer(point.x, kGap);
    }
    return found;
}

QVector<QCPGraphData> PlotChannel::drawnPoints(double from, double to, int columns) const
{
    QVector<QCPGraphData> out;
    if (liveCount() > 0 && from <= to && std::isfinite(from) && std::isfinite(to)) {
        const SampleStore &store = *m_store;
        const double origin = double(originMs());
        // The store's units, kept inside what its time column can hold.
        const double units = m_unitsPerKey;
        auto unitsOf = [origin, units](double key) { return std::clamp(key * units + origin, -9e18, 9e18); };
        const qsizetype begin = store.lowerBound(qint64(std::ceil(unitsOf(from))), m_first);
        const qsizetype end = store.upperBound(qint64(std::floor(unitsOf(to))), m_first);
        auto raw = [&](qsizetype i) {
            const float v = store.value(m_column, i);
            out.append(QCPGraphData(keyOf(i), std::isnan(v) ? kGap : double(v)));
        };
        columns = std::max(columns, 1);
        if (begin > m_first)
            raw(begin - 1);
        if (end - begin <= kRawPerColumn * columns) {
            out.reserve(int(end - begin) + 2);
            for (qsizetype i = begin; i < end; ++i)
                raw(i);
        } else {
            out.reserve(3 * columns + 2);
            // Column borders follow the pixels of the view.
            const double fromUnits = unitsOf(from);
            const double width = (unitsOf(to) - fromUnits) / columns;
            double previous = std::numeric_limits<double>::quiet_NaN();
            qsizetype i0 = begin;
            qsizetype guess = (end - begin) / columns; // samples per column, as a start
            for (int column = 0; column < columns && i0 < end; ++column) {
                qsizetype i1 = end;
                if (column + 1 < columns) {
                    const double border = fromUnits + width * (column + 1);
                    i1 = std::min(end, store.lowerBoundNear(qint64(std::ceil(border)), i0, i0 + guess));
                    guess = i1 - i0;
                }
                if (i1 == i0)
                    continue;
                if (i1 - i0 <= kRawPerColumn) {
                    for (qsizetype i = i0; i < i1; ++i)
                        raw(i);
                } else {
                    const SampleStore::Extent e = store.extent(m_column, i0, i1);
                    const double key = (double(store.time(i0) + store.time(i1 - 1)) / 2.0 - origin) / units;
                    if (e.hasValues()) {
                        // The end nearer the line so far comes first, so the line does not cross the
                        // column twice.
                        const bool maxFirst =
                            !std::isnan(previous) && std::abs(previous - e.max) < std::abs(previous - e.min);
                        const double a = maxFirst ? e.max : e.min;
                        const double b = maxFirst ? e.min : e.max;
                        out.append(QCPGraphData(key, a));
                        if (e.gap)
                            out.append(QCPGraphData(key, kGap));
                        out.append(QCPGraphData(key, b));
                        previous = b;
                    } else {
                        out.append(QCPGraphData(key, kGap));
                    }
                }
                i0 = i1;
            }
        }
        if (end < store.size())
            raw(end);
    }
    // Hand-made gaps break the line at their time.
    bool added = false;
    for (const HandPoint &point : m_handPoints) {
        if (point.kind == PlotFile::PointKind::Null && point.x >= from && point.x <= to) {
            out.append(QCPGraphData(point.x, kGap));
            added = true;
        }
    }
    if (added) {
        std::stable_sort(out.begin(), out.end(),
                         [](const QCPGraphData &a, const QCPGraphData &b) { return a.key < b.key; });
    }
    return out;
}

PlotFile::ChannelSource PlotChannel::source() const
{
    // Taken now, read later (on a worker): the store's samples as a snapshot, the rows and hand
    // points as copies, so the plot may go on growing and be cleared meanwhile.
    SampleStore::Snapshot samples = SampleStore::snapshot(m_store);
    const qsizetype end = samples.size();
    const qsizetype count = m_loadedRows.size() + m_handPoints.size() + qMax<qsizetype>(0, end - m_first);
    return {title(),
            [rows = m_loadedRows, rowAt = qsizetype(0), hand = m_handPoints, handAt = qsizetype(0),
             samples = std::move(samples), column = m_column, at = m_first, end, origin = originMs(),
             units = m_unitsPerKey](PlotFile::Point &point) mutable {
                if (rowAt < rows.size()) {
                    point = rows[rowAt++];
                    return true;
                }
                if (handAt < hand.size() && (hand[handAt].before <= at || at >= end)) {
                    point = {hand[handAt].x, 0, hand[handAt].kind};
                    ++handAt;
                    return true;
                }
                if (at >= end)
                    return false;
                const float v = samples.value(column, at);
                const double x = double(samples.time(at) - origin) / units;
                point = std::isnan(v) ? PlotFile::Point{x, 0, PlotFile::PointKind::Null}
                                      : PlotFile::Point{x, double(v), PlotFile::PointKind::Value};
                ++at;
                return true;
            },
            count};
}
