#pragma once
// Transport: the bytes between the request engine and the load. The engine writes whole request
// frames and hears whatever arrives, in any split; it never waits on the transport. The serial
// port is the program's transport; tests may put the simulated load's model on the other end in
// the same process.

#include <QByteArray>
#include <QObject>
#include <QString>

class Transport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Parity 0 none, 1 odd, 2 even; any other value keeps the previous parity. False when the line
    // could not be opened; openError() then says why.
    virtual bool open(const QString &name, qint64 baud, int parity) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray &bytes) = 0;
    // Whatever arrived unasked and has not been delivered yet is thrown away; returns it.
    virtual QByteArray discardInput() = 0;
    // Every byte written leaves the transport and the line; drained() follows, also when there is
    // nothing left to send. Never blocks the caller on the other end's pace.
    virtual void drain() = 0;
    virtual qint64 baudRate() const = 0;
    // Bits on the wire per character: start, eight data, the parity bit if any, stop.
    virtual int bitsPerCharacter() const = 0;
    virtual QString openError() const = 0;
    // The device's path when the last open failed because this user may not use it.
    virtual QString openDeniedDevice() const { return {}; }
    // What the last open named: the device it reached.
    virtual QString deviceName() const = 0;

signals:
    void bytesReceived(const QByteArray &bytes);
    // What drain() asked for is done: `ok` false when the bytes could not all leave.
    void drained(bool ok);
    // The open line failed (device gone, read or write error) and has been closed.
    void failed(const QString &errorText);
};
