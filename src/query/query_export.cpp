/*
 * Writes an export table as a spreadsheet, an ODF text document or a CSV file. Each writer builds
 * its output in the part file of the target path, and that file takes the place of path only after
 * every row is written; a failed or cancelled export removes or leaves uncommitted the part file
 * instead. Failures return false, with a reason in *error when error is given. A KeepGoing
 * callback is asked every 2048 rows and once more at the end, and a false answer cancels.
 * cellNumber decides which grid texts go into the spreadsheet as numbers.
 */
#include "query/query_export.h"

#include "common/part_file.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <xlsxwriter.h>

#include <cmath>

namespace query {

namespace {

// Lets each error path return in one statement; error may be null.
bool fail(QString *error, const QString &why)
{
    if (error != nullptr)
        *error = why;
    return false;
}

// Puts the complete part file of `path` in place.
bool replaceWith(const QString &path, QString *error)
{
    // A part file that cannot be synced is discarded, not put in place.
    if (!partfile::sync(path, error)) {
        partfile::discard(path);
        return false;
    }
    return partfile::putInPlace(path, error);
}

constexpr qsizetype kRowsBetweenChecks = 2048;

// Asks `keepGoing` every few thousand rows; false when the export is to stop.
bool goOn(const KeepGoing &keepGoing, qsizetype row)
{
    // True without a callback and for each row that is not a multiple of 2048; row 0 is a
    // multiple, so the callback is asked before the first row, then at 2048, 4096 and so on.
    return !keepGoing || row % kRowsBetweenChecks != 0 || keepGoing(row);
}

QString cancelled()
{
    return QStringLiteral("the export was cancelled");
}

// The most rows one sheet holds, the header row included.
constexpr qsizetype kSheetRows = 1048576;

} // namespace

// Gives the value and its count of fraction digits; for example, "-12,345" with decimal "," yields
// -12.345 and 3, and "12" yields 12 and 0.
bool cellNumber(const QString &text, const QString &decimal, double *value, int *decimals)
{
    // Digits, at most one separator with digits on both sides, and a sign in front: what the grid
    // writes with "%.3f" and its kin. Anything else (1E-5, 12., a stray blank) stays text.
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    const qsizetype integerStart = i;
    // Only ASCII 0-9 count, because isDigit also accepts the digits of other scripts.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    if (i == integerStart)
        return false;
    int fraction = 0;
    const qsizetype separatorAt = i;
    if (i < text.size()) {
        // Whatever follows the integer digits must start with the separator, so an empty decimal
        // allows integers only.
        if (decimal.isEmpty() || !QStringView(text).mid(i).startsWith(decimal))
            return false;
        i += decimal.size();
        const qsizetype fractionStart = i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
            ++i;
        fraction = int(i - fractionStart);
        // Trailing text after the fraction is refused, and so are more than 15 fraction digits.
        if (fraction == 0 || i != text.size() || fraction > 15)
            return false;
    }
    QString plain = text;
    if (fraction > 0)
        plain.replace(separatorAt, decimal.size(), QStringLiteral("."));
    bool ok = false;
    const double number = plain.toDouble(&ok); // QString::toDouble reads the C locale's "."
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    *decimals = fraction;
    return true;
}

bool writeSpreadsheet(const QString &path, const QString &sheetName, const ExportTable &table, QString *error,
                      const KeepGoing &keepGoing)
{
    // The header takes one row, so 1048575 data rows are the most a sheet takes.
    if (table.rows.size() + 1 > kSheetRows)
        return fail(error, QStringLiteral("%1 rows do not fit into one sheet").arg(table.rows.size()));
    const QString partial = partfile::partPath(path);
    // A part file left over from an earlier attempt is removed first.
    QFile::remove(partial);
    lxw_workbook *book = workbook_new(QFile::encodeName(partial).constData());
    if (book == nullptr)
        return fail(error, QStringLiteral("%1 could not be made").arg(partial));
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    if (sheet == nullptr) {
        workbook_close(book);
        QFile::remove(partial);
        return fail(error, QStringLiteral("the sheet name %1 is refused").arg(sheetName));
    }
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_align(bold, LXW_ALIGN_CENTER);
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        // About 7 pixels to a character of the default font.
        const double chars = qMax(4.0, table.widths.value(c, 70) / 7.0);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), chars, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.headers.at(c).toUtf8().constData(), bold);
    }
    // One number format for each count of decimals: "0", "0.0", "0.00" …
    QList<lxw_format *> numberFormats;
    // Formats are made on first need and cached by decimal count; asking for 2 first makes the
    // formats for 0, 1 and 2, so the list index always equals the count.
    const auto numberFormat = [&](int decimals) {
        while (numberFormats.size() <= decimals) {
            const int d = int(numberFormats.size());
            lxw_format *format = workbook_add_format(book);
            const QByteArray code = d == 0 ? QByteArray("0") : "0." + QByteArray(d, '0');
            format_set_num_format(format, code.constData());
            numberFormats.append(format);
        }
        return numberFormats.at(decimals);
    };
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (!goOn(keepGoing, r)) {
            workbook_close(book);
            QFile::remove(partial);
            return fail(error, cancelled());
        }
        const QStringList &row = table.rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString &text = row.at(c);
            // Empty cells are left unwritten rather than written as empty strings.
            if (text.isEmpty())
                continue;
            double value = 0;
            int decimals = 0;
            // value() gives false past the end of numeric, so an unflagged column always stays
            // text.
            if (table.numeric.value(c) && cellNumber(text, table.decimal, &value, &decimals))
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, numberFormat(decimals));
            else
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), text.toUtf8().constData(),
                                       nullptr);
        }
    }
    // The file is complete only once workbook_close succeeds, and the book is closed on every
    // path, including a cancelled one.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        return fail(
            error,
            QStringLiteral("%1 could not be written: %2").arg(path, QString::fromUtf8(lxw_strerror(closed))));
    }
    // Asked once more, with the row count, before the part file replaces path.
    if (keepGoing && !keepGoing(table.rows.size())) {
        QFile::remove(partial);
        return fail(error, cancelled());
    }
    return replaceWith(path, error);
}

bool writeDocument(const QString &path, const QString &title, const ExportTable &table, QString *error,
                   const KeepGoing &keepGoing)
{
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    // One layout at the end, not one per cell.
    cursor.beginEditBlock();
    QTextCharFormat titleChars;
    titleChars.setFontWeight(QFont::Bold);
    titleChars.setFontPointSize(18);
    cursor.insertText(title, titleChars);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());

    QTextTableFormat format;
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorder(0.5);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setHeaderRowCount(1);
    QList<QTextLength> widths;
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        // The first two columns get fixed widths of 40 and 110, and the rest share the remaining
        // width.
        if (c == 0)
            widths.append(QTextLength(QTextLength::FixedLength, 40));
        else if (c == 1)
            widths.append(QTextLength(QTextLength::FixedLength, 110));
        else
            widths.append(QTextLength(QTextLength::VariableLength, 0));
    }
    format.setColumnWidthConstraints(widths);
    // With no headers no table is inserted, and the document holds the title alone.
    if (!table.headers.isEmpty()) {
        QTextTable *grid = cursor.insertTable(int(table.rows.size()) + 1, int(table.headers.size()), format);
        const auto put = [&](int row, int column, const QString &text) {
            if (!text.isEmpty())
                grid->cellAt(row, column).firstCursorPosition().insertText(text);
        };
        for (int c = 0; c < table.headers.size(); ++c)
            put(0, c, table.headers.at(c));
        for (int r = 0; r < table.rows.size(); ++r) {
            if (!goOn(keepGoing, r))
                return fail(error, cancelled());
            const QStringList &row = table.rows.at(r);
            // Cells past the header count are dropped.
            for (int c = 0; c < row.size() && c < table.headers.size(); ++c)
                put(r + 1, c, row.at(c));
        }
    }
    cursor.endEditBlock();

    const QString partial = partfile::partPath(path);
    QFile::remove(partial);
    // Written as ODF whatever the extension of path.
    QTextDocumentWriter writer(partial, "odf");
    if (!writer.write(&document)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("%1 could not be written").arg(path));
    }
    if (keepGoing && !keepGoing(table.rows.size())) {
        QFile::remove(partial);
        return fail(error, cancelled());
    }
    return replaceWith(path, error);
}

QChar csvSeparator(const QString &decimalSeparator)
{
    // A comma decimal separator would clash with comma-separated fields, so the semicolon is used
    // then.
    return decimalSeparator == QLatin1String(",") ? u';' : u',';
}

bool writeCsv(const QString &path, QChar separator, const ExportTable &table, QString *error,
              const KeepGoing &keepGoing)
{
    const auto field = [separator](const QString &text) {
        // A field is quoted only if it holds the separator, a quote or a line break, and inner
        // quotes are doubled, so a"b becomes "a""b".
        if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
            !text.contains(u'\r'))
            return text;
        QString quoted = text;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    };
    const auto line = [&](const QStringList &cells) {
        QStringList out;
        out.reserve(cells.size());
        for (const QString &cell : cells)
            out.append(field(cell));
        return out.join(separator) + QStringLiteral("\r\n");
    };
    partfile::PartFile file(path);
    QString why;
    if (!file.open(&why))
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, why));
    // A UTF-8 byte order mark comes first, so spreadsheet programs read the file as UTF-8.
    QByteArray out = "\xEF\xBB\xBF" + line(table.headers).toUtf8();
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (!goOn(keepGoing, r))
            return fail(error, cancelled());
        out += line(table.rows.at(r)).toUtf8();
        // Written in chunks of about 1 MiB, so the whole file is never held in memory at once.
        if (out.size() >= (1 << 20)) {
            if (file.device().write(out) != out.size())
                return fail(
                    error,
                    QStringLiteral("%1 could not be written: %2").arg(path, file.device().errorString()));
            out.clear();
        }
    }
    if (file.device().write(out) != out.size())
        return fail(error,
                    QStringLiteral("%1 could not be written: %2").arg(path, file.device().errorString()));
    if (keepGoing && !keepGoing(table.rows.size()))
        return fail(error, cancelled());
    // Only commit puts the file in place; every earlier return leaves it uncommitted.
    if (!file.commit(&why))
        return fail(error, QStringLiteral("%1 could not be written: %2").arg(path, why));
    return true;
}

} // namespace query
