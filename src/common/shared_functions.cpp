#include "common/shared_functions.h"

#include "common/language.h"
#include "common/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

void ResetTimer(QTimer *timer, bool force, int interval)
{
    if (timer == nullptr || !(force || timer->isActive()))
        return;
    timer->stop();
    if (interval > 0)
        timer->setInterval(interval);
    timer->start();
}

bool SplitField(const QString &text, const QString &delimiter, int index, QString &field)
{
    if (index < 0 || delimiter.isEmpty())
        return false;
    // Blanks are masked while splitting so that only the delimiter separates fields.
    constexpr QChar kMask(127);
    const bool blankDelimiter = delimiter == QLatin1String(" ");
    QString masked = text;
    if (!blankDelimiter)
        masked.replace(QLatin1Char(' '), kMask);
    const QStringList fields = masked.split(delimiter);
    if (index >= fields.size())
        return false;
    QString found = fields.at(index);
    if (!blankDelimiter)
        found.replace(kMask, QLatin1Char(' '));
    if (found.size() >= 2 && found.startsWith(QLatin1Char('"')) && found.endsWith(QLatin1Char('"')))
        found = found.mid(1, found.size() - 2);
    field = found;
    return true;
}

QStringList ListFiles(const QString &pattern, bool namesOnly)
{
    const QFileInfo info(pattern);
    const QDir dir = info.dir();
    if (!dir.exists())
        return {};
    QStringList out;
    const QFileInfoList entries =
        dir.entryInfoList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries)
        out << (namesOnly ? entry.fileName() : entry.absoluteFilePath());
    return out;
}

bool IsBetween(double a, double b, double x)
{
    return a <= b ? (a <= x && x <= b) : (b <= x && x <= a);
}

QString refusedNameText(int language, const QString &file, const QString &name, int maxLength,
                        const QString &kept)
{
    return TextsIn(language)
        .translate("SharedFunctions",
                   "The database name \"%2\" in %1 is longer than %3 characters and would be read back cut: "
                   "it was not taken, the records still go to \"%4\".")
        .arg(QDir::toNativeSeparators(file), name)
        .arg(maxLength)
        .arg(kept);
}
