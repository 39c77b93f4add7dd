#include "link/poller.h"

#include "link/frames.h"

#include <limits>
#include <utility>

namespace {
constexpr int kPollMs = 10;
} // namespace

Poller::Poller(std::function<bool()> lineFree, std::function<void(const QByteArray &, RequestKind)> send,
               QObject *parent)
    : QObject(parent), m_lineFree(std::move(lineFree)), m_send(std::move(send))
{
    m_timer.setObjectName(QStringLiteral("TimerAutoReadVCRP"));
    m_timer.setInterval(kPollMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Poller::tick);
}

void Poller::start()
{
    m_due = false;
    m_timer.start(kPollMs);
}

void Poller::stop()
{
    m_due = false;
    m_timer.stop();
}

void Poller::delayNext(int ms)
{
    m_due = false;
    m_timer.start(ms);
}

void Poller::lineFreed()
{
    if (m_due && m_timer.isActive() && m_lineFree())
        tick();
}

void Poller::tick()
{
    if (m_timer.interval() != kPollMs)
        m_timer.setInterval(kPollMs);
    m_due = !m_lineFree();
    if (m_due)
        return;
    m_counter = m_counter == std::numeric_limits<std::int32_t>::max() ? 0 : m_counter + 1;
    if (m_plan.capacity && (m_counter % 2) == 1)
        m_send(frame::readBatteryCapacity(m_address), rkBattCapacity);
    else if (m_counter % 20 == 5 && m_plan.faults)
        m_send(frame::readFaultState(m_address), rkFaultCoils);
    else
        m_send(frame::readUI(m_address), rkMeasUI);
}
