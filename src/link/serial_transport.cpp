#include "link/serial_transport.h"

#include "link/port_discovery.h"
#include "link/request_engine.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

SerialTransport::SerialTransport(QObject *parent) : Transport(parent)
{
    m_port.setObjectName(QStringLiteral("CommLoad"));
    connect(&m_port, &QSerialPort::readyRead, this, [this] { emit bytesReceived(m_port.readAll()); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialTransport::onPortError);
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialTransport::checkDrained);
    m_drainCheck.setSingleShot(true);
    m_drainCheck.setTimerType(Qt::PreciseTimer);
    connect(&m_drainCheck, &QTimer::timeout, this, &SerialTransport::checkDrained);
}

SerialTransport::~SerialTransport()
{
    // Nothing may arrive into a half-destroyed engine.
    m_port.disconnect(this);
    m_port.close();
}

bool SerialTransport::open(const QString &name, qint64 baud, int parity)
{
    m_port.clearError();
    m_openError.clear();
    m_openDeniedDevice.clear();
    // One line, one name: a symlink and the device it points to are the same port.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString device = real.isEmpty() ? path : real;
    m_device = device;
    m_port.setPortName(real.isEmpty() ? name : real);
    m_port.setBaudRate(static_cast<qint32>(baud));
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    switch (parity) {
    case 0:
        m_port.setParity(QSerialPort::NoParity);
        break;
    case 1:
        m_port.setParity(QSerialPort::OddParity);
        break;
    case 2:
        m_port.setParity(QSerialPort::EvenParity);
        break;
    default:
        break; // any other value keeps the previous parity
    }
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openError = m_port.errorString();
        // Another program has the line: say which, so the operator can end it.
        if (m_port.error() == QSerialPort::PermissionError) {
            const QString holder = portLockFileHolder(m_port.portName());
            if (!holder.isEmpty())
                m_openError = QStringLiteral("the port is in use by %1").arg(holder);
        }
        // Asked of the device itself: the port's own error does not tell a device this user may
        // not use from one whose lock another program holds.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            m_openDeniedDevice = device;
        qCWarning(lcLink) << "cannot open" << name << m_openError;
        return false;
    }
    // The lock belongs to the open device itself, whatever name another program opened it by.
    if (::flock(int(m_port.handle()), LOCK_EX | LOCK_NB) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        const QString holder = portLockHolder(int(m_port.handle()));
        m_openError = holder.isEmpty()
                          ? QStringLiteral("the port is in use by another program (%1)").arg(reason)
                          : QStringLiteral("the port is in use by %1").arg(holder);
        qCWarning(lcLink) << "cannot lock" << m_port.portName() << m_openError;
        m_port.close();
        return false;
    }
    // A pseudo-terminal has no modem lines: the two calls then fail harmlessly.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    m_port.clearError();
    qCInfo(lcLink) << "port open" << name << "as" << m_port.portName() << baud;
    return true;
}

void SerialTransport::close()
{
    m_port.close(); // closing the descriptor releases its lock
}

QByteArray SerialTransport::discardInput()
{
    QByteArray stale = m_port.readAll();
    m_port.clear(QSerialPort::Input);
    return stale;
}

namespace {
// The longest a frame may take to leave: eight bytes at 1200 baud take 67 ms.
constexpr int kDrainDeadlineMs = 1000;
} // namespace

void SerialTransport::drain()
{
    if (!m_port.isOpen()) {
        QMetaObject::invokeMethod(
            this, [this] { emit drained(false); }, Qt::QueuedConnection);
        return;
    }
    m_draining = true;
    m_drainClock.start();
    checkDrained();
}

void SerialTransport::checkDrained()
{
    if (!m_draining)
        return;
    if (!m_port.isOpen()) {
        endDrain(false);
        return;
    }
    // What Qt still holds leaves through bytesWritten; then what the driver holds, byte by byte
    // onto the line (the question tcdrain waits on, asked without blocking the thread).
    int queued = 0;
    const bool inDriver = m_port.bytesToWrite() == 0 && ::ioctl(int(m_port.handle()), TIOCOUTQ, &queued) == 0;
    if (inDriver && queued == 0) {
        endDrain(true);
        return;
    }
    if (m_drainClock.elapsed() >= kDrainDeadlineMs) {
        endDrain(false);
        return;
    }
    m_drainCheck.start(1);
}

void SerialTransport::endDrain(bool ok)
{
    m_draining = false;
    m_drainCheck.stop();
    QMetaObject::invokeMethod(
        this, [this, ok] { emit drained(ok); }, Qt::QueuedConnection);
}

void SerialTransport::onPortError(QSerialPort::SerialPortError error)
{
    // Opening errors are the connect sequence's to report; a line control the device does not
    // have (DTR on a pseudo-terminal) or a timeout is no failure of the port.
    const bool deviceFailed = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                              error == QSerialPort::WriteError;
    if (!deviceFailed || !m_port.isOpen()) {
        if (error != QSerialPort::NoError)
            qCDebug(lcLink) << "port reports" << error << m_port.errorString();
        return;
    }
    // Once the device is gone the port raises the same error again and again at full speed:
    // close it on the first one.
    const QString errorText = m_port.errorString();
    m_port.close();
    m_port.clearError();
    emit failed(errorText);
}
