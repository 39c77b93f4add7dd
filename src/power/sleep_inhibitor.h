#pragma once
// SleepInhibitor: keeps the computer from suspending while a run drives the load. A battery test
// left overnight, a list loop or an automatic test must not stop because the PC went to sleep with
// the input on and nobody watching the battery.
//
// It asks logind (org.freedesktop.login1.Manager.Inhibit, what "sleep", mode "block") for a lock;
// logind answers with a file descriptor, and the lock lasts as long as that descriptor is open. A
// Hold owns the descriptor: it is taken when the run starts and let go when the run ends.
//
// The request never blocks the caller: the answer arrives later on the event loop. A Hold let go
// before the answer came closes the descriptor as soon as it arrives. Where no logind answers (no
// system bus, no login1 service, an error reply) the run goes on without a lock, and the log says
// so once per process (category "loadmon.power").

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcPower)

namespace power {

class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    // A sleep lock while it lives. Move-only; a default Hold holds nothing.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept = default;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }

        // Lets the lock go: the descriptor is closed now, or when logind's answer arrives.
        void release();
        // logind granted the lock and it is still held.
        bool held() const;
        // The request is on its way and no answer has come yet.
        bool pending() const;

    private:
        friend class SleepInhibitor;
        struct Lock;
        explicit Hold(std::shared_ptr<Lock> lock) : m_lock(std::move(lock)) {}
        std::shared_ptr<Lock> m_lock;
    };

    // Asks the logind on `bus` for its locks; the program passes QDBusConnection::systemBus().
    explicit SleepInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~SleepInhibitor() override;

    // The program's inhibitor on the system bus, owned by the application object (GUI thread).
    static SleepInhibitor &system();

    // Asks for a sleep lock held in the name of "Load Monitor"; `why` is what logind lists as the
    // reason ("Battery discharge test running"). Returns at once.
    [[nodiscard]] Hold hold(const QString &why);

private:
    QDBusConnection m_bus;
};

} // namespace power
