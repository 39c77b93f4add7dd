#include "query/query_report.h"

#include "common/part_file.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace query {

QString CrossTab::cell(int row, const QString &column) const
{
    const qsizetype c = columns.indexOf(column);
    if (row < 0 || row >= cells.size() || c < 0)
        return {};
    return cells.at(row).value(c);
}

void CrossTab::add(int row, const QString &column, const QString &text)
{
    qsizetype c = columns.indexOf(column);
    if (c < 0) {
        columns.append(column);
        c = columns.size() - 1;
        for (QStringList &cellsOfRow : cells)
            cellsOfRow.append(QString());
    }
    while (cells.size() <= row)
        cells.append(QStringList(columns.size(), QString()));
    cells[row][c] = text;
}

namespace {

void fillSamples(const RecordSet &records, CrossTab &table)
{
    int r = 0;
    for (const QStringList &record : records.rows) {
        // The first field is the key, never shown.
        for (qsizetype f = 1; f < records.fields.size(); ++f) {
            const QString &name = records.fields.at(f);
            QString column;
            if (name == QLatin1String("DateTimeStr"))
                column = QStringLiteral("DateTime");
            else if (name == QLatin1String("ReadVoltage"))
                column = QStringLiteral("Voltage(V)");
            else if (name == QLatin1String("ReadCurrent"))
                column = QStringLiteral("Current(A)");
            else if (name == QLatin1String("Capacity"))
                column = QStringLiteral("Capacity(AH)");
            else
                continue;
            table.add(r, column, record.value(f));
        }
        ++r;
    }
}

void fillRuns(const RecordSet &records, CrossTab &table)
{
    const QString dateTime = QStringLiteral("DateTime");
    QString lastKey;
    bool first = true;
    int r = 0;
    int k = 0;
    for (const QStringList &record : records.rows) {
        // The second field is the run's time stamp.
        const QString key = record.value(1);
        if (first || key != lastKey) {
            table.add(r, dateTime, key);
            lastKey = key;
            first = false;
            k = 1;
            ++r;
        }
        table.add(r, dateTime, QString::number(k));
        for (qsizetype f = 2; f < records.fields.size(); ++f) {
            const QString &name = records.fields.at(f);
            QString column;
            if (name == QLatin1String("DateTimeStr"))
                column = dateTime;
            else if (name == QLatin1String("TestOption"))
                column = QStringLiteral("Meas. Item");
            else if (name == QLatin1String("RealValue"))
                column = QStringLiteral("Actual Value");
            else if (name == QLatin1String("Pass"))
                column = QStringLiteral("Pass");
            else if (name == QLatin1String("Delay"))
                continue;
            else
                column = name;
            table.add(r, column, record.value(f));
        }
        ++r;
        ++k;
    }
}

} // namespace

CrossTab fillCrossTab(ReportKind kind, const RecordSet &records)
{
    CrossTab table;
    if (kind == ReportKind::Samples)
        fillSamples(records, table);
    else
        fillRuns(records, table);
    return table;
}

void buildReport(QTextDocument &document, const QString &title, const CrossTab &table)
{
    document.clear();
    document.setUndoRedoEnabled(false);
    document.setDocumentMargin(0);
    QFont base(QStringLiteral("Arial"), 9);
    document.setDefaultFont(base);
    QTextCursor cursor(&document);

    QTextBlockFormat titleBlock;
    titleBlock.setAlignment(Qt::AlignHCenter);
    titleBlock.setBottomMargin(12);
    QTextCharFormat titleChars;
    titleChars.setFontFamilies({QStringLiteral("Arial")});
    titleChars.setFontPointSize(14);
    titleChars.setFontWeight(QFont::Bold);
    cursor.setBlockFormat(titleBlock);
    cursor.insertText(title, titleChars);

    if (table.columns.isEmpty())
        return;
    // One layout at the end, not one per cell.
    cursor.beginEditBlock();
    QTextTableFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorder(1);
    format.setBorderBrush(Qt::black);
    format.setBorderCollapse(true);
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setHeaderRowCount(1);
    cursor.movePosition(QTextCursor::End);
    QTextTable *grid = cursor.insertTable(int(table.cells.size()) + 1, int(table.columns.size()), format);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    const auto put = [&](int row, int column, const QString &text, const QTextCharFormat &chars) {
        QTextCursor at = grid->cellAt(row, column).firstCursorPosition();
        at.setBlockFormat(centred);
        at.insertText(text, chars);
    };
    for (int c = 0; c < table.columns.size(); ++c)
        put(0, c, table.columns.at(c), heading);
    const QTextCharFormat plain;
    for (int r = 0; r < table.cells.size(); ++r) {
        const QStringList &row = table.cells.at(r);
        for (int c = 0; c < row.size(); ++c) {
            if (!row.at(c).isEmpty())
                put(r + 1, c, row.at(c), plain);
        }
    }
    cursor.endEditBlock();
}

bool printReport(QPrinter &printer, const QString &title, const CrossTab &table, const PageGoOn &goOn)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    QTextDocument document;
    buildReport(document, title, table);
    // Laid out once, for the printer's resolution.
    document.documentLayout()->setPaintDevice(&printer);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFont footerFont(QStringLiteral("Arial"), 9);
    painter.setFont(footerFont);
    const qreal footer = painter.fontMetrics().height() * 2.0;
    const QSizeF body(page.width(), page.height() - footer);
    document.setPageSize(body);
    const int pages = qMax(1, document.pageCount());
    for (int p = 0; p < pages; ++p) {
        if (goOn && !goOn(p, pages)) {
            painter.end();
            return false;
        }
        if (p > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -body.height() * p);
        const QRectF visible(0, body.height() * p, body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        painter.setClipRect(visible);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter,
                         QString::number(p + 1));
    }
    painter.end();
    return true;
}

bool writeReportPdf(const QString &path, const QString &title, const CrossTab &table, QString *error,
                    const PageGoOn &goOn)
{
    const QString partial = partfile::partPath(path);
    QFile::remove(partial);
    bool printed = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        printer.setCreator(QStringLiteral("Load Monitor"));
        printer.setDocName(title);
        printed = printReport(printer, title, table, goOn);
    }
    if (!printed || !QFileInfo(partial).isFile()) {
        partfile::discard(path);
        if (error != nullptr)
            *error = QStringLiteral("%1 could not be written").arg(path);
        return false;
    }
    QString why;
    if (!partfile::sync(path, &why) || !partfile::putInPlace(path, &why)) {
        partfile::discard(path);
        if (error != nullptr)
            *error = why;
        return false;
    }
    return true;
}

} // namespace query
