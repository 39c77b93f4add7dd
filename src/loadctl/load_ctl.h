#pragma once
// LoadCtl: one run of loadctl. It holds what the program's main holds (the parameter file, the
// load's state, the request engine and the set-value writer), opens the port the way the program
// does, reads the load as the program's connect does, takes it under PC control for a command
// that changes it, and gives it back to its front panel at the end, also when SIGINT or SIGTERM
// arrives; after that frame nothing is sent.

#include "command_line.h"
#include "common/texts.h"
#include "config/parameter_file.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

class LoadCtl : public QObject
{
    Q_OBJECT

public:
    enum Exit { Done = 0, LoadFailed = 1, BadUsage = 2 };
    // The slowest rate the program opens its port at.
    static constexpr qint64 kMinBaud = 1200;

    // `signalFd`: the reading end of the pipe the signal handler writes a byte into; -1 for none.
    LoadCtl(const CommandLine &commandLine, int signalFd);
    ~LoadCtl() override;

    int run();

signals:
    // SIGINT or SIGTERM: the running command ends the way it can.
    void interrupted();

private:
    int dispatch();
    int ports();
    int status();
    int set();
    int input();
    int remote();
    int log();
    int runList();
    int battery();

    // Opens the port and reads the load. False, with the message printed, when either failed.
    bool connectLoad();
    // Takes the load under PC control unless it already is; a load taken here is given back.
    void takeLoad();
    // The close: nothing more is sent but the hand-back, when this run took the load.
    void finish();
    // Sends the frame that hands the load back and returns once it has left.
    void handBack();

    // A command-line tool may block in its own code: these wait in an event loop of their own.
    // Sends one request and returns its reply once it finished (answered, or failed).
    Reply ask(const LinkRequest &request);
    // Runs `steps` as one sequence that holds the line, and returns once it returned: true, or
    // false when the close ended it first.
    bool runToEnd(LinkTarget target, LinkSequence steps);

    // The connect exchange, one sequence: the line settles and the load is asked its mode and
    // model, up to three times; then what status and the writers use is read. `answered`: the
    // load answered the first part.
    LinkSequence connectSteps(bool *answered);
    // The requests one after the other, each with its own wait.
    LinkSequence askAll(QList<LinkRequest> requests);
    // A list row's write; the mode counts as the load's once it answered.
    LinkSequence listStep(int mode, double value, bool enteringCw, bool *confirmed);

    // The messages in the language of the run.
    TextsIn texts() const { return TextsIn(m_language); }
    void fail(const QString &message) const;
    // Says that an interrupt ended the command; the exit code of a command it cut short.
    int interruptedMessage() const;
    void print(const QString &line) const;
    QString portText() const;
    QString unitOf(int mode) const;
    // "cc" -> 2; 0 for a word that is no mode.
    static int modeOf(const QString &word);
    double option(const QString &name, double fallback, bool *ok) const;

    CommandLine m_cl;
    ParameterFile m_params;
    LoadState m_load;
    RequestEngine m_engine;
    SetValueWriter m_writer;
    QSocketNotifier *m_signals = nullptr;
    int m_signalFd = -1;
    int m_language = 1;
    QString m_port;
    qint64 m_baud = 9600;
    int m_address = 1;
    bool m_took = false;
    int m_interrupts = 0;
    // A discharge is under way: the first interrupt lets it switch its input off.
    bool m_discharging = false;
};
