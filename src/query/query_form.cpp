/*
 * Lists the records of a test table between two time stamps, either from a local SQLite file
 * chosen in the folder or, when the records server is enabled and chosen, from the server through
 * the QPSQL driver. A query runs on a worker through a connection of its own, and `streamRows`
 * posts rows back in batches to `takeRows`, which fills `m_records`. `GridModel` shows those
 * records through a pointer, with the columns of `m_gridConfig` read by reference.
 * `m_queryGeneration` goes up with each query and each source switch, so batches, station lists
 * and endings of an older query are dropped. Deleting, the report (preview, print, PDF) and the
 * exports all work from the rows listed at that moment.
 */
#include "query/query_form.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "common/session.h"
#include "common/texts.h"
#include "config/parameter_file.h"
#include "delivery/server_settings.h"
#include "query/query_export.h"
#include "query/report_preview.h"
#include "query/server_query.h"
#include "records/data_module.h"
#include "widgets/help_window.h"
#include "work/long_work.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace query {

// The grid: a row number, the configured fields, the key last. Without records it shows one empty
// row.
class GridModel : public QAbstractTableModel
{
public:
    // Keeps a reference, not a copy: when the form reassigns the config it points to, the model
    // shows the new columns, but only after a `setRecords` rebuilds the field map.
    GridModel(const QueryConfig &config, QObject *parent) : QAbstractTableModel(parent), m_config(config) {}

    // Resets the whole view and maps each configured column to the index of its field in the
    // records. The map holds -1 where the column has no field, where there are no records, or
    // where the records lack that field. For example, column fields "", "A", "B" against record
    // fields "B", "A" give -1, 1, 0.
    void setRecords(const RecordSet *records)
    {
        beginResetModel();
        m_records = records;
        m_fieldOf.clear();
        for (const GridColumn &column : m_config.columns)
            m_fieldOf.append(column.field.isEmpty() || records == nullptr
                                 ? -1
                                 : int(records->fields.indexOf(column.field)));
        endResetModel();
    }
    // Only the header texts depend on the language, so the cells are not reset.
    void setLanguage(int language)
    {
        m_language = language;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    bool hasRows() const { return m_records != nullptr && !m_records->rows.isEmpty(); }
    // Rows added at the end of the records by `add`, shown without a reset.
    void append(qsizetype count, const std::function<void()> &add)
    {
        const int first = int(m_records->rows.size());
        beginInsertRows(QModelIndex(), first, first + int(count) - 1);
        add();
        endInsertRows();
    }

    // With no records, one row is reported, so the grid shows a blank line; `text` returns empty
    // strings for it because `hasRows` is false.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        return hasRows() ? int(m_records->rows.size()) : 1;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_config.columns.size());
    }
    // Column 0 is computed, not read: it is the 1-based row number. A column without a field, or a
    // record shorter than the field's index, gives an empty cell. Any row or column out of range
    // also gives empty text, which the deletion relies on to skip the blank line.
    QString text(int row, int column) const
    {
        if (!hasRows() || row < 0 || row >= m_records->rows.size() || column < 0 ||
            column >= m_config.columns.size())
            return {};
        if (column == 0)
            return QString::number(row + 1);
        const int field = m_fieldOf.value(column, -1);
        return field < 0 ? QString() : m_records->rows.at(row).value(field);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_config.columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_config.header(section, m_language);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    // Selectable but not editable; the view also sets no edit triggers.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // The form's `m_gridConfig`, which must outlive the model.
    const QueryConfig &m_config;
    // Not owned: it points at the form's `m_records`, or is null once the form is being destroyed.
    const RecordSet *m_records = nullptr;
    // Per column, the index into the records' fields, or -1 where the cell stays empty.
    QList<int> m_fieldOf;
    int m_language = 1;
};

} // namespace query

using query::QueryConfig;

// The file list is filled by the timer, not here, so a preferred file set after construction and
// before `exec` is still honoured when the timer fires inside the dialog's event loop.
QueryForm::QueryForm(const QueryConfig &config, AppContext &ctx, TDataModule1 &dataModule, QWidget *parent)
    : QDialog(parent), m_config(config), m_gridConfig(config), m_ctx(ctx), m_data(dataModule),
      m_opener([](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    // The object name is chosen by comparing addresses with the battery configuration; any other
    // configuration is named as the automatic-test form.
    setObjectName(&config == &query::batteryQuery() ? QStringLiteral("QueryBattTestForm")
                                                    : QStringLiteral("QueryAutoTestForm"));
    resize(960, 600);
    addHelpKey(
        this, m_ctx.dialogs, [this] { return m_ctx.session.Language; }, help::Query);

    // Single shot after 100 ms: it fills the file list and runs the first query once the dialog is
    // showing. Deleting a file restarts it to list the folder again.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &QueryForm::Timer1Timer);

    m_labelFile = new QLabel(this);
    m_labelFile->setObjectName(QStringLiteral("bsSkinLabelSelectFile"));
    m_labelFrom = new QLabel(this);
    m_labelFrom->setObjectName(QStringLiteral("bsSkinLabelFromDate"));
    m_labelTo = new QLabel(this);
    m_labelTo->setObjectName(QStringLiteral("bsSkinLabelToDate"));
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("bsComboBoxFile"));
    m_files->setMinimumContentsLength(16);
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    {
        // Read once: when the server is disabled, the source combo stays hidden and `serverMode`
        // is false for the window's whole life.
        delivery::ServerSettings server;
        server.read(m_ctx.params.reader(delivery::ServerSettings::section()));
        m_serverOn = server.Enabled;
    }
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("ComboBoxSource"));
    // Item 0 is the local files and item 1 the records server; `serverMode` tests index 1. The
    // texts are set by `ChangeLanguage`.
    m_source->addItems({QString(), QString()});
    m_source->setVisible(m_serverOn);
    m_labelStation = new QLabel(this);
    m_labelStation->setObjectName(QStringLiteral("LabelStation"));
    m_stations = new QComboBox(this);
    m_stations->setObjectName(QStringLiteral("ComboBoxStation"));
    // Item 0 stands for all stations; `takeStations` keeps it and replaces only the items after
    // it.
    m_stations->addItem(QString());
    m_stations->setMinimumContentsLength(12);
    // Switching the source empties and reconfigures the grid first, so the query runs with the
    // other source's columns.
    connect(m_source, &QComboBox::activated, this, [this] {
        sourceChosen();
        ButtonQueryClick();
    });
    connect(m_stations, &QComboBox::activated, this, [this] { ButtonQueryClick(); });
    connect(m_files, &QComboBox::activated, this, [this] { ButtonQueryClick(); });

    // Both dates start today; with the times 00:00:00 and 23:59:59 the first query covers the
    // whole of the current day.
    const auto dateEdit = [this](const char *name) {
        auto *edit = new QDateEdit(QDate::currentDate(), this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setCalendarPopup(true);
        return edit;
    };
    const auto timeEdit = [this](const char *name, QTime time) {
        auto *edit = new QTimeEdit(time, this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return edit;
    };
    m_date1 = dateEdit("bsSkinDateEdit1");
    m_date2 = dateEdit("bsSkinDateEdit2");
    m_time1 = timeEdit("bsSkinTimeEdit1", QTime(0, 0, 0));
    m_time2 = timeEdit("bsSkinTimeEdit2", QTime(23, 59, 59));

    // `autoDefault` is off so that Enter in a date or time field does not press a button.
    const auto button = [this](const char *name, void (QueryForm::*handler)()) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    m_query = button("ButtonQuery", &QueryForm::ButtonQueryClick);
    m_delete = button("ButtonDelete", &QueryForm::ButtonDeleteClick);
    m_deleteFile = button("ButtonDeleteFile", &QueryForm::ButtonDeleteFileClick);
    m_preview = button("ButtonPreview", &QueryForm::ButtonPreviewClick);
    m_print = button("ButtonPrint", &QueryForm::ButtonPrintClick);
    m_savePdf = button("ButtonSaveToPDF", &QueryForm::ButtonSaveToPDFClick);
    m_saveXls = button("ButtonSaveToXLS", &QueryForm::ButtonSaveToXLSClick);
    m_saveDoc = button("ButtonSaveToDOC", &QueryForm::ButtonSaveToDOCClick);
    m_saveCsv = button("ButtonSaveToCSV", &QueryForm::ButtonSaveToCSVClick);

    // Bound to `m_gridConfig` rather than `m_config`, so the model follows the server's columns
    // when that source is chosen.
    m_model = new query::GridModel(m_gridConfig, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("AdvStringGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // The last configured column is the key, kept for deletion but not shown; `sourceChosen` hides
    // the last column again for the chosen source's columns.
    m_grid->setColumnHidden(int(m_config.columns.size()) - 1, true);

    auto *top = new QHBoxLayout;
    top->addWidget(m_source);
    top->addWidget(m_labelFile);
    top->addWidget(m_files, 1);
    top->addWidget(m_labelStation);
    top->addWidget(m_stations, 1);
    top->addSpacing(12);
    top->addWidget(m_labelFrom);
    top->addWidget(m_date1);
    top->addWidget(m_time1);
    top->addSpacing(12);
    top->addWidget(m_labelTo);
    top->addWidget(m_date2);
    top->addWidget(m_time2);
    top->addSpacing(12);
    top->addWidget(m_query);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b :
         {m_delete, m_deleteFile, m_preview, m_print, m_savePdf, m_saveXls, m_saveDoc, m_saveCsv})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // The model gets the empty records before `sourceChosen` swaps the config, and
    // `ChangeLanguage` fits the columns last, once headers have their texts.
    setGridEmpty();
    sourceChosen();
    m_timer->start();
    ChangeLanguage(m_ctx.session.Language);
}

QueryForm::~QueryForm()
{
    // The model is a child object and outlives this body and the form's members, so it is detached
    // from `m_records` before those records are destroyed.
    m_model->setRecords(nullptr);
}

void QueryForm::changeEvent(QEvent *event)
{
    // The translators changed (the language switch): the texts follow the session's language.
    if (event->type() == QEvent::LanguageChange && m_ctx.session.Language != m_language) {
        ChangeLanguage(m_ctx.session.Language);
        setWindowTitle(m_config.caption(m_language));
    }
    QDialog::changeEvent(event);
}

void QueryForm::ChangeLanguage(int language)
{
    m_language = language;
    // Each text is looked up in the chosen language's translations, not the application's current
    // translator.
    m_labelFile->setText(TextsIn(language).translate("QueryForm", " Select File"));
    m_labelFrom->setText(TextsIn(language).translate("QueryForm", " Begin Date"));
    m_labelTo->setText(TextsIn(language).translate("QueryForm", " End Date"));
    m_query->setText(TextsIn(language).translate("QueryForm", " Query"));
    m_delete->setText(TextsIn(language).translate("QueryForm", " Delete Record"));
    m_deleteFile->setText(TextsIn(language).translate("QueryForm", " Delete Table"));
    m_preview->setText(TextsIn(language).translate("QueryForm", " Preview"));
    m_print->setText(TextsIn(language).translate("QueryForm", " Print"));
    m_savePdf->setText(TextsIn(language).translate("QueryForm", "Save To PDF"));
    m_saveXls->setText(TextsIn(language).translate("QueryForm", "Save To Excel"));
    m_saveDoc->setText(TextsIn(language).translate("QueryForm", "Save To Word"));
    m_saveCsv->setText(TextsIn(language).translate("QueryForm", "Save To CSV"));
    m_source->setItemText(0, TextsIn(language).translate("QueryForm", "Local files"));
    m_source->setItemText(1, TextsIn(language).translate("QueryForm", "Records server"));
    m_labelStation->setText(TextsIn(language).translate("QueryForm", " Station"));
    m_stations->setItemText(0, TextsIn(language).translate("QueryForm", "All stations"));
    // Headers change width with the language, so the columns are fitted again after the model's
    // headers change.
    m_model->setLanguage(language);
    fitColumns();
}

void QueryForm::fitColumns()
{
    // The configured widths, widened where the window's font needs more for a header or for the
    // first rows' texts; the key column stays hidden.
    const QFontMetrics metrics = m_grid->fontMetrics();
    // At most the first 200 rows are measured, to bound the cost on large results; an empty grid
    // measures its single blank row.
    const int rows = qMin(m_model->rowCount(), 200);
    // The loop stops before the last column, so the hidden key is never given a width.
    for (int c = 0; c + 1 < m_gridConfig.columns.size(); ++c) {
        int needed = m_grid->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            needed = qMax(needed, metrics.horizontalAdvance(m_model->text(r, c)) + 12);
        m_grid->setColumnWidth(c, qMax(m_gridConfig.width(c, m_language), needed));
    }
}

QString QueryForm::folder() const
{
    // The table's folder, relative to the program folder, holds the files offered in the combo.
    return QDir(m_data.programFolder()).filePath(m_config.table->folder);
}

int QueryForm::gridRowCount() const
{
    return m_model->rowCount();
}

QString QueryForm::gridText(int row, int column) const
{
    return m_model->text(row, column);
}

void QueryForm::setGridEmpty()
{
    // Emptying the records and setting them again rebuilds the field map with every field at -1,
    // because the records now have no field names.
    m_records = {};
    m_model->setRecords(&m_records);
    fitColumns();
}

void QueryForm::reportError(const QString &message)
{
    MyErrorProc(m_ctx.dialogs, message);
}

void QueryForm::Timer1Timer()
{
    // Clearing the combo drops the previous choice, so the preferred file or the first one is
    // chosen anew.
    m_timer->stop();
    m_files->clear();
    // Only `.mdb` names are listed, sorted by name without regard to case.
    const QStringList names =
        QDir(folder()).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_files->addItems(names);
    const qsizetype preferred =
        m_preferredFile.isEmpty() ? -1 : names.indexOf(QFileInfo(m_preferredFile).fileName());
    // The name alone is not enough: the listed file must be the same file as the preferred path,
    // so a file of that name in another folder falls back to the first entry.
    const bool preferredListed = preferred >= 0 && QFileInfo(QDir(folder()).filePath(names.at(preferred))) ==
                                                       QFileInfo(m_preferredFile);
    // The index is -1 when the folder holds no file, which makes the current text empty and keeps
    // a local query from running.
    m_files->setCurrentIndex(names.isEmpty() ? -1 : preferredListed ? int(preferred) : 0);
    ButtonQueryClick();
}

QString QueryForm::bound(const QDateEdit *date, const QTimeEdit *time) const
{
    // Months and days are padded with zeros (3 becomes "03"), so that the bounds compare as text
    // in the same order as the stored stamps.
    const QDate d = date->date();
    // The stored time stamps' form: the year padded with blanks to four places.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(d.year(), 4, 10, QLatin1Char(' '))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(time->time().toString(QStringLiteral("HH:mm:ss")));
}

namespace {

// Rows reach the grid in batches: a small first one, so the first rows show at once, then larger.
constexpr qsizetype kFirstBatch = 200;
// Example: a 7000-row result is posted as 200, then 5000, then the remaining 1800 at the end.
constexpr qsizetype kBatch = 5000;

// Runs `body` with a forward-only query on a connection of the worker's own (`driver`, set up by
// `configure`), closed and removed afterwards; a connection that does not open fails the job with
// the driver's words and `body` does not run.
void onOwnConnection(work::Control &control, const QString &driver, const QString &namePrefix,
                     const std::function<void(QSqlDatabase &)> &configure,
                     const std::function<void(QSqlQuery &)> &body)
{
    // The control's address makes the name distinct among workers running at the same time, since
    // each has its own control while it runs.
    const QString connection = QStringLiteral("%1-%2").arg(namePrefix).arg(quintptr(&control), 0, 16);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
        configure(db);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The query is made before opening, but it is used only when the open succeeds.
        if (!db.open())
            control.fail(db.lastError().text());
        else
            body(query);
        // Finishing the query and closing also run after `body` failed or was cancelled.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

bool QueryForm::serverMode() const
{
    // Index 1 counts only while the server is enabled; with it disabled the hidden combo does not
    // matter.
    return m_serverOn && m_source->currentIndex() == 1;
}

void QueryForm::sourceChosen()
{
    const bool server = serverMode();
    m_labelFile->setVisible(!server);
    m_files->setVisible(!server);
    m_labelStation->setVisible(server);
    m_stations->setVisible(server);
    // The server's rows are every station's record: they are not deleted from a station's window.
    m_delete->setEnabled(!server);
    m_deleteFile->setEnabled(!server);
    // Batches of a query of the other source are dropped.
    ++m_queryGeneration;
    // The model reads this through its reference; `setGridEmpty` next rebuilds its field map for
    // the new columns.
    m_gridConfig = server ? query::serverConfig(m_config) : m_config;
    setGridEmpty();
    // Every column is shown except the new config's last, which may differ in position from the
    // local config's key.
    for (int c = 0; c < m_gridConfig.columns.size(); ++c)
        m_grid->setColumnHidden(c, c + 1 == m_gridConfig.columns.size());
}

void QueryForm::takeStations(const QStringList &stations)
{
    // Index 0 means all stations, which is remembered as an empty choice.
    const QString chosen = m_stations->currentIndex() > 0 ? m_stations->currentText() : QString();
    while (m_stations->count() > 1)
        m_stations->removeItem(1);
    // Example: with "S2" chosen and the server listing only "S1", the items become all stations,
    // "S1", "S2", with "S2" chosen at index 2.
    m_stations->addItems(stations);
    // A station chosen before stays chosen, also while the server has no row of it in the table.
    if (!chosen.isEmpty() && !stations.contains(chosen))
        m_stations->addItem(chosen);
    m_stations->setCurrentIndex(chosen.isEmpty() ? 0 : m_stations->findText(chosen));
}

// Runs on the worker. Field names are read once from the result's record, and every value is
// converted to text. Each batch carries the generation, so a stale query's rows are dropped on the
// window's side.
void QueryForm::streamRows(QSqlQuery &query, work::Control &control, QPointer<QueryForm> form,
                           quint64 generation)
{
    const QSqlRecord record = query.record();
    const int count = record.count();
    QStringList fields;
    for (int f = 0; f < count; ++f)
        fields.append(record.fieldName(f));
    QList<QStringList> batch;
    qsizetype batchSize = kFirstBatch;
    // The batch is moved into the queued call and then reset to an empty list, so the next rows
    // start a fresh batch.
    const auto post = [&] {
        QMetaObject::invokeMethod(
            form.data(),
            [form, generation, fields, rows = std::move(batch)]() mutable {
                // The window may close while the worker runs; the guarded pointer is checked on
                // the window's thread before use.
                if (form)
                    form->takeRows(generation, fields, std::move(rows));
            },
            Qt::QueuedConnection);
        batch = {};
    };
    // A cancel stops reading at the next row; batches already posted stay listed.
    while (!control.cancelled() && query.next()) {
        QStringList row;
        row.reserve(count);
        for (int f = 0; f < count; ++f)
            row.append(query.value(f).toString());
        batch.append(std::move(row));
        // Advances the progress once per row read.
        control.advance();
        if (batch.size() >= batchSize) {
            post();
            // Only the first batch is small; after it, each batch waits for 5000 rows.
            batchSize = kBatch;
        }
    }
    // The last, partial batch is posted only when the work was not cancelled.
    if (!batch.isEmpty() && !control.cancelled())
        post();
}

void QueryForm::queryServer()
{
    // A query already running is shown to the operator instead of a second one being started.
    if (showRunningWork())
        return;
    delivery::ServerSettings settings;
    settings.read(m_ctx.params.reader(delivery::ServerSettings::section()));
    // An empty station means all stations; the statement then takes only the two time bounds.
    const QString station = m_stations->currentIndex() > 0 ? m_stations->currentText() : QString();
    const QString statement = query::serverStatement(m_gridConfig, !station.isEmpty());
    const QString stations = query::serverStationsStatement(m_gridConfig);
    // The server takes its own bound format, made from the date and time fields together.
    const QString lower = query::serverBound(QDateTime(m_date1->date(), m_time1->time()));
    const QString upper = query::serverBound(QDateTime(m_date2->date(), m_time2->time()));
    // The grid is emptied before the generation goes up, so the first batch of this query replaces
    // nothing stale.
    setGridEmpty();
    const quint64 generation = ++m_queryGeneration;
    QPointer<QueryForm> form(this);
    // As a file's query: on a worker, through a connection of its own, batch by batch.
    work::LongWork::start(
        this, TextsIn(m_language).translate("QueryForm", "Querying…"), m_language,
        [settings, statement, stations, station, lower, upper, generation, form](work::Control &control) {
            onOwnConnection(
                control, QStringLiteral("QPSQL"), QStringLiteral("loadmon-server-query"),
                [&settings](QSqlDatabase &db) { settings.apply(db); },
                [&](QSqlQuery &query) {
                    // The station list is refreshed only when its statement runs; the rows query
                    // runs either way.
                    if (query.exec(stations)) {
                        QStringList names;
                        while (query.next())
                            names.append(query.value(0).toString());
                        QMetaObject::invokeMethod(
                            form.data(),
                            [form, generation, names] {
                                // A station list from an older query is dropped.
                                if (form && generation == form->m_queryGeneration)
                                    form->takeStations(names);
                            },
                            Qt::QueuedConnection);
                    }
                    // The station result is released before the same query object is prepared for
                    // the rows.
                    query.finish();
                    if (!query.prepare(statement)) {
                        control.fail(query.lastError().text());
                        return;
                    }
                    // Bound in placeholder order: lower bound, upper bound, then the station only
                    // when one is chosen.
                    query.addBindValue(lower);
                    query.addBindValue(upper);
                    if (!station.isEmpty())
                        query.addBindValue(station);
                    if (!query.exec())
                        control.fail(query.lastError().text());
                    else
                        streamRows(query, control, form, generation);
                });
        },
        [this, generation](const work::Control &control) { queryEnded(generation, control); });
}

void QueryForm::queryEnded(quint64 generation, const work::Control &control)
{
    // A query that has been replaced, or a source that has switched, leaves the current grid
    // alone.
    if (generation != m_queryGeneration)
        return;
    // Cancelled: the rows listed so far stay listed, and are what the buttons act on.
    if (!control.error().isEmpty()) {
        setGridEmpty();
        reportError(control.error());
    }
}

void QueryForm::ButtonQueryClick()
{
    // The server path needs no chosen file, so this check comes before the file name is read.
    if (serverMode()) {
        queryServer();
        return;
    }
    const QString name = m_files->currentText();
    // Without a file the grid keeps what it shows.
    if (name.isEmpty() || showRunningWork())
        return;
    const QString path = QDir(folder()).filePath(name);
    // The file is opened through the data module first, so a file that cannot be opened is
    // reported here and the grid is emptied, before a worker starts. The worker then reads through
    // its own connection.
    const TDataModule1::Opened opened = m_data.openExisting(*m_config.table, path);
    if (!opened.ok) {
        m_queriedPath.clear();
        setGridEmpty();
        reportError(opened.why);
        return;
    }
    // Remembered for the deletion, which must act on the file these rows came from.
    m_queriedPath = path;
    // The rows are read on a worker through a connection of its own and shown batch by batch as
    // they come; the window, the link and the runs go on meanwhile.
    const QString &table = m_config.table->name;
    // Rows in the order they were stored lie between the smallest and the largest row number of the
    // range, which one pass over the time stamp's index finds; that stretch read in row order shows
    // its first rows at once, where ordering the range's rows first waited for all of them.
    const bool storedOrder = m_config.orderBy == QLatin1String("AUTOINC");
    // One pass finds the smallest and largest row number whose stamp lies within the bounds.
    const QString span =
        storedOrder ? QStringLiteral("select min(AUTOINC), max(AUTOINC) from %1 where DateTimeStr>=? and "
                                     "DateTimeStr<=?")
                          .arg(table)
                    : QString();
    // In SQLite, a unary plus on a column keeps its index from being used for that term, so the
    // row-number range drives the scan in order. Example: a span of 1200 to 1850 reads those rows
    // in order and keeps only the stamps within the bounds.
    const QString statement =
        storedOrder
            ? QStringLiteral("select * from %1 where AUTOINC>=? and AUTOINC<=? and +DateTimeStr>=? and "
                             "+DateTimeStr<=? order by AUTOINC")
                  .arg(table)
            : QStringLiteral("select * from %1 where DateTimeStr>=? and DateTimeStr<=? order by %2")
                  .arg(table, m_config.orderBy);
    const QString lower = bound(m_date1, m_time1);
    const QString upper = bound(m_date2, m_time2);
    setGridEmpty();
    const quint64 generation = ++m_queryGeneration;
    QPointer<QueryForm> form(this);
    work::LongWork::start(
        this, TextsIn(m_language).translate("QueryForm", "Querying…"), m_language,
        [path, span, statement, lower, upper, generation, form](work::Control &control) {
            onOwnConnection(
                control, QStringLiteral("QSQLITE"), QStringLiteral("loadmon-query"),
                [&path](QSqlDatabase &db) {
                    db.setDatabaseName(path);
                    // A file locked by another connection is waited on for up to 2000 ms before
                    // the statement fails.
                    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
                },
                [&](QSqlQuery &query) {
                    // The row numbers the range spans (none when it has no rows: then nothing matches).
                    QVariantList rows;
                    // With no span statement, this succeeds at once and `rows` stays empty, so
                    // only the two time bounds are bound later.
                    const auto spanned = [&] {
                        if (span.isEmpty())
                            return true;
                        if (!query.prepare(span))
                            return false;
                        query.addBindValue(lower);
                        query.addBindValue(upper);
                        if (!query.exec() || !query.next())
                            return false;
                        rows = {query.value(0), query.value(1)};
                        query.finish();
                        return true;
                    };
                    // A failure of either step fails the job with the query's last error.
                    if (!spanned() || !query.prepare(statement)) {
                        control.fail(query.lastError().text());
                        return;
                    }
                    // For the stored order four values are bound: the smallest row number, the
                    // largest, then the lower and upper bounds.
                    for (const QVariant &row : std::as_const(rows))
                        query.addBindValue(row);
                    query.addBindValue(lower);
                    query.addBindValue(upper);
                    if (!query.exec())
                        control.fail(query.lastError().text());
                    else
                        streamRows(query, control, form, generation);
                });
        },
        [this, generation](const work::Control &control) { queryEnded(generation, control); });
}

void QueryForm::takeRows(quint64 generation, const QStringList &fields, QList<QStringList> rows)
{
    // Stale batches are dropped, and so are empty ones; an empty batch would give `append` an
    // invalid range.
    if (generation != m_queryGeneration || rows.isEmpty())
        return;
    // The grid was emptied when the query started, so the first batch sets the field names and
    // resets the model; the columns are fitted to the rows it brings.
    if (m_records.rows.isEmpty()) {
        m_records.fields = fields;
        m_records.rows = std::move(rows);
        m_model->setRecords(&m_records);
        fitColumns();
        return;
    }
    // Later batches are inserted without a reset, so the view keeps its scroll position and
    // selection while rows keep coming.
    m_model->append(rows.size(), [this, &rows] { m_records.rows.append(std::move(rows)); });
}

bool QueryForm::showRunningWork()
{
    // A job started for this window is still running: queries, deletions and reports wait until it
    // ends.
    if (work::LongWork *running = work::LongWork::running(this)) {
        // The operator sees what still runs; the new action waits for them.
        running->dialog()->show();
        running->dialog()->raise();
        return true;
    }
    return false;
}

void QueryForm::ButtonDeleteClick()
{
    if (showRunningWork())
        return;
    const QString title = TextsIn(m_language).translate("QueryForm", "Warning");
    if (!m_ctx.dialogs.askYesNo(title, m_config.deleteRowsQuestion(m_language)))
        return;
    // The key is the last configured column, which the grid hides.
    const int keyColumn = int(m_config.columns.size()) - 1;
    QStringList keys;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString key = m_model->text(r, keyColumn);
        // The blank line of an empty grid, and rows without a key, are skipped.
        if (!key.isEmpty())
            keys.append(key);
    }
    if (!keys.isEmpty()) {
        // The rows go from the file they were listed from, all of them or none.
        QSqlDatabase db = m_data.connection(*m_config.table);
        // The data module's connection may be closed or on another file; it is reopened on the
        // file the rows were listed from.
        if (!db.isOpen() || db.databaseName() != m_queriedPath) {
            const TDataModule1::Opened opened = m_data.openExisting(*m_config.table, m_queriedPath);
            if (!opened.ok) {
                reportError(opened.why);
                // When that file cannot be opened, the query runs again, so the grid shows what
                // the current choice now holds.
                ButtonQueryClick();
                return;
            }
            db = m_data.connection(*m_config.table);
        }
        QString why;
        if (!db.transaction()) {
            why = db.lastError().text();
        } else {
            QSqlQuery remove(db);
            if (!remove.prepare(QStringLiteral("delete from %1 where AUTOINC=?").arg(m_config.table->name))) {
                why = remove.lastError().text();
            } else {
                for (const QString &key : keys) {
                    // The same prepared statement is run once per key; the first failure stops the
                    // loop.
                    remove.bindValue(0, key);
                    if (!remove.exec()) {
                        why = remove.lastError().text();
                        break;
                    }
                }
            }
            remove.finish();
            // The commit is tried only if every delete succeeded, and any error, the commit's
            // included, rolls back the whole set.
            if (why.isEmpty() && !db.commit())
                why = db.lastError().text();
            if (!why.isEmpty())
                db.rollback();
        }
        if (!why.isEmpty())
            reportError(why);
    }
    // Queried again whether or not the delete worked, so the grid shows what the file now holds.
    ButtonQueryClick();
}

void QueryForm::ButtonDeleteFileClick()
{
    if (showRunningWork())
        return;
    const QString title = TextsIn(m_language).translate("QueryForm", "Warning");
    if (!m_ctx.dialogs.askYesNo(title, m_config.deleteFileQuestion(m_language)))
        return;
    // The data module's connection is closed first, so the file is not held open while it is
    // removed.
    m_data.closeDatabase(*m_config.table);
    const QString name = m_files->currentText();
    if (!name.isEmpty()) {
        const QString path = QDir(folder()).filePath(name);
        if (QFileInfo(path).isFile()) {
            QFile::remove(path);
            // What the database keeps beside the file goes with it.
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
    }
    // Nothing is listed from a file any more; the timer lists the folder again and queries the
    // newly chosen file.
    m_queriedPath.clear();
    m_timer->start();
}

bool QueryForm::reportable() const
{
    // Local mode also needs a chosen file; in either mode the grid must hold at least one real
    // row, not the blank line.
    return (serverMode() || !m_files->currentText().isEmpty()) && m_model->hasRows();
}

query::CrossTab QueryForm::crossTab() const
{
    // Built from the listed records with the configured report kind, not from the grid's texts.
    return query::fillCrossTab(m_config.reportKind, m_records);
}

bool QueryForm::printTo(QPrinter &printer)
{
    // Prints on the caller's thread and returns false when nothing is listed.
    if (!reportable())
        return false;
    return query::printReport(printer, m_config.reportTitle, crossTab());
}

bool QueryForm::saveReportPdf(const QString &path, QString *error)
{
    if (!reportable()) {
        // `error` may be null; then only the result reports the refusal.
        if (error != nullptr)
            *error = QStringLiteral("no records are listed");
        return false;
    }
    return query::writeReportPdf(path, m_config.reportTitle, crossTab(), error);
}

void QueryForm::ButtonPreviewClick()
{
    if (showRunningWork() || !reportable())
        return;
    // Laid out on a worker from the listed rows; the preview then draws only the page it shows.
    const query::RecordSet records = m_records;
    const query::ReportKind kind = m_config.reportKind;
    const QString title = m_config.reportTitle;
    // A slot the worker fills and the finishing handler reads, shared by both lambdas; it stays
    // empty when layout is cancelled or yields no page.
    auto document = std::make_shared<std::shared_ptr<const query::ReportDocument>>();
    work::LongWork::start(
        this, TextsIn(m_language).translate("QueryForm", "Making the report…"), m_language,
        [document, records, kind, title](work::Control &control) {
            auto made = std::make_shared<const query::ReportDocument>(
                title, query::fillCrossTab(kind, records), [&control] { return !control.cancelled(); });
            if (made->pageCount() > 0)
                *document = std::move(made);
        },
        [this, document, title](const work::Control &control) {
            // No preview opens after a failure, a cancel, or a layout without pages.
            if (!control.ok() || !*document)
                return;
            auto *preview = new query::ReportPreview(*document, title, m_language, this);
            preview->setAttribute(Qt::WA_DeleteOnClose);
            preview->setWindowModality(Qt::WindowModal);
            addHelpKey(
                preview, m_ctx.dialogs, [this] { return m_ctx.session.Language; }, help::Query);
            connect(preview, &query::ReportPreview::printRequested, this, [this, preview] {
                if (!printerInstalled())
                    return;
                // Printing from the preview asks for the printer first.
                auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
                printer->setDocName(m_config.reportTitle);
                auto *dialog = new QPrintDialog(printer.get(), preview);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                // Its progress shows over the preview, which stays until the job is done.
                connect(dialog, &QDialog::accepted, preview,
                        [this, printer, preview] { startPrint(printer, preview); });
                dialog->open();
            });
            preview->open();
        });
}

bool QueryForm::printerInstalled()
{
    // Printing is refused only when there is neither a default printer nor any available printer.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        reportError(TextsIn(m_language).translate("QueryForm", "No printer is installed."));
        return false;
    }
    return true;
}

void QueryForm::ButtonPrintClick()
{
    if (showRunningWork() || !reportable() || !printerInstalled())
        return;
    // No print dialog: the report goes to the printer a new `QPrinter` selects, at high
    // resolution.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_config.reportTitle);
    startPrint(printer);
}

void QueryForm::startPrint(const std::shared_ptr<QPrinter> &printer, QWidget *owner)
{
    // The printer is chosen here; the pages are drawn for it on a worker (a printer is one of the
    // devices a worker may paint on).
    const query::RecordSet records = m_records;
    const query::ReportKind kind = m_config.reportKind;
    const QString title = m_config.reportTitle;
    const QString failed = TextsIn(m_language).translate("QueryForm", "Printing failed.");
    // The progress dialog belongs to `owner` when given (the preview), so it shows over that
    // window.
    work::LongWork::start(
        owner != nullptr ? owner : this, TextsIn(m_language).translate("QueryForm", "Printing…"), m_language,
        [printer, records, kind, title, failed](work::Control &control) {
            // The callback reports pages done out of the total, and returns false to stop printing
            // when the operator cancels.
            const bool printed = query::printReport(*printer, title, query::fillCrossTab(kind, records),
                                                    [&control](int done, int pages) {
                                                        control.setTotal(pages);
                                                        control.setDone(done);
                                                        return !control.cancelled();
                                                    });
            // A cancel is not an error, so only a print that failed on its own is reported.
            if (!printed && !control.cancelled())
                control.fail(failed);
        },
        [this, printer](const work::Control &control) {
            if (!control.error().isEmpty())
                reportError(control.error());
        });
}

void QueryForm::ButtonSaveToPDFClick()
{
    if (!reportable())
        return;
    // The dialog starts in the program folder; an empty path means the operator cancelled.
    const QString path =
        m_ctx.dialogs.getSaveFileName(TextsIn(m_language).translate("QueryForm", "Save Report As PDF"),
                                      m_data.programFolder(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // Laid out and written on a worker from the listed rows, which the worker shares.
    const query::RecordSet records = m_records;
    const query::ReportKind kind = m_config.reportKind;
    const QString title = m_config.reportTitle;
    work::LongWork::start(
        this, TextsIn(m_language).translate("QueryForm", "Making the report…"), m_language,
        [path, records, kind, title](work::Control &control) {
            const query::CrossTab table = query::fillCrossTab(kind, records);
            QString why;
            const bool written =
                query::writeReportPdf(path, title, table, &why, [&control](int done, int pages) {
                    control.setTotal(pages);
                    control.setDone(done);
                    return !control.cancelled();
                });
            // The writer's reason becomes the job's error unless the job was cancelled.
            if (!written && !control.cancelled())
                control.fail(why);
        },
        [this](const work::Control &control) {
            if (!control.error().isEmpty())
                reportError(control.error());
        });
}

namespace {

// The grid as the exports write it, from the records alone, so a worker can make it: the row
// number, the configured fields, without the hidden key; one empty row when nothing is listed.
query::ExportTable exportTableOf(const QueryConfig &config, int language, const QString &decimal,
                                 const query::RecordSet &records)
{
    // Uses the same field lookup as the grid model, so the exported cells match the grid's.
    query::ExportTable table;
    // Example: a config of four columns, the last being the key, exports three columns; the first
    // is the 1-based row number.
    const int columns = int(config.columns.size()) - 1; // without the key
    QList<int> fieldOf;
    for (int c = 0; c < columns; ++c) {
        table.headers.append(config.header(c, language));
        table.widths.append(config.width(c, language));
        table.numeric.append(config.columns.at(c).numeric);
        const QString &field = config.columns.at(c).field;
        fieldOf.append(field.isEmpty() ? -1 : int(records.fields.indexOf(field)));
    }
    table.decimal = decimal;
    if (records.rows.isEmpty()) {
        // The blank line the grid shows when nothing is listed is written as one row of empty
        // fields.
        table.rows.append(QStringList(columns, QString()));
        return table;
    }
    table.rows.reserve(records.rows.size());
    for (qsizetype r = 0; r < records.rows.size(); ++r) {
        const QStringList &record = records.rows.at(r);
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(c == 0              ? QString::number(r + 1)
                       : fieldOf.at(c) < 0 ? QString()
                                           : record.value(fieldOf.at(c)));
        table.rows.append(std::move(row));
    }
    return table;
}

} // namespace

query::ExportTable QueryForm::exportTable() const
{
    // Uses the columns of the source now chosen and the decimal separator currently in force.
    return exportTableOf(m_gridConfig, m_language, m_ctx.params.decimalRules().currentDecimal(), m_records);
}

QString QueryForm::exportPath(const QString &extension) const
{
    // Every export of a kind goes to one fixed path: the base name plus the extension, in the
    // program folder, replacing the previous file once complete.
    return QDir(m_data.programFolder()).filePath(m_config.exportBaseName + u'.' + extension);
}

void QueryForm::exportWith(const QString &extension, const ExportWriter &write)
{
    const QString path = exportPath(extension);
    // The grid's rows are shared, not copied: the worker makes the table from them while the
    // window goes on; a query meanwhile lists new rows without touching these.
    const query::RecordSet records = m_records;
    const QueryConfig config = m_gridConfig;
    const int language = m_language;
    const QString decimal = m_ctx.params.decimalRules().currentDecimal();
    work::LongWork::start(
        this, TextsIn(language).translate("QueryForm", "Exporting…"), language,
        [path, records, config, language, decimal, write](work::Control &control) {
            // The total is the row count, at least 1, so an export of an empty grid still has a
            // nonzero total.
            control.setTotal(qMax<qsizetype>(1, records.rows.size()));
            const query::ExportTable table = exportTableOf(config, language, decimal, records);
            QString why;
            // The writer reports the rows written so far, and its cancel check comes from the
            // operator's cancel.
            const bool written = write(path, table, &why, [&control](qsizetype rows) {
                control.setDone(rows);
                return !control.cancelled();
            });
            if (!written && !control.cancelled())
                control.fail(why);
        },
        [this, path](const work::Control &control) {
            // A cancelled export is not reported; the writers leave the previous file as it was.
            if (control.cancelled())
                return;
            if (!control.error().isEmpty()) {
                reportError(control.error());
                return;
            }
            // The file is written: where no application opens it, the operator is told where it is.
            if (!m_opener(path))
                m_ctx.dialogs.showInfo(
                    TextsIn(m_language).translate("QueryForm", "Information"),
                    TextsIn(m_language)
                        .translate("QueryForm", "Saved to %1\r\nNo application is set up to open this file.")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        });
}

void QueryForm::ButtonSaveToXLSClick()
{
    // The sheet is named after the record title in the current language; the writer produces a
    // workbook whatever the extension.
    exportWith(QStringLiteral("xls"), [sheet = m_config.recordTitle(m_language)](
                                          const QString &path, const query::ExportTable &table, QString *why,
                                          const query::KeepGoing &keepGoing) {
        return query::writeSpreadsheet(path, sheet, table, why, keepGoing);
    });
}

void QueryForm::ButtonSaveToDOCClick()
{
    // The title in the current language heads the document above the table.
    exportWith(QStringLiteral("doc"), [title = m_config.recordTitle(m_language)](
                                          const QString &path, const query::ExportTable &table, QString *why,
                                          const query::KeepGoing &keepGoing) {
        return query::writeDocument(path, title, table, why, keepGoing);
    });
}

void QueryForm::ButtonSaveToCSVClick()
{
    // Worked out when the button is pressed: a "," decimal gives ";" between fields, any other
    // gives ",".
    const QChar separator = query::csvSeparator(m_ctx.params.decimalRules().currentDecimal());
    exportWith(QStringLiteral("csv"), [separator](const QString &path, const query::ExportTable &table,
                                                  QString *why, const query::KeepGoing &keepGoing) {
        return query::writeCsv(path, separator, table, why, keepGoing);
    });
}

// Runs the form with the automatic-test configuration; the object name follows from that
// configuration.
TQueryAutoTestForm::TQueryAutoTestForm(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent)
    : QueryForm(query::autoTestQuery(), ctx, dataModule, parent)
{
}

// Runs the form with the battery configuration, which the base constructor recognises by address.
TQueryBattTestForm::TQueryBattTestForm(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent)
    : QueryForm(query::batteryQuery(), ctx, dataModule, parent)
{
}

namespace {

void showModal(QueryForm &form, int language)
{
    // The title is set before `exec`; later language switches update it through `changeEvent`.
    form.setWindowTitle(form.config().caption(language));
    form.exec();
}

} // namespace

void showAutoTestQuery(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent,
                       const QString &databasePath)
{
    TQueryAutoTestForm form(ctx, dataModule, parent);
    // Set before `exec`, so the timer that fires inside the dialog chooses this file when the
    // folder lists it.
    form.setPreferredFile(databasePath);
    showModal(form, ctx.session.Language);
}

void showBatteryQuery(AppContext &ctx, TDataModule1 &dataModule, QWidget *parent)
{
    // No preferred file is given, so the first file listed in the folder is queried.
    TQueryBattTestForm form(ctx, dataModule, parent);
    showModal(form, ctx.session.Language);
}
