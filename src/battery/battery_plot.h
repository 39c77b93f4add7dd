#pragma once
// The battery window's capacity plot, iPlotBattery: voltage ("Channel V", left axis) and current
// ("Channel C", right axis) against the discharged capacity, with the plot window's picture toolbar.
//
// The readings of a test go to a sample store keyed by the capacity, so a test of days costs 24
// bytes a reading and a redraw reads a few points per pixel column. While the plot follows the test
// it rescales: the capacity axis from 0 to the largest capacity, each value axis from 5 % of its
// channel's largest value below zero, 1.15 (voltage) or 1.2 (current) of it wide. A zoom or scroll
// by the operator holds the view until Resume Tracking.

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class Dialogs;
class PlotToolbar;
class QWidget;
class SampleStore;
class TrendPlot;

class BatteryPlot : public QObject
{
    Q_OBJECT

public:
    enum Channel { ChannelV = 0, ChannelC = 1 };

    // The plot and the toolbar's pictures are children of `window`, the pictures in a row from
    // `toolbarOrigin`. `testRunning` tells whether a test owns the plot (no file is opened then).
    BatteryPlot(Dialogs &dialogs, QWidget *window, QPoint toolbarOrigin, std::function<bool()> testRunning);
    ~BatteryPlot() override;

    TrendPlot &plot() const { return *m_plot; }
    PlotToolbar &toolbar() const { return *m_toolbar; }

    void setLanguage(int language);

    // A new test: both channels empty, the previous readings let go, the plot following the test.
    void startTest();
    // One reading of the running test.
    void addReading(double capacity, double voltage, double current);

    // The toolbar's buttons whose meaning is this plot's, and the plot's own events.
    void ImageClearClick();
    void ImageOpenClick();
    void ImageSaveClick();
    void iPlotBatteryClickChannel(int index);
    void iPlotBatteryMouseMove();

private:
    void rescale();
    void newStore();

    std::function<bool()> m_testRunning;
    TrendPlot *m_plot = nullptr;
    PlotToolbar *m_toolbar = nullptr;
    std::shared_ptr<SampleStore> m_samples;
};
