#pragma once
// The record query windows. One implementation, two configurations (query_config.h):
// TQueryBattTestForm lists the battery discharge's samples, TQueryAutoTestForm the automatic test's
// results. A window lists the record files of its kind, queries the selected one for a range of
// date and time (both ends included), shows the rows in a grid (row number first, the key in a hidden
// last column), deletes the listed rows or the whole file after asking, prints the report (preview,
// printer, PDF) and exports the grid as a spreadsheet, a document or CSV into the program's folder,
// which it then opens with the application the desktop associates with it.
//
// With the records server on (section RecordsServer of syscfg.ini) the window can list the rows of
// the server instead of a local file: of all stations or of one, by the same date-time range, with
// the station as a column; the report, print and exports take them as they take a file's rows, and
// the server's rows are not deleted from here.
//
// Errors of the database (a missing file, a file without the table, a refused statement) and of the
// exports reach the operator through MyErrorProc; the grid then shows one empty row.

#include "query/query_config.h"
#include "query/query_export.h"
#include "query/query_report.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

struct AppContext;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTimer;
class QSqlQuery;
namespace work {
class Control;
}
class TDataModule1;

namespace query {
class GridModel;
}

class QueryForm : public QDialog
{
    Q_OBJECT

public:
    QueryForm(const query::QueryConfig &config, AppContext &ctx, TDataModule1 &dataModule,
              QWidget *parent = nullptr);
    ~QueryForm() override;

    void ChangeLanguage(int language);

    // The handlers of the window's controls.
    void Timer1Timer();
    void ButtonQueryClick();
    void ButtonDeleteClick();
    void ButtonDeleteFileClick();
    void ButtonPreviewClick();
    void ButtonPrintClick();
    void ButtonSaveToPDFClick();
    void ButtonSaveToXLSClick();
    void ButtonSaveToDOCClick();
    void ButtonSaveToCSVClick();

    // The record file the list selects when it lists it (the first one otherwise); set before the
    // window's first query.
    void setPreferredFile(const QString &path) { m_preferredFile = path; }
    // Opens an exported file with the desktop's application; QDesktopServices by default.
    void setFileOpener(std::function<bool(const QString &)> opener) { m_opener = std::move(opener); }

    const query::QueryConfig &config() const { return m_config; }
    // The record folder this window lists.
    QString folder() const;
    // What the last query returned (empty when it listed nothing).
    const query::RecordSet &records() const { return m_records; }
    query::CrossTab crossTab() const;
    // Prints the report; false when there is nothing to print or the printer failed.
    bool printTo(QPrinter &printer);
    bool saveReportPdf(const QString &path, QString *error);
    // The grid as the exports write it: the visible columns with their headers and widths.
    query::ExportTable exportTable() const;
    // The export file of `extension` ("xls", "doc", "csv") in the program's folder.
    QString exportPath(const QString &extension) const;

    QComboBox *fileList() const { return m_files; }
    // Local files or the records server (shown only with the server on), and the server's stations.
    QComboBox *sourceList() const { return m_source; }
    QComboBox *stationList() const { return m_stations; }
    bool serverMode() const;
    QDateEdit *beginDate() const { return m_date1; }
    QDateEdit *endDate() const { return m_date2; }
    QTimeEdit *beginTime() const { return m_time1; }
    QTimeEdit *endTime() const { return m_time2; }
    QTableView *grid() const { return m_grid; }
    QTimer *timer() const { return m_timer; }
    // Grid rows and cell texts, as shown.
    int gridRowCount() const;
    QString gridText(int row, int column) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void setGridEmpty();
    // Shows the controls and the grid of the source chosen: the local files or the server.
    void sourceChosen();
    void queryServer();
    void takeStations(const QStringList &stations);
    // Reads the rows of `query` on a worker and hands them to `form` in batches.
    static void streamRows(QSqlQuery &query, work::Control &control, QPointer<QueryForm> form,
                           quint64 generation);
    // A batch of the running query's rows, for the grid; batches of an older query are dropped.
    void takeRows(quint64 generation, const QStringList &fields, QList<QStringList> rows);
    // True (and its progress shown) while a query, export or report of this window still runs.
    bool showRunningWork();
    // The end of a query's work: an error empties the grid and is reported; a newer query's wins.
    void queryEnded(quint64 generation, const work::Control &control);
    void fitColumns();
    bool reportable() const;
    // False, and the operator told, when the machine has no printer at all.
    bool printerInstalled();
    // Prints on a worker; the progress belongs to `owner`'s window (this window's by default).
    void startPrint(const std::shared_ptr<QPrinter> &printer, QWidget *owner = nullptr);
    QString bound(const QDateEdit *date, const QTimeEdit *time) const;
    void reportError(const QString &message);
    using ExportWriter =
        std::function<bool(const QString &, const query::ExportTable &, QString *, const query::KeepGoing &)>;
    // Writes the export of `extension` on a worker, with progress and Cancel, then opens it.
    void exportWith(const QString &extension, const ExportWriter &write);

    const query::QueryConfig &m_config;
    // The grid's columns: m_config's, with the station's for the server's rows.
    query::QueryConfig m_gridConfig;
    bool m_serverOn = false;
    AppContext &m_ctx;
    TDataModule1 &m_data;
    int m_language = 1;
    query::RecordSet m_records;
    QString m_queriedPath;
    quint64 m_queryGeneration = 0;
    QString m_preferredFile;
    std::function<bool(const QString &)> m_opener;

    QTimer *m_timer = nullptr;
    QLabel *m_labelFile = nullptr;
    QLabel *m_labelFrom = nullptr;
    QLabel *m_labelTo = nullptr;
    QComboBox *m_files = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_stations = nullptr;
    QLabel *m_labelStation = nullptr;
    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QTimeEdit *m_time1 = nullptr;
    QTimeEdit *m_time2 = nullptr;
    QTableView *m_grid = nullptr;
    query::GridModel *m_model = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_deleteFile = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_savePdf = nullptr;
    QPushButton *m_saveXls = nullptr;
    QPushButton *m_saveDoc = nullptr;
    QPushButton *m_saveCsv = nullptr;
};

// The automatic test's results (table TestGoNG, folder Test).
class TQueryAutoTestForm : public QueryForm
{
public:
    TQueryAutoTestForm(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent = nullptr);
};

// The battery discharge's samples (table TestBattery, folder Battery).
class TQueryBattTestForm : public QueryForm
{
public:
    TQueryBattTestForm(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent = nullptr);
};

// The openers' way: creates the window, captions it in the session's language ("Query and Report" /
// "Battery Test Query and Report"), shows it modally and frees it when it closes. The test page's
// window starts on `databasePath`, the page's result database, when that file exists.
void showAutoTestQuery(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent,
                       const QString &databasePath = {});
void showBatteryQuery(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent);
