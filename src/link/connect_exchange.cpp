#include "link/connect_exchange.h"

#include "link/request_engine.h"

namespace connect_exchange {

namespace {
constexpr int kSettleMs = 100;
constexpr int kAnswerMs = 200;
} // namespace

bool readModeAndModel(RequestEngine &engine)
{
    engine.WaitPumping(kSettleMs);
    engine.SendLoadReadModeAndMODEL(kAnswerMs);
    if (engine.loadState().modelCode < 0)
        engine.SendLoadReadModeAndMODEL(kAnswerMs);
    return engine.linkState().commOk;
}

void takeLoad(RequestEngine &engine)
{
    engine.SendLoadSetRemoteState(true, kAnswerMs);
}

void writeMaxima(RequestEngine &engine, double cvMax, double ccMax, double cwMax)
{
    engine.SendLoadSetVCPMAX(kAnswerMs, kAnswerMs, cvMax, ccMax, cwMax);
    engine.WaitPumping(kAnswerMs);
}

void readSettings(RequestEngine &engine)
{
    engine.SendLoadReadVCPMAX(kAnswerMs);
    engine.SendLoadReadPreSetVCRP(kAnswerMs);
    engine.SendLoadReadRemoteRWLockSenseState(kAnswerMs);
    engine.SendLoadReadOutputState(kAnswerMs);
}

} // namespace connect_exchange
