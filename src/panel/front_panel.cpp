#include "panel/front_panel.h"

#include "common/language.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "panel/panel_texts.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"
#include "widgets/image_button.h"
#include "widgets/knob.h"
#include "widgets/led.h"
#include "widgets/seven_segment_display.h"
#include "widgets/switch_image.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

constexpr const char *kModeNames[4] = {"CV", "CC", "CR", "CW"};
// Remote, input, short circuit, local operation, remote sense: Image<name>State and its captions.
constexpr const char *kSwitchNames[5] = {"Remote", "Output", "ShortCircuit", "RWLock", "Sense"};

QWidget *region(QWidget *mainWindow, const char *name)
{
    QWidget *w = mainWindow->findChild<QWidget *>(QLatin1String(name));
    Q_ASSERT(w != nullptr);
    return w;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #d8e2ec;"));
    return label;
}

SevenSegmentDisplay *makeDisplay(QWidget *parent, const QString &name, int decimals)
{
    auto *display = new SevenSegmentDisplay(parent);
    display->setObjectName(name);
    display->setDecimals(decimals);
    display->setDigitCount(9);
    return display;
}

int px(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

FrontPanel::FrontPanel(AppContext &context, MainShell &shell, QWidget *mainWindow)
    : QObject(mainWindow), m_ctx(context), m_shell(shell), m_window(mainWindow)
{
    setObjectName(QStringLiteral("FrontPanel"));
    m_language = m_ctx.session.Language;
    buildModes(mainWindow);
    buildEntry(mainWindow);
    buildSwitches(mainWindow);
    buildReadings(mainWindow);

    RequestEngine &engine = m_ctx.engine;
    connect(&engine, &RequestEngine::measurementsDecoded, this, &FrontPanel::showReadings);
    connect(&engine, &RequestEngine::faultsDecoded, this, [this](bool inputForcedOff) {
        if (inputForcedOff)
            SetImageControlState(ImageOutputState(), false);
    });
    connect(&engine, &RequestEngine::indicatorRefresh, this, &FrontPanel::refreshIndicators);
    connect(&engine, &RequestEngine::lampsChanged, this, &FrontPanel::showLamps);
    ChangeLanguage(m_language);
}

FrontPanel::~FrontPanel() = default;

void FrontPanel::buildModes(QWidget *mainWindow)
{
    QWidget *panel = region(mainWindow, "PanelOperationModeMain");
    for (int i = 0; i < 4; ++i) {
        auto *button = new ImageButton(panel);
        button->setObjectName(QStringLiteral("ImageOperationMode%1").arg(QLatin1String(kModeNames[i])));
        auto *caption =
            makeLabel(button, QStringLiteral("LabelButtonOperationMode%1").arg(QLatin1String(kModeNames[i])),
                      QStringLiteral("%1 Mode").arg(QLatin1String(kModeNames[i])));
        caption->setAlignment(Qt::AlignCenter);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_modeButtons[i] = button;
        const int mode = i + 1;
        connect(button, &ImageButton::clicked, this, [this, mode] { modeClick(mode); });
    }
}

void FrontPanel::buildEntry(QWidget *mainWindow)
{
    m_knob = new Knob(mainWindow);
    m_knob->setObjectName(QStringLiteral("iKnobVCRP"));
    connect(m_knob, &Knob::positionChangeFinished, this, [this] { iKnobVCRPPositionChangeFinished(); });
    // Any movement of the knob by the operator discards digits typed on the keypad.
    connect(m_knob, &Knob::positionChanged, this, [this] { m_keypadEntry.clear(); });
    makeLabel(mainWindow, QStringLiteral("LabelVCRPNotice"))->setWordWrap(true);
    makeLabel(mainWindow, QStringLiteral("LabelVCRPRealValue"));
    makeLabel(mainWindow, QStringLiteral("LabelVCRPSetValue"));
    m_realValue = makeDisplay(mainWindow, QStringLiteral("iAnalogVCRPRealValue"), 4);
    m_setValue = makeDisplay(mainWindow, QStringLiteral("iAnalogVCRPSetValue"), 4);
    m_realUnit = makeLabel(mainWindow, QStringLiteral("LabelVCRPRealUnit"));
    m_setUnit = makeLabel(mainWindow, QStringLiteral("LabelVCRPSetUnit"));

    QWidget *keypad = region(mainWindow, "PanelCustomSetValueMain");
    m_keypadValue = makeDisplay(keypad, QStringLiteral("iAnalogCustomSetValue"), 4);
    m_keypadUnit = makeLabel(keypad, QStringLiteral("LabelCustomSetUnit"));
    const char *const captions[] = {"1", "2", "3", "ESC", "4", "5", "6", "0", "7", "8", "9", "."};
    for (int i = 0; i < 13; ++i) {
        auto *button = new QPushButton(keypad);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(keypadButtonStyle());
        if (i < 12) {
            button->setObjectName(QStringLiteral("ButtonCustomSetValue%1").arg(i + 1));
            button->setText(QLatin1String(captions[i]));
            connect(button, &QPushButton::clicked, this, [this, i] { keypadButtonClick(i + 1); });
        } else {
            button->setObjectName(QStringLiteral("ButtonCustomSetValueAffirm"));
            connect(button, &QPushButton::clicked, this, &FrontPanel::ButtonCustomSetValueAffirmClick);
        }
        m_keypadButtons[i] = button;
    }
    // The separator key shows the system's decimal separator.
    m_keypadButtons[11]->setText(m_ctx.params.decimalRules().currentDecimal());
}

void FrontPanel::buildSwitches(QWidget *mainWindow)
{
    QWidget *panel = region(mainWindow, "PanelControlStateMain");
    using Handler = void (FrontPanel::*)(Qt::MouseButton);
    const Handler handlers[] = {
        &FrontPanel::ImageRemoteStateMouseDown, &FrontPanel::ImageOutputStateMouseDown,
        &FrontPanel::ImageShortCircuitStateMouseDown, &FrontPanel::ImageRWLockStateMouseDown,
        &FrontPanel::ImageSenseStateMouseDown};
    for (int i = 0; i < 5; ++i) {
        auto *image = new SwitchImage(panel);
        image->setObjectName(QStringLiteral("Image%1State").arg(QLatin1String(kSwitchNames[i])));
        connect(image, &SwitchImage::mouseDown, this, handlers[i]);
        makeLabel(panel, QStringLiteral("Label%1StateON").arg(QLatin1String(kSwitchNames[i])));
        makeLabel(panel, QStringLiteral("Label%1StateOFF").arg(QLatin1String(kSwitchNames[i])));
        m_switches[i] = image;
    }

    const char *const lamps[] = {"RV", "OV", "OC",   "OP",      "OT",    "CV",    "CC", "CR",
                                 "CW", "RX", "Tran", "Trigger", "Sense", "Unreg", "TX"};
    for (const char *lamp : lamps) {
        auto *led = new Led(mainWindow);
        led->setObjectName(QStringLiteral("iLed%1").arg(QLatin1String(lamp)));
        makeLabel(mainWindow, QStringLiteral("Label%1").arg(QLatin1String(lamp)), QLatin1String(lamp));
    }
}

void FrontPanel::buildReadings(QWidget *mainWindow)
{
    for (int i = 0; i < 4; ++i) {
        m_modeDisplays[i] = makeDisplay(
            mainWindow, QStringLiteral("iAnalogOperationMode%1").arg(QLatin1String(kModeNames[i])),
            i == 1 ? 5 : 4);
        makeLabel(mainWindow, QStringLiteral("LabelOperationMode%1").arg(QLatin1String(kModeNames[i])));
        makeLabel(mainWindow, QStringLiteral("LabelOperationMode%1Unit").arg(QLatin1String(kModeNames[i])));
    }
    m_plotCurrent = makeTrendPlot(mainWindow, QStringLiteral("iPlotCurrent"), false);
    m_plotVRP = makeTrendPlot(mainWindow, QStringLiteral("iPlotVRP"), true);
    connect(m_plotCurrent, &QCustomPlot::mouseDoubleClick, this, &FrontPanel::iPlotCurrentDblClick);
    connect(m_plotVRP, &QCustomPlot::mouseDoubleClick, this, &FrontPanel::iPlotVRPDblClick);
    buildPlotMenu(m_plotCurrent, QStringLiteral("PopupMenuPlotCurrent"), [this] { iPlotCurrentDblClick(); });
    buildPlotMenu(m_plotVRP, QStringLiteral("PopupMenuPlotVRP"), [this] { iPlotVRPDblClick(); });

    // Created hidden with the main window and fed with every sample from then on.
    m_plotWindow = new TDisplayPlotForm(m_ctx.dialogs, m_language, mainWindow);
    m_plotWindow->hide();
}

// ---- language and layout ------------------------------------------------------------------------

void FrontPanel::ChangeLanguage(int language)
{
    m_language = language;
    const PanelTexts &t = panelTexts(language);
    const auto setText = [this](const QString &name, const QString &text) {
        if (auto *label = m_window->findChild<QLabel *>(name))
            label->setText(text);
    };
    setText(QStringLiteral("LabelVCRPRealValue"), t.realValue);
    setText(QStringLiteral("LabelVCRPSetValue"), t.setValue);
    setText(QStringLiteral("LabelVCRPNotice"), t.notice);
    m_keypadButtons[12]->setText(t.affirm);
    for (int i = 0; i < 4; ++i) {
        const QString mode = QLatin1String(kModeNames[i]);
        setText(QStringLiteral("LabelOperationMode%1").arg(mode), t.modeNames[i]);
        setText(QStringLiteral("LabelOperationMode%1Unit").arg(mode), modeUnitText(i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        setText(QStringLiteral("Label%1StateON").arg(QLatin1String(kSwitchNames[i])), t.switchOn[i]);
        setText(QStringLiteral("Label%1StateOFF").arg(QLatin1String(kSwitchNames[i])), t.switchOff[i]);
    }
    applyPlotTexts(language);
    m_plotWindow->ChangeLanguage(language);
    // The unit texts of the current mode follow the resistance unit of the language.
    showModeUnit(operationMode());
    layoutRegions();
}

void FrontPanel::layoutRegions()
{
    // Mode buttons: a column at 0.05 of the panel's width, 0.12 of its height tall, three times as
    // wide, each next one 0.24 of the height lower.
    if (QWidget *panel = m_modeButtons[0]->parentWidget()) {
        const double W = panel->width(), H = panel->height();
        for (int i = 0; i < 4; ++i) {
            const int h = px(0.12 * H);
            m_modeButtons[i]->setGeometry(px(0.05 * W), px(0.072 * H) + i * px(0.24 * H),
                                          std::min(3 * h, px(0.9 * W)), h);
            if (auto *caption = m_modeButtons[i]->findChild<QLabel *>())
                caption->setGeometry(m_modeButtons[i]->rect());
        }
    }
    // Switches: 0.467 of the panel's height tall, 44/94 of that wide; two rows.
    if (QWidget *panel = m_switches[0]->parentWidget()) {
        const double W = panel->width(), H = panel->height();
        const int h = px(0.467 * H);
        const int w = px(h * 44.0 / 94);
        const double lefts[] = {0.04, 0.38, 0.72, 0.04, 0.38};
        const double tops[] = {0.025, 0.025, 0.025, 0.525, 0.525};
        const double onTops[] = {0.06, 0.06, 0.06, 0.56, 0.56};
        const double offTops[] = {0.35, 0.35, 0.35, 0.85, 0.85};
        for (int i = 0; i < 5; ++i) {
            m_switches[i]->setGeometry(px(lefts[i] * W), px(tops[i] * H), w, h);
            const int captionLeft = m_switches[i]->geometry().right() + 1 + px(0.0128 * W);
            for (const auto &[suffix, top] : {std::pair{"ON", onTops[i]}, std::pair{"OFF", offTops[i]}}) {
                if (auto *label = panel->findChild<QLabel *>(
                        QStringLiteral("Label%1State%2")
                            .arg(QLatin1String(kSwitchNames[i]), QLatin1String(suffix)))) {
                    label->adjustSize();
                    label->move(captionLeft, px(top * H) - label->height() / 2 + px(0.05 * H));
                }
            }
        }
    }
    // Keypad: the display on top, the twelve keys in three rows of four, Enter at the right.
    if (QWidget *panel = m_keypadValue->parentWidget()) {
        const double W = panel->width(), H = panel->height();
        const int displayHeight = px(0.26 * H);
        m_keypadValue->setGeometry(px(0.02 * W), px(0.02 * H), px(0.8 * W), displayHeight);
        m_keypadUnit->adjustSize();
        m_keypadUnit->move(px(0.84 * W), px(0.02 * H) + (displayHeight - m_keypadUnit->height()) / 2);
        const double top = 0.32 * H, rowHeight = 0.68 * H / 3, keyWidth = 0.78 * W / 4;
        for (int i = 0; i < 12; ++i)
            m_keypadButtons[i]->setGeometry(px(0.02 * W + (i % 4) * keyWidth), px(top + (i / 4) * rowHeight),
                                            px(keyWidth) - 2, px(rowHeight) - 2);
        m_keypadButtons[12]->setGeometry(px(0.81 * W), px(top), px(0.17 * W), px(3 * rowHeight) - 2);
    }
    // Mode names above the four small displays.
    for (int i = 0; i < 4; ++i) {
        const QString base = m_modeDisplays[i]->objectName().mid(QStringLiteral("iAnalog").size());
        const QRect display = m_modeDisplays[i]->geometry();
        if (auto *name = m_window->findChild<QLabel *>(QStringLiteral("Label") + base)) {
            name->adjustSize();
            name->move(display.left(), display.top() - name->height());
        }
        if (auto *unit =
                m_window->findChild<QLabel *>(QStringLiteral("Label") + base + QStringLiteral("Unit"))) {
            unit->adjustSize();
            unit->move(display.right() + 4, display.top() + (display.height() - unit->height()) / 2);
        }
    }
}

// ---- plot window ---------------------------------------------------------------------------------

void FrontPanel::showPlotWindow(int source)
{
    m_ctx.session.DisplayPlotSource = source;
    m_plotWindow->setDisplayPlotSource(static_cast<DisplayPlotSource>(source));
    m_plotWindow->exec();
}

void FrontPanel::iPlotCurrentDblClick()
{
    showPlotWindow(0);
}

void FrontPanel::iPlotVRPDblClick()
{
    showPlotWindow(1);
}
