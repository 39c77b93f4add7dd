#include "link/connect_exchange.h"

#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"

namespace connect_exchange {

namespace {
constexpr int kSettleMs = 100;
constexpr int kAnswerMs = 200;
} // namespace

LinkSequence modeAndModelSteps(RequestEngine &engine, bool *answered)
{
    const std::uint8_t a = engine.address();
    co_await LinkPause{kSettleMs};
    const Reply first = co_await engine.request(frame::readModeAndModel(a), rkModeModel, kAnswerMs);
    bool ok = first->ok();
    if (engine.loadState().modelCode < 0) {
        const Reply second = co_await engine.request(frame::readModeAndModel(a), rkModeModel, kAnswerMs);
        ok = ok || second->ok();
    }
    if (answered != nullptr)
        *answered = ok;
}

LinkSequence takeLoadSteps(RequestEngine &engine)
{
    co_await engine.request(frame::setRemoteState(engine.address(), true), rkWriteAck, kAnswerMs);
}

LinkSequence writeMaximaSteps(RequestEngine &engine, double cvMax, double ccMax, double cwMax)
{
    const std::uint8_t a = engine.address();
    co_await engine.request(frame::setVCPMax(a, float(cvMax), float(ccMax), float(cwMax)), rkWriteAck,
                            kAnswerMs);
    co_await engine.request(frame::writeCommand(a, addr::CmdApplySettings), rkWriteAck, kAnswerMs);
    co_await LinkPause{kAnswerMs};
}

LinkSequence readSettingsSteps(RequestEngine &engine)
{
    const std::uint8_t a = engine.address();
    co_await engine.request(frame::readVCPMax(a), rkMaxLimits, kAnswerMs);
    co_await engine.request(frame::readPreSetVCRP(a), rkPresets, kAnswerMs);
    co_await engine.request(frame::readRemoteRWLockSenseState(a), rkControlCoils, kAnswerMs);
    co_await engine.request(frame::readOutputState(a), rkInputCoil, kAnswerMs);
}

} // namespace connect_exchange
