/*
 * Builds the load's front panel as one widget: reading displays and two trend plots, a knob and
 * keypad for entering values, four operation-mode buttons, five switch images and fifteen lamps,
 * all created as children of this widget. The constructor builds the widget groups first, then
 * connects the request engine's decoded data and the operator set-point's signals to the display
 * slots. A 150 ms timer drives the TX/RX lamp blink and the indicator refresh. layoutRegions
 * places every child in fractions of the whole window and remembers the size, so that
 * ChangeLanguage can lay the panel out again after changing the texts. Double-clicking a plot, or
 * choosing its menu entry, opens the shared plot window on that source.
 */
#include "panel/front_panel.h"

#include "common/language.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/panel_texts.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"
#include "samples/sample_store.h"
#include "setpoint/operator_set_point.h"
#include "widgets/image_button.h"
#include "widgets/knob.h"
#include "widgets/led.h"
#include "widgets/seven_segment_display.h"
#include "widgets/switch_image.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

// The lamps in the order of FrontPanel::Lamp: iLed<name>, captioned Label<name>.
constexpr const char *kLampNames[FrontPanel::kLampCount] = {
    "RV", "OV", "OC", "OP", "OT", "CV", "CC", "CR", "CW", "RX", "Tran", "Trigger", "Sense", "Unreg", "TX"};
// The part of the window's width the front panel takes.
constexpr double kFrontPanelWidth = 0.682;

// Rectangles in fractions of the window.
struct Region
{
    // Fractions of the window: left and width scale with its width, top and height with its
    // height. For example, left 0.011 at a width of 1000 becomes px(11) = 11.
    double left, top, width, height;
};
// Lamp columns, top to bottom.
constexpr FrontPanel::Lamp kLampColumns[3][5] = {
    {FrontPanel::LampRV, FrontPanel::LampOV, FrontPanel::LampOC, FrontPanel::LampOP, FrontPanel::LampOT},
    {FrontPanel::LampCV, FrontPanel::LampCC, FrontPanel::LampCR, FrontPanel::LampCW, FrontPanel::LampRX},
    {FrontPanel::LampTran, FrontPanel::LampTrigger, FrontPanel::LampSense, FrontPanel::LampUnreg,
     FrontPanel::LampTX},
};
// Left edge of each lamp column as a fraction of the window width, indexed like the first index of
// kLampColumns.
constexpr double kLampLefts[3] = {0.41, 0.49, 0.57};
// Remote, input, short circuit, local operation, remote sense: Image<name>State and its captions.
constexpr const char *kSwitchNames[5] = {"Remote", "Output", "ShortCircuit", "RWLock", "Sense"};

// The parent owns the label through Qt's parent-child tree, so callers never delete it. Every
// label gets the same light text colour.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #d8e2ec;"));
    return label;
}

// Every display has nine digits; only the number of decimals differs between callers.
SevenSegmentDisplay *makeDisplay(QWidget *parent, const QString &name, int decimals)
{
    auto *display = new SevenSegmentDisplay(parent);
    display->setObjectName(name);
    display->setDecimals(decimals);
    display->setDigitCount(9);
    return display;
}

// std::nearbyint uses the current rounding mode, which by default rounds halves to even: px(2.5)
// is 2 and px(3.5) is 4.
int px(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

// The build order matters: the lock-group loop and ChangeLanguage below dereference widgets from
// all four build calls, and the plot window that ChangeLanguage forwards to is created in
// buildReadings.
FrontPanel::FrontPanel(AppContext &context, MainShell &shell, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_setPoint(context.setPoint), m_shell(shell)
{
    setObjectName(QStringLiteral("FrontPanel"));
    m_language = m_ctx.session.Language;
    buildReadings();
    buildEntry();
    buildModes();
    buildSwitches();
    // The function groups a running function locks, in the order the window lists them.
    for (QWidget *group : std::initializer_list<QWidget *>{m_plotCurrent, m_plotVRP, m_knob, m_keypadPanel,
                                                           m_switchPanel, m_modePanel})
        m_shell.addLockGroup(group);

    RequestEngine &engine = m_ctx.engine;
    // Each decoded measurement set updates the reading displays.
    connect(&engine, &RequestEngine::measurementsDecoded, this, &FrontPanel::showReadings);
    // The panel shows the operator's set-point; its operator writes end with the panel.
    m_setPoint.setView(this);
    // Starts the set-point from the knob's initial position, so the entry matches what the knob
    // shows before any movement.
    m_setPoint.enter(m_knob->position());
    connect(&m_setPoint, &OperatorSetPoint::modeChanged, this, &FrontPanel::showMode);
    // The int argument of applied is ignored; the value is recorded first, then shown in the entry
    // display.
    connect(&m_setPoint, &OperatorSetPoint::applied, this, [this](int, double value) {
        noteEnteredValue(value);
        showEntry(value);
    });
    connect(&m_setPoint, &OperatorSetPoint::writing, this, &FrontPanel::showWriting);
    connect(&m_setPoint, &OperatorSetPoint::writeRefused, this, &FrontPanel::showConfirmedSetting);
    // Only a forced-off input changes the output switch image, turning it off; a false flag leaves
    // the switch as it is.
    connect(&engine, &RequestEngine::faultsDecoded, this, [this](bool inputForcedOff) {
        if (inputForcedOff)
            SetImageControlState(ImageOutputState(), false);
    });
    // The displays keep the last readings of a load that stops answering, greyed until it answers.
    connect(&engine, &RequestEngine::commStateChanged, this,
            [this](bool ok) { setReadingsStale(!ok && m_readingsShown); });
    // TX and RX go dark at once when a request goes unanswered or the port fails.
    connect(&engine, &RequestEngine::requestTimedOut, this, [this] { showLamps(false, false); });
    connect(&engine, &RequestEngine::portFailed, this, [this] { showLamps(false, false); });
    m_timerTXRX.setObjectName(QStringLiteral("TimerTXRX"));
    // With the three-phase cycle in TimerTXRXTimer, each full blink lasts 450 ms.
    m_timerTXRX.setInterval(150);
    connect(&m_timerTXRX, &QTimer::timeout, this, &FrontPanel::TimerTXRXTimer);
    m_timerTXRX.start();
    // Runs last so every label exists. m_layoutSize is still invalid here, so this call sets texts
    // without laying out.
    ChangeLanguage(m_language);
}

FrontPanel::~FrontPanel() = default;

void FrontPanel::TimerTXRXTimer()
{
    // The phase cycles 0, 1, 2. At 0 the lamps show whether the port is open and communication is
    // OK, and the indicators refresh; at 2 they go dark; at 1 they are left alone. With both lamps
    // on, they stay lit for 300 ms and dark for 150 ms.
    m_blinkPhase = (m_blinkPhase + 1) % 3;
    if (m_blinkPhase == 0) {
        showLamps(m_ctx.engine.isPortOpen(), m_ctx.engine.commOk());
        refreshIndicators();
    } else if (m_blinkPhase == 2) {
        showLamps(false, false);
    }
}

QFrame *FrontPanel::region(const char *name)
{
    // The frame is a child of the panel, which owns it; its object name is the given Latin-1 name.
    auto *frame = new QFrame(this);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

void FrontPanel::buildModes()
{
    QWidget *panel = m_modePanel = region("PanelOperationModeMain");
    // Button i selects mode i + 1; its name and default caption come from modes::kModes[i].
    for (int i = 0; i < 4; ++i) {
        auto *button = new ImageButton(panel);
        button->setObjectName(
            QStringLiteral("ImageOperationMode%1").arg(QLatin1String(modes::kModes[std::size_t(i)].name)));
        QLabel *caption = m_modeCaptions[i] =
            makeLabel(button,
                      QStringLiteral("LabelButtonOperationMode%1")
                          .arg(QLatin1String(modes::kModes[std::size_t(i)].name)),
                      QStringLiteral("%1 Mode").arg(QLatin1String(modes::kModes[std::size_t(i)].name)));
        caption->setAlignment(Qt::AlignCenter);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_modeButtons[i] = button;
        // Mode numbers run from 1 to 4 and are captured by value, so each lambda keeps its own
        // mode.
        const int mode = i + 1;
        connect(button, &ImageButton::clicked, this, [this, mode] { modeClick(mode); });
    }
}

void FrontPanel::buildEntry()
{
    m_knob = new Knob(this);
    m_knob->setObjectName(QStringLiteral("iKnobVCRP"));
    // A finished movement goes to its own handler, separate from the per-step positionChanged
    // handling below.
    connect(m_knob, &Knob::positionChangeFinished, this, [this] { iKnobVCRPPositionChangeFinished(); });
    // Any movement of the knob discards digits typed on the keypad; what the knob shows is the
    // operator's entry for the shown mode.
    connect(m_knob, &Knob::positionChanged, this, [this](double position) {
        m_keypadEntry.clear();
        m_setPoint.enter(position);
    });
    m_noticeLabel = makeLabel(this, QStringLiteral("LabelVCRPNotice"));
    m_noticeLabel->setWordWrap(true);
    m_realValueLabel = makeLabel(this, QStringLiteral("LabelVCRPRealValue"));
    m_setValueLabel = makeLabel(this, QStringLiteral("LabelVCRPSetValue"));
    m_realValue = makeDisplay(this, QStringLiteral("iAnalogVCRPRealValue"), 4);
    m_setValue = makeDisplay(this, QStringLiteral("iAnalogVCRPSetValue"), 4);
    m_realUnit = makeLabel(this, QStringLiteral("LabelVCRPRealUnit"));
    m_setUnit = makeLabel(this, QStringLiteral("LabelVCRPSetUnit"));

    QWidget *keypad = m_keypadPanel = region("PanelCustomSetValueMain");
    m_keypadValue = makeDisplay(keypad, QStringLiteral("iAnalogCustomSetValue"), 4);
    m_keypadUnit = makeLabel(keypad, QStringLiteral("LabelCustomSetUnit"));
    // The captions fill three rows of four, row by row. keypadButtonClick receives i + 1, so ESC
    // is key 4 and the separator is key 12. Index 12 is the Enter button; it has no text until
    // ChangeLanguage sets it.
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

void FrontPanel::buildSwitches()
{
    QWidget *panel = m_switchPanel = region("PanelControlStateMain");
    using Handler = void (FrontPanel::*)(Qt::MouseButton);
    // Indexed like kSwitchNames, so switch i calls handlers[i] with the pressed mouse button.
    const Handler handlers[] = {
        &FrontPanel::ImageRemoteStateMouseDown, &FrontPanel::ImageOutputStateMouseDown,
        &FrontPanel::ImageShortCircuitStateMouseDown, &FrontPanel::ImageRWLockStateMouseDown,
        &FrontPanel::ImageSenseStateMouseDown};
    for (int i = 0; i < 5; ++i) {
        auto *image = new SwitchImage(panel);
        image->setObjectName(QStringLiteral("Image%1State").arg(QLatin1String(kSwitchNames[i])));
        connect(image, &SwitchImage::mouseDown, this, handlers[i]);
        m_switchOnLabels[i] =
            makeLabel(panel, QStringLiteral("Label%1StateON").arg(QLatin1String(kSwitchNames[i])));
        m_switchOffLabels[i] =
            makeLabel(panel, QStringLiteral("Label%1StateOFF").arg(QLatin1String(kSwitchNames[i])));
        m_switches[i] = image;
    }

    // The lamps are created in FrontPanel::Lamp order, so m_leds and m_lampLabels can be indexed
    // by a Lamp value; each caption is the lamp's own name.
    for (int i = 0; i < kLampCount; ++i) {
        const QLatin1String lamp(kLampNames[i]);
        m_leds[i] = new Led(this);
        m_leds[i]->setObjectName(QStringLiteral("iLed%1").arg(lamp));
        m_lampLabels[i] = makeLabel(this, QStringLiteral("Label%1").arg(lamp), lamp);
    }
}

void FrontPanel::buildReadings()
{
    // The display for mode index 1 (mode 2) shows five decimals; the others show four.
    for (int i = 0; i < 4; ++i) {
        m_modeDisplays[i] = makeDisplay(
            this,
            QStringLiteral("iAnalogOperationMode%1").arg(QLatin1String(modes::kModes[std::size_t(i)].name)),
            i == 1 ? 5 : 4);
        m_modeNameLabels[i] = makeLabel(
            this,
            QStringLiteral("LabelOperationMode%1").arg(QLatin1String(modes::kModes[std::size_t(i)].name)));
        m_modeUnitLabels[i] = makeLabel(this, QStringLiteral("LabelOperationMode%1Unit")
                                                  .arg(QLatin1String(modes::kModes[std::size_t(i)].name)));
    }
    // The plot window below receives this store's shared pointer, so the front panel and the plot
    // window hold the same samples.
    m_samples = std::make_shared<SampleStore>();
    m_plotCurrent = makeTrendPlot(this, QStringLiteral("iPlotCurrent"), false);
    m_plotVRP = makeTrendPlot(this, QStringLiteral("iPlotVRP"), true);
    connect(m_plotCurrent, &QCustomPlot::mouseDoubleClick, this, &FrontPanel::iPlotCurrentDblClick);
    connect(m_plotVRP, &QCustomPlot::mouseDoubleClick, this, &FrontPanel::iPlotVRPDblClick);
    // The plot's menu entry calls the same handler as a double-click on that plot.
    buildPlotMenu(m_plotCurrent, QStringLiteral("PopupMenuPlotCurrent"), [this] { iPlotCurrentDblClick(); });
    buildPlotMenu(m_plotVRP, QStringLiteral("PopupMenuPlotVRP"), [this] { iPlotVRPDblClick(); });

    // Created hidden with the main window and fed with every sample from then on.
    m_plotWindow = new TDisplayPlotForm(m_ctx.dialogs, m_language, m_samples, this);
    m_plotWindow->hide();
}

// ---- language and layout ------------------------------------------------------------------------

void FrontPanel::ChangeLanguage(int language)
{
    m_language = language;
    const PanelTexts &t = panelTexts(language);
    m_realValueLabel->setText(t.realValue);
    m_setValueLabel->setText(t.setValue);
    showNotice();
    m_keypadButtons[12]->setText(t.affirm);
    for (int i = 0; i < 4; ++i) {
        m_modeNameLabels[i]->setText(t.modeNames[i]);
        // Unit labels take their text from the set-point for modes 1 to 4, not from the language
        // table.
        m_modeUnitLabels[i]->setText(m_setPoint.unitText(i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        m_switchOnLabels[i]->setText(t.switchOn[i]);
        m_switchOffLabels[i]->setText(t.switchOff[i]);
    }
    applyPlotTexts(language);
    m_plotWindow->ChangeLanguage(language);
    // The unit texts of the current mode follow the resistance unit of the language.
    showModeUnit(operationMode());
    // m_layoutSize is valid only after layoutRegions has run once. Laying out again is needed
    // because labels are sized with adjustSize, so new texts change their widths.
    if (m_layoutSize.isValid())
        layoutRegions(m_layoutSize.width(), m_layoutSize.height());
}

void FrontPanel::placeFace(int W, int H)
{
    // Scales a region by the window size. For example, the knob {0.343, 0.093, 0.156, 0.25} in a
    // 1000×800 window becomes x 343, y px(74.4) = 74, width 156, height 200.
    const auto place = [W, H](QWidget *w, const Region &r) {
        w->setGeometry(px(r.left * W), px(r.top * H), px(r.width * W), px(r.height * H));
    };
    place(m_plotCurrent, {0.011, 0.093, 0.321, 0.312});
    place(m_plotVRP, {0.011, 0.421, 0.321, 0.312});
    place(m_knob, {0.343, 0.093, 0.156, 0.25});
    place(m_noticeLabel, {0.35, 0.344, 0.146, 0.063});
    place(m_keypadPanel, {0.498, 0.275, 0.17, 0.13});
    place(m_modePanel, {0.343, 0.421, 0.16, 0.312});
    place(m_switchPanel, {0.011, 0.749, 0.39, 0.197});
    for (const auto &[label, top] : {std::pair{m_realValueLabel, 0.115}, std::pair{m_setValueLabel, 0.187}}) {
        label->adjustSize();
        label->move(px(0.501 * W), px(top * H));
    }

    // Seven-segment displays: 0.15 W wide, 28/164 of that tall, the unit right of each.
    const int displayWidth = px(0.15 * W);
    // At W = 1000 a display is 150 wide and px(150 × 28 / 164 = 25.6) = 26 tall.
    const int displayHeight = px(displayWidth * 28.0 / 164);
    const struct
    {
        SevenSegmentDisplay *display;
        QLabel *unit;
        double top, unitTop;
    } displays[] = {{m_realValue, m_realUnit, 0.137, 0.146}, {m_setValue, m_setUnit, 0.209, 0.218}};
    for (const auto &d : displays) {
        d.display->setGeometry(px(0.501 * W), px(d.top * H), displayWidth, displayHeight);
        d.unit->adjustSize();
        // right() + 1 is the first column past the display; the unit label starts 0.003 W after
        // it.
        d.unit->move(d.display->geometry().right() + 1 + px(0.003 * W), px(d.unitTop * H));
    }
    // The four mode displays are stacked from 0.445 H. At H = 800 the step is 60, so their tops
    // are 356, 416, 476 and 536.
    const int modeStep = px(0.075 * H);
    for (int i = 0; i < 4; ++i)
        m_modeDisplays[i]->setGeometry(px(0.501 * W), px(0.445 * H) + i * modeStep, displayWidth,
                                       displayHeight);

    // At H = 800 each lamp is px(15.2) = 15 tall and 30 wide, with rows px(29.6) = 30 apart
    // starting at y 612.
    const int lampHeight = px(0.019 * H);
    const int lampStep = px(0.037 * H);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 5; ++row) {
            const Lamp lamp = kLampColumns[column][row];
            m_leds[lamp]->setGeometry(px(kLampLefts[column] * W), px(0.765 * H) + row * lampStep,
                                      2 * lampHeight, lampHeight);
            m_lampLabels[lamp]->adjustSize();
            // The caption starts 0.008 W to the right of its lamp, top-aligned with it.
            m_lampLabels[lamp]->move(m_leds[lamp]->geometry().right() + 1 + px(0.008 * W), m_leds[lamp]->y());
        }
    }
}

void FrontPanel::layoutRegions(int windowWidth, int windowHeight)
{
    // Stored so that ChangeLanguage can repeat the layout with the same size.
    m_layoutSize = QSize(windowWidth, windowHeight);
    // The front panel is the left part of the window, from its top-left corner: its children are
    // placed in fractions of the whole window.
    setGeometry(0, 0, px(kFrontPanelWidth * windowWidth), windowHeight);
    placeFace(windowWidth, windowHeight);

    // Mode buttons: a column at 0.05 of the panel's width, 0.12 of its height tall, three times as
    // wide, each next one 0.24 of the height lower.
    if (QWidget *panel = m_modeButtons[0]->parentWidget()) {
        const double W = panel->width(), H = panel->height();
        for (int i = 0; i < 4; ++i) {
            // At H = 800 the mode panel is px(249.6) = 250 tall, so each button is 30 tall, the
            // buttons are 60 apart, and each is min(90, px(0.9 W)) wide.
            const int h = px(0.12 * H);
            m_modeButtons[i]->setGeometry(px(0.05 * W), px(0.072 * H) + i * px(0.24 * H),
                                          std::min(3 * h, px(0.9 * W)), h);
            // The caption is a child of the button, so the button's local rect covers it exactly.
            m_modeCaptions[i]->setGeometry(m_modeButtons[i]->rect());
        }
    }
    // Switches: 0.467 of the panel's height tall, 44/94 of that wide; two rows.
    if (QWidget *panel = m_switches[0]->parentWidget()) {
        const double W = panel->width(), H = panel->height();
        // At H = 800 the switch panel is 158 tall, so each switch is px(73.79) = 74 tall and
        // px(34.64) = 35 wide.
        const int h = px(0.467 * H);
        const int w = px(h * 44.0 / 94);
        // Entries 0 to 2 form the top row; entries 3 and 4 form the bottom row under the first two
        // columns.
        const double lefts[] = {0.04, 0.38, 0.72, 0.04, 0.38};
        const double tops[] = {0.025, 0.025, 0.025, 0.525, 0.525};
        const double onTops[] = {0.06, 0.06, 0.06, 0.56, 0.56};
        const double offTops[] = {0.35, 0.35, 0.35, 0.85, 0.85};
        for (int i = 0; i < 5; ++i) {
            m_switches[i]->setGeometry(px(lefts[i] * W), px(tops[i] * H), w, h);
            const int captionLeft = m_switches[i]->geometry().right() + 1 + px(0.0128 * W);
            for (const auto &[label, top] :
                 {std::pair{m_switchOnLabels[i], onTops[i]}, std::pair{m_switchOffLabels[i], offTops[i]}}) {
                label->adjustSize();
                // The caption is centred on its fraction of the height, then moved 0.05 H lower.
                label->move(captionLeft, px(top * H) - label->height() / 2 + px(0.05 * H));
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
        // Key i sits in column i % 4 and row i / 4. The three rows share the lower 0.68 H, and
        // each key is 2 px smaller than its cell to leave a gap. Enter spans all three rows at
        // 0.81 W.
        const double top = 0.32 * H, rowHeight = 0.68 * H / 3, keyWidth = 0.78 * W / 4;
        for (int i = 0; i < 12; ++i)
            m_keypadButtons[i]->setGeometry(px(0.02 * W + (i % 4) * keyWidth), px(top + (i / 4) * rowHeight),
                                            px(keyWidth) - 2, px(rowHeight) - 2);
        m_keypadButtons[12]->setGeometry(px(0.81 * W), px(top), px(0.17 * W), px(3 * rowHeight) - 2);
    }
    // Mode names above the four small displays.
    for (int i = 0; i < 4; ++i) {
        // The name label's bottom touches the display's top; the unit label sits 4 px to the
        // right, centred vertically on the display.
        const QRect display = m_modeDisplays[i]->geometry();
        m_modeNameLabels[i]->adjustSize();
        m_modeNameLabels[i]->move(display.left(), display.top() - m_modeNameLabels[i]->height());
        m_modeUnitLabels[i]->adjustSize();
        m_modeUnitLabels[i]->move(display.right() + 4,
                                  display.top() + (display.height() - m_modeUnitLabels[i]->height()) / 2);
    }
}

// ---- plot window ---------------------------------------------------------------------------------

void FrontPanel::showPlotWindow(int source)
{
    // The chosen source is stored in the session before the plot window is set to it and shown.
    m_ctx.session.DisplayPlotSource = source;
    m_plotWindow->setDisplayPlotSource(static_cast<DisplayPlotSource>(source));
    m_plotWindow->exec();
}

void FrontPanel::iPlotCurrentDblClick()
{
    // Source 0 is the current plot and source 1 the VRP plot, cast to DisplayPlotSource in
    // showPlotWindow.
    showPlotWindow(0);
}

void FrontPanel::iPlotVRPDblClick()
{
    showPlotWindow(1);
}
