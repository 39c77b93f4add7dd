#pragma once
// One round trip of the INI layer on arbitrary bytes, shared by the fuzz target and the random test:
// the bytes become the file; read back unchanged they serialize to the same bytes; every key reads;
// one key (an existing one chosen by the bytes, or a new one) is written; a fresh reader of the file
// then sees the written value for that key and the old value for every other key.

#include <QByteArray>
#include <QString>

// Empty when every check holds, else what failed. dir: a writable directory for the file.
QString checkIniCase(const QByteArray &bytes, const QString &dir);
