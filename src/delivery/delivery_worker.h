#pragma once
// The part of RecordDelivery that lives on its thread (record_delivery.h).

#include "delivery/record_delivery.h"
#include "records/record_tables.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <atomic>

namespace delivery {

class DeliveryWorker : public QObject
{
    Q_OBJECT

public:
    DeliveryWorker(const ServerSettings &settings, const QString &programFolder, int checkMs);
    ~DeliveryWorker() override;

    // Asked from the GUI thread: ends a catch-up between two batches.
    void requestStop() { m_stopping = true; }

    // On the worker's thread.
    void begin();
    void stored(const QString &tableName, const QString &path);
    void finish();

signals:
    void stateChanged(delivery::ServerState state, qint64 waiting, const QString &why);
    void delivered(const QString &path, qint64 row);

private:
    struct LocalFile
    {
        const records::Table *table = nullptr;
        qint64 waiting = 0;
        bool dirty = true;
    };

    void check();
    void deliverDirty();
    bool connectServer();
    void dropServer(const QString &why);
    // Delivers the rows of one file past its mark while the server takes them, and counts what is
    // left. False when the server failed.
    bool deliverFile(const QString &path, LocalFile &file, bool online);
    void report();

    ServerSettings m_settings;
    QString m_folder;
    int m_checkMs;
    QString m_serverName;
    QString m_localName;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_soon = nullptr;
    QHash<QString, LocalFile> m_files;
    bool m_online = false;
    bool m_reported = false;
    ServerState m_state = ServerState::Connecting;
    qint64 m_waiting = -1;
    QString m_why;
    QString m_whyReported;
    std::atomic<bool> m_stopping{false};
};

} // namespace delivery
