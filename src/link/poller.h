#pragma once
// Poller: keeps LoadState current while nobody else uses the line. A 10 ms tick; at each tick that
// finds the line free it reads voltage and current, one poll in twenty the protection flags and,
// during a discharge, the capacity on every odd poll. A tick that finds the line in use polls as
// soon as the line is free. A caller that restarts the tick with a longer interval delays only the
// next poll.

#include "link/load_state.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class Poller : public QObject
{
    Q_OBJECT

public:
    // `lineFree` tells whether a poll may go now; `send` puts the poll's request on the line.
    Poller(std::function<bool()> lineFree, std::function<void(const QByteArray &, RequestKind)> send,
           QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // Delays only the next poll: the tick sets the interval back to 10 ms.
    void delayNext(int ms);
    // The line has become free: a tick that found it in use (the silence after an answer) polls now.
    void lineFreed();

    void setPlan(const PollPlan &plan) { m_plan = plan; }
    const PollPlan &plan() const { return m_plan; }
    void setAddress(std::uint8_t address) { m_address = address; }
    std::int32_t counter() const { return m_counter; }

private:
    void tick();

    std::function<bool()> m_lineFree;
    std::function<void(const QByteArray &, RequestKind)> m_send;
    QTimer m_timer;
    PollPlan m_plan;
    std::uint8_t m_address = 1;
    std::int32_t m_counter = 0;
    bool m_due = false; // a tick came while the line was in use
};
