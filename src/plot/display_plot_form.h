#pragma once
// TDisplayPlotForm: the enlarged view of the front panel's trend plots. Created hidden at start-up and
// kept for the life of the program; its four channels (current, voltage, resistance, power) receive
// every measurement whether the window is shown or not, and keep all points until cleared. Shown
// modally from either front-panel plot, it shows the current channel alone or the other three,
// depending on DisplayPlotSource. Its picture buttons drive cursors, zoom and scroll, clearing,
// printing, picture export and plot files (*.plt).

#include "plot/display_plot_source.h"

#include <QDialog>

#include <functional>
#include <memory>

class Dialogs;
class QCheckBox;
class QFrame;
class QPrinter;
class PlotToolbar;
class QPushButton;
class SampleStore;
class TrendPlot;
struct DisplayPlotTexts;

class TDisplayPlotForm : public QDialog
{
    Q_OBJECT

public:
    enum Channel {
        ChannelCurrent = 0,
        ChannelVoltage = 1,
        ChannelResistance = 2,
        ChannelPower = 3,
        ChannelCount
    };
    static constexpr int kDesignWidth = 1014;
    static constexpr int kDesignHeight = 702;

    // `language`: 0 Chinese, 1 English. The time axis starts now. The window keeps its samples in
    // `samples`, the run's store it shares with the front panel, or in a store of its own.
    TDisplayPlotForm(Dialogs &dialogs, int language, QWidget *parent = nullptr);
    TDisplayPlotForm(Dialogs &dialogs, int language, std::shared_ptr<SampleStore> samples,
                     QWidget *parent = nullptr);
    ~TDisplayPlotForm() override;

    void setDisplayPlotSource(DisplayPlotSource source) { m_source = source; }
    DisplayPlotSource displayPlotSource() const { return m_source; }

    void ChangeLanguage(int language);
    int language() const { return m_language; }

    TrendPlot &plot() { return *m_plot; }
    const std::shared_ptr<SampleStore> &samples() const { return m_samples; }

    // Adds the file's points to the channels; the file is read completely first, so a refused file
    // adds nothing. False with the reason in `error`.
    bool loadPlotFile(const QString &path, QString *error = nullptr);
    // Writes all four channels, hidden ones included, in channel order.
    bool savePlotFile(const QString &path, QString *error = nullptr);

    // Asks the operator for a printer; true to print. The default opens the print dialog.
    using PrinterChooser = std::function<bool(QPrinter &)>;
    void setPrinterChooser(PrinterChooser chooser);
    PlotToolbar &toolbar() { return *m_toolbar; }

public slots:
    // One measurement, in the order the link reports it, into the store; its time is now. Every plot
    // reading the store sees it.
    void addMeasurement(double voltage, double current, double resistance, double power);
    // The same with an explicit time in seconds since the window's creation, kept to the millisecond
    // (an earlier time than the newest sample's is taken as the newest; a non-finite one is dropped).
    void addSample(double seconds, double voltage, double current, double resistance, double power);

protected:
    void showEvent(QShowEvent *event) override;     // FormShow
    void resizeEvent(QResizeEvent *event) override; // FormResize
    void paintEvent(QPaintEvent *event) override;

private:
    void samplesAdded();
    void setUpChannels();
    // Places the plot, the Cancel panel and the check boxes as fractions of the client area.
    void layOut();

    // The toolbar's buttons whose meaning is this window's.
    void ImageClearClick();
    void ImageOpenClick();
    void ImageSaveClick();
    void iPlotPowerClickChannel(int index);
    void CheckRadioBoxCurveVoltageClick();
    void CheckRadioBoxCurveResistanceClick();
    void CheckRadioBoxCurvePowerClick();
    void ButtonCancelClick();

    int m_language = 0;
    DisplayPlotSource m_source = DisplayPlotSource::Current;
    std::shared_ptr<SampleStore> m_samples;
    qint64 m_originMs = 0; // the store's time at the window's creation

    TrendPlot *m_plot = nullptr;
    PlotToolbar *m_toolbar = nullptr;

    QCheckBox *m_checkVoltage = nullptr;
    QCheckBox *m_checkResistance = nullptr;
    QCheckBox *m_checkPower = nullptr;
    QFrame *m_panelCancel = nullptr;
    QPushButton *m_buttonCancel = nullptr;
};
