#include "link/fuzz/receive_case.h"

#include "link/frames.h"
#include "link/request_engine.h"

#include <QCoreApplication>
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

constexpr RequestKind kKinds[] = {rkNone,         rkModeModel,  rkMeasUI,    rkMaxLimits,    rkPresets,
                                  rkControlCoils, rkFaultCoils, rkInputCoil, rkBattCapacity, rkWriteAck};

} // namespace

void runReceiveCase(const std::uint8_t *data, std::size_t size)
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "receive";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives as long as the process
    }
    if (size < 2)
        return;

    LoadState load;
    RunFlags run;
    RequestEngine engine(load, run);
    run.batteryTestRunning = data[1] & 1;
    run.autoTestRunning = data[1] & 2;
    engine.linkState().pending = kKinds[data[0] % std::size(kKinds)];

    bool accepted = false;
    QObject::connect(&engine, &RequestEngine::answerAccepted, [&](const QByteArray &frame, RequestKind) {
        if (frame.size() < 6 || !CheckCrc(frame))
            fail("accepted a frame whose CRC is wrong");
        accepted = true;
    });

    // The rest: a length byte, then that many bytes for one receive event; a length byte with
    // the top bit set starts a new request of the kind in its low bits instead.
    std::size_t at = 2;
    while (at < size) {
        const std::uint8_t head = data[at++];
        if (head & 0x80) {
            engine.linkState().rxBuffer.clear();
            engine.linkState().pending = kKinds[(head & 0x7F) % std::size(kKinds)];
            continue;
        }
        const std::size_t n = std::min<std::size_t>(head, size - at);
        const QByteArray chunk(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;

        const LoadState before = load;
        const QByteArray bufferBefore = engine.linkState().rxBuffer;
        accepted = false;
        engine.CommLoadReceiveData(chunk);
        if (!accepted) {
            if (!sameState(before, load))
                fail("load state changed without an accepted frame");
            if (engine.linkState().rxBuffer != bufferBefore + chunk)
                fail("bytes of an incomplete answer were lost");
        } else if (!engine.linkState().rxBuffer.isEmpty() || engine.linkState().pending != rkNone) {
            fail("an accepted answer left bytes or a pending request behind");
        }
    }
}
