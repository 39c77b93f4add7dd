// The run's sample store and the views the plots take of it: the extent of any range is exactly the raw
// minimum and maximum (on and across block and chunk borders, one sample, an empty range, equal values,
// gaps); what a plot is handed for a view is every raw sample or exact per-column envelopes; cursors and
// plot files read raw samples; Clear in the plot window leaves the other plots' views alone.

#include "common/dialogs.h"
#include "plot/display_plot_form.h"
#include "plot/plot_channel.h"
#include "plot/plot_file.h"
#include "plot/trend_plot.h"
#include "samples/sample_store.h"

#include <QBuffer>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Chunk borders fall at multiples of this, and several of the ranges below sit on or around them.
constexpr qsizetype kChunk = SampleStore::kChunkSize;

// A value that wanders and jumps, different for every index and column.
double wander(int column, qsizetype i)
{
    // Mixes index and column into 64 bits: the index is multiplied by a fixed constant, and the
    // column plus one, shifted 40 bits up, is XORed in, so two columns at the same index get
    // different bits.
    const quint64 h = (quint64(i) * 0x9E3779B97F4A7C15ull) ^ (quint64(column + 1) << 40);
    // Bits from 20 upward, reduced modulo 10007 and divided by it, give noise in [0, 1); a
    // remainder of 5003, for example, gives about 0.5.
    const double noise = double((h >> 20) % 10007) / 10007.0;
    // A slow sine of amplitude 10, shifted in phase by the column, plus that noise, so values stay
    // roughly between -10 and 11.
    return 10.0 * std::sin(double(i) * 0.001 + column) + noise;
}

// `count` samples 10 ms apart; values from `value` (column, index).
template <typename F> std::shared_ptr<SampleStore> storeOf(qsizetype count, F value)
{
    auto store = std::make_shared<SampleStore>();
    for (qsizetype i = 0; i < count; ++i) {
        // One zero-initialised slot per column, each then filled from `value`.
        std::array<double, SampleStore::ColumnCount> values{};
        for (int c = 0; c < SampleStore::ColumnCount; ++c)
            values[std::size_t(c)] = value(c, i);
        // Sample i is stamped i * 10 ms, so index 100 lies at 1000 ms, which is 1 s on a plot
        // axis, and times rise strictly.
        store->append(qint64(i) * 10, values);
    }
    return store;
}

// The raw minimum and maximum by looking at every sample; min > max when there is no value.
SampleStore::Extent bruteExtent(const SampleStore &store, int column, qsizetype begin, qsizetype end)
{
    // Starting at +inf and -inf leaves min above max when no value is seen, the empty case that
    // hasValues() is compared with; gap turns true on any NaN.
    SampleStore::Extent e{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          false};
    for (qsizetype i = begin; i < end; ++i) {
        // Read back through the store as float, so the reference is built from what the store
        // keeps, not from the doubles appended.
        const float v = store.value(column, i);
        if (std::isnan(v)) {
            e.gap = true;
        } else {
            e.min = std::min(e.min, v);
            e.max = std::max(e.max, v);
        }
    }
    return e;
}

// The last rows of extentIsTheRawExtent reach into this partial third chunk.
const qsizetype kSamples = 2 * kChunk + 1500; // two full chunks and part of a third

} // namespace

// Each slot is one test case; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestSampleStore : public QObject
{
    Q_OBJECT

private slots:
    void extentIsTheRawExtent_data();
    void extentIsTheRawExtent();
    void extentKeepsGapsApart();
    void timesStaySortedAndFindTheirIndex();
    void drawnPointsHoldTheRawExtent_data();
    void drawnPointsHoldTheRawExtent();
    void cursorsAndFilesReadRawSamples();
    void clearInThePlotWindowLeavesTheOtherViews();
};

void TestSampleStore::extentIsTheRawExtent_data()
{
    QTest::addColumn<bool>("equalValues");
    QTest::addColumn<qsizetype>("begin");
    QTest::addColumn<qsizetype>("end");
    const struct
    {
        const char *name;
        qsizetype begin;
        qsizetype end;
    } ranges[] = {
        {"empty", 500, 500},
        {"one sample", 77, 78},
        {"one sample on a block border", 32, 33},
        {"one sample before a chunk border", kChunk - 1, kChunk},
        {"one block", 32, 64},
        {"across a block border", 30, 34},
        {"one large block", 1024, 2048},
        {"across large block borders", 1000, 3100},
        {"one chunk", 0, kChunk},
        {"across a chunk border", kChunk - 40, kChunk + 40},
        {"across two chunk borders", 17, 2 * kChunk + 3},
        {"the newest samples", kSamples - 5, kSamples},
        {"everything", 0, kSamples},
        {"clamped beyond the end", kSamples - 3, kSamples + 100},
    };
    // Every range runs twice, once on wandering values and once on all-equal values, and the
    // second run's row name gets ", equal values".
    for (bool equal : {false, true}) {
        for (const auto &r : ranges) {
            QTest::addRow("%s%s", r.name, equal ? ", equal values" : "") << equal << r.begin << r.end;
        }
    }
}

void TestSampleStore::extentIsTheRawExtent()
{
    QFETCH(bool, equalValues);
    QFETCH(qsizetype, begin);
    QFETCH(qsizetype, end);
    // Static, so both stores of kSamples samples are built once and shared by every data row.
    static const auto wandering = storeOf(kSamples, wander);
    static const auto level = storeOf(kSamples, [](int, qsizetype) { return 12.5; });
    // In the level store min equals max in every range, which checks that such an extent still
    // counts as having values.
    const SampleStore &store = equalValues ? *level : *wandering;
    for (int column = 0; column < SampleStore::ColumnCount; ++column) {
        const SampleStore::Extent e = store.extent(column, begin, end);
        // The reference clamps end to size() itself, so "clamped beyond the end" expects the
        // extent of just the last three samples.
        const SampleStore::Extent expected = bruteExtent(store, column, begin, std::min(end, store.size()));
        QCOMPARE(e.hasValues(), expected.hasValues());
        // These stores hold no NaN, so no range may report a gap.
        QCOMPARE(e.gap, false);
        if (expected.hasValues()) {
            QCOMPARE(e.min, expected.min);
            QCOMPARE(e.max, expected.max);
        }
    }
}

void TestSampleStore::extentKeepsGapsApart()
{
    // Gaps at a few places, one column only; a value beyond single precision is kept at its limit.
    const auto store = storeOf(kChunk + 100, [](int column, qsizetype i) {
        // NaNs go only into Resistance, at 40, 5000 and kChunk + 7; the other columns must show no
        // gap over the same ranges.
        if (column == SampleStore::Resistance && (i == 40 || i == 5000 || i == kChunk + 7))
            return std::numeric_limits<double>::quiet_NaN();
        if (column == SampleStore::Power && i == 3)
            return 1e300;
        return wander(column, i);
    });
    const QList<std::pair<qsizetype, qsizetype>> ranges{
        {0, 40}, {40, 41}, {33, 64}, {0, kChunk}, {4000, kChunk + 50}};
    for (const auto &[begin, end] : ranges) {
        for (int column = 0; column < SampleStore::ColumnCount; ++column) {
            const SampleStore::Extent e = store->extent(column, begin, end);
            const SampleStore::Extent expected = bruteExtent(*store, column, begin, end);
            QCOMPARE(e.gap, expected.gap);
            QCOMPARE(e.hasValues(), expected.hasValues());
            if (expected.hasValues()) {
                QCOMPARE(e.min, expected.min);
                QCOMPARE(e.max, expected.max);
            }
        }
    }
    // A range made only of a NaN sets gap and has no values.
    QVERIFY(store->extent(SampleStore::Resistance, 40, 41).gap);
    QVERIFY(!store->extent(SampleStore::Resistance, 40, 41).hasValues());
    // 1e300 does not fit in a float; the store keeps the largest float instead of infinity.
    QCOMPARE(store->value(SampleStore::Power, 3), std::numeric_limits<float>::max());
}

void TestSampleStore::timesStaySortedAndFindTheirIndex()
{
    SampleStore store;
    store.append(1000, {1, 2, 3, 4});
    store.append(1000, {1, 2, 3, 4});
    store.append(2500, {1, 2, 3, 4});
    store.append(2000, {1, 2, 3, 4}); // earlier than the newest: taken as the newest
    // The late time 2000 was stored as 2500, so the times never decrease.
    QCOMPARE(store.time(3), 2500);
    // lowerBound gives the first index whose time is >= t and upperBound the first whose time is >
    // t; 1000 covers indices 0 and 1, so the answers are 0 and 2.
    QCOMPARE(store.lowerBound(1000), 0);
    QCOMPARE(store.upperBound(1000), 2);
    QCOMPARE(store.lowerBound(1001), 2);
    QCOMPARE(store.lowerBound(2500), 2);
    QCOMPARE(store.upperBound(2500), 4);
    // With a begin index the search starts there: time 0 from index 3 gives 3, not 0.
    QCOMPARE(store.lowerBound(0, 3), 3);
    // A time after every sample gives size(), here 4.
    QCOMPARE(store.lowerBound(9999), 4);

    // Searched from a hint: the same answer wherever the search starts.
    SampleStore many;
    for (qint64 i = 0; i < 5000; ++i)
        many.append(i / 3 * 7, {0, 0, 0, 0}); // three samples per time, 7 ms apart
    // Times before, on and between stamps, on the last one and after it; 700 is first reached at
    // index 300, and 701 first at 303, at 707.
    for (qint64 t : {qint64(-5), qint64(0), qint64(1), qint64(700), qint64(701), qint64(11662), qint64(11669),
                     qint64(99999)}) {
        for (qsizetype begin : {qsizetype(0), qsizetype(10), qsizetype(4000)}) {
            const qsizetype expected = many.lowerBound(t, begin);
            // Hints below, on and above the answer, and past the end (5000, 80000), must not
            // change the result.
            for (qsizetype hint : {qsizetype(0), qsizetype(1), qsizetype(299), qsizetype(300), qsizetype(301),
                                   qsizetype(4999), qsizetype(5000), qsizetype(80000)})
                QCOMPARE(many.lowerBoundNear(t, begin, hint), expected);
        }
    }
}

void TestSampleStore::drawnPointsHoldTheRawExtent_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("columns");
    // Sample i lies at i / 100 s.
    const double last = double(kSamples - 1) / 100.0; // samples every 10 ms
    QTest::newRow("everything, 900 columns") << 0.0 << last << 900;
    QTest::newRow("the newest 100 s") << last - 100 << last << 430;
    QTest::newRow("beyond the data") << -50.0 << last + 50 << 700;
    QTest::newRow("one column") << 10.0 << 200.0 << 1;
    QTest::newRow("across a chunk border") << 655.0 << 656.0 << 30;
    // Indices 2000 to 2100 give 101 samples, at most 2 * 400, so they must come back unreduced.
    QTest::newRow("few samples, drawn raw") << 20.0 << 21.0 << 400;
    QTest::newRow("one sample") << 20.0 << 20.0 << 400;
    // No sample lies between 20.001 and 20.009 s, so no point may fall inside and the two
    // neighbours are the most that comes back.
    QTest::newRow("between two samples") << 20.001 << 20.009 << 400;
}

void TestSampleStore::drawnPointsHoldTheRawExtent()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, columns);
    static const auto store = storeOf(kSamples, wander);
    TrendPlot plot;
    PlotChannel &channel = plot.addChannel(QStringLiteral("V"), Qt::yellow);
    channel.setSource(store, SampleStore::Voltage, 0);

    const QVector<QCPGraphData> points = channel.drawnPoints(from, to, columns);
    double min = qInf();
    double max = -qInf();
    qsizetype inside = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Keys never decrease, even across envelope columns.
        if (i > 0)
            QVERIFY(points[i - 1].key <= points[i].key);
        if (points[i].key >= from && points[i].key <= to) {
            ++inside;
            min = std::min(min, points[i].value);
            max = std::max(max, points[i].value);
        }
    }
    // At most a few points per pixel column, and one neighbour on either side.
    QVERIFY2(inside <= 3 * columns, qPrintable(QString::number(inside)));
    // Besides the points inside, there are at most two more: the neighbours just outside from and
    // to.
    QVERIFY(points.size() <= inside + 2);

    // Seconds become ms rounded inward, so begin..end covers exactly the samples with from <= time
    // <= to.
    const qsizetype begin = store->lowerBound(qint64(std::ceil(from * 1000)));
    const qsizetype end = store->upperBound(qint64(std::floor(to * 1000)));
    const SampleStore::Extent raw = bruteExtent(*store, SampleStore::Voltage, begin, end);
    // Points inside the window must reach exactly the raw min and max; no envelope may lose an
    // extreme.
    QCOMPARE(inside > 0, raw.hasValues());
    if (raw.hasValues()) {
        QCOMPARE(min, double(raw.min));
        QCOMPARE(max, double(raw.max));
    }
    // With at most two samples per column nothing is reduced; the "few samples" row has 101 <=
    // 800.
    if (end - begin <= 2 * columns) {
        // Few samples: every one of them, as stored.
        QCOMPARE(inside, end - begin);
        for (qsizetype i = begin; i < end; ++i) {
            // When begin > 0 the first point is the left neighbour outside the window, so the raw
            // points start one later.
            const QCPGraphData &p = points[i - begin + (begin > 0 ? 1 : 0)];
            QCOMPARE(p.key, double(store->time(i)) / 1000.0);
            QCOMPARE(p.value, double(store->value(SampleStore::Voltage, i)));
        }
    }

    // Drawn through the plot, the graph holds the same points.
    plot.resize(500, 300);
    // A zero-width range is widened to 1 s so the axis has a span.
    plot.xAxis->setRange(from, to == from ? to + 1 : to);
    plot.replot(QCustomPlot::rpImmediateRefresh);
    // The widget is 500 wide, so its axis has at most 500 pixel columns; three points each plus
    // the two neighbours.
    QVERIFY(plot.graph(0)->data()->size() <= 3 * 500 + 2);
}

void TestSampleStore::cursorsAndFilesReadRawSamples()
{
    const qsizetype count = 20000;
    const auto store = storeOf(count, wander);
    TrendPlot plot;
    PlotChannel &channel = plot.addChannel(QStringLiteral("V"), Qt::yellow);
    channel.setSource(store, SampleStore::Voltage, 0);
    plot.resize(400, 300);
    // 20000 samples over at most 400 pixel columns is at least 50 samples a column, so the drawn
    // graph holds envelopes.
    plot.xAxis->setRange(0, 200);
    plot.replot(QCustomPlot::rpImmediateRefresh);

    // The nearest sample to any time, never a point of an envelope.
    for (qsizetype i : {qsizetype(0), qsizetype(1), qsizetype(4567), count - 1}) {
        double t = 0;
        double v = 0;
        // 3 ms after sample i is nearer to it than to sample i + 1, which lies 10 ms later; the
        // answer must be the stored sample, not an envelope point.
        QVERIFY(channel.nearestPoint(double(i) / 100.0 + 0.003, t, v));
        QCOMPARE(t, double(i) / 100.0);
        QCOMPARE(v, double(store->value(SampleStore::Voltage, i)));
    }
    // Statistics cover all 20000 samples, not the drawn view: min and max equal the store's
    // extent, and last is the newest sample.
    const PlotChannel::Statistics s = channel.statistics();
    const SampleStore::Extent e = store->extent(SampleStore::Voltage, 0, count);
    QCOMPARE(s.count, count);
    QCOMPARE(s.min, double(e.min));
    QCOMPARE(s.max, double(e.max));
    QCOMPARE(s.last, double(store->value(SampleStore::Voltage, count - 1)));

    // The file lists every sample, streamed from the store.
    QByteArray text;
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(PlotFile::write(buffer, {channel.source()}, QStringLiteral(".")));
    buffer.close();
    // Parsed back as one channel.
    const PlotFile::ReadResult read = PlotFile::parse(text, 1);
    QVERIFY(read.ok);
    // Every one of the 20000 samples, not just the points of the 400-pixel view.
    QCOMPARE(read.contents.channels[0].size(), count);
    for (qsizetype i : {qsizetype(0), qsizetype(999), count - 1}) {
        const PlotFile::Point &p = read.contents.channels[0][i];
        QCOMPARE(p.x, double(i) / 100.0);
        // Compared as float, the store's own precision, so the text has to bring the stored value
        // back.
        QCOMPARE(float(p.y), store->value(SampleStore::Voltage, i));
    }
}

void TestSampleStore::clearInThePlotWindowLeavesTheOtherViews()
{
    auto store = std::make_shared<SampleStore>();
    ScriptedDialogs dialogs;
    // The window and the front plot share this one store.
    TDisplayPlotForm window(dialogs, 1, store);
    window.setDisplayPlotSource(DisplayPlotSource::Current);
    // A front-panel plot: its time runs from the store's first sample.
    TrendPlot front;
    PlotChannel &frontCurrent = front.addChannel(QStringLiteral("I"), Qt::green);
    frontCurrent.setSource(store, SampleStore::Current, std::nullopt);

    // The front plot counts time from the store's first sample, so window times 5 and 6 become 0
    // and 1, while the window's own channel starts at 5.
    window.addSample(5, 12, 1, 12, 12);
    window.addSample(6, 12, 2, 6, 24);
    double first = 0;
    double last = 0;
    QVERIFY(frontCurrent.timeRange(first, last));
    QCOMPARE(first, 0.0);
    QCOMPARE(last, 1.0);
    QVERIFY(window.plot().channel(TDisplayPlotForm::ChannelCurrent).timeRange(first, last));
    QCOMPARE(first, 5.0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Clear empties only the window's view: the store keeps both samples and the front plot still
    // sees both, with maximum 2.
    QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("ImageClear")), Qt::LeftButton);
    QCOMPARE(window.plot().channel(TDisplayPlotForm::ChannelCurrent).pointCount(), 0);
    QCOMPARE(frontCurrent.pointCount(), 2);
    QCOMPARE(frontCurrent.statistics().max, 2.0);
    QCOMPARE(store->size(), 2);

    // A sample added after Clear is the only one in the window (minimum 3) and the third in the
    // front plot (minimum still 1).
    window.addSample(7, 12, 3, 4, 36);
    QCOMPARE(window.plot().channel(TDisplayPlotForm::ChannelCurrent).pointCount(), 1);
    QCOMPARE(window.plot().channel(TDisplayPlotForm::ChannelCurrent).statistics().min, 3.0);
    QCOMPARE(frontCurrent.pointCount(), 3);
    QCOMPARE(frontCurrent.statistics().min, 1.0);
}

QTEST_MAIN(TestSampleStore)
#include "tst_sample_store.moc"
