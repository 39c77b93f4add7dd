/*
 * Builds and drives the battery capacity plot: a TrendPlot with a voltage channel and a current
 * channel, both drawing from one shared SampleStore keyed by capacity, and a PlotToolbar whose
 * clear, open and save pictures call back into this object. startTest() empties the channels and
 * puts in a new store, and addReading() appends to the current store and asks for a redraw. The
 * plot's tracker calls rescale(), which fits all three axes from the channels' own statistics. The
 * testRunning callback keeps file loading away while a test owns the plot.
 */
#include "battery/battery_plot.h"

#include "common/language.h"
#include "common/texts.h"
#include "plot/display_plot_texts.h"
#include "plot/plot_channel.h"
#include "plot/plot_cursors.h"
#include "plot/plot_toolbar.h"
#include "plot/stats_legend.h"
#include "plot/trend_plot.h"
#include "samples/sample_store.h"

#include <algorithm>
#include <cmath>

namespace {
const QColor kVoltageColour(0x4f, 0xc3, 0xf7);
// The value axes before there is anything to scale them to.
const QCPRange kVoltageDesign(-2, -2 + 155);
// The design ranges work out to -2 .. 153 for voltage and -1 .. 31 for current.
const QCPRange kCurrentDesign(-1, -1 + 32);
// The store keys its samples by the capacity in whole nano-ampere-hours.
constexpr double kStoreUnitsPerAh = SampleStore::kNanoAmpereHoursPerAh;
} // namespace

BatteryPlot::BatteryPlot(Dialogs &dialogs, QWidget *window, QPoint toolbarOrigin,
                         std::function<bool()> testRunning)
    : QObject(window), m_testRunning(std::move(testRunning))
{
    m_plot = new TrendPlot(window);
    m_plot->setObjectName(QStringLiteral("iPlotBattery"));
    m_plot->addChannel(QStringLiteral("Channel V"), kVoltageColour, m_plot->yAxis);
    m_plot->addChannel(QStringLiteral("Channel C"), Qt::yellow, m_plot->yAxis2);
    // newStore() gives a source to both ChannelV and ChannelC, so it must come after both channels
    // are added.
    newStore();
    m_plot->yAxis->setObjectName(QStringLiteral("Voltage"));
    m_plot->yAxis2->setObjectName(QStringLiteral("Current"));
    m_plot->xAxis->setRange(0, 1);
    m_plot->yAxis->setRange(kVoltageDesign);
    m_plot->yAxis2->setRange(kCurrentDesign);
    // The tracker lets rescale() fit the axes while the plot follows the data.
    m_plot->setTracker([this] { rescale(); });
    m_plot->statsLegend().setDecimals(4);
    m_plot->cursors().setDecimals(5, 4);
    // Every cursor starts on the voltage channel; a click on a channel later moves only the DeltaY
    // and XYValue cursors.
    for (int c = 0; c < PlotCursors::CursorCount; ++c)
        m_plot->cursors().attach(PlotCursors::Cursor(c), ChannelV);
    connect(m_plot, &TrendPlot::channelClicked, this, &BatteryPlot::iPlotBatteryClickChannel);
    connect(m_plot, &QCustomPlot::mouseMove, this, &BatteryPlot::iPlotBatteryMouseMove);

    // The three callbacks are given in the order clear, open, save.
    m_toolbar = new PlotToolbar(
        *m_plot, dialogs, window, toolbarOrigin,
        {[this] { ImageClearClick(); }, [this] { ImageOpenClick(); }, [this] { ImageSaveClick(); }});
}

BatteryPlot::~BatteryPlot() = default;

void BatteryPlot::setLanguage(int language)
{
    m_plot->setTitle(TextsIn(language).translate("BatteryPlot", "Battery Capacity Plot"));
    m_plot->xAxis->setLabel(TextsIn(language).translate("BatteryPlot", "Capacity(AH)"));
    m_plot->yAxis->setLabel(TextsIn(language).translate("BatteryPlot", "Voltage Value (V)"));
    m_plot->yAxis2->setLabel(TextsIn(language).translate("BatteryPlot", "Current Value (A)"));
    m_plot->channel(ChannelV).setTitle(TextsIn(language).translate("BatteryPlot", "Voltage(V)"));
    m_plot->channel(ChannelC).setTitle(TextsIn(language).translate("BatteryPlot", "Current(A)"));
    const DisplayPlotTexts &t = displayPlotTexts(language);
    m_plot->statsLegend().setCaptions({t.legendTitle, t.legendValue, t.legendMax, t.legendMin, t.legendMean});
    m_toolbar->setLanguage(language);
    m_plot->scheduleRefresh();
}

void BatteryPlot::startTest()
{
    m_plot->channel(ChannelV).clear();
    m_plot->channel(ChannelC).clear();
    newStore();
    // Setting the lower bound to 0 and resuming tracking undo any zoom or scroll the operator left
    // over from the previous test.
    m_plot->xAxis->setRangeLower(0);
    m_plot->resumeTracking();
}

void BatteryPlot::addReading(double capacity, double voltage, double current)
{
    // The store keys samples in whole nano-ampere-hours, so the capacity in Ah is scaled, then
    // rounded to the nearest key by llround below.
    const double key = capacity * kStoreUnitsPerAh;
    // A NaN, an infinity, or a key at or beyond 9e18 would not fit the 64-bit integer that llround
    // returns; such a reading is dropped without any notice.
    if (!std::isfinite(key) || std::abs(key) >= 9e18)
        return;
    // Only the voltage and current columns are filled; value initialisation leaves the other
    // columns at zero.
    std::array<double, SampleStore::ColumnCount> values{};
    values[SampleStore::Voltage] = voltage;
    values[SampleStore::Current] = current;
    m_samples->append(std::llround(key), values);
    m_plot->scheduleRefresh();
}

void BatteryPlot::newStore()
{
    m_samples = std::make_shared<SampleStore>(SampleStore::KeyUnit::NanoAmpereHours);
    // Each channel reads its own column of the same store, with keys divided back by
    // kStoreUnitsPerAh so the capacity axis shows Ah.
    m_plot->channel(ChannelV).setSource(m_samples, SampleStore::Voltage, 0, kStoreUnitsPerAh);
    m_plot->channel(ChannelC).setSource(m_samples, SampleStore::Current, 0, kStoreUnitsPerAh);
}

void BatteryPlot::rescale()
{
    // From the channels' running figures, so a redraw costs the same after 48 hours as after a minute.
    // A channel without values leaves its axis at its design range.
    auto valueRange = [](const PlotChannel &channel, double headroom, const QCPRange &design) {
        const PlotChannel::Statistics s = channel.statistics();
        if (s.count == 0)
            return design;
        // A loaded file may hold values no axis reaches; those scale the axis as far as it goes.
        const double largest = std::min(s.max, PlotChannel::drawableLimit() / 2);
        const double lower = -0.05 * largest;
        // A voltage maximum of 12 gives a lower bound of -0.6 and a width of 1.15 × 12 = 13.8, so
        // the range is -0.6 .. 13.2. A maximum of 0 gives a width of 1 instead.
        return QCPRange(lower, lower + (largest > 0 ? headroom * largest : 1.0));
    };
    const PlotChannel &v = m_plot->channel(ChannelV);
    const PlotChannel &c = m_plot->channel(ChannelC);
    m_plot->yAxis->setRange(valueRange(v, 1.15, kVoltageDesign));
    m_plot->yAxis2->setRange(valueRange(c, 1.2, kCurrentDesign));
    double first = 0;
    double largest = 0;
    // The current channel is asked only when the voltage channel has no range; when neither has
    // one, largest is 0.
    if (!v.timeRange(first, largest) && !c.timeRange(first, largest))
        largest = 0;
    // With data, the axis runs from 0 to the largest capacity, capped at drawableLimit; without
    // data it runs from 0 to 1.
    m_plot->xAxis->setRange(0, largest > 0 ? std::min(largest, PlotChannel::drawableLimit()) : 1.0);
}

void BatteryPlot::ImageClearClick()
{
    // Only the channels are emptied; m_samples stays the same store, and addReading keeps
    // appending to it.
    m_plot->channel(ChannelV).clear();
    m_plot->channel(ChannelC).clear();
    m_plot->scheduleRefresh();
}

void BatteryPlot::ImageOpenClick()
{
    // A running test owns the plot.
    if (m_testRunning && m_testRunning())
        return;
    // The file replaces both channels once it has been read whole; then the plot scales to it.
    m_toolbar->openPlotFile(
        TrendPlot::FileLoad::Replace,
        [this] {
            m_plot->xAxis->setRangeLower(0);
            m_plot->resumeTracking();
        },
        [this] {
            // A test started while the file was being read.
            return m_testRunning && m_testRunning()
                       ? TextsIn(m_toolbar->language()).translate("BatteryPlot", "a test is running")
                       : QString();
        });
}

void BatteryPlot::ImageSaveClick()
{
    m_toolbar->savePlotFile();
}

void BatteryPlot::iPlotBatteryClickChannel(int index)
{
    // Clicks on anything other than the two channels are ignored.
    if (index != ChannelV && index != ChannelC)
        return;
    m_plot->cursors().attach(PlotCursors::DeltaY, index);
    m_plot->cursors().attach(PlotCursors::XYValue, index);
}

// A scroll or zoom that moves the capacity axis below zero is pulled back, so the axis starts at
// 0.
void BatteryPlot::iPlotBatteryMouseMove()
{
    // No capacity below zero.
    if (m_plot->xAxis->range().lower < 0)
        m_plot->xAxis->setRangeLower(0);
}
