#pragma once
// ModelTransport: the simulated load's model at the other end of the request engine, in the same
// process. A written request reaches the model whole, as the load's frame reader would hand it over
// after the silence that ends it; a good request addressed to the load is answered by the same
// protocol stack `loadsim` answers with, delivered once request and answer could have crossed the
// line at the open baud rate. A frame with a bad CRC or for another address gets no answer, and
// neither does a broadcast.

#include "link/transport.h"
#include "load_model.h"
#include "modbus_slave.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <memory>

class ModelTransport : public Transport
{
    Q_OBJECT

public:
    ModelTransport(int address, int modelCode, QObject *parent = nullptr);
    ~ModelTransport() override;

    bool open(const QString &name, qint64 baud, int parity) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void write(const QByteArray &bytes) override;
    QByteArray discardInput() override { return {}; }
    void drain() override
    {
        QMetaObject::invokeMethod(
            this, [this] { emit drained(true); }, Qt::QueuedConnection);
    }
    qint64 baudRate() const override { return m_baud; }
    int bitsPerCharacter() const override { return m_parity == 0 ? 10 : 11; }
    QString openError() const override { return {}; }
    QString deviceName() const override { return m_name; }

    loadsim::LoadModel &model() { return m_model; }
    // Every good request the load took, in order, and every answer it gave.
    const QList<QByteArray> &requests() const { return m_requests; }
    const QList<QByteArray> &answers() const { return m_answers; }
    void clearLog();
    // The load hears nothing while silent.
    void setSilent(bool silent) { m_silent = silent; }
    // One of loadsim's bench commands that act on the load itself ("readings 12 3", "mode 1",
    // "reg 0A30 0.125", "coil 0501 on", "flag ov on", "silent on"); the faults of the line are
    // loadsim's alone. False for a line refused or not taken here.
    bool command(const QString &line);
    // The line breaks as a pulled adapter would: the transport closes and says so.
    void fail(const QString &errorText);

private:
    qint64 wireUs(qsizetype characters) const;

    int m_address;
    loadsim::LoadModel m_model;
    std::unique_ptr<loadsim::ModbusSlave> m_slave;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_answers;
    QElapsedTimer m_clock; // the model's time
    qint64 m_modelNs = 0;
    QString m_name;
    qint64 m_baud = 9600;
    int m_parity = 0;
    bool m_open = false;
    bool m_silent = false;
    quint64 m_session = 0; // answers of an earlier open never arrive on a later one
};
