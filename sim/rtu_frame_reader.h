#pragma once
// Cuts the byte stream the master sends into request frames. The length of a request follows from
// its function code; a frame counts only with a good CRC. Bytes that do not start a good frame are
// set aside and reported as one discarded run, right before the next good frame or on a silence.

#include <cstdint>
#include <vector>

namespace loadsim {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t crc16(const std::uint8_t *data, std::size_t length);
bool crcOk(const std::uint8_t *frame, std::size_t length);
// Appends the CRC of the bytes so far, low byte first.
void appendCrc(Bytes &frame);

struct RxEvent
{
    bool good; // a request frame, or a run of discarded bytes
    Bytes bytes;
};

class RtuFrameReader
{
public:
    // Longest run of discarded bytes kept before it is reported anyway.
    static constexpr std::size_t MaxBadRun = 256;

    std::vector<RxEvent> feed(const std::uint8_t *data, std::size_t length);
    // The line fell silent: a request still incomplete will not be completed.
    std::vector<RxEvent> silence();
    bool holdsBytes() const { return !m_buffer.empty() || !m_bad.empty(); }

private:
    void parse(std::vector<RxEvent> &out);
    void discard(std::size_t n, std::vector<RxEvent> &out);
    void flushBad(std::vector<RxEvent> &out);

    Bytes m_buffer;
    Bytes m_bad;
};

} // namespace loadsim
