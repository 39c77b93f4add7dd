#pragma once
// SerialTransport: the serial port as the engine's transport. The device is opened under its real
// path and locked, so two programs never share one line under two names; 8 data bits, 1 stop bit,
// no flow control, DTR on, RTS off. A device that fails (a USB adapter pulled out) is closed on
// its first error: Qt's port otherwise repeats the error at full speed.

#include "link/transport.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

class SerialTransport : public Transport
{
    Q_OBJECT

public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    bool open(const QString &name, qint64 baud, int parity) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    void write(const QByteArray &bytes) override { m_port.write(bytes); }
    QByteArray discardInput() override;
    void drain() override;
    qint64 baudRate() const override { return m_port.baudRate(); }
    int bitsPerCharacter() const override { return m_port.parity() == QSerialPort::NoParity ? 10 : 11; }
    QString openError() const override { return m_openError; }
    QString openDeniedDevice() const override { return m_openDeniedDevice; }
    QString deviceName() const override { return m_device; }

private:
    void onPortError(QSerialPort::SerialPortError error);
    void checkDrained();
    void endDrain(bool ok);

    QSerialPort m_port;
    QString m_openError;
    QString m_openDeniedDevice;
    QString m_device;
    // Draining: Qt's buffer empties through bytesWritten, then the driver's queue is watched until
    // the line has sent it all, or the deadline passes.
    bool m_draining = false;
    QTimer m_drainCheck;
    QElapsedTimer m_drainClock;
};
