#pragma once
// TMainForm: the main window. It builds the instrument face (system buttons, front panel area,
// three pages, status bar), decides the language, reads the parameter file, runs the connect
// sequence through ConnectSequence and hands the load back to its front panel when it closes.
// The pages and the front panel are built by their own classes; this shell places them.

#include "common/app_context.h"
#include "common/language.h"
#include "common/main_shell.h"
#include "widgets/page.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>

class AutoTestPage;
class ConnectSequence;
class FrontPanel;
class TDataModule1;
class RecordsServerStatus;
class ProgramPage;
class ProgramRunGauge;
class QuickSetPage;
class ImageButton;
class QLabel;
class QFrame;

class TMainForm : public QWidget, public MainShell
{
    Q_OBJECT

public:
    explicit TMainForm(AppContext &context, QWidget *parent = nullptr);
    ~TMainForm() override;

    AppContext &context() { return m_ctx; }
    ConnectSequence &connectSequence() { return *m_connect; }
    FrontPanel &frontPanel() { return *m_frontPanel; }
    QuickSetPage &quickSetPage() { return *m_quickSet; }
    ProgramPage &programPage() { return *m_program; }
    AutoTestPage &autoTestPage() { return *m_autoTest; }
    TDataModule1 &dataModule() { return *m_dataModule; }
    // The function groups the front panel, the system buttons and the pages registered.
    QList<QWidget *> lockGroups() const { return m_lockGroups.groups(); }

    QWidget *mainWindow() override { return this; }
    void ChangeLanguage(int language) override;
    void scheduleConnect(int delayMs) override;
    void SetPageControlShow(int page);
    int currentPage() const { return m_currentPage; }
    // Enables or disables the function groups; the exempt controls end up enabled.
    void LockFormControls(bool enabled, const QList<QWidget *> &keep = {}) override;
    void SetStatusBarModel();
    // Empty until a connect succeeds; then "Working Normally", or the protection that tripped.
    void SetStatusBarSystem();
    void SetLoadOperationMode(int mode);
    // The row of the model table becomes the device maxima.
    void SetCVCCCWLimit(int modelCode);

    // Sections that hold numbers and must be written again when the decimal separator changed,
    // and sections written at every close; the pages register their writers here.
    void addDecimalRewriter(std::function<void()> writer) override
    {
        m_decimalRewriters.push_back(std::move(writer));
    }
    void addCloseWriter(std::function<void()> writer) override
    {
        m_closeWriters.push_back(std::move(writer));
    }
    void addLockGroup(QWidget *group) override { m_lockGroups.add(group); }
    void addSectionReader(std::function<void()> reader) override
    {
        m_sectionReaders.push_back(std::move(reader));
    }

    void ImageButtonSystemSaveClick();
    void ImageButtonSystemOpenClick();
    void ImageButtonSystemHelpClick();
    void ImageButtonSystemHelpMouseDown(Qt::MouseButton button);
    // The manual's page of the page shown, which F1 opens.
    QString helpPage() const;
    void ImageButtonSystemConfigClick();
    void ImageButtonSystemBatteryClick();

signals:
    // The parameter file was opened: every section owner reads its section again.
    void parameterSetOpened();
    void languageChanged(int language);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFace();
    void FormCreate();
    void FormResize();
    void placeRegions(int W, int H);
    // Reads the section RecordsServer and starts, changes or ends the delivery to the server.
    void applyRecordsServer();
    void showError(const QString &message);
    // Sections in the current separator when it changed, the sections written at every close, and
    // the separator itself.
    void writeSectionsForClose();
    // The close ends every run as its Stop does (a discharge: input off; a list, scan or test: the
    // front panel's setting) before the load is handed back. True when one was ended.
    bool endRunsForClose();
    // The runs' end frames have left (or their time is up): the close goes on.
    bool runEndsPending() const;

    AppContext &m_ctx;
    ConnectSequence *m_connect = nullptr;
    FrontPanel *m_frontPanel = nullptr;
    ProgramRunGauge *m_gauge = nullptr;
    QuickSetPage *m_quickSet = nullptr;
    ProgramPage *m_program = nullptr;
    AutoTestPage *m_autoTest = nullptr;
    TDataModule1 *m_dataModule = nullptr;
    int m_currentPage = -1;
    QSize m_lastLayoutSize{0, 0};
    bool m_closed = false;
    bool m_endingRuns = false; // the close ended the runs and waits for their last frames
    QTimer *m_runEndWait = nullptr;
    QElapsedTimer m_runEndClock;
    bool m_connected = false; // a connect succeeded and no new one has started
    std::vector<std::function<void()>> m_decimalRewriters;
    std::vector<std::function<void()>> m_closeWriters;
    std::vector<std::function<void()>> m_sectionReaders;
    LockGroups m_lockGroups;
    QList<Page *> m_pages; // quick set, program, automatic test
    QFrame *m_gaugePanel = nullptr;
    // Qt's own buttons and dialogs follow the window's language.
    QtTranslations m_qtTexts;

    QWidget *m_background = nullptr;
    QList<ImageButton *> m_systemButtons; // Config, Battery, Save, Open, Help
    QList<QLabel *> m_pageTabs;
    QList<QFrame *> m_pageBackgrounds;
    QLabel *m_statusModel = nullptr;
    QLabel *m_statusSystem = nullptr;
    QLabel *m_statusComm = nullptr;
    RecordsServerStatus *m_statusRecordsServer = nullptr;
};
