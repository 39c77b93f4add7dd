#pragma once
// Every measured sample of a run, once: the front panel's two trend plots and the plot window read the
// same store, each through a view of its own (its own time origin, its own first sample after a Clear).
//
// Columns: the key, a whole number in the store's key unit (64 bits: exact for any run, a key prints
// as the decimal it is, and views compare keys exactly), and one single precision value per channel
// (the load measures in single precision). 24 bytes a sample. The key is the time in milliseconds
// since the store's origin for the trends and the plot window, and the discharged capacity in
// nano-ampere-hours for the battery plot; the functions below say "time" for either.
//
// Samples live in chunks of 65536 that are allocated once and never move, so growth never copies what
// is stored and a reader may keep an index for as long as the store lives. Beside the values, each
// chunk keeps min/max envelopes of its blocks of 32 and 1024 samples and of the whole chunk, so the
// extent of any range is found by reading at most a few dozen entries per level instead of every
// sample: a plot asks for one extent per pixel column whatever the length of the run.
//
// Gaps: a value that is not a number (or not finite) is stored as NaN; envelopes leave it out of the
// minimum and maximum and remember that the block holds a gap.

#include <QElapsedTimer>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class SampleStore
{
    struct Chunk;

public:
    enum Column { Current = 0, Voltage = 1, Resistance = 2, Power = 3, ColumnCount = 4 };

    static constexpr int kChunkBits = 16;
    static constexpr qsizetype kChunkSize = qsizetype(1) << kChunkBits;
    static constexpr int kSmallBlockBits = 5;  // 32 samples
    static constexpr int kLargeBlockBits = 10; // 1024 samples

    // The smallest and largest value of a range, without its gaps; `min > max` when the range holds no
    // value. `gap`: the range holds at least one gap.
    struct Extent
    {
        float min = 0;
        float max = 0;
        bool gap = false;
        bool hasValues() const { return min <= max; }
    };

    // What a key counts.
    enum class KeyUnit {
        Milliseconds,    // since the store's origin
        NanoAmpereHours, // the capacity discharged
    };
    static constexpr double kNanoAmpereHoursPerAh = 1e9;

    // The origin is now: elapsedMs() counts from here.
    explicit SampleStore(KeyUnit keyUnit = KeyUnit::Milliseconds);
    ~SampleStore();
    SampleStore(const SampleStore &) = delete;
    SampleStore &operator=(const SampleStore &) = delete;

    KeyUnit keyUnit() const { return m_keyUnit; }
    qint64 elapsedMs() const { return m_replayClock ? m_replayClock() : m_clock.elapsed(); }
    // Replaces the clock appendNow() reads, for replaying a long run faster than it ran (benchmarks).
    void setReplayClock(std::function<qint64()> clock) { m_replayClock = std::move(clock); }

    // Times must not decrease: an earlier time is taken as the newest one, so the column stays sorted.
    void append(qint64 timeMs, const std::array<double, ColumnCount> &values);
    // At elapsedMs().
    void appendNow(const std::array<double, ColumnCount> &values) { append(elapsedMs(), values); }

    qsizetype size() const { return m_size; }
    qint64 time(qsizetype index) const { return chunk(index).time[offset(index)]; }
    float value(int column, qsizetype index) const { return chunk(index).values[column][offset(index)]; }

    // The first index whose time is at least (lowerBound) or greater than (upperBound) `timeMs`,
    // searched among [begin, size()).
    qsizetype lowerBound(qint64 timeMs, qsizetype begin = 0) const;
    qsizetype upperBound(qint64 timeMs, qsizetype begin = 0) const;

    // lowerBound searched outward from `hint`, the index the caller expects: a few reads near it when
    // the guess is close (consecutive pixel columns), instead of a search over the whole run.
    qsizetype lowerBoundNear(qint64 timeMs, qsizetype begin, qsizetype hint) const;

    // Exactly the minimum and maximum of the values at [begin, end).
    Extent extent(int column, qsizetype begin, qsizetype end) const;

    // The samples held now, readable from any thread while the store keeps growing on its own: a
    // reader on a worker (a plot file being saved) sees exactly [0, size()) as it was taken. It keeps
    // the store alive.
    class Snapshot
    {
    public:
        Snapshot() = default;
        qsizetype size() const { return m_size; }
        qint64 time(qsizetype index) const { return chunk(index).time[offset(index)]; }
        float value(int column, qsizetype index) const { return chunk(index).values[column][offset(index)]; }

    private:
        friend class SampleStore;
        const Chunk &chunk(qsizetype index) const { return *m_chunks[std::size_t(index >> kChunkBits)]; }
        std::shared_ptr<const SampleStore> m_owner;
        std::vector<const Chunk *> m_chunks;
        qsizetype m_size = 0;
    };
    static Snapshot snapshot(std::shared_ptr<const SampleStore> store);

    // What the store holds in memory, for the benchmarks.
    qsizetype allocatedBytes() const;

    // A value as it is stored: NaN for a gap, the largest float for a magnitude beyond it.
    static float stored(double value);

private:
    static constexpr qsizetype kSmallBlocks = kChunkSize >> kSmallBlockBits;
    static constexpr qsizetype kLargeBlocks = kChunkSize >> kLargeBlockBits;

    struct Envelope
    {
        float min;
        float max;
    };
    struct Chunk
    {
        qint64 time[kChunkSize];
        float values[ColumnCount][kChunkSize];
        Envelope small[ColumnCount][kSmallBlocks];
        Envelope large[ColumnCount][kLargeBlocks];
        Envelope whole[ColumnCount];
        // One bit per column: the block holds a gap.
        quint8 smallGaps[kSmallBlocks];
        quint8 largeGaps[kLargeBlocks];
        quint8 wholeGaps;
    };

    // The first index in [first, last) whose time is at least `timeMs`, or `last`.
    qsizetype firstAtLeast(qint64 timeMs, qsizetype first, qsizetype last) const;
    static qsizetype offset(qsizetype index) { return index & (kChunkSize - 1); }
    const Chunk &chunk(qsizetype index) const { return *m_chunks[std::size_t(index >> kChunkBits)]; }
    void extentWithin(const Chunk &c, int column, qsizetype begin, qsizetype end, Extent &out) const;

    KeyUnit m_keyUnit;
    QElapsedTimer m_clock;
    std::function<qint64()> m_replayClock;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    qsizetype m_size = 0;
};
