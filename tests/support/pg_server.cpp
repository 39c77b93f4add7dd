/*
 * Runs a throwaway PostgreSQL cluster for tests by starting the installed PostgreSQL programs
 * through run(), which every step goes through and which leaves a message in m_error when a
 * program fails. start() makes the cluster only once, guarded by m_made: initdb before the first
 * pg_ctl start, createdb right after it, so a start() after stop() brings back the same data
 * folder. m_running is true from a successful pg_ctl start until a successful stop, and the
 * destructor stops a server still running. When the process is root, the folder is first handed to
 * uid and gid 65534 and each program runs under setpriv as that user.
 */
#include "pg_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// The uid and gid of nobody, used both for setpriv's --reuid/--regid and for chown of the folder.
constexpr uid_t kNobody = 65534;

bool asRoot()
{
    return ::geteuid() == 0;
}

} // namespace

// A short path under /tmp: the socket's path must stay below the 107 bytes a Unix socket takes.
PgServer::PgServer() : m_dir(QStringLiteral("/tmp/loadmon-pg-XXXXXX"))
{
    // bounded(20000) yields 0..19999, so the port lies in 20000..39999; with listen_addresses
    // empty it only names the socket file and is passed to clients with -p.
    m_port = 20000 + int(QRandomGenerator::global()->bounded(20000));
}

PgServer::~PgServer()
{
    if (m_running)
        stop();
}

QString PgServer::binFolder()
{
    // Newest first, so with several versions installed the highest one that has an executable
    // pg_ctl is used.
    for (const int version : {17, 16, 15, 14, 13}) {
        const QString folder = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo(folder + QStringLiteral("/pg_ctl")).isExecutable())
            return folder;
    }
    return {};
}

bool PgServer::run(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QString executable = QDir(binFolder()).filePath(program);
    QStringList args = arguments;
    // As root the command becomes setpriv --reuid=65534 --regid=65534 --clear-groups --
    // <folder>/<program> <arguments>, so the program itself runs as nobody.
    if (asRoot()) {
        args.prepend(executable);
        args =
            QStringList{QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                        QStringLiteral("--clear-groups"), QStringLiteral("--")} +
            args;
        executable = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (executable.isEmpty()) {
            m_error = QStringLiteral("running as root, and setpriv is missing to run PostgreSQL as nobody");
            return false;
        }
    }
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(executable, args);
    // Waits up to 120 s; a program still running then counts as failed, just as a crash or a
    // non-zero exit code does.
    const bool finished = process.waitForFinished(120000);
    // Standard output is read and handed back whether or not the program succeeded.
    const QByteArray out = process.readAllStandardOutput();
    if (output != nullptr)
        *output = out;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The message names the program, its trimmed standard error and at most the last 2000
        // characters of its standard output.
        m_error = QStringLiteral("%1 failed: %2 %3")
                      .arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed(),
                           QString::fromLocal8Bit(out).right(2000).trimmed());
        return false;
    }
    return true;
}

bool PgServer::start()
{
    if (m_running)
        return true;
    if (binFolder().isEmpty()) {
        m_error = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/pg_ctl)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!m_made) {
        // The folder is chowned only on the first start, before initdb, so that initdb running as
        // nobody can create the data folder inside it.
        if (asRoot() && ::chown(QFile::encodeName(m_dir.path()).constData(), kNobody, kNobody) != 0) {
            m_error = QStringLiteral("the folder %1 cannot be handed to nobody").arg(m_dir.path());
            return false;
        }
        // Mode 0755: other users may enter the folder and reach the socket file in it, while only
        // the owner may write there.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
        // trust authentication lets the user created here connect over the socket without a
        // password; UTF8 and --no-locale keep the cluster independent of the host's locale.
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")}))
            return false;
    }
    // An empty listen_addresses opens no TCP socket; the socket file goes into the temporary
    // folder, and fsync=off means writes are never forced to disk.
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 "
                                           "-c fsync=off -c max_connections=100")
                                .arg(m_dir.path())
                                .arg(m_port);
    // -w waits, for at most 60 s (-t 60), until the server takes connections, so a true result
    // means it can be reached at once.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("start")}))
        return false;
    // Set before createdb so that the stop() on createdb's failure really runs pg_ctl stop instead
    // of returning early.
    m_running = true;
    if (!m_made) {
        if (!run(QStringLiteral("createdb"),
                 {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port),
                  QStringLiteral("-U"), user(), database()})) {
            // A createdb failure shuts the server down again, so a failed start() leaves no server
            // running.
            stop();
            return false;
        }
        // Set only once the database exists; it marks that both initdb and createdb have
        // succeeded.
        m_made = true;
    }
    return true;
}

bool PgServer::stop()
{
    if (!m_running)
        return true;
    const bool stopped =
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    // After a failed stop m_running stays true, so the destructor tries once more.
    m_running = !stopped;
    return stopped;
}

QString PgServer::psql(const QString &sql)
{
    QByteArray out;
    // -X skips any psqlrc, -A and -t print bare unaligned rows, and ON_ERROR_STOP=1 makes an SQL
    // error end psql with a non-zero code, which run() reports as a failure; for example "select
    // 1+1" gives "2".
    if (!run(QStringLiteral("psql"),
             {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port),
              QStringLiteral("-U"), user(), QStringLiteral("-d"), database(), QStringLiteral("-X"),
              QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql},
             &out))
        return {};
    // trimmed() drops psql's trailing newline.
    return QString::fromUtf8(out).trimmed();
}
