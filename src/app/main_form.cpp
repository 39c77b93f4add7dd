#include "app/main_form.h"
#include "app/records_server_status.h"

#include "app/about_form.h"
#include "app/connect_sequence.h"
#include "app/error_report.h"
#include "app/face_pictures.h"
#include "app/main_form_texts.h"
#include "app/sys_config_form.h"
#include "autotest/auto_test_page.h"
#include "battery/battery_test_form.h"
#include "common/dialogs.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/model_limits.h"
#include "link/request_engine.h"
#include "panel/front_panel.h"
#include "panel/link_texts.h"
#include "plot/trend_plot.h"
#include "program/program_page.h"
#include "query/query_form.h"
#include "quick/quick_set_page.h"
#include "quick/voltage_scan_panel.h"
#include "records/data_module.h"
#include "runview/program_run_gauge.h"
#include "widgets/image_button.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <exception>

namespace {

// The longest the close waits for the frames that end the runs: a few write times out.
constexpr qint64 kRunEndWaitMs = 2000;

// A page tab: a caption that reports a press.
class TabLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (onClick)
            onClick();
        QLabel::mousePressEvent(event);
    }
};

const char *const kSystemButtonNames[] = {"ImageButtonSystemConfig", "ImageButtonSystemBattery",
                                          "ImageButtonSystemSave", "ImageButtonSystemOpen",
                                          "ImageButtonSystemHelp"};

} // namespace

TMainForm::TMainForm(AppContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TMainForm"));
    m_connect = new ConnectSequence(m_ctx.engine, m_ctx.params, m_ctx.session, this);
    buildFace();
    m_frontPanel = new FrontPanel(m_ctx, *this, this);
    // The system buttons are function groups too (all but Help), listed after the front panel's.
    for (int i = 0; i < 4; ++i)
        addLockGroup(m_systemButtons[i]);
    // The front panel spans the left part of the window from its top: the shell's own controls
    // there stay on top of it.
    for (QWidget *w : m_systemButtons)
        w->raise();
    for (QWidget *w : {m_statusModel, m_statusSystem, m_statusComm})
        w->raise();

    RequestEngine &engine = m_ctx.engine;
    connect(&engine, &RequestEngine::commStateChanged, this, [this](bool ok) {
        m_statusComm->setText(commStatusText(ok, m_ctx.session.Language, m_frontPanel->readingsStale()));
        m_statusComm->adjustSize();
    });
    connect(&engine, &RequestEngine::faultsDecoded, this, &TMainForm::SetStatusBarSystem);
    connect(&engine, &RequestEngine::modeModelDecoded, this, &TMainForm::SetCVCCCWLimit);
    connect(&engine, &RequestEngine::maximaDecoded, this, [this](double cc, double cv, double cw) {
        SystemPara &sys = m_ctx.params.systemPara();
        sys.CC_MAX = cc;
        sys.CV_MAX = cv;
        sys.CW_MAX = cw;
        SetLoadOperationMode(m_ctx.load.operationMode);
    });
    connect(&engine, &RequestEngine::presetsDecoded, this,
            [this] { SetLoadOperationMode(m_ctx.load.operationMode); });

    connect(m_connect, &ConnectSequence::started, this, [this] {
        m_connected = false;
        SetStatusBarSystem();
    });
    connect(m_connect, &ConnectSequence::modelKnown, this, &TMainForm::SetStatusBarModel);
    connect(m_connect, &ConnectSequence::answered, this, [this] { m_systemButtons[1]->setEnabled(false); });
    connect(m_connect, &ConnectSequence::switchStatesRead, m_frontPanel, &FrontPanel::showSwitchStates);
    connect(m_connect, &ConnectSequence::connected, this, [this] {
        m_connected = true;
        SetStatusBarSystem();
        m_systemButtons[1]->setEnabled(true);
    });
    connect(m_connect, &ConnectSequence::portOpenFailed, this, &TMainForm::showError);
    connect(&engine, &RequestEngine::actionFailed, this, &TMainForm::showError);

    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::showError(const QString &message)
{
    MyErrorProc(m_ctx.dialogs, message, m_ctx.session.Language);
}

void TMainForm::buildFace()
{
    resize(1014, 704);
    setMinimumSize(100, 100);

    m_background = new InstrumentFace(this);
    m_background->setObjectName(QStringLiteral("ImageMainBG"));
    m_background->lower();

    for (int page = 0; page < 3; ++page) {
        auto *bg = new QFrame(this);
        bg->setObjectName(QStringLiteral("ImagePage%1").arg(page + 1));
        bg->setStyleSheet(pageBackgroundStyle(bg->objectName()));
        m_pageBackgrounds << bg;
    }

    for (int page = 0; page < 3; ++page) {
        auto *tab = new TabLabel(this);
        tab->setObjectName(QStringLiteral("LabelSelectPage%1").arg(page + 1));
        tab->setAlignment(Qt::AlignCenter);
        tab->onClick = [this, page] {
            if (page != m_currentPage)
                SetPageControlShow(page);
        };
        m_pageTabs << tab;
    }

    // The run gauge's panel at the foot of the page area; the gauge fills it.
    m_gaugePanel = new QFrame(this);
    m_gaugePanel->setObjectName(QStringLiteral("PanelProgramRunGuage"));

    for (int i = 0; i < 5; ++i) {
        auto *button = new ImageButton(this);
        button->setObjectName(QLatin1String(kSystemButtonNames[i]));
        button->setPictureSvg(systemButtonPicture(i));
        m_systemButtons << button;
    }
    connect(m_systemButtons[0], &ImageButton::clicked, this, &TMainForm::ImageButtonSystemConfigClick);
    connect(m_systemButtons[1], &ImageButton::clicked, this, &TMainForm::ImageButtonSystemBatteryClick);
    connect(m_systemButtons[2], &ImageButton::clicked, this, &TMainForm::ImageButtonSystemSaveClick);
    connect(m_systemButtons[3], &ImageButton::clicked, this, &TMainForm::ImageButtonSystemOpenClick);
    connect(m_systemButtons[4], &ImageButton::clicked, this, &TMainForm::ImageButtonSystemHelpClick);
    connect(m_systemButtons[4], &ImageButton::mouseDown, this, &TMainForm::ImageButtonSystemHelpMouseDown);
    // F1 opens the manual's page of the page shown.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    helpKey->setObjectName(QStringLiteral("HelpKey"));
    connect(helpKey, &QShortcut::activated, this, [this] {
        const int language = m_ctx.session.Language;
        m_ctx.dialogs.openHelp(help::pagePath(language, helpPage()), language);
    });

    const auto statusLabel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setStyleSheet(QStringLiteral("color: #d8e2ec;"));
        return label;
    };
    m_statusModel = statusLabel("LabelStatusBarModel");
    m_statusSystem = statusLabel("LabelStatusBarSystem");
    m_statusComm = statusLabel("LabelStatusBarComm");
}

void TMainForm::FormCreate()
{
    m_statusSystem->clear();
    m_ctx.load.modelCode = -1;
    m_ctx.session.AppliedLanguage = LangNone;

    // Language and separators: a fault here must not stop the start.
    try {
        m_ctx.params.ReadSysDecimalPara();
        const IniSectionReader sys = m_ctx.params.reader(QStringLiteral("SystemPara"));
        m_ctx.session.Language = GetSysLanguage(sys.readInt(QStringLiteral("AutoDetectLanguage"), 1),
                                                sys.readInt(QStringLiteral("ManualLanguage"), 0));
        ChangeLanguage(m_ctx.session.Language);
    } catch (const std::exception &) {
    }

    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        if (area.width() <= 1024 || area.height() <= 768)
            move(0, 0);
        else
            move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }

    m_ctx.params.ReadSystemPara();
    m_ctx.load.operationMode = m_ctx.params.systemPara().OperationMode;
    m_ctx.engine.setAddress(m_ctx.params.systemPara().LoadAddress);
    // The pages read their sections once the separators and the system parameters are known.
    m_gauge = new ProgramRunGauge(m_gaugePanel, this);
    m_gauge->ChangeLanguage(m_ctx.session.Language);
    // The record databases live beside the parameter file.
    m_dataModule = new TDataModule1(QFileInfo(m_ctx.params.iniPath()).absolutePath(), this);
    // With the records server on, what is stored is delivered to it as well.
    m_statusRecordsServer = new RecordsServerStatus(*m_dataModule, this);
    m_statusRecordsServer->ChangeLanguage(m_ctx.session.Language);
    applyRecordsServer();
    // The pages, in the order of their tabs: a new page is one more line here.
    m_quickSet = new QuickSetPage(m_ctx, *this, *m_frontPanel, *m_gauge, this);
    m_program = new ProgramPage(m_ctx, *this, *m_frontPanel, *m_gauge, this);
    m_autoTest = new AutoTestPage(m_ctx, *this, *m_frontPanel, *m_gauge, *m_dataModule, this);
    m_pages = {m_quickSet, m_program, m_autoTest};
    // "Show Report" opens the results' query window, modal, freed when it closes.
    m_autoTest->setReportOpener(
        [this](const QString &database) { showAutoTestQuery(m_ctx, *m_dataModule, this, database); });
    SetLoadOperationMode(m_ctx.load.operationMode);
    SetPageControlShow(0);
    SetStatusBarModel();
    m_ctx.engine.SetStatusBarComm();
    // Without a window manager the maximised state alone would not change the size.
    if (const QScreen *screen = this->screen())
        resize(screen->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    m_connect->schedule(100);
}

void TMainForm::ChangeLanguage(int language)
{
    Session &s = m_ctx.session;
    // The main window shows the session's language: a window opened next takes the same one, and
    // the change of translators below finds the texts already applied.
    s.Language = language;
    if (language == s.AppliedLanguage)
        return;
    setUpdatesEnabled(false);
    const MainFormTexts &texts = mainFormTexts(language);
    const QString title = texts.title;
    setWindowTitle(title);
    QCoreApplication::instance()->setProperty("applicationTitle", title);
    for (int i = 0; i < 5; ++i)
        m_systemButtons[i]->setCaption(texts.systemButtons[i]);
    for (int i = 0; i < 3; ++i)
        m_pageTabs[i]->setText(texts.pageTabs[i]);
    s.ResistanceUnitText = ResistanceUnitText(language);
    m_qtTexts.apply(language);
    if (m_gauge != nullptr)
        m_gauge->ChangeLanguage(language);

    s.AppliedLanguage = language;
    SetStatusBarSystem();
    SetStatusBarModel();
    if (!m_statusComm->text().isEmpty())
        m_statusComm->setText(commStatusText(m_ctx.engine.commOk(), language, m_frontPanel->readingsStale()));
    m_statusComm->adjustSize();
    if (m_statusRecordsServer != nullptr)
        m_statusRecordsServer->ChangeLanguage(language);
    m_frontPanel->ChangeLanguage(language);
    for (Page *page : m_pages)
        page->ChangeLanguage(language);
    setUpdatesEnabled(true);
    emit languageChanged(language);
}

void TMainForm::changeEvent(QEvent *event)
{
    // The translators changed (the language switch): the texts follow the session's language.
    if (event->type() == QEvent::LanguageChange)
        ChangeLanguage(m_ctx.session.Language);
    QWidget::changeEvent(event);
}

void TMainForm::scheduleConnect(int delayMs)
{
    m_connect->schedule(delayMs);
}

void TMainForm::SetPageControlShow(int page)
{
    if (page >= 0 && page <= 2) {
        for (int p = 0; p < 3; ++p) {
            const bool shown = p == page;
            m_pageBackgrounds[p]->setVisible(shown);
            if (p < m_pages.size())
                m_pages[p]->setVisible(shown);
            m_pageTabs[p]->setCursor(shown ? Qt::ArrowCursor : Qt::PointingHandCursor);
            m_pageTabs[p]->setProperty("current", shown);
            m_pageTabs[p]->setStyleSheet(pageTabStyle(shown));
        }
        // The shown page comes to the front of the page area, and the tabs over it: the page spans
        // the tabs' row, and every tab must stay within reach whichever page is shown.
        if (page < m_pages.size())
            m_pages[page]->raise();
        for (QLabel *tab : m_pageTabs)
            tab->raise();
    }
    m_currentPage = page;
}

void TMainForm::LockFormControls(bool enabled, const QList<QWidget *> &keep)
{
    m_lockGroups.lock(enabled, keep);
}

void TMainForm::applyRecordsServer()
{
    delivery::ServerSettings settings;
    settings.read(m_ctx.params.reader(delivery::ServerSettings::section()));
    m_statusRecordsServer->apply(settings);
}

void TMainForm::SetStatusBarModel()
{
    const MainFormTexts &texts = mainFormTexts(m_ctx.session.Language);
    m_statusModel->setText(m_ctx.load.modelCode < 0 ? texts.modelUnknown : texts.modelKnown);
    m_statusModel->adjustSize();
}

void TMainForm::SetStatusBarSystem()
{
    const QString tripped = protectionStatusText(m_ctx.load, m_ctx.session.Language);
    if (!m_connected)
        m_statusSystem->clear();
    else
        m_statusSystem->setText(tripped.isEmpty() ? mainFormTexts(m_ctx.session.Language).systemWorking
                                                  : tripped);
    // A trip stands out in the status bar as its lamp does on the panel.
    m_statusSystem->setStyleSheet(m_connected && !tripped.isEmpty() ? QStringLiteral("color: #ff6a6a;")
                                                                    : QStringLiteral("color: #d8e2ec;"));
    m_statusSystem->adjustSize();
}

void TMainForm::SetLoadOperationMode(int mode)
{
    m_frontPanel->SetLoadOperationMode(mode);
}

void TMainForm::SetCVCCCWLimit(int modelCode)
{
    const model::Limits limits = model::limitsFor(modelCode);
    m_ctx.session.DeviceMaxVoltage = limits.voltage;
    m_ctx.session.DeviceMaxCurrent = limits.current;
    m_ctx.session.DeviceMaxPower = limits.power;
}

// ---- system buttons -------------------------------------------------------------------------

void TMainForm::ImageButtonSystemConfigClick()
{
    TSysConfigForm dialog(
        m_ctx, *this, *m_frontPanel, [this](const QString &message) { showError(message); }, this);
    if (dialog.exec() == QDialog::Accepted)
        applyRecordsServer();
}

void TMainForm::ImageButtonSystemBatteryClick()
{
    TBatteryTestForm form(m_ctx, *m_frontPanel, *m_dataModule, this);
    form.setReportOpener([this](QWidget *parent) { showBatteryQuery(m_ctx, *m_dataModule, parent); });
    form.exec();
}

void TMainForm::ImageButtonSystemSaveClick()
{
    const MainFormTexts &texts = mainFormTexts(m_ctx.session.Language);
    const QString file =
        m_ctx.dialogs.getSaveFileName(texts.saveConfigTitle, ProgramFolder(), texts.configFilter);
    if (file.isEmpty())
        return;
    // Numbers still in the old separator would not read back once the file records the new one:
    // the sections are written again first, as at close.
    writeSectionsForClose();
    m_ctx.params.saveParameterSet(file);
}

void TMainForm::ImageButtonSystemOpenClick()
{
    const MainFormTexts &texts = mainFormTexts(m_ctx.session.Language);
    const QString file =
        m_ctx.dialogs.getOpenFileName(texts.openConfigTitle, ProgramFolder(), texts.configFilter);
    if (file.isEmpty())
        return;
    m_ctx.params.openParameterSet(file);
    m_ctx.params.ReadSystemPara();
    m_ctx.load.operationMode = m_ctx.params.systemPara().OperationMode;
    for (const auto &reader : m_sectionReaders)
        reader();
    emit parameterSetOpened();
    SetLoadOperationMode(m_ctx.load.operationMode);
}

void TMainForm::ImageButtonSystemHelpClick()
{
    // The manual is delivered with the program: beside the executable in the build folder or a
    // portable copy, in share/loadmon when installed.
    const int language = m_ctx.session.Language;
    m_ctx.dialogs.openHelp(help::pagePath(language, help::Index), language);
}

QString TMainForm::helpPage() const
{
    switch (m_currentPage) {
    case 1:
        return help::Program;
    case 2:
        return help::AutoTest;
    default:
        return help::QuickSet;
    }
}

void TMainForm::ImageButtonSystemHelpMouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    TAboutForm about(m_ctx.session.Language, QCoreApplication::applicationVersion(), this);
    about.exec();
}

// ---- closing --------------------------------------------------------------------------------

bool TMainForm::endRunsForClose()
{
    bool ended = false;
    // The battery window's close ends its discharge with the input off.
    for (TBatteryTestForm *form : findChildren<TBatteryTestForm *>()) {
        if (form->isVisible()) {
            form->close();
            ended = true;
        }
    }
    if (m_quickSet->scan().ScanRunning()) {
        m_quickSet->scan().ButtonVoltageStopClick();
        ended = true;
    }
    if (m_program->busy()) {
        m_program->ButtonProgramStopClick();
        ended = true;
    }
    if (m_autoTest->busy()) {
        m_autoTest->ButtonTestStopClick();
        ended = true;
    }
    return ended;
}

bool TMainForm::runEndsPending() const
{
    const RequestEngine &engine = m_ctx.engine;
    // A connect under way is ended by the close itself.
    return engine.isPortOpen() && engine.commOk() && engine.sequencesFor(LinkTarget::Connect) == 0 &&
           engine.sequences() > 0;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    RequestEngine &engine = m_ctx.engine;
    if (!m_closed && !m_endingRuns) {
        m_endingRuns = true;
        m_connect->timer().stop();
        // A run under way ends first, as Stop ends it; its last frames go before the hand-back, and
        // nothing is waited for longer than the longest of them may take.
        if (endRunsForClose() && runEndsPending()) {
            engine.stopPolling();
            event->ignore();
            m_runEndWait = new QTimer(this);
            m_runEndWait->setInterval(10);
            m_runEndClock.start();
            connect(m_runEndWait, &QTimer::timeout, this, [this] {
                if (runEndsPending() && !m_runEndClock.hasExpired(kRunEndWaitMs))
                    return;
                m_runEndWait->stop();
                close();
            });
            m_runEndWait->start();
            return;
        }
    }
    if (m_runEndWait != nullptr && m_runEndWait->isActive()) {
        event->ignore(); // a second close while the runs end: the first one goes on
        return;
    }
    if (!m_closed) {
        m_closed = true;
        engine.setClosing();
        m_connect->timer().stop();
        if (QWidget *plot = &m_frontPanel->iPlotCurrent(); plot->isEnabled())
            plot->setFocus();
        // Nothing leaves after this frame: a sequence the close interrupted sends no more.
        engine.handBack();
        engine.stopPolling();
        writeSectionsForClose();
    }
    if (engine.handBackDone()) {
        event->accept();
        return;
    }
    // An answer is still on its way: the window closes once the hand-back has left after it.
    event->ignore();
    connect(&engine, &RequestEngine::handedBack, this, &QWidget::close,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void TMainForm::writeSectionsForClose()
{
    // Errors here must not stop the close or the save.
    try {
        if (m_ctx.params.decimalChanged()) {
            m_ctx.params.WriteSystemPara(m_ctx.load.operationMode);
            for (const auto &writer : m_decimalRewriters)
                writer();
        }
        for (const auto &writer : m_closeWriters)
            writer();
        m_ctx.params.WriteSysDecimalPara();
    } catch (const std::exception &) {
    }
}
