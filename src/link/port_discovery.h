#pragma once
// The machine's serial ports as the configuration dialog lists them: "name (KIND)", for example
// "ttyUSB0 (USB)" or "ttyS4 (PCI)", and the bare name for a motherboard port.

#include <QString>
#include <QStringList>

// The kind of a port from what the system knows of its device: "USB", "PCI", or empty.
QString portKind(const QString &portName);

// Appends one entry per serial port of the machine to `list`.
void EnumComPorts(QStringList &list);

// The device name of a stored port text: the part before the first "(", trimmed.
QString portNameOf(const QString &storedPort);

// Who holds the lock on the device open as `fd` (another program that opened the same line):
// "loadmon (pid 4242)", or empty when the system does not say.
QString portLockHolder(int fd);

// Who holds the lock file the serial port library keeps for the device at `devicePath`
// ("/dev/ttyUSB0"): "loadctl (pid 4242)", or empty when there is none.
QString portLockFileHolder(const QString &devicePath);
