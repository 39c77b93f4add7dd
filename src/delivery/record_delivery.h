#pragma once
// RecordDelivery: sends every record the station stores to the records server, after it is in its
// local file. It runs on a thread of its own with its own server connection, so the GUI thread and
// the runs never wait for the server.
//
// Store and forward: each local record file (Test/*.mdb, Battery/*.mdb) keeps a delivered-up-to mark
// in "<file>.delivered" beside it (the file's identity and the last row the server took, replaced
// whole). When the server is down or slow the station goes on storing; when it is back the rows past
// each mark are sent, oldest first, in batches each in a transaction, and the mark moves after each
// commit. A station started again finds its files and marks and catches up the same way. A row sent
// twice (the mark lost after a commit) is no new row on the server: its key is the station, the
// file's name and identity, and the row's number. A file deleted and made anew has a new identity,
// so its rows are delivered again from its first one.
//
// The server's state is checked every few seconds, also while nothing is stored, so a server gone
// away is noticed without a record to send.

#include "delivery/server_settings.h"

#include <QObject>
#include <QString>
#include <QThread>

namespace delivery {

class DeliveryWorker;

enum class ServerState {
    Connecting, // not yet tried
    Online,
    Offline,
};

class RecordDelivery : public QObject
{
    Q_OBJECT

public:
    // `programFolder`: where the record folders are (TDataModule1::programFolder()).
    RecordDelivery(const ServerSettings &settings, const QString &programFolder, QObject *parent = nullptr);
    ~RecordDelivery() override;

    // How often the server's state is checked and delivery tried again (default 3000 ms); before start().
    void setCheckInterval(int ms) { m_checkMs = ms; }
    // Starts the thread: the record folders are looked through and delivery begins.
    void start();

    ServerState state() const { return m_state; }
    qint64 waiting() const { return m_waiting; }
    QString lastError() const { return m_why; }

    // Rows were committed to the local file at `path` of the table named `tableName`
    // (TDataModule1::rowsStored).
    void rowsStored(const QString &tableName, const QString &path);

signals:
    // The server's state or the number of rows waiting changed; `why` tells why it is offline.
    void stateChanged(delivery::ServerState state, qint64 waiting, const QString &why);
    // The server holds every row of the file at `path` up to `row`.
    void delivered(const QString &path, qint64 row);

private:
    void take(delivery::ServerState state, qint64 waiting, const QString &why);

    QThread m_thread;
    DeliveryWorker *m_worker = nullptr;
    ServerSettings m_settings;
    QString m_folder;
    int m_checkMs = 3000;
    ServerState m_state = ServerState::Connecting;
    qint64 m_waiting = 0;
    QString m_why;
};

} // namespace delivery

Q_DECLARE_METATYPE(delivery::ServerState)
