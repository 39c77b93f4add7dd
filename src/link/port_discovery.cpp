#include "link/port_discovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSerialPortInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

QString portKind(const QString &portName)
{
    // The bus a tty hangs on: /sys/class/tty/<name>/device leads into .../usb..., .../pci...
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(portName)).canonicalFilePath();
    const QString subsystem =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device/subsystem").arg(portName)).canonicalFilePath();
    const QString bus = QFileInfo(subsystem).fileName();
    if (bus.startsWith(QLatin1String("usb")) || device.contains(QLatin1String("/usb")))
        return QStringLiteral("USB");
    if (bus == QLatin1String("pci") ||
        (device.contains(QLatin1String("/pci")) && bus != QLatin1String("pnp") &&
         bus != QLatin1String("platform") && bus != QLatin1String("serial-base")))
        return QStringLiteral("PCI");
    return {};
}

void EnumComPorts(QStringList &list)
{
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        QString kind = portKind(name);
        if (kind.isEmpty() && info.hasVendorIdentifier())
            kind = QStringLiteral("USB");
        list << (kind.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, kind.left(4)));
    }
}

QString portNameOf(const QString &storedPort)
{
    // The part before the first "(", so that "COM3 (USB)" opens COM3.
    return storedPort.section(QLatin1Char('('), 0, 0).trimmed();
}

QString portLockHolder(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return {};
    // Each line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 4242 00:18:7 0 EOF", the device of
    // the file as major:minor in hex, then its inode.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString device = QStringLiteral("%1:%2:%3")
                               .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(quint64(st.st_ino));
    const QStringList lines = QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 6 || fields.at(1) != QLatin1String("FLOCK") ||
            fields.at(5).compare(device, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 pid = fields.at(4).toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QString name;
        if (comm.open(QIODevice::ReadOnly | QIODevice::Text))
            name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        return name.isEmpty() ? QStringLiteral("pid %1").arg(pid)
                              : QStringLiteral("%1 (pid %2)").arg(name).arg(pid);
    }
    return {};
}

QString portLockFileHolder(const QString &devicePath)
{
    // The serial port library locks a device with "LCK.." and its name below /dev, each "/" as
    // "_", in the first of the usual lock folders it can write.
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder :
         {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/run/lock"}) {
        const QString path = QStringLiteral("%1/LCK..%2").arg(QLatin1String(folder), name);
        if (!QFileInfo::exists(path))
            continue;
        QLockFile lock(path);
        qint64 pid = 0;
        QString host;
        QString application;
        if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
            continue;
        return application.isEmpty() ? QStringLiteral("pid %1").arg(pid)
                                     : QStringLiteral("%1 (pid %2)").arg(application).arg(pid);
    }
    return {};
}
