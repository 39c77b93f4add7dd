#include "link/port_discovery.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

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
