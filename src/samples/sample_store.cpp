/*
 * Stores samples in chunks of 65536 that are allocated as they fill, and answers time searches and
 * value extents over them. append() writes each sample's time and float values into the last chunk
 * and folds every value into the min/max envelopes of its 32-sample block, its 1024-sample block
 * and its chunk, or sets a gap bit instead for NaN. The searches are binary searches over the time
 * column, which append() keeps non-decreasing. extent() splits a range at chunk borders, and
 * extentWithin() reads single values only at the ragged ends and envelopes elsewhere.
 */
#include "samples/sample_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An empty extent: any first value replaces both ends, and min > max makes hasValues() false.
constexpr float kNoMin = std::numeric_limits<float>::infinity();
constexpr float kNoMax = -std::numeric_limits<float>::infinity();

} // namespace

SampleStore::SampleStore(KeyUnit keyUnit) : m_keyUnit(keyUnit)
{
    m_clock.start();
}

SampleStore::~SampleStore() = default;

float SampleStore::stored(double value)
{
    // NaN and both infinities become the NaN gap; finite doubles outside the float range are
    // clamped, so the cast never yields infinity.
    if (!std::isfinite(value))
        return std::numeric_limits<float>::quiet_NaN();
    constexpr double largest = std::numeric_limits<float>::max();
    return float(std::clamp(value, -largest, largest));
}

void SampleStore::append(qint64 timeMs, const std::array<double, ColumnCount> &values)
{
    const qsizetype at = offset(m_size);
    // Offset 0 means the last chunk is full or none exists yet, so this sample opens a new chunk.
    if (at == 0) {
        // Default-initialised: pages are only touched as samples arrive.
        m_chunks.push_back(std::unique_ptr<Chunk>(new Chunk));
    }
    Chunk &c = *m_chunks.back();
    if (m_size > 0)
        timeMs = std::max(timeMs, time(m_size - 1));
    c.time[at] = timeMs;

    const qsizetype small = at >> kSmallBlockBits;
    const qsizetype large = at >> kLargeBlockBits;
    // Example: at = 1056 opens small block 33 (1056 & 31 = 0) but no large block (1056 & 1023 =
    // 32); it lies in large block 1.
    const bool newSmall = (at & ((1 << kSmallBlockBits) - 1)) == 0;
    const bool newLarge = (at & ((1 << kLargeBlockBits) - 1)) == 0;
    if (newSmall)
        c.smallGaps[small] = 0;
    if (newLarge)
        c.largeGaps[large] = 0;
    if (at == 0)
        c.wholeGaps = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        const float v = stored(values[std::size_t(column)]);
        c.values[column][at] = v;
        Envelope *levels[] = {&c.small[column][small], &c.large[column][large], &c.whole[column]};
        const bool fresh[] = {newSmall, newLarge, at == 0};
        // Chunk memory starts uninitialised, so each envelope is reset by the first sample of its
        // block.
        for (int level = 0; level < 3; ++level) {
            if (fresh[level])
                *levels[level] = {kNoMin, kNoMax};
        }
        if (std::isnan(v)) {
            const quint8 bit = quint8(1u << column);
            c.smallGaps[small] |= bit;
            c.largeGaps[large] |= bit;
            c.wholeGaps |= bit;
            continue;
        }
        for (Envelope *e : levels) {
            e->min = std::min(e->min, v);
            e->max = std::max(e->max, v);
        }
    }
    ++m_size;
}

qsizetype SampleStore::firstAtLeast(qint64 timeMs, qsizetype first, qsizetype last) const
{
    qsizetype count = last - first;
    while (count > 0) {
        const qsizetype step = count / 2;
        if (time(first + step) < timeMs) {
            first += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return first;
}

qsizetype SampleStore::lowerBound(qint64 timeMs, qsizetype begin) const
{
    return firstAtLeast(timeMs, std::clamp(begin, qsizetype(0), m_size), m_size);
}

qsizetype SampleStore::lowerBoundNear(qint64 timeMs, qsizetype begin, qsizetype hint) const
{
    begin = std::clamp(begin, qsizetype(0), m_size);
    hint = std::clamp(hint, begin, m_size);
    qsizetype step = 1;
    // Example: hint 100, answer 110: the probes are 101, 103 and 107, then 115 reaches the time,
    // so the binary search covers only [108, 116).
    if (hint < m_size && time(hint) < timeMs) {
        // The answer lies after the hint: gallop forward.
        qsizetype low = hint + 1;
        for (;;) {
            const qsizetype probe = low + step - 1;
            if (probe >= m_size)
                return firstAtLeast(timeMs, low, m_size);
            if (time(probe) >= timeMs)
                return firstAtLeast(timeMs, low, probe + 1);
            low = probe + 1;
            step *= 2;
        }
    }
    // The answer is the hint or lies before it: gallop back.
    qsizetype high = hint;
    // Mirrors the forward gallop: a probe before the time bounds the answer to (probe, high].
    for (;;) {
        const qsizetype probe = high - step;
        if (probe < begin)
            return firstAtLeast(timeMs, begin, high);
        if (time(probe) < timeMs)
            return firstAtLeast(timeMs, probe + 1, high);
        high = probe;
        step *= 2;
    }
}

qsizetype SampleStore::upperBound(qint64 timeMs, qsizetype begin) const
{
    qsizetype first = std::clamp(begin, qsizetype(0), m_size);
    qsizetype count = m_size - first;
    // The same search as firstAtLeast but with <=, so samples equal to timeMs are skipped.
    while (count > 0) {
        const qsizetype step = count / 2;
        if (time(first + step) <= timeMs) {
            first += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return first;
}

void SampleStore::extentWithin(const Chunk &c, int column, qsizetype begin, qsizetype end, Extent &out) const
{
    const quint8 bit = quint8(1u << column);
    auto takeValue = [&out](float v) {
        if (std::isnan(v)) {
            out.gap = true;
            return;
        }
        out.min = std::min(out.min, v);
        out.max = std::max(out.max, v);
    };
    auto takeEnvelope = [&out, bit](const Envelope &e, quint8 gaps) {
        out.min = std::min(out.min, e.min);
        out.max = std::max(out.max, e.max);
        out.gap = out.gap || (gaps & bit) != 0;
    };
    // Taken only for a range that covers a full chunk, whose whole envelope then holds every
    // value.
    if (begin == 0 && end == kChunkSize) {
        takeEnvelope(c.whole[column], c.wholeGaps);
        return;
    }
    constexpr qsizetype smallMask = (1 << kSmallBlockBits) - 1;
    constexpr qsizetype largeMask = (1 << kLargeBlockBits) - 1;
    const float *values = c.values[column];
    // Single samples up to the first and from the last block border, then whole small blocks up to
    // the large block borders, then whole large blocks.
    while (begin < end && (begin & smallMask) != 0)
        takeValue(values[begin++]);
    while (end > begin && (end & smallMask) != 0)
        takeValue(values[--end]);
    while (begin < end && (begin & largeMask) != 0) {
        takeEnvelope(c.small[column][begin >> kSmallBlockBits], c.smallGaps[begin >> kSmallBlockBits]);
        begin += qsizetype(1) << kSmallBlockBits;
    }
    while (end > begin && (end & largeMask) != 0) {
        end -= qsizetype(1) << kSmallBlockBits;
        takeEnvelope(c.small[column][end >> kSmallBlockBits], c.smallGaps[end >> kSmallBlockBits]);
    }
    for (; begin < end; begin += qsizetype(1) << kLargeBlockBits)
        takeEnvelope(c.large[column][begin >> kLargeBlockBits], c.largeGaps[begin >> kLargeBlockBits]);
}

SampleStore::Extent SampleStore::extent(int column, qsizetype begin, qsizetype end) const
{
    Extent out{kNoMin, kNoMax, false};
    begin = std::clamp(begin, qsizetype(0), m_size);
    end = std::clamp(end, begin, m_size);
    if (column < 0 || column >= ColumnCount)
        return out;
    while (begin < end) {
        // The end offset is measured from the chunk base rather than taken through offset(), so a
        // range reaching a border passes kChunkSize. For example, [65530, 70000) reads [65530,
        // 65536) and then [0, 4464) of the next chunk.
        const qsizetype chunkEnd = std::min(end, (begin | (kChunkSize - 1)) + 1);
        extentWithin(chunk(begin), column, offset(begin), chunkEnd - (begin & ~(kChunkSize - 1)), out);
        begin = chunkEnd;
    }
    return out;
}

qsizetype SampleStore::allocatedBytes() const
{
    // Every chunk counts in full however few samples it holds, plus the pointer vector's capacity.
    return qsizetype(m_chunks.size() * sizeof(Chunk) + m_chunks.capacity() * sizeof(void *));
}

SampleStore::Snapshot SampleStore::snapshot(std::shared_ptr<const SampleStore> store)
{
    Snapshot out;
    if (!store)
        return out;
    // The size is read first, so samples appended afterwards lie past it and are not part of the
    // snapshot. The chunk pointers stay valid while m_owner holds the store, because chunks are
    // never moved.
    out.m_size = store->m_size;
    out.m_chunks.reserve(store->m_chunks.size());
    for (const std::unique_ptr<Chunk> &chunk : store->m_chunks)
        out.m_chunks.push_back(chunk.get());
    out.m_owner = std::move(store);
    return out;
}
