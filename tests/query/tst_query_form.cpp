// The record query windows against databases made here: the range and the order of the listing,
// deleting rows and files, the report's cross-tab and its PDF, the exports read back.

#include "common/language.h"
#include "program_objects.h"
#include "query/query_export.h"
#include "query/query_form.h"
#include "query/report_preview.h"
#include "records/data_module.h"

#include "person_click.h"
#include "work/long_work.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>

namespace {

// Joins the date in yyyy-MM-dd form, one space and the given time text. The forms' grids show time
// stamps in this same form, so tests compare grid text against stamp() directly.
QString stamp(const QDate &date, const char *time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

// A battery sample: time stamp, voltage, current, capacity.
QStringList sample(const QString &when, const QString &volts)
{
    // Current and capacity are fixed, so rows built here differ only in time stamp and voltage.
    // That lets a test tell rows apart by the voltage column alone.
    return {when, volts, QStringLiteral("1.0000"), QStringLiteral("0.00100")};
}

// A step of a run: time stamp, mode, set value, item, actual value, max, min, delay, verdict.
QStringList step(const QString &when, const QString &mode, const QString &real)
{
    // Set value, item, max, min, delay and verdict are fixed. Steps differ only in time stamp,
    // mode and actual value, which are what the listing and report tests check.
    return {when,
            mode,
            QStringLiteral("1.000"),
            QStringLiteral("V"),
            real,
            QStringLiteral("2.000"),
            QStringLiteral("0.500"),
            QStringLiteral("0.300"),
            QStringLiteral("PASS")};
}

// The text of one entry of a zip file (xlsx and odt are zips); empty when unzip is missing.
QByteArray zipEntry(const QString &zip, const QString &entry)
{
    // `unzip -p` writes the entry's bytes to standard output. Only stdout is read, so a missing
    // entry or a failed run also yields an empty array.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    // Gives the process 30 s. On a timeout the caller gets an empty array, and its XML readers
    // then find nothing.
    if (!unzip.waitForFinished(30000))
        return {};
    return unzip.readAllStandardOutput();
}

// Searches PATH. Tests that need a tool call this first and skip, rather than failing, where the
// tool is absent.
bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

// The cells of the first sheet of an xlsx file, as rows of texts.
QList<QStringList> readSheet(const QString &path, QString *sheetName)
{
    // Every `<t>` text is collected in document order, so `shared[n]` is the string a cell of type
    // "s" refers to with `<v>n</v>`.
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared.append(strings.readElementText());
    }
    // Each `<sheet>` element overwrites `*sheetName`, so the caller gets the name of the last
    // sheet listed.
    QXmlStreamReader book(zipEntry(path, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
            *sheetName = book.attributes().value(QLatin1String("name")).toString();
    }
    QList<QStringList> rows;
    QXmlStreamReader sheet(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // `row` starts at -1 so that a `<v>` met before any `<c>` is ignored by the `row >= 0` test
    // below.
    int row = -1;
    int column = -1;
    bool isShared = false;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A `<c>` element only records where the next value goes and whether it is a shared-string
        // index. The value itself is stored when its `<v>` child is read.
        if (sheet.name() == QLatin1String("c")) {
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            isShared = sheet.attributes().value(QLatin1String("t")) == QLatin1String("s");
            column = 0;
            qsizetype i = 0;
            // Letters of the reference are read as base 26 with A=1, then made 0-based. "B3" gives
            // column 2-1=1 and row 3-1=2; "AA10" gives column 1*26+1-1=26 and row 9.
            while (i < ref.size() && ref.at(i).isLetter())
                column = column * 26 + (ref.at(i++).unicode() - 'A' + 1);
            column -= 1;
            row = ref.mid(i).toInt() - 1;
        } else if (sheet.name() == QLatin1String("v") && row >= 0) {
            const QString value = sheet.readElementText();
            // Rows and columns are padded with empty entries up to the cell's place. Cells the
            // file leaves out read back as empty strings, and a cell with no `<v>` leaves nothing.
            while (rows.size() <= row)
                rows.append(QStringList());
            while (rows[row].size() <= column)
                rows[row].append(QString());
            // `shared.value()` returns an empty string for an index outside the list instead of
            // failing.
            rows[row][column] = isShared ? shared.value(value.toInt()) : value;
        }
    }
    return rows;
}

// A cell of a sheet as the spreadsheet keeps it: a number with its number format, or text.
struct SheetCell
{
    // True when the cell has no `t` attribute or `t="n"`, which the sheet format treats as
    // numbers. Shared strings and every other type count as text.
    bool number = false;
    QString value;  // the number as written into the file, or the text
    QString format; // the number format's code ("0.000"); "General" for text and plain cells
};

// The cells of the first sheet, by their types and number formats.
QList<QList<SheetCell>> readTypedSheet(const QString &path)
{
    // The same shared-string list as `readSheet`: index n is the text of a `t="s"` cell whose
    // `<v>` holds n.
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared.append(strings.readElementText());
    }
    // The style of a cell is an index into cellXfs, whose numFmtId is a built-in format or one
    // listed under numFmts.
    QHash<int, QString> formatCodes{
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    // The numFmtId of each `<xf>` under cellXfs, in order. A cell's `s` attribute indexes this
    // list. The three built-in codes above are preloaded, and `<numFmt>` entries add or replace
    // ids.
    QList<int> styleFormats;
    QXmlStreamReader styles(zipEntry(path, QStringLiteral("xl/styles.xml")));
    // `<xf>` elements also occur outside cellXfs, for example under cellStyleXfs. This flag keeps
    // only those whose index a cell's `s` attribute refers to.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (styles.name() == QLatin1String("numFmt"))
                formatCodes.insert(styles.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   styles.attributes().value(QLatin1String("formatCode")).toString());
            else if (styles.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && styles.name() == QLatin1String("xf"))
                styleFormats.append(styles.attributes().value(QLatin1String("numFmtId")).toInt());
        } else if (token == QXmlStreamReader::EndElement && styles.name() == QLatin1String("cellXfs")) {
            // Ends the section so that any later `<xf>` elements do not shift the indices.
            inCellXfs = false;
        }
    }
    QList<QList<SheetCell>> rows;
    QXmlStreamReader sheet(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = -1;
    int column = -1;
    // Carried from a `<c>` element to its `<v>` child, which is where it is stored.
    SheetCell cell;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            const QStringView type = sheet.attributes().value(QLatin1String("t"));
            cell = SheetCell();
            // An absent type or "n" marks a number, as the spreadsheet itself reads it.
            cell.number = type.isEmpty() || type == QLatin1String("n");
            // Style index to numFmtId to code. Example: `s="3"`, whose fourth xf has numFmtId 164,
            // with numFmt 164 "0.000", gives "0.000". A missing `s` reads as 0. An id not found
            // gives "?", so an unknown format fails the comparing test visibly.
            cell.format =
                formatCodes.value(styleFormats.value(sheet.attributes().value(QLatin1String("s")).toInt()),
                                  QStringLiteral("?"));
            // Text cells report "General" whatever style they carry, so tests compare the format
            // of numbers only.
            if (!cell.number)
                cell.format = QStringLiteral("General");
            // Same base-26 reference decoding as in `readSheet`: "C2" gives column 2 and row 1.
            column = 0;
            qsizetype i = 0;
            while (i < ref.size() && ref.at(i).isLetter())
                column = column * 26 + (ref.at(i++).unicode() - 'A' + 1);
            column -= 1;
            row = ref.mid(i).toInt() - 1;
        } else if (sheet.name() == QLatin1String("v") && row >= 0) {
            const QString value = sheet.readElementText();
            // Numbers keep the text written in the file, such as "2.1". Text cells are resolved
            // through the shared-string list.
            cell.value = cell.number ? value : shared.value(value.toInt());
            // Padding uses default cells (not numbers, empty value), so gaps read as empty text.
            while (rows.size() <= row)
                rows.append(QList<SheetCell>());
            while (rows[row].size() <= column)
                rows[row].append(SheetCell());
            rows[row][column] = cell;
        }
    }
    return rows;
}

// How the spreadsheet shows a cell: a number in its format ("0.000"), with `decimal`.
QString shown(const SheetCell &cell, const QString &decimal)
{
    // Text cells are shown as stored; only numbers go through their format.
    if (!cell.number)
        return cell.value;
    // Decimals are the characters after the format's first point. "0.000" gives 3, while "0" and
    // "General" give 0. Example: value "2.1" with "0.0000" gives "2.1000", or "2,1000" when
    // `decimal` is ",".
    const int decimals = int(cell.format.section(u'.', 1).size());
    return QString::number(cell.value.toDouble(), 'f', decimals).replace(u'.', decimal);
}

// The paragraphs outside tables and the table's rows of an OpenDocument text.
QList<QStringList> readDocument(const QString &path, QStringList *paragraphs)
{
    QList<QStringList> rows;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("content.xml")));
    // Used only as a flag, 1 inside a table cell and 0 outside. Text of any element nested in the
    // cell adds to that cell.
    int depthInCell = 0;
    bool inTable = false;
    QString cell;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // `name()` is the local name, so the OpenDocument namespace prefixes do not matter to
        // these comparisons.
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("table"))
                inTable = true;
            else if (xml.name() == QLatin1String("table-row"))
                rows.append(QStringList());
            else if (xml.name() == QLatin1String("table-cell")) {
                depthInCell = 1;
                cell.clear();
            } else if (xml.name() == QLatin1String("p") && !inTable) {
                // Paragraphs outside tables are read whole, including the text of nested spans.
                // Paragraphs inside a table are not read here; their characters reach the cell
                // through the Characters branch.
                paragraphs->append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        } else if (token == QXmlStreamReader::Characters && depthInCell > 0) {
            // Whitespace between elements inside a cell also arrives here; the trim on the cell's
            // end removes it.
            cell += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("table-cell")) {
                depthInCell = 0;
                // Guards against a cell seen before any row, which would have no list to go to.
                if (!rows.isEmpty())
                    rows.last().append(cell.trimmed());
            } else if (xml.name() == QLatin1String("table")) {
                inTable = false;
            }
        }
    }
    return rows;
}

// The program's objects with a data module in their folder.
struct Records : ProgramObjects
{
    // The base class is built first, so `dir` exists when the data module is created in its
    // folder.
    Records() : ProgramObjects(QString()), data(std::make_unique<TDataModule1>(dir->path())) {}

    // Each failure ends the whole run with `qFatal`. QVERIFY only works in functions returning
    // void, and this one returns the path. The database is closed at the end so that the form
    // under test opens it afresh.
    QString makeFile(const records::Table &table, const QString &name, const QList<QStringList> &rows)
    {
        // The table's folder is made relative to the temporary folder, before the template is
        // written into it.
        QDir(dir->path()).mkpath(table.folder);
        const QString path = data->databasePath(table, name);
        QString why;
        if (!TDataModule1::writeTemplate(path, table, &why))
            qFatal("template: %s", qPrintable(why));
        if (!data->openExisting(table, path).ok || !data->appendRows(table, rows, &why))
            qFatal("rows: %s", qPrintable(why));
        data->closeDatabase(table);
        return path;
    }

    // Returns -1 when the file cannot be opened or the count query fails. Otherwise it returns the
    // number of rows stored, whatever the form lists.
    int count(const records::Table &table, const QString &path)
    {
        if (!data->openExisting(table, path).ok)
            return -1;
        int n = -1;
        {
            QSqlQuery q(data->connection(table));
            if (q.exec(QStringLiteral("select count(*) from %1").arg(table.name)) && q.next())
                n = q.value(0).toInt();
        }
        data->closeDatabase(table);
        return n;
    }

    // Only information boxes titled "Error" count. The "Information" box shown when no application
    // opens an export is left out, so tests can tell the two apart.
    QStringList errors() const
    {
        QStringList out;
        for (const ScriptedDialogs::Shown &s : dialogs.shown) {
            if (s.kind == QLatin1String("info") && s.title == QLatin1String("Error"))
                out.append(s.text);
        }
        return out;
    }

    std::unique_ptr<TDataModule1> data;
};

// Two runs of the automatic test today, the older stored first.
QList<QStringList> twoRuns(const QString &older, const QString &newer)
{
    // The older run has three steps (CC, CV, CR, actual 1.1 to 1.3) and the newer has two (CW and
    // CC, actual 2.1 and 2.2). Listings are expected newest run first, steps in stored order: CW,
    // CC, CC, CV, CR.
    return {step(older, QStringLiteral("CC"), QStringLiteral("1.1000")),
            step(older, QStringLiteral("CV"), QStringLiteral("1.2000")),
            step(older, QStringLiteral("CR"), QStringLiteral("1.3000")),
            step(newer, QStringLiteral("CW"), QStringLiteral("2.1000")),
            step(newer, QStringLiteral("CC"), QStringLiteral("2.2000"))};
}

// Reads cells 0 to columns-1 of one grid row. Passing fewer columns than the grid has leaves out
// the hidden key column.
QStringList gridRow(const QueryForm &form, int row, int columns)
{
    QStringList out;
    for (int c = 0; c < columns; ++c)
        out.append(form.gridText(row, c));
    return out;
}

// Exports run on a worker: their end is what the tests look at.
void waitForTheWork(QWidget &window)
{
    // Polls for up to 30 s until no long work is registered for the window. An export or query
    // started just before has then finished, failed or been cancelled.
    QVERIFY(QTest::qWaitFor([&window] { return work::LongWork::running(&window) == nullptr; }, 30000));
}

} // namespace

// Every slot builds its own Records in a fresh folder, so no test sees another's files, session
// language or recorded dialogs.
class TestQueryForm : public QObject
{
    Q_OBJECT

private slots:
    void defaultRangeListsExactlyToday();
    void runsNewestFirstStepsInOrder();
    void emptyFileFieldKeepsTheGrid();
    // QtTest runs the slot once for each row that its `_data` function adds, and QFETCH reads that
    // row's columns.
    void unusableFileReachesTheErrorReport_data();
    void unusableFileReachesTheErrorReport();
    void deleteListedRows_data();
    void deleteListedRows();
    void deleteFile();
    void reportCrossTabOfTwoRuns();
    void reportCrossTabOfSamples();
    void reportPdfText();
    void reportPagesNumberedWithTitles();
    void reportNeedsListedRows();
    void previewAndPrint();
    void spreadsheetExport_data();
    void spreadsheetExport();
    void spreadsheetNumbers_data();
    void spreadsheetNumbers();
    void cellNumbers_data();
    void cellNumbers();
    void exportWithoutApplicationSaysWhereItIs_data();
    void exportWithoutApplicationSaysWhereItIs();
    void documentExport();
    void csvExport_data();
    void csvExport();
    void failedExportIsReportedAndNotOpened();
    void cancelledExportLeavesTheEarlierFile_data();
    void cancelledExportLeavesTheEarlierFile();
    void screenshots();
};

void TestQueryForm::defaultRangeListsExactlyToday()
{
    // The session language is left as the fixture sets it; later tests set it when their texts
    // depend on it.
    Records r;
    const QDate today = QDate::currentDate();
    // One sample falls a second before today and one a second after. The three inside sit on the
    // range's exact bounds and at noon, so only voltages 1, 2 and 3 may be listed.
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {sample(stamp(today.addDays(-1), "23:59:59"), QStringLiteral("9.0000")),
                sample(stamp(today, "00:00:00"), QStringLiteral("1.0000")),
                sample(stamp(today, "12:00:00"), QStringLiteral("2.0000")),
                sample(stamp(today, "23:59:59"), QStringLiteral("3.0000")),
                sample(stamp(today.addDays(1), "00:00:00"), QStringLiteral("9.0000"))});
    // "Another" sorts before "Cell", so it is the file the first listing picks. Being empty, it
    // yields the one empty row checked below.
    r.makeFile(records::batteryTable(), QStringLiteral("Another"), {});
    TQueryBattTestForm form(*r.context, *r.data);
    // The form starts its timer on construction. Tests call `Timer1Timer` themselves rather than
    // wait for it to fire.
    QVERIFY(form.timer()->isActive());
    // Before any listing the grid holds one empty row, not zero rows.
    QCOMPARE(form.gridRowCount(), 1);
    QCOMPARE(form.beginDate()->date(), today);
    QCOMPARE(form.endDate()->date(), today);
    QCOMPARE(form.beginTime()->time(), QTime(0, 0, 0));
    QCOMPARE(form.endTime()->time(), QTime(23, 59, 59));
    // Sorted, the first one selected... and "Another" holds no rows; select "Cell".
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.fileList()->count(), 2);
    QCOMPARE(form.fileList()->itemText(0), QStringLiteral("Another.mdb"));
    QCOMPARE(form.gridRowCount(), 1);
    QCOMPARE(form.gridText(0, 0), QString());
    form.fileList()->setCurrentIndex(1);
    form.ButtonQueryClick();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 3);
    // Column 0 is the grid's own sequence number, then time stamp, voltage, current and capacity,
    // as `sample()` stored them.
    QCOMPARE(gridRow(form, 0, 5),
             (QStringList{QStringLiteral("1"), stamp(today, "00:00:00"), QStringLiteral("1.0000"),
                          QStringLiteral("1.0000"), QStringLiteral("0.00100")}));
    QCOMPARE(form.gridText(1, 2), QStringLiteral("2.0000"));
    QCOMPARE(form.gridText(2, 0), QStringLiteral("3"));
    QCOMPARE(form.gridText(2, 1), stamp(today, "23:59:59"));
    // The key is there, hidden.
    QCOMPARE(form.gridText(0, 5), QStringLiteral("2"));
    // The first listed row is the second one stored, and its hidden key reads 2.
    QVERIFY(form.grid()->isColumnHidden(5));
    QCOMPARE(form.grid()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Capacity(AH)"));
    // At least the width the time stamp texts need, so they are not cut off.
    QVERIFY(form.grid()->columnWidth(1) >= 165);

    // A clock set back and forth while storing: the range's rows, in the order they were stored,
    // and none of those stored between them outside the range.
    r.makeFile(records::batteryTable(), QStringLiteral("Clock"),
               {sample(stamp(today, "10:00:00"), QStringLiteral("1.0000")),
                sample(stamp(today.addDays(-1), "23:00:00"), QStringLiteral("9.0000")),
                sample(stamp(today, "09:00:00"), QStringLiteral("2.0000")),
                sample(stamp(today.addDays(1), "00:00:01"), QStringLiteral("9.0000")),
                sample(stamp(today, "08:00:00"), QStringLiteral("3.0000"))});
    // A new `Timer1Timer` lists the new file too. The list is sorted (Another, Cell, Clock), so
    // the file is found by name, not by index.
    form.Timer1Timer();
    waitForTheWork(form);
    form.fileList()->setCurrentIndex(form.fileList()->findText(QStringLiteral("Clock.mdb")));
    form.ButtonQueryClick();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 3);
    // Storage order gives voltages 1, 2, 3 even though the stamps run 10:00, 09:00, 08:00. The
    // rows are not re-sorted by time. Row n shows "n+1.0000".
    for (int row = 0; row < 3; ++row)
        QCOMPARE(form.gridText(row, 2), QStringLiteral("%1.0000").arg(row + 1));
    QVERIFY(r.errors().isEmpty());
}

void TestQueryForm::runsNewestFirstStepsInOrder()
{
    Records r;
    // Chinese headers are checked first; `ChangeLanguage` later switches the same form to English.
    r.session.Language = LangChinese;
    const QDate today = QDate::currentDate();
    r.makeFile(records::testTable(), QStringLiteral("GoNG"),
               twoRuns(stamp(today, "09:00:00"), stamp(today, "10:00:00")));
    TQueryAutoTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 5);
    QStringList modes;
    QStringList numbers;
    for (int row = 0; row < 5; ++row) {
        modes.append(form.gridText(row, 2));
        numbers.append(form.gridText(row, 0));
    }
    // Runs are ordered newest first, but steps within a run keep their stored order. The sequence
    // numbers count over the whole listing.
    QCOMPARE(modes, (QStringList{"CW", "CC", "CC", "CV", "CR"}));
    QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(form.gridText(0, 1), stamp(today, "10:00:00"));
    QCOMPARE(form.gridText(4, 1), stamp(today, "09:00:00"));
    // Column 9 holds the verdict and column 8 the delay; column 10 is the hidden key.
    QCOMPARE(form.gridText(4, 9), QStringLiteral("PASS"));
    QCOMPARE(form.gridText(4, 8), QStringLiteral("0.300"));
    QVERIFY(form.grid()->isColumnHidden(10));
    QCOMPARE(form.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("日期"));
    QVERIFY(form.grid()->columnWidth(5) >= 60);
    // Switching language relabels the headers and resizes columns for the new texts. "Actual
    // Value" needs more width (at least 66) than the Chinese header did (at least 60).
    form.ChangeLanguage(LangEnglish);
    QCOMPARE(form.grid()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Actual Value"));
    QVERIFY(form.grid()->columnWidth(5) >= 66);
    QVERIFY(form.grid()->columnWidth(8) >= 57);
    // Wide enough for its texts.
    QVERIFY(form.grid()->columnWidth(1) >= form.grid()->fontMetrics().horizontalAdvance(form.gridText(0, 1)));
}

void TestQueryForm::emptyFileFieldKeepsTheGrid()
{
    Records r;
    const QDate today = QDate::currentDate();
    const QString path = r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
                                    {sample(stamp(today, "08:00:00"), QStringLiteral("1.0000")),
                                     sample(stamp(today, "09:00:00"), QStringLiteral("2.0000"))});
    TQueryBattTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 2);
    // A row stored since would show on a new query.
    QVERIFY(r.data->openExisting(records::batteryTable(), path).ok);
    QVERIFY(
        r.data->appendRows(records::batteryTable(), {sample(stamp(today, "10:00:00"), "3.0000")}, nullptr));
    // Index -1 empties the file field. A query with no file leaves the grid as it was: still two
    // rows, the new sample absent.
    form.fileList()->setCurrentIndex(-1);
    form.ButtonQueryClick();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 2);
    QCOMPARE(form.gridText(1, 2), QStringLiteral("2.0000"));
    // Selecting the file again and querying reloads it, and the third row appears.
    form.fileList()->setCurrentIndex(0);
    form.ButtonQueryClick();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 3);
}

void TestQueryForm::unusableFileReachesTheErrorReport_data()
{
    // "gone" deletes a listed file before its query; "other" is a battery-table database in the
    // automatic test's folder; "text" is a plain text file.
    QTest::addColumn<QString>("kind");
    QTest::newRow("gone since listed") << "gone";
    QTest::newRow("other table") << "other";
    QTest::newRow("no database") << "text";
}

void TestQueryForm::unusableFileReachesTheErrorReport()
{
    QFETCH(QString, kind);
    Records r;
    const QDate today = QDate::currentDate();
    // The odd file is written directly rather than through `makeFile`, so its folder is made here
    // first.
    QDir(r.dir->path()).mkpath(QStringLiteral("Test"));
    const QString path = r.data->databasePath(records::testTable(), QStringLiteral("Odd"));
    // The bytes of the odd file are kept to show that a failed query leaves the file exactly as it
    // was.
    QByteArray before;
    if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all\n");
    } else {
        // A battery file under the automatic test's folder.
        QVERIFY(TDataModule1::writeTemplate(path, records::batteryTable(), nullptr));
    }
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    // The form exists before "Good" is made; its `Timer1Timer` below lists both files.
    TQueryAutoTestForm form(*r.context, *r.data);
    // First a good listing, so the grid has something to lose.
    r.makeFile(records::testTable(), QStringLiteral("Good"),
               twoRuns(stamp(today, "09:00:00"), stamp(today, "10:00:00")));
    form.Timer1Timer();
    waitForTheWork(form);
    form.fileList()->setCurrentIndex(form.fileList()->findText(QStringLiteral("Good.mdb")));
    form.ButtonQueryClick();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 5);
    form.fileList()->setCurrentIndex(form.fileList()->findText(QStringLiteral("Odd.mdb")));
    if (kind == QLatin1String("gone"))
        QVERIFY(QFile::remove(path));
    form.ButtonQueryClick();
    waitForTheWork(form);
    // One error box for the failed query. The grid drops the five good rows and shows a single
    // empty row.
    QCOMPARE(r.errors().size(), 1);
    QCOMPARE(form.gridRowCount(), 1);
    QCOMPARE(form.gridText(0, 0), QString());
    if (kind != QLatin1String("gone")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // Nothing listed, nothing deleted; the query that follows meets the same file again.
    r.dialogs.yesNoAnswers = {true};
    form.ButtonDeleteClick();
    waitForTheWork(form);
    // `errors()` counts every Error box so far, so a total of two means the delete added exactly
    // one.
    QCOMPARE(r.errors().size(), 2);
    QCOMPARE(form.gridRowCount(), 1);
}

void TestQueryForm::deleteListedRows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("English, yes")
        << int(LangEnglish) << true
        << "The deleted battery test data cannot be recovered.\r\nDo you want to continue?";
    QTest::newRow("Chinese, no") << int(LangChinese) << false
                                 << QStringLiteral("删除电池测试数据不可恢复！\r\n是否继续？");
}

void TestQueryForm::deleteListedRows()
{
    QFETCH(int, language);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    Records r;
    r.session.Language = language;
    const QDate today = QDate::currentDate();
    // One row the day before, fifty today and one the day after the fifty in storage order. 52
    // rows are stored and 50 are listed with the default range.
    QList<QStringList> rows{sample(stamp(today.addDays(-1), "10:00:00"), "8.0000")};
    for (int i = 0; i < 50; ++i)
        rows.append(sample(stamp(today, "11:00:00"), QString::number(i)));
    rows.append(sample(stamp(today.addDays(-1), "11:00:00"), "8.0000"));
    const QString path = r.makeFile(records::batteryTable(), QStringLiteral("Cell"), rows);
    TQueryBattTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 50);
    // A single answer is queued for the one question the delete asks.
    r.dialogs.yesNoAnswers = {answer};
    form.ButtonDeleteClick();
    waitForTheWork(form);
    // Exactly one dialog, the question: no error box and no further confirmation follow either
    // answer.
    QCOMPARE(r.dialogs.shown.size(), 1);
    QCOMPARE(r.dialogs.shown.at(0).kind, QStringLiteral("question"));
    QCOMPARE(r.dialogs.shown.at(0).text, question);
    if (answer) {
        // Yes removes only the 50 listed rows (52-50 = 2 remain) and leaves one empty grid row. No
        // leaves all 52 and the grid untouched.
        QCOMPARE(form.gridRowCount(), 1);
        QCOMPARE(form.gridText(0, 0), QString());
        QCOMPARE(r.count(records::batteryTable(), path), 2);
    } else {
        QCOMPARE(form.gridRowCount(), 50);
        QCOMPARE(r.count(records::batteryTable(), path), 52);
    }
    QVERIFY(r.errors().isEmpty());
}

void TestQueryForm::deleteFile()
{
    Records r;
    const QDate today = QDate::currentDate();
    const QString first = r.makeFile(records::testTable(), QStringLiteral("A"),
                                     twoRuns(stamp(today, "09:00:00"), stamp(today, "10:00:00")));
    // File B holds one CC step, so after A is gone the listing can show B's single row.
    r.makeFile(records::testTable(), QStringLiteral("B"), {step(stamp(today, "11:00:00"), "CC", "1.0000")});
    TQueryAutoTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 5);

    // No keeps file A on disk; the question's text is checked in English, the session default
    // here.
    r.dialogs.yesNoAnswers = {false};
    form.ButtonDeleteFileClick();
    QVERIFY(QFile::exists(first));
    QCOMPARE(r.dialogs.shown.last().text,
             QStringLiteral("The deleted autotest file cannot be recovered.\r\nDo you want to continue?"));

    r.dialogs.yesNoAnswers = {true};
    form.ButtonDeleteFileClick();
    QVERIFY(!QFile::exists(first));
    // The timer is running after the deletion, so a refresh is due; the test triggers it directly.
    QVERIFY(form.timer()->isActive());
    form.Timer1Timer();
    waitForTheWork(form);
    // Only B remains, selected and listed with its one CC row.
    QCOMPARE(form.fileList()->count(), 1);
    QCOMPARE(form.fileList()->currentText(), QStringLiteral("B.mdb"));
    QCOMPARE(form.gridRowCount(), 1);
    QCOMPARE(form.gridText(0, 2), QStringLiteral("CC"));

    // The last file: an empty list, and a grid of one empty row after the deletion's refresh.
    r.dialogs.yesNoAnswers = {true};
    // B is the last file; after the refresh the file list is empty.
    form.ButtonDeleteFileClick();
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.fileList()->count(), 0);
    QVERIFY(r.errors().isEmpty());
}

void TestQueryForm::reportCrossTabOfTwoRuns()
{
    Records r;
    const QDate today = QDate::currentDate();
    const QString older = stamp(today, "09:00:00");
    const QString newer = stamp(today, "10:00:00");
    r.makeFile(records::testTable(), QStringLiteral("GoNG"), twoRuns(older, newer));
    TQueryAutoTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    // The report table drops the sequence number and delay columns, leaving eight titled columns.
    const query::CrossTab tab = form.crossTab();
    QCOMPARE(tab.columns, (QStringList{"DateTime", "TestMode", "SetValue", "Meas. Item", "Actual Value",
                                       "MaxValue", "MinValue", "Pass"}));
    // Seven rows: a heading row for each of the two runs, plus five step rows.
    QCOMPARE(tab.cells.size(), 7);
    // A heading row carries the run's time stamp, and a step row carries its number within its
    // run. Newer run: stamp, 1, 2. Older: stamp, 1, 2, 3.
    const QStringList dateColumn{newer, "1", "2", older, "1", "2", "3"};
    for (int row = 0; row < 7; ++row)
        QCOMPARE(tab.cell(row, "DateTime"), dateColumn.at(row));
    // A heading row has nothing but its time stamp.
    QCOMPARE(tab.cell(0, "TestMode"), QString());
    QCOMPARE(tab.cell(3, "Actual Value"), QString());
    // Row 1 is the newer run's first step (CW). Row 6 is the older run's third step (CR).
    QCOMPARE(tab.cell(1, "TestMode"), QStringLiteral("CW"));
    QCOMPARE(tab.cell(2, "Actual Value"), QStringLiteral("2.2000"));
    QCOMPARE(tab.cell(6, "TestMode"), QStringLiteral("CR"));
    QCOMPARE(tab.cell(6, "Meas. Item"), QStringLiteral("V"));
    QCOMPARE(tab.cell(6, "Pass"), QStringLiteral("PASS"));
    QCOMPARE(tab.cell(4, "MaxValue"), QStringLiteral("2.000"));
}

void TestQueryForm::reportCrossTabOfSamples()
{
    Records r;
    const QDate today = QDate::currentDate();
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {sample(stamp(today, "08:00:00"), "12.5000"), sample(stamp(today, "08:00:01"), "12.4000")});
    TQueryBattTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    const query::CrossTab tab = form.crossTab();
    // Battery samples have no runs, so there are no heading rows and no sequence number: one row
    // per sample in stored order.
    QCOMPARE(tab.columns, (QStringList{"DateTime", "Voltage(V)", "Current(A)", "Capacity(AH)"}));
    QCOMPARE(tab.cells, (QList<QStringList>{{stamp(today, "08:00:00"), "12.5000", "1.0000", "0.00100"},
                                            {stamp(today, "08:00:01"), "12.4000", "1.0000", "0.00100"}}));
}

void TestQueryForm::reportPdfText()
{
    // pdftotext and pdfinfo are used below; the skip checks for pdftotext.
    if (!haveTool("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is not installed");
    Records r;
    const QDate today = QDate::currentDate();
    const QString older = stamp(today, "09:00:00");
    const QString newer = stamp(today, "10:00:00");
    r.makeFile(records::testTable(), QStringLiteral("GoNG"), twoRuns(older, newer));
    TQueryAutoTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    const QString pdf = r.dir->filePath(QStringLiteral("report.pdf"));
    QString why;
    QVERIFY2(form.saveReportPdf(pdf, &why), qPrintable(why));
    QProcess text;
    // `-layout` keeps each report row on one text line, and "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(u'\n');
    QStringList cells;
    for (const QString &line : lines) {
        // `simplified()` turns the layout spacing between columns into single spaces, so each row
        // compares as one string. Blank lines are dropped.
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            cells.append(simple);
    }
    QCOMPARE(cells.value(0), QStringLiteral("GoNG DATA REPORT"));
    QCOMPARE(cells.value(1),
             QStringLiteral("DateTime TestMode SetValue Meas. Item Actual Value MaxValue MinValue Pass"));
    QCOMPARE(cells.value(2), newer);
    QCOMPARE(cells.value(3), QStringLiteral("1 CW 1.000 V 2.1000 2.000 0.500 PASS"));
    QCOMPARE(cells.value(4), QStringLiteral("2 CC 1.000 V 2.2000 2.000 0.500 PASS"));
    QCOMPARE(cells.value(5), older);
    QCOMPARE(cells.value(6), QStringLiteral("1 CC 1.000 V 1.1000 2.000 0.500 PASS"));
    QCOMPARE(cells.value(8), QStringLiteral("3 CR 1.000 V 1.3000 2.000 0.500 PASS"));
    // The page number closes the page.
    QCOMPARE(cells.value(9), QStringLiteral("1"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString pageSize = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo prints the page size line, which names A4 in brackets when the page is A4.
    QVERIFY2(pageSize.contains(QStringLiteral("(A4)")), qPrintable(pageSize));
}

// Many samples: every page repeats the column titles and ends with its number.
void TestQueryForm::reportPagesNumberedWithTitles()
{
    if (!haveTool("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is not installed");
    Records r;
    const QDate today = QDate::currentDate();
    QList<QStringList> rows;
    for (int i = 0; i < 150; ++i)
        rows.append(sample(stamp(today, "08:00:00"), QString::number(i)));
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"), rows);
    TQueryBattTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    const QString pdf = r.dir->filePath(QStringLiteral("report.pdf"));
    QVERIFY(form.saveReportPdf(pdf, nullptr));
    QStringList seen;
    // One pdftotext run per page, using -f and -l for that page alone, so that each page's first
    // and last lines can be checked.
    for (int page = 1;; ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        if (text.exitCode() != 0)
            break; // past the last page
        QStringList lines;
        for (const QString &line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n')) {
            if (!line.simplified().isEmpty())
                lines.append(line.simplified());
        }
        const int titles = page == 1 ? 1 : 0;
        QCOMPARE(lines.value(titles), QStringLiteral("DateTime Voltage(V) Current(A) Capacity(AH)"));
        QCOMPARE(lines.last(), QString::number(page));
        // The lines between the titles and the page number are samples. Word 2 is the voltage: in
        // "<date> 08:00:00 7 1.0000 0.00100" the words are date, time, then "7".
        for (int i = titles + 1; i + 1 < lines.size(); ++i)
            seen.append(lines.at(i).section(u' ', 2, 2));
        // Ends the loop with a failure if pages keep coming. 150 samples need far fewer than 20
        // pages.
        QVERIFY(page < 20);
    }
    // All 150 voltages in order, 0 to 149, show that no sample is lost or repeated at a page
    // break.
    QVERIFY(seen.size() == 150);
    for (int i = 0; i < 150; ++i)
        QCOMPARE(seen.at(i), QString::number(i));
}

void TestQueryForm::reportNeedsListedRows()
{
    Records r;
    // The file exists but holds no rows, so the listing has nothing for a report.
    r.makeFile(records::testTable(), QStringLiteral("GoNG"), {});
    TQueryAutoTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    const QString pdf = r.dir->filePath(QStringLiteral("report.pdf"));
    QVERIFY(!form.saveReportPdf(pdf, nullptr));
    QVERIFY(!QFile::exists(pdf));
    // A file answer is queued in case the button asks for one. No box of any kind is recorded, and
    // no PDF is written.
    r.dialogs.fileAnswers = {pdf};
    form.ButtonSaveToPDFClick();
    QVERIFY(r.dialogs.shown.isEmpty());
}

// Preview lays the report out on a worker and shows it page by page, as the PDF breaks its pages;
// Print, from the window or from the preview, without any printer says so.
void TestQueryForm::previewAndPrint()
{
    Records r;
    r.session.Language = LangEnglish;
    const QDate today = QDate::currentDate();
    QList<QStringList> rows;
    for (int i = 0; i < 150; ++i)
        rows.append(sample(stamp(today, "08:00:00"), QString::number(i)));
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"), rows);
    TQueryBattTestForm form(*r.context, *r.data);
    form.Timer1Timer();
    waitForTheWork(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The preview is laid out on a worker, so it is found by polling the form's children for a
    // visible preview, for up to 30 s.
    personClick(form.findChild<QPushButton *>(QStringLiteral("ButtonPreview")));
    QPointer<query::ReportPreview> preview;
    QVERIFY(QTest::qWaitFor(
        [&] {
            preview = form.findChild<query::ReportPreview *>();
            return preview != nullptr && preview->isVisible();
        },
        30000));
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCOMPARE(preview->windowTitle(), QStringLiteral("BATTERY TEST SAMPLE DATA REPORT"));
    const int pages = preview->pageCount();
    // When pdfinfo is installed, the PDF's page count must equal the preview's. Its "Pages:" line
    // is cut at the newline and read as an integer.
    if (haveTool("pdfinfo")) {
        const QString pdf = r.dir->filePath(QStringLiteral("report.pdf"));
        QVERIFY(form.saveReportPdf(pdf, nullptr));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QCOMPARE(text.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0).trimmed().toInt(), pages);
    }
    // More than two pages, so that a first, a middle and a last page with their button states can
    // all be checked.
    QVERIFY(pages > 2);
    auto *pageText = preview->findChild<QLabel *>(QStringLiteral("PreviewPageText"));
    auto *previous = preview->findChild<QPushButton *>(QStringLiteral("PreviewPrevious"));
    auto *next = preview->findChild<QPushButton *>(QStringLiteral("PreviewNext"));
    QCOMPARE(pageText->text(), QStringLiteral("Page 1 of %1").arg(pages));
    QVERIFY(!previous->isEnabled());
    const QImage first = preview->shownPage();
    QVERIFY(!first.isNull());
    personClick(next);
    QCOMPARE(pageText->text(), QStringLiteral("Page 2 of %1").arg(pages));
    QVERIFY(preview->shownPage() != first);
    // The End key jumps to the last page, where Next is disabled.
    QTest::keyClick(preview, Qt::Key_End);
    QCOMPARE(pageText->text(), QStringLiteral("Page %1 of %1").arg(pages));
    QVERIFY(!next->isEnabled());
    personClick(previous);
    // `page()` counts from 0 while the label counts from 1. With 4 pages, End shows "Page 4 of 4",
    // and Previous moves to `page()` 2, shown as "Page 3 of 4".
    QCOMPARE(preview->page(), pages - 2);
    // F1 in the preview opens the query windows' page of the manual.
    QTest::keyClick(preview, Qt::Key_F1);
    QCOMPARE(r.dialogs.shown.last().kind, QStringLiteral("help"));
    QVERIFY(r.dialogs.shown.last().text.endsWith(QStringLiteral("/query.html")));

    // Without any printer, Print in the preview raises the one error box checked here. With
    // printers the step is skipped.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        personClick(preview->findChild<QPushButton *>(QStringLiteral("PreviewPrint")));
        QCOMPARE(r.errors(), QStringList{QStringLiteral("No printer is installed.")});
    }
    personClick(preview->findChild<QPushButton *>(QStringLiteral("PreviewClose")));
    // The QPointer becomes null once the preview object is destroyed, so Close has to delete it,
    // not just hide it.
    QTRY_VERIFY(preview.isNull());
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Print from the form itself adds a second error box, for two in all.
        form.ButtonPrintClick();
        QCOMPARE(r.errors().size(), 2);
    }
}

void TestQueryForm::spreadsheetExport_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("header");
    QTest::newRow("English") << int(LangEnglish) << "AutoTest Record"
                             << "Actual Value";
    QTest::newRow("Chinese") << int(LangChinese) << QStringLiteral("自动测试记录")
                             << QStringLiteral("实际值");
}

void TestQueryForm::spreadsheetExport()
{
    QFETCH(int, language);
    QFETCH(QString, sheet);
    QFETCH(QString, header);
    if (!haveTool("unzip"))
        QSKIP("unzip is not installed");
    Records r;
    r.session.Language = language;
    const QDate today = QDate::currentDate();
    r.makeFile(records::testTable(), QStringLiteral("GoNG"),
               twoRuns(stamp(today, "09:00:00"), stamp(today, "10:00:00")));
    TQueryAutoTestForm form(*r.context, *r.data);
    QStringList opened;
    // The opener only records the path and reports success, so no real application is started.
    form.setFileOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    form.Timer1Timer();
    waitForTheWork(form);
    // An older export of that name is replaced.
    const QString target = QDir(r.dir->path()).filePath(QStringLiteral("AutoTest.xls"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old export");
    }
    form.ButtonSaveToXLSClick();
    waitForTheWork(form);
    QVERIFY(r.errors().isEmpty());
    QCOMPARE(opened, QStringList{target});
    QString sheetName;
    const QList<QStringList> cells = readSheet(target, &sheetName);
    QCOMPARE(sheetName, sheet);
    // Six rows: the header and five steps.
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cells.at(0).size(), 10); // no key column
    QCOMPARE(cells.at(0).at(5), header);
    // The numbers are numbers, shown with the grid's decimals; the rest is text.
    const QList<QList<SheetCell>> typed = readTypedSheet(target);
    // Sheet row `row+1` skips the header and pairs with grid row `row`.
    for (int row = 0; row < 5; ++row) {
        QStringList shownRow;
        for (const SheetCell &cell : typed.at(row + 1))
            shownRow.append(shown(cell, QStringLiteral(".")));
        QCOMPARE(shownRow, gridRow(form, row, 10));
        QStringList kinds;
        for (const SheetCell &cell : typed.at(row + 1))
            kinds.append(cell.number ? cell.format : QStringLiteral("text"));
        // Per column: sequence "0", date, mode, set "0.000", item, actual "0.0000", max/min/delay
        // "0.000", verdict. Only the numeric columns carry formats.
        QCOMPARE(kinds, (QStringList{"0", "text", "text", "0.000", "text", "0.0000", "0.000", "0.000",
                                     "0.000", "text"}));
    }
    QCOMPARE(cells.at(1).at(2), QStringLiteral("CW"));
    // The cell stores the number itself ("2.1"); the trailing zeros come from its format alone.
    QCOMPARE(typed.at(1).at(5).value, QStringLiteral("2.1"));
}

// A sum or a chart of an exported column computes: the battery samples' numbers are numbers, also
// where the system writes them with a comma, and a text that is not a number in a number column
// stays as it is.
void TestQueryForm::spreadsheetNumbers_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::newRow("point") << ".";
    QTest::newRow("comma") << ",";
}

void TestQueryForm::spreadsheetNumbers()
{
    QFETCH(QString, decimal);
    if (!haveTool("unzip"))
        QSKIP("unzip is not installed");
    Records r;
    // The system decimal separator is set before any data is made, and `text()` writes the samples
    // with it: "12.5000" becomes "12,5000" when the separator is ",".
    r.params->decimalRules().setCurrentDecimal(decimal);
    const QDate today = QDate::currentDate();
    const auto text = [&](const char *number) { return QString::fromLatin1(number).replace(u'.', decimal); };
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {{stamp(today, "08:00:00"), text("12.5000"), text("-1.2500"), text("0.00100")},
                {stamp(today, "08:00:01"), QStringLiteral("n/a"), text("1.0000"), text("12.34567")}});
    TQueryBattTestForm form(*r.context, *r.data);
    form.setFileOpener([](const QString &) { return true; });
    form.Timer1Timer();
    waitForTheWork(form);
    form.ButtonSaveToXLSClick();
    waitForTheWork(form);
    QVERIFY(r.errors().isEmpty());
    const QList<QList<SheetCell>> typed =
        readTypedSheet(QDir(r.dir->path()).filePath(QStringLiteral("BatteryTest.xls")));
    QCOMPARE(typed.size(), 3);
    const auto row = [&](int n) {
        QStringList out;
        for (const SheetCell &cell : typed.at(n))
            out.append(cell.number ? cell.value + u' ' + cell.format : u'"' + cell.value + u'"');
        return out;
    };
    // Values are stored with a point whatever the system separator. Voltage and current take
    // "0.0000" and capacity "0.00000", so 0.00100 is stored as 0.001.
    QCOMPARE(row(1), (QStringList{"1 0", u'"' + stamp(today, "08:00:00") + u'"', "12.5 0.0000",
                                  "-1.25 0.0000", "0.001 0.00000"}));
    // "n/a" in the voltage column stays quoted text, while the other cells of that row are still
    // numbers.
    QCOMPARE(row(2), (QStringList{"2 0", u'"' + stamp(today, "08:00:01") + u'"', "\"n/a\"", "1 0.0000",
                                  "12.34567 0.00000"}));
}

// The number in a cell: digits with at most one separator (the grid's), and a sign.
void TestQueryForm::cellNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    // A number is accepted only with the grid's separator used at most once, between digits. The
    // decimals are the digits after it: "12.5000" gives 12.5 with 4, and "17" gives 17 with 0.
    QTest::newRow("point") << "12.5000"
                           << "." << true << 12.5 << 4;
    QTest::newRow("comma") << "12,5000"
                           << "," << true << 12.5 << 4;
    QTest::newRow("whole") << "17"
                           << "," << true << 17.0 << 0;
    QTest::newRow("negative") << "-0.250"
                              << "." << true << -0.25 << 3;
    // Rejections cover the other separator, grouping, a separator at either end, an exponent,
    // dates, words, blanks, a lone sign and the empty string.
    QTest::newRow("the other separator") << "12.5000"
                                         << "," << false << 0.0 << 0;
    QTest::newRow("thousands and decimals") << "1,234.5"
                                            << "." << false << 0.0 << 0;
    QTest::newRow("a separator at the end") << "12."
                                            << "." << false << 0.0 << 0;
    QTest::newRow("a separator in front") << ".5"
                                          << "." << false << 0.0 << 0;
    QTest::newRow("exponent") << "1E-5"
                              << "." << false << 0.0 << 0;
    QTest::newRow("a date") << "2026-01-02 08:00:00"
                            << "." << false << 0.0 << 0;
    QTest::newRow("a verdict") << "PASS"
                               << "." << false << 0.0 << 0;
    QTest::newRow("blank around") << " 1.5"
                                  << "." << false << 0.0 << 0;
    QTest::newRow("a sign alone") << "-"
                                  << "." << false << 0.0 << 0;
    QTest::newRow("empty") << ""
                           << "." << false << 0.0 << 0;
}

void TestQueryForm::cellNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, decimal);
    QFETCH(bool, number);
    QFETCH(double, value);
    QFETCH(int, decimals);
    // Both outputs start at 0 and are compared only when the text is accepted. What they hold
    // after a rejection is not checked.
    double got = 0;
    int gotDecimals = 0;
    QCOMPARE(query::cellNumber(text, decimal, &got, &gotDecimals), number);
    if (number) {
        QCOMPARE(got, value);
        QCOMPARE(gotDecimals, decimals);
    }
}

// With no application for the file, the operator learns where it was saved, in an information
// box, not an error: the export itself worked.
void TestQueryForm::exportWithoutApplicationSaysWhereItIs_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << int(LangEnglish) << "Information"
                             << "Saved to %1\r\nNo application is set up to open this file.";
    QTest::newRow("Chinese") << int(LangChinese) << QStringLiteral("提示")
                             << QStringLiteral("已保存到 %1\r\n没有可以打开此文件的应用程序。");
}

void TestQueryForm::exportWithoutApplicationSaysWhereItIs()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Records r;
    r.session.Language = language;
    const QDate today = QDate::currentDate();
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {sample(stamp(today, "08:00:00"), "12.5000")});
    TQueryBattTestForm form(*r.context, *r.data);
    // The opener reports failure, as when no application is set up for the file type, and every
    // export must then end in an information box.
    form.setFileOpener([](const QString &) { return false; });
    form.Timer1Timer();
    waitForTheWork(form);
    // Each entry pairs an export button's member function with the file it writes, so that the
    // three exports run through the same checks.
    const struct
    {
        void (QueryForm::*click)();
        const char *name;
    } exports[] = {{&QueryForm::ButtonSaveToXLSClick, "BatteryTest.xls"},
                   {&QueryForm::ButtonSaveToDOCClick, "BatteryTest.doc"},
                   {&QueryForm::ButtonSaveToCSVClick, "BatteryTest.csv"}};
    for (const auto &e : exports) {
        // Clearing the record lets each export be checked for exactly one box of its own.
        r.dialogs.shown.clear();
        (form.*e.click)();
        waitForTheWork(form);
        const QString path = QDir(r.dir->path()).absoluteFilePath(QLatin1String(e.name));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(r.dialogs.shown.size(), 1);
        QCOMPARE(r.dialogs.shown.at(0).kind, QStringLiteral("info"));
        QCOMPARE(r.dialogs.shown.at(0).title, title);
        // The path in the message uses the platform's native separators.
        QCOMPARE(r.dialogs.shown.at(0).text, text.arg(QDir::toNativeSeparators(path)));
        // The box is titled Information, not Error, so `errors()` stays empty.
        QVERIFY(r.errors().isEmpty());
    }
}

void TestQueryForm::documentExport()
{
    if (!haveTool("unzip"))
        QSKIP("unzip is not installed");
    Records r;
    r.session.Language = LangChinese;
    const QDate today = QDate::currentDate();
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {sample(stamp(today, "08:00:00"), "12.5000"), sample(stamp(today, "08:00:01"), "12.4000")});
    TQueryBattTestForm form(*r.context, *r.data);
    QStringList opened;
    form.setFileOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    form.Timer1Timer();
    waitForTheWork(form);
    form.ButtonSaveToDOCClick();
    waitForTheWork(form);
    const QString target = QDir(r.dir->path()).filePath(QStringLiteral("BatteryTest.doc"));
    QCOMPARE(opened, QStringList{target});
    // The .doc file is an OpenDocument text zip, which its mimetype entry proves.
    QCOMPARE(zipEntry(target, QStringLiteral("mimetype")),
             QByteArray("application/vnd.oasis.opendocument.text"));
    QStringList paragraphs;
    const QList<QStringList> rows = readDocument(target, &paragraphs);
    // The first paragraph outside the table is the report title in the session language, here
    // Chinese.
    QCOMPARE(paragraphs.value(0), QStringLiteral("电池测试记录"));
    QCOMPARE(rows.size(), 3);
    // Three table rows: the Chinese headers and the two samples, with the sequence number in
    // front.
    QCOMPARE(rows.at(0), (QStringList{"序号", "日期", "电压(V)", "电流(A)", "容量(AH)"}));
    QCOMPARE(rows.at(1), (QStringList{"1", stamp(today, "08:00:00"), "12.5000", "1.0000", "0.00100"}));
    QCOMPARE(rows.at(2), (QStringList{"2", stamp(today, "08:00:01"), "12.4000", "1.0000", "0.00100"}));
    const QByteArray content = zipEntry(target, QStringLiteral("content.xml"));
    // The first two columns keep their widths.
    QVERIFY(content.contains("style:column-width=\"40pt\""));
    QVERIFY(content.contains("style:column-width=\"110pt\""));
}

void TestQueryForm::csvExport_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("firstRow");
    // With a point separator, fields are split by commas, so the voltage "12,5" is quoted. With a
    // comma separator, fields are split by semicolons and the voltage needs no quotes. Current and
    // capacity keep their stored text in both cases.
    QTest::newRow("point") << "."
                           << "1,2026-01-02 08:00:00,\"12,5\",1.0000,0.00100";
    QTest::newRow("comma") << ","
                           << "1;2026-01-02 08:00:00;12,5;1.0000;0.00100";
}

void TestQueryForm::csvExport()
{
    QFETCH(QString, decimal);
    QFETCH(QString, firstRow);
    Records r;
    r.params->decimalRules().setCurrentDecimal(decimal);
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {sample(QStringLiteral("2026-01-02 08:00:00"), "12,5"),
                sample(QStringLiteral("2026-01-03 08:00:00"), "1")});
    TQueryBattTestForm form(*r.context, *r.data);
    QStringList opened;
    form.setFileOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    // The range is narrowed to one day before the first listing, so only the first of the two
    // samples is exported.
    form.beginDate()->setDate(QDate(2026, 1, 2));
    form.endDate()->setDate(QDate(2026, 1, 2));
    form.Timer1Timer();
    waitForTheWork(form);
    form.ButtonSaveToCSVClick();
    waitForTheWork(form);
    const QString target = QDir(r.dir->path()).filePath(QStringLiteral("BatteryTest.csv"));
    QCOMPARE(opened, QStringList{target});
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file must start with three fixed bytes, which are skipped before the rest is decoded as
    // UTF-8 and split on CRLF.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3); // header, one row, the end
    QCOMPARE(lines.at(0), decimal == QLatin1String(",")
                              ? QStringLiteral("No.;DateTime;Voltage(V);Current(A);Capacity(AH)")
                              : QStringLiteral("No.,DateTime,Voltage(V),Current(A),Capacity(AH)"));
    QCOMPARE(lines.at(1), firstRow);
}

void TestQueryForm::failedExportIsReportedAndNotOpened()
{
    Records r;
    const QDate today = QDate::currentDate();
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"),
               {sample(stamp(today, "08:00:00"), "12.5000")});
    // A folder in the way of the export's name.
    QVERIFY(QDir(r.dir->path()).mkpath(QStringLiteral("BatteryTest.xls/inside")));
    TQueryBattTestForm form(*r.context, *r.data);
    QStringList opened;
    form.setFileOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    form.Timer1Timer();
    waitForTheWork(form);
    form.ButtonSaveToXLSClick();
    waitForTheWork(form);
    // The opener is never called for a failed export. One error box is shown, and the folder and
    // its content are left in place.
    QVERIFY(opened.isEmpty());
    QCOMPARE(r.errors().size(), 1);
    QVERIFY(QFileInfo(r.dir->filePath(QStringLiteral("BatteryTest.xls/inside"))).isDir());
}

void TestQueryForm::cancelledExportLeavesTheEarlierFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("spreadsheet") << "ButtonSaveToXLS"
                                 << "BatteryTest.xls";
    QTest::newRow("CSV") << "ButtonSaveToCSV"
                         << "BatteryTest.csv";
}

// An export of many rows shows its progress; Cancel leaves the earlier export byte for byte,
// nothing beside it, and opens nothing.
void TestQueryForm::cancelledExportLeavesTheEarlierFile()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    Records r;
    r.session.Language = LangEnglish;
    const QDate today = QDate::currentDate();
    QList<QStringList> samples;
    // 300,000 samples make the export last long enough for its progress dialog to appear and be
    // cancelled. Example voltages: i=0 gives "12.0000" and i=10 gives "12.0001".
    for (int i = 0; i < 300'000; ++i)
        samples.append(sample(stamp(today, "08:00:00"), QString::number(12.0 + i * 1e-5, 'f', 4)));
    r.makeFile(records::batteryTable(), QStringLiteral("Cell"), samples);
    const QString target = r.dir->filePath(name);
    // The file is written before the form exists, so the cancelled export must leave these exact
    // bytes.
    const QByteArray earlier = "the export of yesterday\r\n";
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    TQueryBattTestForm form(*r.context, *r.data);
    QStringList opened;
    form.setFileOpener([&](const QString &path) {
        opened.append(path);
        return true;
    });
    form.Timer1Timer();
    waitForTheWork(form);
    QCOMPARE(form.gridRowCount(), 300'000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    personClick(form.findChild<QPushButton *>(button));
    QProgressDialog *progress = nullptr;
    // Polls for the long work's progress dialog by its object name, for up to 30 s, until it is
    // visible.
    QVERIFY(QTest::qWaitFor(
        [&form, &progress] {
            progress = form.findChild<QProgressDialog *>(QStringLiteral("LongWorkProgress"));
            return progress != nullptr && progress->isVisible();
        },
        30000));
    QCOMPARE(progress->labelText(), QStringLiteral("Exporting…"));
    // The progress dialog's push button is its Cancel button.
    personClick(progress->findChild<QPushButton *>());
    waitForTheWork(form);

    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
    // Neither the file nor a leftover file named as the target plus ".part" may remain from the
    // cancelled run.
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
    QVERIFY(opened.isEmpty());
    QVERIFY(r.errors().isEmpty());
    // A cancel shows no dialog at all: no error box and no information box.
    QVERIFY(r.dialogs.shown.isEmpty());
}

// QUERY_SCREENSHOTS=<folder>: both windows and a report page as pictures.
void TestQueryForm::screenshots()
{
    const QString out = qEnvironmentVariable("QUERY_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("QUERY_SCREENSHOTS is not set");
    Records r;
    r.session.Language = LangChinese;
    const QDate today = QDate::currentDate();
    QList<QStringList> samples;
    // Forty samples at 08:00 to 08:39, with minutes padded to two digits. The voltage falls by
    // 0.01 each time: i=0 gives 12.6000 and i=39 gives 12.2100.
    for (int i = 0; i < 40; ++i)
        samples.append(sample(
            QStringLiteral("%1 08:%2:00").arg(today.toString(Qt::ISODate)).arg(i, 2, 10, QLatin1Char('0')),
            QString::number(12.6 - i * 0.01, 'f', 4)));
    r.makeFile(records::batteryTable(), QStringLiteral("Sample1"), samples);
    r.makeFile(records::testTable(), QStringLiteral("GoNG"),
               twoRuns(stamp(today, "09:00:00"), stamp(today, "10:00:00")));
    TQueryBattTestForm battery(*r.context, *r.data);
    // The battery window takes its Chinese caption from its configuration, matching the session
    // language it was built with.
    battery.setWindowTitle(battery.config().caption(LangChinese));
    battery.Timer1Timer();
    waitForTheWork(battery);
    battery.show();
    QVERIFY(battery.grab().save(out + QStringLiteral("/battery_query.png")));
    battery.ButtonPreviewClick();
    QVERIFY(QTest::qWaitFor([&battery] { return battery.findChild<query::ReportPreview *>() != nullptr; },
                            30000));
    auto *preview = battery.findChild<query::ReportPreview *>();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QVERIFY(preview->grab().save(out + QStringLiteral("/battery_preview.png")));
    // The preview is closed before the next window is built and grabbed.
    preview->close();
    // The automatic test window is built after the switch to English, so its picture and PDF are
    // in English while the battery window stays Chinese.
    r.session.Language = LangEnglish;
    TQueryAutoTestForm autoTest(*r.context, *r.data);
    autoTest.Timer1Timer();
    waitForTheWork(autoTest);
    autoTest.show();
    QVERIFY(autoTest.grab().save(out + QStringLiteral("/autotest_query.png")));
    QVERIFY(autoTest.saveReportPdf(out + QStringLiteral("/autotest_report.pdf"), nullptr));
    QVERIFY(battery.saveReportPdf(out + QStringLiteral("/battery_report.pdf"), nullptr));
}

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestQueryForm)
#include "tst_query_form.moc"
