#include "rtu_frame_reader.h"

namespace loadsim {

namespace {

constexpr std::size_t kNeedMore = 0;
constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

// The request length implied by the bytes seen so far at the start of `b`.
std::size_t requestLength(const std::uint8_t *b, std::size_t available)
{
    if (available < 2)
        return kNeedMore;
    switch (b[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x0F:
    case 0x10:
        return available < 7 ? kNeedMore : 9 + static_cast<std::size_t>(b[6]);
    default:
        return kUnknown;
    }
}

} // namespace

std::uint16_t crc16(const std::uint8_t *data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

void appendCrc(Bytes &frame)
{
    const std::uint16_t crc = crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool crcOk(const std::uint8_t *frame, std::size_t length)
{
    if (length < 4)
        return false;
    const std::uint16_t crc = crc16(frame, length - 2);
    return frame[length - 2] == (crc & 0xFF) && frame[length - 1] == (crc >> 8);
}

void RtuFrameReader::flushBad(std::vector<RxEvent> &out)
{
    if (m_bad.empty())
        return;
    out.push_back({false, m_bad});
    m_bad.clear();
}

void RtuFrameReader::discard(std::size_t n, std::vector<RxEvent> &out)
{
    m_bad.insert(m_bad.end(), m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n));
    if (m_bad.size() >= MaxBadRun)
        flushBad(out);
}

void RtuFrameReader::parse(std::vector<RxEvent> &out)
{
    while (!m_buffer.empty()) {
        const std::size_t n = requestLength(m_buffer.data(), m_buffer.size());
        if (n == kUnknown) {
            discard(1, out);
            continue;
        }
        if (n == kNeedMore || m_buffer.size() < n)
            return;
        if (!crcOk(m_buffer.data(), n)) {
            discard(1, out);
            continue;
        }
        flushBad(out);
        out.push_back({true, Bytes(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n))});
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

std::vector<RxEvent> RtuFrameReader::feed(const std::uint8_t *data, std::size_t length)
{
    std::vector<RxEvent> out;
    m_buffer.insert(m_buffer.end(), data, data + length);
    parse(out);
    return out;
}

std::vector<RxEvent> RtuFrameReader::silence()
{
    std::vector<RxEvent> out;
    // What waits at the front can no longer complete. A good frame may still sit behind it, when
    // the front bytes claimed a longer request than the line carried: resynchronise byte by byte.
    while (!m_buffer.empty()) {
        discard(1, out);
        parse(out);
    }
    flushBad(out);
    return out;
}

} // namespace loadsim
