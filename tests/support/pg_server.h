#pragma once
// A PostgreSQL server of a test's own: initdb and pg_ctl of Debian's PostgreSQL in a temporary
// folder, reachable only through a Unix socket in that folder (no TCP port is opened), with trust
// for local connections. Run as root, the server runs as the unprivileged user nobody (PostgreSQL
// refuses root) and the folder is handed to that user. The server is stopped and the folder removed
// when the object goes; stop() and start() in between take it away and bring it back with its data.
//
//     PgServer server;
//     if (!server.start())
//         QSKIP(qPrintable(server.error()));
//     db.setHostName(server.socketFolder()); db.setPort(server.port());
//     db.setDatabaseName(server.database()); db.setUserName(server.user());

#include "delivery/server_settings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PgServer
{
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Makes the cluster on first use, then starts the server and waits until it takes connections.
    bool start();
    // A fast shutdown: connected clients are cut off.
    bool stop();
    bool running() const { return m_running; }
    // Why the last start() or stop() failed (also "PostgreSQL is not installed").
    QString error() const { return m_error; }

    QString socketFolder() const { return m_dir.path(); }
    int port() const { return m_port; }
    QString database() const { return QStringLiteral("loadmon"); }
    QString user() const { return QStringLiteral("loadmon"); }
    // A station's records server settings, switched on, for this server.
    delivery::ServerSettings settings(const QString &station = {}) const
    {
        delivery::ServerSettings s;
        s.Enabled = true;
        s.Host = socketFolder();
        s.Port = port();
        s.Database = database();
        s.User = user();
        s.Station = station;
        return s;
    }
    // The server's binaries (initdb, pg_ctl, psql …), empty when PostgreSQL is not installed.
    static QString binFolder();

    // Runs one SQL command through psql; its output (unaligned, tuples only) or an empty text with
    // error() set.
    QString psql(const QString &sql);

private:
    bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_made = false;
    bool m_running = false;
    QString m_error;
};
