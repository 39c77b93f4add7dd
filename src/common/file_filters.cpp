/*
 * Splits a Qt filter string into its filters, each filter into the patterns inside its last
 * parentheses, and each plain "*.ext" pattern into its extension. withFilterExtension uses these
 * lists to decide whether a saved name already carries one of the filter's extensions, and
 * otherwise appends the first extension of the chosen filter.
 */
#include "common/file_filters.h"

namespace {

// The pattern list of one filter: inside its last parentheses, or the whole text without them.
QString patternsOf(const QString &oneFilter)
{
    // Searching from the end finds the pattern list even when the description has its own
    // parentheses: "Plots (v2) (*.plt)" gives "*.plt". Without a ')' the whole filter is the list.
    const qsizetype close = oneFilter.lastIndexOf(u')');
    const qsizetype open = close < 0 ? -1 : oneFilter.lastIndexOf(u'(', close);
    return open < 0 ? oneFilter : oneFilter.mid(open + 1, close - open - 1);
}

QString extensionOf(const QString &pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = pattern.mid(2);
    for (const QChar c : extension) {
        // A wildcard, a character class or a second dot after "*." names no single extension, so
        // "*.*" and "*.tar.gz" give nothing.
        if (c == u'*' || c == u'?' || c == u'[' || c == u'.')
            return {};
    }
    return extension;
}

QStringList filtersOf(const QString &filter)
{
    return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

} // namespace

QStringList filterExtensions(const QString &filter)
{
    QStringList out;
    for (const QString &one : filtersOf(filter)) {
        for (const QString &pattern : patternsOf(one).split(u' ', Qt::SkipEmptyParts)) {
            const QString extension = extensionOf(pattern.trimmed());
            if (!extension.isEmpty())
                out.append(extension);
        }
    }
    return out;
}

QString withFilterExtension(const QString &fileName, const QString &filter, const QString &chosenFilter)
{
    const QStringList filters = filtersOf(filter);
    // value(0) of an empty filter list is an empty string, which leaves the name unchanged below.
    const QString chosen = filters.contains(chosenFilter) ? chosenFilter : filters.value(0);
    const QString extension = filterExtensions(chosen).value(0);
    // Without a slash lastIndexOf gives -1, so the name starts at 0. A path ending in '/' has no
    // name and is returned as typed.
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    if (extension.isEmpty() || nameStart >= fileName.size())
        return fileName;
    const QString name = fileName.mid(nameStart);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString typed = name.mid(dot + 1);
        for (const QString &known : filterExtensions(filter)) {
            if (typed.compare(known, Qt::CaseInsensitive) == 0)
                return fileName;
        }
    }
    // "scheme." means the name without an extension, not one with an empty one.
    qsizetype end = fileName.size();
    // The loop keeps the name's first character. Example: "dir/scheme." with extension "Gng" stops
    // after the 'e' and gives "dir/scheme.Gng".
    while (end > nameStart + 1 && fileName.at(end - 1) == u'.')
        --end;
    return fileName.left(end) + u'.' + extension;
}
