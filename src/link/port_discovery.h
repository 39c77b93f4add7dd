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
