#include "plot/display_plot_form.h"

#include "common/dialogs.h"
#include "common/help_pages.h"
#include "plot/display_plot_texts.h"
#include "plot/plot_cursors.h"
#include "plot/plot_log.h"
#include "plot/plot_toolbar.h"
#include "plot/stats_legend.h"
#include "plot/trend_plot.h"
#include "samples/sample_store.h"
#include "widgets/help_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {
// Channel colours on the black data view; resistance and power as designed, yellow and lime.
const QColor kChannelColours[TDisplayPlotForm::ChannelCount] = {QColor(255, 64, 64), QColor(0, 200, 255),
                                                                QColor(255, 255, 0), QColor(0, 255, 0)};
const char *const kChannelNames[TDisplayPlotForm::ChannelCount] = {"Channel C", "Channel V", "Channel R",
                                                                   "Channel P"};
constexpr int kCheckBoxWidth = 160;
constexpr int kCheckBoxInset = 25;
constexpr int kImageTop = 10;

int px(double fraction, int total)
{
    return qRound(fraction * total);
}
} // namespace

TDisplayPlotForm::TDisplayPlotForm(Dialogs &dialogs, int language, QWidget *parent)
    : TDisplayPlotForm(dialogs, language, std::make_shared<SampleStore>(), parent)
{
}

TDisplayPlotForm::TDisplayPlotForm(Dialogs &dialogs, int language, std::shared_ptr<SampleStore> samples,
                                   QWidget *parent)
    : QDialog(parent), m_language(language), m_samples(std::move(samples))
{
    setObjectName(QStringLiteral("TDisplayPlotForm"));
    setModal(true);
    setFixedSize(kDesignWidth, kDesignHeight);
    addHelpKey(
        this, dialogs, [this] { return m_language; }, help::Plot);
    m_originMs = m_samples->elapsedMs();

    m_plot = new TrendPlot(this);
    m_plot->setObjectName(QStringLiteral("iPlotPower"));
    // The window's channels are the store's columns in the same order.
    static_assert(
        int(ChannelCurrent) == SampleStore::Current && int(ChannelVoltage) == SampleStore::Voltage &&
        int(ChannelResistance) == SampleStore::Resistance && int(ChannelPower) == SampleStore::Power);
    for (int c = 0; c < ChannelCount; ++c) {
        m_plot->addChannel(QString::fromLatin1(kChannelNames[c]), kChannelColours[c])
            .setSource(m_samples, c, m_originMs);
    }
    m_plot->setTimeTracking(0, 100);
    m_plot->setValueTracking(-5, 155);
    m_plot->statsLegend().setDecimals(4);
    m_plot->cursors().setDecimals(3, 4);
    m_plot->cursors().attach(PlotCursors::DeltaY, ChannelCurrent);
    m_plot->cursors().attach(PlotCursors::DeltaX, ChannelCurrent);
    m_plot->cursors().attach(PlotCursors::XYValue, PlotCursors::kAllChannels);
    connect(m_plot, &TrendPlot::channelClicked, this, &TDisplayPlotForm::iPlotPowerClickChannel);

    m_toolbar = new PlotToolbar(
        *m_plot, dialogs, this, QPoint(px(0.02, kDesignWidth), kImageTop),
        {[this] { ImageClearClick(); }, [this] { ImageOpenClick(); }, [this] { ImageSaveClick(); }});

    auto makeCheckBox = [this](const QString &name, void (TDisplayPlotForm::*handler)()) {
        auto *box = new QCheckBox(this);
        box->setObjectName(name);
        box->setChecked(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        box->setPalette(palette);
        connect(box, &QCheckBox::clicked, this, handler);
        box->raise();
        return box;
    };
    m_checkVoltage = makeCheckBox(QStringLiteral("CheckRadioBoxCurveVoltage"),
                                  &TDisplayPlotForm::CheckRadioBoxCurveVoltageClick);
    m_checkResistance = makeCheckBox(QStringLiteral("CheckRadioBoxCurveResistance"),
                                     &TDisplayPlotForm::CheckRadioBoxCurveResistanceClick);
    m_checkPower = makeCheckBox(QStringLiteral("CheckRadioBoxCurvePower"),
                                &TDisplayPlotForm::CheckRadioBoxCurvePowerClick);

    m_panelCancel = new QFrame(this);
    m_panelCancel->setObjectName(QStringLiteral("PanelCancel"));
    m_buttonCancel = new QPushButton(m_panelCancel);
    m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(m_buttonCancel, &QPushButton::clicked, this, &TDisplayPlotForm::ButtonCancelClick);

    setUpChannels();
    ChangeLanguage(language);
    layOut();
}

TDisplayPlotForm::~TDisplayPlotForm() = default;

void TDisplayPlotForm::setPrinterChooser(PrinterChooser chooser)
{
    m_toolbar->setPrinterChooser(std::move(chooser));
}

void TDisplayPlotForm::ChangeLanguage(int language)
{
    m_language = language;
    const DisplayPlotTexts &t = displayPlotTexts(language);
    setUpdatesEnabled(false);
    setWindowTitle(t.caption);
    m_toolbar->setLanguage(language);
    m_plot->setTitle(m_source == DisplayPlotSource::VoltageResistancePower ? t.titleVoltageResistancePower
                                                                           : t.titleCurrent);
    m_plot->xAxis->setLabel(t.timeAxis);
    m_plot->yAxis->setLabel(t.valueAxis);
    for (int c = 0; c < ChannelCount; ++c)
        m_plot->channel(c).setTitle(t.channelTitles[c]);
    m_plot->statsLegend().setCaptions({t.legendTitle, t.legendValue, t.legendMax, t.legendMin, t.legendMean});
    m_checkVoltage->setText(t.displayVoltage);
    m_checkResistance->setText(t.displayResistance);
    m_checkPower->setText(t.displayPower);
    m_buttonCancel->setText(t.cancel);
    setUpdatesEnabled(true);
    m_plot->scheduleRefresh();
}

void TDisplayPlotForm::addMeasurement(double voltage, double current, double resistance, double power)
{
    m_samples->appendNow({current, voltage, resistance, power});
    samplesAdded();
}

void TDisplayPlotForm::addSample(double seconds, double voltage, double current, double resistance,
                                 double power)
{
    const double ms = seconds * 1000.0 + double(m_originMs);
    if (!std::isfinite(ms) || std::abs(ms) > 9e18)
        return;
    m_samples->append(std::llround(ms), {current, voltage, resistance, power});
    samplesAdded();
}

void TDisplayPlotForm::samplesAdded()
{
    // The legend's figures follow every sample, so showing the window after a day costs nothing extra.
    for (int c = 0; c < ChannelCount; ++c)
        m_plot->channel(c).sync();
    m_plot->scheduleRefresh();
}

void TDisplayPlotForm::setUpChannels()
{
    const bool vrp = m_source == DisplayPlotSource::VoltageResistancePower;
    for (QCheckBox *box : {m_checkVoltage, m_checkResistance, m_checkPower})
        box->setVisible(vrp);
    if (!vrp) {
        m_plot->setChannelShown(ChannelCurrent, true);
        for (int c : {ChannelVoltage, ChannelResistance, ChannelPower})
            m_plot->setChannelShown(c, false);
        m_plot->setSelectedChannel(ChannelCurrent);
        m_plot->cursors().attach(PlotCursors::XYValue, ChannelCurrent);
        return;
    }
    m_plot->setChannelShown(ChannelCurrent, false);
    const std::pair<QCheckBox *, int> boxes[] = {{m_checkVoltage, ChannelVoltage},
                                                 {m_checkResistance, ChannelResistance},
                                                 {m_checkPower, ChannelPower}};
    int first = -1;
    for (const auto &[box, channel] : boxes) {
        m_plot->setChannelShown(channel, box->isChecked());
        if (first < 0 && box->isChecked())
            first = channel;
    }
    // With every box cleared the previous selection and the X-Y cursor's channel stay as they were.
    if (first >= 0) {
        m_plot->setSelectedChannel(first);
        m_plot->cursors().attach(PlotCursors::XYValue, first);
    }
}

void TDisplayPlotForm::showEvent(QShowEvent *event)
{
    setUpChannels();
    ChangeLanguage(m_language);
    QDialog::showEvent(event);
}

void TDisplayPlotForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void TDisplayPlotForm::layOut()
{
    const int w = width();
    const int h = height();
    const QRect plotArea(px(0.02, w), px(0.08, h), px(0.96, w), px(0.84, h));
    m_plot->setGeometry(plotArea);
    m_panelCancel->setGeometry(px(0.88, w), px(0.945, h), px(0.10, w), px(0.04, h));
    // The button overhangs its panel by two pixels on each side, so the panel hides the button's rim.
    m_buttonCancel->setGeometry(-2, -2, m_panelCancel->width() + 4, m_panelCancel->height() + 4);
    const int boxLeft = plotArea.x() + plotArea.width() - kCheckBoxInset - kCheckBoxWidth;
    const double tops[] = {0.81, 0.84, 0.87};
    QCheckBox *boxes[] = {m_checkVoltage, m_checkResistance, m_checkPower};
    for (int i = 0; i < 3; ++i)
        boxes[i]->setGeometry(boxLeft, px(tops[i], h), kCheckBoxWidth, boxes[i]->sizeHint().height());
}

void TDisplayPlotForm::paintEvent(QPaintEvent *)
{
    // The background picture: a dark panel finish behind the plot and the tools.
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(52, 62, 82));
    fill.setColorAt(0.5, QColor(28, 34, 48));
    fill.setColorAt(1, QColor(44, 52, 70));
    painter.fillRect(rect(), fill);
}

bool TDisplayPlotForm::loadPlotFile(const QString &path, QString *error)
{
    return m_plot->loadPlotFile(path, TrendPlot::FileLoad::Add, error);
}

bool TDisplayPlotForm::savePlotFile(const QString &path, QString *error)
{
    return m_plot->savePlotFile(path, error);
}

void TDisplayPlotForm::ImageClearClick()
{
    if (m_source == DisplayPlotSource::VoltageResistancePower) {
        for (int c : {ChannelVoltage, ChannelResistance, ChannelPower})
            m_plot->channel(c).clear();
    } else {
        m_plot->channel(ChannelCurrent).clear();
    }
    m_plot->scheduleRefresh();
}

void TDisplayPlotForm::ImageOpenClick()
{
    // Loading adds to what the channels hold.
    m_toolbar->openPlotFile(TrendPlot::FileLoad::Add);
}

void TDisplayPlotForm::ImageSaveClick()
{
    m_toolbar->savePlotFile();
}

void TDisplayPlotForm::iPlotPowerClickChannel(int index)
{
    const int channel = index >= ChannelCurrent && index <= ChannelResistance ? index : int(ChannelPower);
    m_plot->cursors().attach(PlotCursors::XYValue, channel);
}

void TDisplayPlotForm::CheckRadioBoxCurveVoltageClick()
{
    if (m_source == DisplayPlotSource::VoltageResistancePower)
        m_plot->setChannelShown(ChannelVoltage, m_checkVoltage->isChecked());
}

void TDisplayPlotForm::CheckRadioBoxCurveResistanceClick()
{
    if (m_source == DisplayPlotSource::VoltageResistancePower)
        m_plot->setChannelShown(ChannelResistance, m_checkResistance->isChecked());
}

void TDisplayPlotForm::CheckRadioBoxCurvePowerClick()
{
    if (m_source == DisplayPlotSource::VoltageResistancePower)
        m_plot->setChannelShown(ChannelPower, m_checkPower->isChecked());
}

void TDisplayPlotForm::ButtonCancelClick()
{
    close();
}
