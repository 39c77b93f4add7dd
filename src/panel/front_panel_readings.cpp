// The live displays and the two trend plots of the front panel, with their context menus.

#include "panel/front_panel.h"

#include "link/load_state.h"
#include "panel/panel_texts.h"
#include "plot/display_plot_form.h"
#include "plot/stats_legend.h"
#include "plot/trend_plot.h"
#include "samples/sample_store.h"
#include "widgets/seven_segment_display.h"

#include <QMenu>

namespace {
constexpr int kPanelPlotRefreshMs = 100;
} // namespace

TrendPlot *FrontPanel::makeTrendPlot(QWidget *parent, const QString &name, bool vrp)
{
    auto *plot = new TrendPlot(parent);
    plot->setObjectName(name);
    plot->setBackground(QColor(0x26, 0x2d, 0x36)); // the front panel's plate
    // Both plots read the run's store; their time runs from its first sample.
    if (vrp) {
        plot->addChannel(QStringLiteral("Channel 1"), QColor(0xff, 0xd2, 0x4a))
            .setSource(m_samples, SampleStore::Voltage, std::nullopt);
        plot->addChannel(QStringLiteral("Channel 2"), QColor(0x4a, 0xc8, 0xff))
            .setSource(m_samples, SampleStore::Resistance, std::nullopt);
        plot->addChannel(QStringLiteral("Channel 3"), QColor(0xff, 0x6a, 0x6a))
            .setSource(m_samples, SampleStore::Power, std::nullopt);
        plot->setValueTracking(-5, 155);
    } else {
        plot->addChannel(QStringLiteral("Channel 1"), QColor(0x6a, 0xff, 0x8a))
            .setSource(m_samples, SampleStore::Current, std::nullopt);
        plot->setValueTracking(-1, 7);
    }
    plot->setTimeTracking(0, 100);
    // A 100 s window moves by about a pixel every quarter of a second on the panel: ten redraws a
    // second scroll it as smoothly as more, at a third of the painting.
    plot->setRefreshInterval(kPanelPlotRefreshMs);
    // The front panel shows no statistics: the plot window does.
    plot->plotLayout()->take(&plot->statsLegend());
    plot->plotLayout()->simplify();
    // The loaded-file graphs never show here; the V/R/P plot lists its three channels.
    for (int i = 0; i < plot->graphCount(); ++i)
        plot->graph(i)->removeFromLegend();
    if (vrp) {
        for (int c = 0; c < plot->channelCount(); ++c)
            plot->graph(2 * c)->addToLegend();
        plot->legend->setVisible(true);
        plot->legend->setBrush(QColor(0, 0, 0, 160));
        plot->legend->setTextColor(QColor(0xd8, 0xe2, 0xec));
        plot->legend->setBorderPen(QPen(QColor(0x55, 0x61, 0x6f)));
        plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    }
    // Mouse control of the axes inside the data view is off: the context menu drives them.
    plot->setInteractions(QCP::Interactions());
    return plot;
}

void FrontPanel::buildPlotMenu(TrendPlot *plot, const QString &menuName, const std::function<void()> &display)
{
    auto *menu = new QMenu(plot);
    menu->setObjectName(menuName);
    const char *const entries[] = {"Resume", "ZoomToFit", "ZoomIn", "ZoomOut", "DisplayPlot"};
    const std::function<void()> actions[] = {[plot] { plot->resumeTracking(); },
                                             [plot] { plot->zoomToFit(); }, [plot] { plot->zoomIn(); },
                                             [plot] { plot->zoomOut(); }, display};
    for (int i = 0; i < 5; ++i) {
        if (i == 2 || i == 4)
            menu->addSeparator();
        QAction *action = menu->addAction(QString());
        action->setObjectName(menuName + QLatin1String(entries[i]));
        m_plotMenuActions[plot == m_plotCurrent ? 0 : 1][i] = action;
        connect(action, &QAction::triggered, this, actions[i]);
    }
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, menu,
            [plot, menu](const QPoint &at) { menu->popup(plot->mapToGlobal(at)); });
}

void FrontPanel::applyPlotTexts(int language)
{
    const PanelTexts &t = panelTexts(language);
    const struct
    {
        TrendPlot *plot;
        QString title;
    } plots[] = {{m_plotCurrent, t.plotCurrentTitle}, {m_plotVRP, t.plotVRPTitle}};
    for (int p = 0; p < 2; ++p) {
        plots[p].plot->setTitle(plots[p].title);
        plots[p].plot->xAxis->setLabel(t.timeAxis);
        plots[p].plot->yAxis->setLabel(t.valueAxis);
        for (int i = 0; i < 5; ++i)
            m_plotMenuActions[p][i]->setText(t.menu[i]);
    }
    m_plotCurrent->channel(0).setTitle(t.currentChannel);
    for (int c = 0; c < 3; ++c)
        m_plotVRP->channel(c).setTitle(t.vrpChannels[c]);
    m_plotCurrent->scheduleRefresh();
    m_plotVRP->scheduleRefresh();
}

void FrontPanel::showReadings(double v, double i, double r, double p)
{
    m_readingsShown = true;
    const double readings[4] = {v, i, r, p};
    for (int m = 0; m < 4; ++m)
        m_modeDisplays[m]->setValue(readings[m]);
    const int mode = operationMode();
    if (mode >= ModeCV && mode <= ModeCW)
        m_realValue->setValue(readings[mode - 1]);

    // One sample in the run's store serves the plot window and both trend plots here.
    m_plotWindow->addMeasurement(v, i, r, p);
    m_plotCurrent->scheduleRefresh();
    m_plotVRP->scheduleRefresh();
}

void FrontPanel::setReadingsStale(bool stale)
{
    m_readingsStale = stale;
    for (SevenSegmentDisplay *display : m_modeDisplays)
        display->setStale(stale);
    m_realValue->setStale(stale);
}
