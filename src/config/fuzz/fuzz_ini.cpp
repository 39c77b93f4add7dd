// libFuzzer target: arbitrary bytes as syscfg.ini, read, write one key, read again.

#include "config/fuzz/ini_case.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A memory-backed folder when there is one: every case replaces the file once.
    static QTemporaryDir *dir = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("loadmon.config.warning=false"));
        const QString shm = QStringLiteral("/dev/shm");
        return QDir(shm).exists() ? new QTemporaryDir(shm + QStringLiteral("/fuzz_ini-XXXXXX"))
                                  : new QTemporaryDir();
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString failure = checkIniCase(bytes, dir->path());
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "fuzz_ini: %s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}
