/*
 * Turns a query's records into a cross table of named columns and renders it as a paged report on
 * a printer, into a PDF file or as page images. fillCrossTab chooses one of two fillings by report
 * kind. ReportLayout measures the whole table once on the target device and can then draw any page
 * by its number. printReport, ReportDocument and writeReportPdf all go through setUpSheet, so they
 * share one sheet and break pages at the same rows. writeReportPdf prints into a part file and
 * puts it in place only once the file exists and has been synced.
 */
#include "query/query_report.h"

#include "common/part_file.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace query {

// Looks the column up by name. An unknown column or an out-of-range row gives an empty string, and
// so does a row shorter than the column list, through value().
QString CrossTab::cell(int row, const QString &column) const
{
    const qsizetype c = columns.indexOf(column);
    if (row < 0 || row >= cells.size() || c < 0)
        return {};
    return cells.at(row).value(c);
}

// A new column name is appended and every existing row gains an empty cell, so each row keeps
// columns.size() cells. Missing rows up to `row` are added empty. Example: add(2, "A", "x") on an
// empty table gives columns ["A"] and three rows, with only row 2 holding "x".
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

// Makes one table row per record. Only the five known fields get a column, under their report
// names, and columns appear in the order their fields are first met.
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
            else if (name == QLatin1String("Station"))
                column = QStringLiteral("Station");
            else
                continue;
            table.add(r, column, record.value(f));
        }
        ++r;
    }
}

// Groups consecutive records with the same key into a run. A row with the key in the DateTime
// column opens the run, then each record gets its own row numbered from 1 in that column. Example:
// keys A, A, B give rows A, 1, 2, B, 1. Fields from the third on are copied, and a DateTimeStr
// field overwrites that number.
void fillRuns(const RecordSet &records, CrossTab &table)
{
    const QString dateTime = QStringLiteral("DateTime");
    // Rows of the records server carry their station: a run is its time stamp at one station.
    const qsizetype station = records.fields.indexOf(QStringLiteral("Station"));
    QString lastKey;
    bool first = true;
    int r = 0;
    int k = 0;
    for (const QStringList &record : records.rows) {
        // The second field is the run's time stamp.
        const QString key =
            station < 0 ? record.value(1) : record.value(1) + QStringLiteral("  ") + record.value(station);
        // Only a change from the previous record's key opens a run, so the same key reappearing
        // later opens a second run.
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
            else if (name == QLatin1String("Delay") || name == QLatin1String("Station"))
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

// The Samples kind takes fillSamples; every other kind takes fillRuns.
CrossTab fillCrossTab(ReportKind kind, const RecordSet &records)
{
    CrossTab table;
    if (kind == ReportKind::Samples)
        fillSamples(records, table);
    else
        fillRuns(records, table);
    return table;
}

// The report's measures, in the device's pixels, worked out once from the whole table: every row
// has the same height, so a page holds a known number of rows and a day of samples prints in one
// pass (a text document laid out a table of that size for minutes).
struct ReportLayout
{
    QFont titleFont{QStringLiteral("Arial"), 14, QFont::Bold};
    QFont headingFont{QStringLiteral("Arial"), 9, QFont::Bold};
    QFont cellFont{QStringLiteral("Arial"), 9};
    QFont footerFont{QStringLiteral("Arial"), 9};
    QRectF page; // the printable part of the sheet
    QList<qreal> widths;
    qreal tableWidth = 0;
    qreal left = 0;
    qreal rowHeight = 0;
    qreal titleHeight = 0;
    qreal footerHeight = 0;
    qreal bodyHeight = 0;
    qreal pen = 1;
    int firstPageRows = 0;
    int pageRows = 0;
    int pages = 1;
    bool complete = true;

    // `goOn` is asked now and then while the cells are measured; when it says no, the layout is
    // left incomplete.
    ReportLayout(const QPaintDevice &device, const QRectF &printable, const CrossTab &table,
                 const std::function<bool()> &goOn = {})
        : page(printable)
    {
        // Device pixels per point, at 72 points to the inch. At 1200 dpi this is about 16.67,
        // which makes the pen 12.5 px and the padding 50 px.
        const qreal perPoint = device.logicalDpiY() / 72.0;
        pen = qMax<qreal>(1, perPoint * 0.75);
        const QFontMetricsF cells(cellFont, &device);
        const QFontMetricsF heading(headingFont, &device);
        const qreal padding = 3 * perPoint;
        rowHeight = qMax(cells.height(), heading.height()) + 2 * padding;
        titleHeight = QFontMetricsF(titleFont, &device).height() + 12 * perPoint;
        footerHeight = QFontMetricsF(footerFont, &device).height() * 2.0;
        // The footer takes two footer lines at the bottom of the printable area and holds the page
        // number.
        bodyHeight = page.height() - footerHeight;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            qreal width = heading.horizontalAdvance(table.columns.at(c));
            qsizetype measured = 0;
            for (const QStringList &row : table.cells) {
                width = qMax(width, cells.horizontalAdvance(row.value(c)));
                // goOn is asked only once every 4096 cells. When it says no, the widths stay
                // partial and the layout is marked incomplete.
                if (goOn && ++measured % 4096 == 0 && !goOn()) {
                    complete = false;
                    return;
                }
            }
            // A column is as wide as its widest heading or cell text, plus padding on both sides
            // and one pen width for the border.
            widths.append(width + 2 * padding + pen);
        }
        for (const qreal width : std::as_const(widths))
            tableWidth += width;
        // Too wide for the page: every column gives up the same share.
        if (tableWidth > page.width()) {
            // Example: columns totalling 2000 px on a 1500 px page are each scaled by 0.75.
            const qreal scale = page.width() / tableWidth;
            for (qreal &width : widths)
                width *= scale;
            tableWidth = page.width();
        }
        // Centres the table across the printable width.
        left = (page.width() - tableWidth) / 2;
        // Each page repeats the column titles.
        firstPageRows = qMax(1, int((bodyHeight - titleHeight) / rowHeight) - 1);
        pageRows = qMax(1, int(bodyHeight / rowHeight) - 1);
        const qsizetype rest = qMax<qsizetype>(0, table.cells.size() - firstPageRows);
        pages = 1 + int((rest + pageRows - 1) / pageRows);
    }

    // Draws one bordered cell per measured width, with the text centred. Missing texts leave their
    // cell empty, and texts beyond the last width are not drawn.
    void drawRow(QPainter &painter, qreal top, const QStringList &texts, const QFont &font) const
    {
        painter.setFont(font);
        qreal x = left;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QRectF cell(x, top, widths.at(c), rowHeight);
            painter.drawRect(cell);
            const QString &text = texts.value(c);
            if (!text.isEmpty())
                painter.drawText(cell, Qt::AlignCenter, text);
            x += widths.at(c);
        }
    }

    // Page `p` (from 0) with the printable part's top left corner at the painter's origin.
    void drawPage(QPainter &painter, int p, const QString &title, const CrossTab &table) const
    {
        painter.setPen(QPen(Qt::black, pen));
        painter.setBrush(Qt::NoBrush);
        qreal top = 0;
        if (p == 0) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(0, 0, page.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, title);
            top = titleHeight;
        }
        // A table without columns prints only the title and the page number.
        if (!table.columns.isEmpty()) {
            drawRow(painter, top, table.columns, headingFont);
            top += rowHeight;
            // Page p starts after the first page's rows and p−1 full pages. With 37 and 39 rows
            // per page, page 2 starts at row 76. The loop stops at the table's end, so the last
            // page may be short.
            qsizetype next = p == 0 ? 0 : firstPageRows + qsizetype(p - 1) * pageRows;
            const qsizetype rows = p == 0 ? firstPageRows : pageRows;
            for (qsizetype r = 0; r < rows && next < table.cells.size(); ++r, ++next) {
                drawRow(painter, top, table.cells.at(next), cellFont);
                top += rowHeight;
            }
        }
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, bodyHeight, page.width(), footerHeight), Qt::AlignCenter,
                         QString::number(p + 1));
    }
};

namespace {

void setUpSheet(QPrinter &printer)
{
    // Each output uses this same A4 portrait sheet with 10 mm margins; a preview built on any
    // other sheet would break pages at different rows.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

} // namespace

bool printReport(QPrinter &printer, const QString &title, const CrossTab &table, const PageGoOn &goOn)
{
    setUpSheet(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The layout is measured in the printer's own pixels, over the printable rectangle that
    // drawPage treats as its origin.
    const ReportLayout layout(printer, printer.pageLayout().paintRectPixels(printer.resolution()), table);
    for (int p = 0; p < layout.pages; ++p) {
        // goOn gets the page index and the page count before each page is drawn.
        if (goOn && !goOn(p, layout.pages)) {
            // A cancelled print job is taken back, not printed in part.
            printer.abort();
            painter.end();
            return false;
        }
        // begin() has already opened the first page, so a new page is started only between pages.
        if (p > 0)
            printer.newPage();
        layout.drawPage(painter, p, title, table);
    }
    painter.end();
    return true;
}

ReportDocument::ReportDocument(const QString &title, const CrossTab &table, const std::function<bool()> &goOn)
    : m_title(title), m_table(table)
{
    // Measured on the device a PDF of the report is made on, so the pages break where the PDF's do.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    setUpSheet(printer);
    m_resolution = printer.resolution();
    const QPageLayout sheet = printer.pageLayout();
    m_sheet = sheet.fullRectPixels(m_resolution).size();
    const QRect printable = sheet.paintRectPixels(m_resolution);
    // Offset of the printable area from the sheet's corner, so pageImage places the page inside a
    // whole-sheet image.
    m_origin = printable.topLeft() - sheet.fullRectPixels(m_resolution).topLeft();
    auto layout = std::make_shared<ReportLayout>(printer, printable, m_table, goOn);
    // A cancelled measurement is dropped, so pageCount is 0 and pageImage returns null images.
    if (layout->complete)
        m_layout = std::move(layout);
}

int ReportDocument::pageCount() const
{
    return m_layout ? m_layout->pages : 0;
}

QImage ReportDocument::pageImage(int page, int width) const
{
    if (!m_layout || page < 0 || page >= m_layout->pages || width <= 0 || m_sheet.isEmpty())
        return {};
    // Example: a 9600 px wide sheet drawn 800 px wide gives a scale of 1/12, and the height is
    // rounded at the same scale.
    const qreal scale = qreal(width) / m_sheet.width();
    QImage image(width, qMax(1, qRound(m_sheet.height() * scale)), QImage::Format_RGB32);
    // Points are the layout's: a font of 9 points is as many pixels here as on the sheet.
    const int dotsPerMeter = qRound(m_resolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(m_origin);
    m_layout->drawPage(painter, page, m_title, m_table);
    return image;
}

bool writeReportPdf(const QString &path, const QString &title, const CrossTab &table, QString *error,
                    const PageGoOn &goOn)
{
    // Writes into the part path first and removes an old part, so a stale file is never taken as
    // the new output.
    const QString partial = partfile::partPath(path);
    QFile::remove(partial);
    bool printed = false;
    {
        // The scope ends the printer, which finishes the PDF before its file is checked.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        printer.setCreator(QStringLiteral("Load Monitor"));
        printer.setDocName(title);
        printed = printReport(printer, title, table, goOn);
    }
    // A failed or cancelled print, which aborts the job, or no file at all leaves nothing in place
    // and reports the path.
    if (!printed || !QFileInfo(partial).isFile()) {
        partfile::discard(path);
        if (error != nullptr)
            *error = QStringLiteral("%1 could not be written").arg(path);
        return false;
    }
    QString why;
    // The part is synced before it replaces the target. Either step failing discards the part and
    // passes on its reason.
    if (!partfile::sync(path, &why) || !partfile::putInPlace(path, &why)) {
        partfile::discard(path);
        if (error != nullptr)
            *error = why;
        return false;
    }
    return true;
}

} // namespace query
