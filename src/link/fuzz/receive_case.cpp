#include "link/fuzz/receive_case.h"

#include "link/answer_decoder.h"
#include "link/frame_assembler.h"
#include "link/frames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T> bool sameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Field by field and bit by bit, so that a NaN that did not change compares equal.
bool sameState(const LoadState &a, const LoadState &b)
{
    return sameBits(a.operationMode, b.operationMode) && sameBits(a.shortActive, b.shortActive) &&
           sameBits(a.modelCode, b.modelCode) && sameBits(a.remote, b.remote) &&
           sameBits(a.localAllowed, b.localAllowed) && sameBits(a.remoteSense, b.remoteSense) &&
           sameBits(a.inputOn, b.inputOn) && sameBits(a.faultOC, b.faultOC) &&
           sameBits(a.faultOV, b.faultOV) && sameBits(a.faultOP, b.faultOP) &&
           sameBits(a.faultOT, b.faultOT) && sameBits(a.faultRV, b.faultRV) &&
           sameBits(a.faultUnreg, b.faultUnreg) && sameBits(a.setValueCC, b.setValueCC) &&
           sameBits(a.setValueCV, b.setValueCV) && sameBits(a.setValueCW, b.setValueCW) &&
           sameBits(a.setValueCR, b.setValueCR) && sameBits(a.measV, b.measV) && sameBits(a.measI, b.measI) &&
           sameBits(a.measR, b.measR) && sameBits(a.measP, b.measP) &&
           sameBits(a.battCapacity, b.battCapacity);
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "receive path: %s\n", what);
    std::abort();
}

struct Outstanding
{
    RequestKind kind;
    QByteArray request; // empty: nothing outstanding
};

// The request of each kind at `address`, as the engine would have sent it.
Outstanding requestOf(int choice, std::uint8_t address)
{
    switch (choice % 10) {
    case 1:
        return {rkModeModel, frame::readModeAndModel(address)};
    case 2:
        return {rkMeasUI, frame::readUI(address)};
    case 3:
        return {rkMaxLimits, frame::readVCPMax(address)};
    case 4:
        return {rkPresets, frame::readPreSetVCRP(address)};
    case 5:
        return {rkControlCoils, frame::readRemoteRWLockSenseState(address)};
    case 6:
        return {rkFaultCoils, frame::readFaultState(address)};
    case 7:
        return {rkInputCoil, frame::readOutputState(address)};
    case 8:
        return {rkBattCapacity, frame::readBatteryCapacity(address)};
    case 9:
        return {rkWriteAck, frame::writeCommand(address, 42)};
    default:
        return {rkNone, {}};
    }
}

} // namespace

void runReceiveCase(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return;

    LoadState load;
    QByteArray buffer;
    const std::uint8_t address = data[1];
    Outstanding outstanding = requestOf(data[0], address);

    // The rest: a length byte, then that many bytes for one receive event; a length byte with
    // the top bit set starts a new request of the kind in its low bits instead.
    std::size_t at = 2;
    while (at < size) {
        const std::uint8_t head = data[at++];
        if (head & 0x80) {
            buffer.clear();
            outstanding = requestOf(head & 0x7F, address);
            continue;
        }
        const std::size_t n = std::min<std::size_t>(head, size - at);
        const QByteArray chunk(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;

        const LoadState before = load;
        const QByteArray gathered = buffer + chunk;
        const answer::Step step = answer::gather(buffer, chunk, outstanding.request);
        if (step.outcome == answer::Outcome::Incomplete) {
            if (buffer != gathered)
                fail("bytes of an incomplete answer were lost");
            continue;
        }
        if (step.frame != gathered || !buffer.isEmpty())
            fail("a complete frame was not taken out of the buffer whole");
        if (step.frame.size() < 5 || !CheckCrc(step.frame))
            fail("a frame whose CRC is wrong counted as complete");
        if (step.outcome != answer::Outcome::Accepted) {
            if (step.outcome == answer::Outcome::Exception && step.frame.size() != 5)
                fail("an exception answer of the wrong length");
            continue;
        }
        if (outstanding.request.isEmpty())
            fail("accepted a frame with nothing outstanding");
        if (step.frame.size() != frame::expectedAnswerLength(outstanding.request) ||
            step.frame.at(0) != outstanding.request.at(0) || step.frame.at(1) != outstanding.request.at(1))
            fail("accepted a frame that does not answer the request in flight");
        answer::decode(step.frame, outstanding.kind, load);
        if (outstanding.kind == rkWriteAck && !sameState(before, load))
            fail("the echo of a write changed the load state");
        outstanding = {rkNone, {}};
    }
}

void runAssemblerCase(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return;
    FrameAssembler assembler;
    const std::uint8_t address = data[1];
    if (data[0] & 0x80) {
        // A line that echoes, as the first read after the port opened taught it.
        const QByteArray read = frame::readUI(address);
        QByteArray answer = read.left(2);
        answer.append(char(8));
        answer.append(QByteArray(8, char(0x41)));
        const Crc crc = GetCRC(answer);
        answer.append(char(crc.low));
        answer.append(char(crc.high));
        assembler.begin(read);
        assembler.feed(read + answer);
        if (assembler.echo() != FrameAssembler::Echo::Present)
            fail("an echoing line was not learnt from a read");
    }
    Outstanding outstanding = requestOf(data[0] & 0x7F, address);
    const auto start = [&] {
        if (outstanding.request.isEmpty())
            assembler.end();
        else
            assembler.begin(outstanding.request);
    };
    start();
    bool over = outstanding.request.isEmpty();

    std::size_t at = 2;
    while (at < size) {
        const std::uint8_t head = data[at++];
        if (head & 0x80) {
            outstanding = requestOf(head & 0x7F, address);
            start();
            over = outstanding.request.isEmpty();
            continue;
        }
        const std::size_t n = std::min<std::size_t>(head, size - at);
        const QByteArray chunk(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;
        for (const FrameAssembler::Event &e : assembler.feed(chunk)) {
            switch (e.kind) {
            case FrameAssembler::Event::Kind::Answer:
                if (over)
                    fail("an answer taken with no request on the line");
                if (!CheckCrc(e.frame) ||
                    frame::fitOf(outstanding.request, e.frame) != frame::AnswerFit::Fits)
                    fail("a frame that does not fit the request was taken for its answer");
                over = true;
                break;
            case FrameAssembler::Event::Kind::Exception:
                if (over)
                    fail("an exception taken with no request on the line");
                if (!CheckCrc(e.frame) ||
                    frame::fitOf(outstanding.request, e.frame) != frame::AnswerFit::Exception)
                    fail("a frame that is no exception to the request was taken for one");
                over = true;
                break;
            case FrameAssembler::Event::Kind::Echo:
                if (over || e.frame != outstanding.request)
                    fail("bytes that are not the request on the line were skipped as its echo");
                break;
            case FrameAssembler::Event::Kind::Dropped:
                break;
            }
        }
        if (over && assembler.expecting())
            fail("the request was still on the line after its answer");
    }
}
