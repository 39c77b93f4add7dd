/*
 * Puts the sleep lock into effect. hold() sends logind an asynchronous Inhibit call on the given
 * bus and returns a Hold that shares one Lock record with the reply handler. When the answer
 * comes, the handler clears the pending flag and stores the returned descriptor, but only if the
 * Hold has not let the lock go in the meantime. A Hold's release marks the record released and
 * drops its own copy of the descriptor; held() and pending() only read the record. Every failure
 * path goes through reportUnavailable, which logs the first report of the process and drops any
 * later ones.
 */
#include "power/sleep_inhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

#include <atomic>

Q_LOGGING_CATEGORY(lcPower, "loadmon.power", QtInfoMsg)

namespace power {

namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");

// Said once per process: a lab PC without logind would otherwise repeat it at every run.
void reportUnavailable(const QString &why)
{
    // exchange() sets the flag and returns its old value in one step, so only the first caller
    // sees false, even when replies on several threads fail together.
    static std::atomic_bool reported{false};
    if (reported.exchange(true))
        return;
    qCWarning(lcPower,
              "The computer may go to sleep during a run: no sleep lock from logind (%s). Runs go on "
              "without one.",
              qUtf8Printable(why));
}

} // namespace

// Shared through a shared_ptr by the Hold and the reply handler, so the record outlives whichever
// of the two ends first; `pending` starts true and turns false on any answer, and `released` tells
// a late answer to drop its descriptor.
struct SleepInhibitor::Hold::Lock
{
    QDBusUnixFileDescriptor fd; // open while the lock is held
    bool pending = true;
    bool released = false;
};

SleepInhibitor::Hold &SleepInhibitor::Hold::operator=(Hold &&other) noexcept
{
    // Without this guard a self-move would release the lock and then move an empty pointer into
    // itself.
    if (this != &other) {
        // A lock already held is let go before the new one is taken over, so assigning over a live
        // Hold never leaves two locks held.
        release();
        m_lock = std::move(other.m_lock);
    }
    return *this;
}

void SleepInhibitor::Hold::release()
{
    if (!m_lock)
        return;
    // Setting the flag before dropping the pointer lets the reply handler, which still shares the
    // record, see that nobody wants the descriptor any more.
    m_lock->released = true;
    m_lock->fd = QDBusUnixFileDescriptor(); // closes it, unless the answer is still to come
    m_lock.reset();
}

bool SleepInhibitor::Hold::held() const
{
    // False while the request is pending, after an error answer, and after release(), which
    // empties m_lock.
    return m_lock && m_lock->fd.isValid();
}

bool SleepInhibitor::Hold::pending() const
{
    return m_lock && m_lock->pending;
}

SleepInhibitor::SleepInhibitor(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

SleepInhibitor::~SleepInhibitor() = default;

SleepInhibitor &SleepInhibitor::system()
{
    // QPointer turns null if the application object deletes the instance, and the next call then
    // makes a fresh one.
    static QPointer<SleepInhibitor> instance;
    if (!instance)
        instance = new SleepInhibitor(QDBusConnection::systemBus(), QCoreApplication::instance());
    return *instance;
}

SleepInhibitor::Hold SleepInhibitor::hold(const QString &why)
{
    // Without a connection no call is made: the returned default Hold is neither held nor pending.
    if (!m_bus.isConnected()) {
        const QDBusError error = m_bus.lastError();
        reportUnavailable(error.isValid() ? error.message() : QStringLiteral("no system bus"));
        return {};
    }

    // The record starts pending, so pending() is true from the moment hold() returns until the
    // reply arrives.
    auto lock = std::make_shared<Hold::Lock>();
    QDBusMessage call =
        QDBusMessage::createMethodCall(loginService, loginPath, loginManager, QStringLiteral("Inhibit"));
    // The four arguments of logind's Inhibit in its order: what, who, why and mode.
    call << QStringLiteral("sleep") << QStringLiteral("Load Monitor") << why << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The lambda keeps its own shared_ptr copy, so the record stays alive until the answer arrives
    // even if the Hold was destroyed first.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [lock](QDBusPendingCallWatcher *w) {
        // The reply keeps its own copy of the descriptor: it goes with the watcher.
        w->deleteLater();
        // Cleared before any check, so pending() turns false on error answers too.
        lock->pending = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            reportUnavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
            return;
        }
        const QDBusUnixFileDescriptor fd = reply.value();
        if (!fd.isValid()) {
            reportUnavailable(QStringLiteral("the answer holds no file descriptor"));
            return;
        }
        // A Hold released while the call was in flight never gets the descriptor.
        if (!lock->released)
            lock->fd = fd;
        // else the run already ended: the lock goes with the reply.
    });
    return Hold(std::move(lock));
}

} // namespace power
