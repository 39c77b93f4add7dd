#include "app/sys_config_form.h"
#include "app/records_server_panel.h"

#include "app/sys_config_form_texts.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/load_state.h"
#include "link/port_discovery.h"
#include "link/set_value_writer.h"
#include "panel/front_panel.h"
#include "setpoint/operator_set_point.h"
#include "widgets/help_window.h"
#include "widgets/integer_input.h"
#include "widgets/numeric_input.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kLargestStep = 10.0;

// Rounded to three decimals, ties to even.
double roundedTo3(double value)
{
    return std::nearbyint(value * 1000.0) / 1000.0;
}

// A maximum differs from its input by 0.001 or more; the margin keeps a change of exactly 0.001 a
// change although the two doubles differ by a hair less.
bool maximumChanged(double stored, double entered)
{
    return std::abs(stored - entered) >= TSysConfigForm::kMaximumChange - 1e-9;
}

QString tabStyle(const QString &name)
{
    return QStringLiteral("QFrame#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
                          "stop:1 #dfe6ee); border: 1px solid #8a98a8; border-bottom: 2px solid #ffb000; }")
        .arg(name);
}

} // namespace

TSysConfigForm::TSysConfigForm(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                               std::function<void(const QString &)> errorReport, QWidget *parent)
    : QDialog(parent), m_ctx(context), m_shell(shell), m_front(frontPanel),
      m_errorReport(std::move(errorReport))
{
    setObjectName(QStringLiteral("TSysConfigForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    addHelpKey(
        this, m_ctx.dialogs, [this] { return m_ctx.session.Language; }, help::Config);

    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("ImageConfigBG"));
    m_background->setStyleSheet(
        QStringLiteral("QFrame#ImageConfigBG { background: qlineargradient(x1:0, y1:0, "
                       "x2:0, y2:1, stop:0 #f4f6f9, stop:1 #dde3ea); }"));
    buildComm();
    buildLanguage();
    buildModePages();
    m_serverPanel = new RecordsServerPanel(this);

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(m_ok, &QPushButton::clicked, this, &TSysConfigForm::ButtonOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &TSysConfigForm::ButtonCancelClick);

    auto *left = new QVBoxLayout;
    left->addWidget(m_commPanel);
    left->addWidget(m_languagePanel);
    left->addWidget(m_serverPanel);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    auto *tabs = new QGridLayout;
    tabs->setSpacing(2);
    for (int page = 0; page < 4; ++page) {
        tabs->addWidget(m_tabImages[page], 0, page);
        tabs->addWidget(m_tabLabels[page], 0, page);
    }
    right->addLayout(tabs);
    // The four pages share one place; only the chosen one is shown.
    auto *pages = new QGridLayout;
    for (QFrame *panel : m_modePanels)
        pages->addWidget(panel, 0, 0);
    right->addLayout(pages);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    right->addSpacing(10);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(14);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    m_timerEnumComPorts.setObjectName(QStringLiteral("TimerEnumComPorts"));
    m_timerEnumComPorts.setSingleShot(true);
    m_timerEnumComPorts.setInterval(10);
    connect(&m_timerEnumComPorts, &QTimer::timeout, this, &TSysConfigForm::TimerEnumComPortsTimer);

    FormCreate();
}

void TSysConfigForm::buildComm()
{
    auto *panel = m_commPanel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelComm"));
    panel->setFrameShape(QFrame::StyledPanel);
    const char *const names[5] = {"LabelComm", "LabelComm1", "LabelComm2", "LabelComm3", "LabelComm4"};
    for (int i = 0; i < 5; ++i) {
        m_commLabels[i] = new QLabel(panel);
        m_commLabels[i]->setObjectName(QLatin1String(names[i]));
    }
    m_commLabels[0]->setStyleSheet(QStringLiteral("font-weight: bold;"));

    m_port = new QComboBox(panel);
    m_port->setObjectName(QStringLiteral("ComboBoxCommPort"));
    m_port->setEditable(true);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->setMinimumWidth(140);
    m_baud = new QComboBox(panel);
    m_baud->setObjectName(QStringLiteral("ComboBoxCommBaud"));
    m_baud->setEditable(true);
    m_baud->setInsertPolicy(QComboBox::NoInsert);
    m_baud->addItems({QStringLiteral("2400"), QStringLiteral("9600"), QStringLiteral("14400"),
                      QStringLiteral("28800"), QStringLiteral("57600"), QStringLiteral("115200")});
    m_parity = new QComboBox(panel);
    m_parity->setObjectName(QStringLiteral("ComboBoxCommParity"));
    // Index 0, 1, 2 is the stored parity; the item texts follow the language.
    m_parity->addItems({QString(), QString(), QString()});
    m_address = new IntegerInput(panel);
    m_address->setObjectName(QStringLiteral("SpinEditLoadAddress"));
    m_address->setRange(0, 255);
    m_address->setSingleStep(1);

    auto *grid = new QGridLayout(panel);
    grid->addWidget(m_commLabels[0], 0, 0, 1, 2);
    grid->addWidget(m_commLabels[3], 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(m_commLabels[2], 2, 0);
    grid->addWidget(m_baud, 2, 1);
    grid->addWidget(m_commLabels[4], 3, 0);
    grid->addWidget(m_parity, 3, 1);
    grid->addWidget(m_commLabels[1], 4, 0);
    grid->addWidget(m_address, 4, 1);
}

void TSysConfigForm::buildLanguage()
{
    auto *panel = m_languagePanel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelLanguage"));
    panel->setFrameShape(QFrame::StyledPanel);
    m_languageLabel = new QLabel(panel);
    m_languageLabel->setObjectName(QStringLiteral("LabelLanguage"));
    m_languageLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    const auto radio = [panel](const char *name) {
        auto *button = new QRadioButton(panel);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_autoLanguage = radio("RadioLanguageOptionSet1");
    m_manualLanguage = radio("RadioLanguageOptionSet2");
    m_chinese = radio("RadioLanguageOptionChinese");
    m_english = radio("RadioLanguageOptionEnglish");
    // Two independent pairs in one panel.
    m_setGroup = new QButtonGroup(panel);
    m_setGroup->addButton(m_autoLanguage);
    m_setGroup->addButton(m_manualLanguage);
    m_languageGroup = new QButtonGroup(panel);
    m_languageGroup->addButton(m_chinese);
    m_languageGroup->addButton(m_english);
    connect(m_autoLanguage, &QRadioButton::toggled, this, &TSysConfigForm::RadioLanguageOptionSet1Click);

    auto *grid = new QGridLayout(panel);
    grid->addWidget(m_languageLabel, 0, 0, 1, 2);
    grid->addWidget(m_autoLanguage, 1, 0);
    grid->addWidget(m_manualLanguage, 1, 1);
    grid->addWidget(m_chinese, 2, 0);
    grid->addWidget(m_english, 2, 1);
}

void TSysConfigForm::buildModePages()
{
    for (int page = 0; page < 4; ++page) {
        const QString mode = QLatin1String(modes::kModes[std::size_t(page)].name);
        m_tabImages[page] = new QFrame(this);
        m_tabImages[page]->setObjectName(QStringLiteral("ImageSelectPage%1").arg(page + 1));
        m_tabImages[page]->setStyleSheet(tabStyle(m_tabImages[page]->objectName()));
        m_tabLabels[page] = new QLabel(mode, this);
        m_tabLabels[page]->setObjectName(QStringLiteral("LabelSelectModePage%1").arg(page + 1));
        m_tabLabels[page]->setAlignment(Qt::AlignCenter);
        m_tabLabels[page]->setMinimumHeight(26);
        m_tabLabels[page]->installEventFilter(this);

        auto *panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel%1Main").arg(mode));
        panel->setFrameShape(QFrame::StyledPanel);
        auto *grid = new QGridLayout(panel);
        for (int row = 0; row < 4; ++row) {
            const int index = page * 4 + row;
            const QString key = QLatin1String(kSystemParaRealKeys[index].key);
            m_valueLabels[index] = new QLabel(panel);
            m_valueLabels[index]->setObjectName(QStringLiteral("Label") + key);
            auto *input = new NumericInput(panel);
            input->setObjectName(QStringLiteral("iAnalog") + key);
            input->setDecimals(3);
            input->setMinimumWidth(120);
            if (row < 3)
                input->setRange(0.0, kLargestStep);
            m_inputs[index] = input;
            m_unitLabels[index] = new QLabel(panel);
            m_unitLabels[index]->setObjectName(QStringLiteral("Label") + key + QStringLiteral("Unit"));
            m_unitLabels[index]->setMinimumWidth(20);
            grid->addWidget(m_valueLabels[index], row, 0);
            grid->addWidget(input, row, 1);
            grid->addWidget(m_unitLabels[index], row, 2);
        }
        m_modePanels[page] = panel;
    }
}

void TSysConfigForm::FormCreate()
{
    m_background->lower();
    SetModePageControlShow(0);

    const SystemPara &sys = m_ctx.params.systemPara();
    m_port->setEditText(sys.CommPort);
    m_baud->setEditText(QString::number(sys.CommBaud));
    m_address->setValue(sys.LoadAddress);
    m_parity->setCurrentIndex(sys.CommParity >= 0 && sys.CommParity < m_parity->count() ? sys.CommParity : 0);

    m_autoLanguage->setChecked(sys.AutoDetectLanguage);
    m_manualLanguage->setChecked(!sys.AutoDetectLanguage);
    m_chinese->setChecked(sys.ManualLanguage == 0);
    m_english->setChecked(sys.ManualLanguage != 0);

    // The operator's maxima are bounded by the connected model's; with no model read yet (0) the
    // range is open. CR has no device bound.
    const Session &session = m_ctx.session;
    m_inputs[3]->setRange(0.0, session.DeviceMaxVoltage);
    m_inputs[7]->setRange(0.0, session.DeviceMaxCurrent);
    m_inputs[15]->setRange(0.0, session.DeviceMaxPower);
    for (int i = 0; i < kModeValues; ++i)
        m_inputs[i]->setValue(sys.*kSystemParaRealKeys[i].field);

    {
        delivery::ServerSettings server;
        server.read(m_ctx.params.reader(delivery::ServerSettings::section()));
        m_serverPanel->load(server);
    }

    m_timerEnumComPorts.start();
    RadioLanguageOptionSet1Click();
    ChangeLanguage(session.Language);
}

bool TSysConfigForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int page = 0; page < 4; ++page) {
            if (watched == m_tabLabels[page]) {
                if (page != m_modePage)
                    SetModePageControlShow(page);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSysConfigForm::SetModePageControlShow(int page)
{
    if (page < 0 || page > 3)
        return;
    for (int p = 0; p < 4; ++p) {
        const bool shown = p == page;
        m_modePanels[p]->setVisible(shown);
        m_tabImages[p]->setVisible(shown);
        m_tabLabels[p]->setCursor(shown ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    m_modePanels[page]->raise();
    m_modePage = page;
}

void TSysConfigForm::RadioLanguageOptionSet1Click()
{
    // The manual choice keeps its state while automatic detection is on.
    const bool manual = !m_autoLanguage->isChecked();
    m_chinese->setEnabled(manual);
    m_english->setEnabled(manual);
}

void TSysConfigForm::TimerEnumComPortsTimer()
{
    m_timerEnumComPorts.stop();
    // Filling the empty list would show its first entry: the stored text stays what is shown.
    const QString shown = m_port->currentText();
    QStringList ports;
    EnumComPorts(ports);
    m_port->addItems(ports);
    m_port->setEditText(ports.contains(shown) ? shown : portNameOf(shown));
}

void TSysConfigForm::ButtonOkClick()
{
    const SysConfigFormTexts &texts = sysConfigFormTexts(m_ctx.session.Language);
    // The baud rate is the one value that can fail to convert; it is checked before anything is
    // taken over, so a refused OK leaves memory and file as they were.
    const QString baudText = m_baud->currentText();
    bool converted = false;
    const int baud = baudText.trimmed().toInt(&converted, 10);
    if (!converted) {
        m_errorReport(texts.invalidInteger.arg(baudText));
        return;
    }

    SystemPara &sys = m_ctx.params.systemPara();
    sys.CommPort = m_port->currentText();
    sys.CommBaud = std::max(baud, 1200);
    sys.CommParity = m_parity->currentIndex();
    sys.LoadAddress = quint8(m_address->value());
    sys.AutoDetectLanguage = m_autoLanguage->isChecked();
    sys.ManualLanguage = m_chinese->isChecked() ? 0 : 1;

    // A change that an earlier OK left for a connect that has not happened yet stays pending: the
    // next connect would otherwise read the load's old maxima over it.
    const bool maximaChanged = maximumChanged(sys.CV_MAX, m_inputs[3]->value()) ||
                               maximumChanged(sys.CC_MAX, m_inputs[7]->value()) ||
                               maximumChanged(sys.CW_MAX, m_inputs[15]->value());
    m_ctx.session.WriteMaximaPending = m_ctx.session.WriteMaximaPending || maximaChanged;
    for (int i = 0; i < kModeValues; ++i)
        sys.*kSystemParaRealKeys[i].field = roundedTo3(m_inputs[i]->value());

    if (!m_ctx.params.WriteSystemPara(m_ctx.load.operationMode))
        m_errorReport(texts.writeFailed.arg(m_ctx.params.iniPath()));
    {
        IniSectionWriter server = m_ctx.params.writer(delivery::ServerSettings::section());
        m_serverPanel->settings().write(server);
        if (!server.commit())
            m_errorReport(texts.writeFailed.arg(m_ctx.params.iniPath()));
    }

    m_ctx.session.Language = GetSysLanguage(sys.AutoDetectLanguage ? 1 : 0, sys.ManualLanguage);
    m_shell.ChangeLanguage(m_ctx.session.Language);
    m_ctx.setPoint.setMode(m_ctx.load.operationMode);
    hide();
    accept();
    m_shell.scheduleConnect(100);
}

void TSysConfigForm::ButtonCancelClick()
{
    reject();
}

void TSysConfigForm::ChangeLanguage(int language)
{
    const SysConfigFormTexts &texts = sysConfigFormTexts(language);
    setWindowTitle(texts.title);
    for (int i = 0; i < 5; ++i)
        m_commLabels[i]->setText(texts.comm[i]);
    for (int i = 0; i < 3; ++i)
        m_parity->setItemText(i, texts.parity[i]);
    m_languageLabel->setText(texts.language);
    m_autoLanguage->setText(texts.autoLanguage);
    m_manualLanguage->setText(texts.manualLanguage);
    m_chinese->setText(texts.chinese);
    m_english->setText(texts.english);
    const QString units[4] = {QStringLiteral("V"), QStringLiteral("A"), ResistanceUnitText(language),
                              QStringLiteral("W")};
    for (int page = 0; page < 4; ++page) {
        for (int row = 0; row < 4; ++row) {
            const int index = page * 4 + row;
            m_valueLabels[index]->setText(row < 3 ? texts.steps[row] : texts.maxima[page]);
            // The steps are in the mode's unit as well.
            m_unitLabels[index]->setText(units[page]);
        }
    }
    m_serverPanel->ChangeLanguage(language);
    m_ok->setText(texts.ok);
    m_cancel->setText(texts.cancel);
}

void TSysConfigForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_background->setGeometry(rect());
}
