// The plot window: channel set-up per source, the sample feed while hidden, legend figures, clearing,
// the picture buttons, pictures, printing, plot files through the dialogs, and both languages.

#include "common/dialogs.h"
#include "plot/display_plot_form.h"
#include "plot/plot_cursors.h"
#include "plot/plot_file.h"
#include "plot/stats_legend.h"
#include "plot/trend_plot.h"

#include "person_click.h"
#include "work/long_work.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Short names for the four channel indexes. They serve as expected selections and cursor channels,
// and as positions in the per-channel lists that shownChannels and pointCounts build.
constexpr int kC = TDisplayPlotForm::ChannelCurrent;
constexpr int kV = TDisplayPlotForm::ChannelVoltage;
constexpr int kR = TDisplayPlotForm::ChannelResistance;
constexpr int kP = TDisplayPlotForm::ChannelPower;

// One flag per channel, by index from 0 to ChannelCount - 1. The literal lists it is compared with
// are therefore written in channel-index order: current, voltage, resistance, power.
QList<bool> shownChannels(TDisplayPlotForm &form)
{
    QList<bool> shown;
    for (int c = 0; c < TDisplayPlotForm::ChannelCount; ++c)
        shown.append(form.plot().channel(c).isShown());
    return shown;
}

// Points per channel, in channel-index order. Gap points count too: a sample whose voltage is NaN
// still adds one point to the voltage channel.
QList<qsizetype> pointCounts(TDisplayPlotForm &form)
{
    QList<qsizetype> counts;
    for (int c = 0; c < TDisplayPlotForm::ChannelCount; ++c)
        counts.append(form.plot().channel(c).pointCount());
    return counts;
}

// Three samples at 0, 1, 2 s: currents 1, 2, 6; voltage 12; resistance 12/I; power 12*I.
void feedThreeSamples(TDisplayPlotForm &form)
{
    // Worked figures: resistance is 12, 6, 2 and power is 12, 24, 72. So resistance has mean
    // (12+6+2)/3 = 6.6667 and power has mean 36, the numbers the legend test expects.
    for (const auto &[t, i] : {std::pair{0.0, 1.0}, {1.0, 2.0}, {2.0, 6.0}})
        form.addSample(t, 12.0, i, 12.0 / i, 12.0 * i);
}

void showAndWait(TDisplayPlotForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Uses the widget's own hidden flag rather than isVisible, so the answer does not depend on the
// window being shown. A name with no widget behind it also counts as not shown.
bool shownImage(TDisplayPlotForm &form, const QString &name)
{
    auto *image = form.findChild<QWidget *>(name);
    return image && !image->isHidden();
}

// Clicks a named button that must exist and must not be hidden. It then waits up to 20 s until the
// form has no long work running, so each check after it sees a finished file read or write.
void click(TDisplayPlotForm &form, const QString &name)
{
    auto *button = form.findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(!button->isHidden(), qPrintable(name + QStringLiteral(" is hidden")));
    QTest::mouseClick(button, Qt::LeftButton);
    // A plot file is read or written on a worker: its end is what the tests look at.
    QVERIFY(QTest::qWaitFor([&form] { return work::LongWork::running(&form) == nullptr; }, 20000));
}

} // namespace

class TestDisplayPlotForm : public QObject
{
    Q_OBJECT

private slots:
    void setsUpChannelsBySource_data();
    void setsUpChannelsBySource();
    void checkBoxesShowAndHideTheirChannel();
    void clickedChannelTakesTheXYCursor();
    void samplesReachTheHiddenWindow();
    void legendShowsRunningFigures();
    void clearEmptiesTheChannelsOfTheSource_data();
    void clearEmptiesTheChannelsOfTheSource();
    void imagePairsSwapAndDriveThePlot();
    void cursorsReadTheView();
    void trackingFollowsDataUntilTheOperatorZooms();
    void savesPicture_data();
    void savesPicture();
    void printsThroughTheChosenPrinter();
    void plotFilesThroughTheDialogs();
    void cancelledSaveLeavesTheEarlierFile();
    void refusedPlotFileLeavesThePlotAlone();
    void loadedFileSavesBackByteForByte();
    void extremeValuesKeepTheLegendAndAutoScale();
    void texts_data();
    void texts();
};

// Source 0 is the current plot and source 1 the voltage/resistance/power plot, as
// DisplayPlotSource(int) takes them. The box flags are ignored for source 0.
void TestDisplayPlotForm::setsUpChannelsBySource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QList<bool>>("boxes"); // voltage, resistance, power
    QTest::addColumn<QList<bool>>("shown"); // C, V, R, P
    QTest::addColumn<int>("selected");

    QTest::newRow("current plot") << 0 << QList<bool>{true, true, true}
                                  << QList<bool>{true, false, false, false} << kC;
    QTest::newRow("current plot ignores the boxes")
        << 0 << QList<bool>{false, false, true} << QList<bool>{true, false, false, false} << kC;
    QTest::newRow("V/R/P, all boxes")
        << 1 << QList<bool>{true, true, true} << QList<bool>{false, true, true, true} << kV;
    QTest::newRow("V/R/P, no voltage: resistance selected")
        << 1 << QList<bool>{false, true, true} << QList<bool>{false, false, true, true} << kR;
    QTest::newRow("V/R/P, power only")
        << 1 << QList<bool>{false, false, true} << QList<bool>{false, false, false, true} << kP;
    // Nothing checked: nothing shown, and the selection of the previous showing (current) stays.
    QTest::newRow("V/R/P, no box") << 1 << QList<bool>{false, false, false}
                                   << QList<bool>{false, false, false, false} << kC;
}

// The form is shown once from its start source and hidden again. Then the boxes and the source
// change while it is hidden, and the second showing applies them. This is the path on which the
// "no box" row keeps the earlier current selection.
void TestDisplayPlotForm::setsUpChannelsBySource()
{
    QFETCH(int, source);
    QFETCH(QList<bool>, boxes);
    QFETCH(QList<bool>, shown);
    QFETCH(int, selected);

    ScriptedDialogs dialogs;
    // The second argument is the language; 1 gives the English texts, as texts_data shows.
    TDisplayPlotForm form(dialogs, 1);
    // A first showing from the current plot, as after start-up.
    showAndWait(form);
    form.hide();

    const QStringList boxNames{"CheckRadioBoxCurveVoltage", "CheckRadioBoxCurveResistance",
                               "CheckRadioBoxCurvePower"};
    for (int i = 0; i < 3; ++i)
        form.findChild<QCheckBox *>(boxNames[i])->setChecked(boxes[i]);
    form.setDisplayPlotSource(DisplayPlotSource(source));
    showAndWait(form);

    // The three check boxes are visible only on the voltage/resistance/power plot.
    for (const QString &name : boxNames)
        QCOMPARE(form.findChild<QCheckBox *>(name)->isVisible(), source == 1);
    QCOMPARE(shownChannels(form), shown);
    QCOMPARE(form.plot().selectedChannel(), selected);
    // The X-Y cursor follows the selected channel.
    QCOMPARE(form.plot().cursors().attachedChannel(PlotCursors::XYValue), selected);
    QCOMPARE(form.plot().title(),
             source == 1 ? QStringLiteral("Voltage/Resistance/Power") : QStringLiteral("Current(A)"));
}

// A real mouse click toggles the resistance box. Unchecking it hides the channel and empties its
// legend row, name included. Checking it again brings back both the channel and the row, headed by
// the channel name.
void TestDisplayPlotForm::checkBoxesShowAndHideTheirChannel()
{
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    form.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    feedThreeSamples(form);
    showAndWait(form);

    auto *resistance = form.findChild<QCheckBox *>(QStringLiteral("CheckRadioBoxCurveResistance"));
    QTest::mouseClick(resistance, Qt::LeftButton);
    QVERIFY(!resistance->isChecked());
    QCOMPARE(shownChannels(form), (QList<bool>{false, true, false, true}));
    QVERIFY(form.plot().statsLegend().rowTexts(kR).isEmpty());
    QTest::mouseClick(resistance, Qt::LeftButton);
    QCOMPARE(shownChannels(form), (QList<bool>{false, true, true, true}));
    QCOMPARE(form.plot().statsLegend().rowTexts(kR).value(0), QStringLiteral("Resistance(Oh)"));
}

// channelClicked is emitted directly, without showing the form. An index past the last channel, 7
// here, ends on the power channel.
void TestDisplayPlotForm::clickedChannelTakesTheXYCursor()
{
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    const QList<std::pair<int, int>> cases{{0, kC}, {1, kV}, {2, kR}, {3, kP}, {7, kP}};
    for (const auto &[clicked, attached] : cases) {
        emit form.plot().channelClicked(clicked);
        QCOMPARE(form.plot().cursors().attachedChannel(PlotCursors::XYValue), attached);
    }
}

void TestDisplayPlotForm::samplesReachTheHiddenWindow()
{
    ScriptedDialogs dialogs;
    // Language 0, and never shown: samples are still taken while the window is hidden.
    TDisplayPlotForm form(dialogs, 0);
    QVERIFY(form.isHidden());
    // addMeasurement carries no time, so the form stamps each reading itself. The checks therefore
    // look at the time range only for its order, not for exact values.
    form.addMeasurement(12.0, 2.0, 6.0, 24.0);
    form.addMeasurement(12.5, 2.5, 5.0, 31.25);
    QCOMPARE(pointCounts(form), (QList<qsizetype>{2, 2, 2, 2}));
    // Each reading goes to its own channel, in the link's order voltage, current, resistance, power.
    QCOMPARE(form.plot().channel(kC).statistics().last, 2.5);
    QCOMPARE(form.plot().channel(kV).statistics().last, 12.5);
    QCOMPARE(form.plot().channel(kR).statistics().last, 5.0);
    QCOMPARE(form.plot().channel(kP).statistics().last, 31.25);
    double first = 0;
    double last = 0;
    QVERIFY(form.plot().channel(kC).timeRange(first, last));
    QVERIFY(first >= 0 && last >= first);

    // A reading that is not a number becomes a gap and leaves the figures alone.
    form.addSample(last + 1, qQNaN(), 3.0, qInf(), 36.0);
    // The NaN voltage and the infinite resistance each still add a point, so every count goes from
    // 2 to 3. The voltage statistics still count 2 values, with maximum 12.5, and the resistance
    // minimum stays 5.
    QCOMPARE(pointCounts(form), (QList<qsizetype>{3, 3, 3, 3}));
    QCOMPARE(form.plot().channel(kV).statistics().count, 2);
    QCOMPARE(form.plot().channel(kV).statistics().max, 12.5);
    QCOMPARE(form.plot().channel(kR).statistics().min, 5.0);
}

// The voltage/resistance/power source hides current. Its legend row is empty, while the other
// three rows give name, last, maximum, minimum and mean.
void TestDisplayPlotForm::legendShowsRunningFigures()
{
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    form.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    feedThreeSamples(form);
    showAndWait(form);

    const StatsLegend &legend = form.plot().statsLegend();
    // Value, maximum, minimum, mean with four decimals; the hidden current channel is not listed.
    QVERIFY(legend.rowTexts(kC).isEmpty());
    QCOMPARE(legend.rowTexts(kV), (QStringList{"Voltage(V)", "12.0000", "12.0000", "12.0000", "12.0000"}));
    // Resistance 12, 6, 2: last 2, max 12, min 2, mean 20/3 = 6.6667.
    QCOMPARE(legend.rowTexts(kR), (QStringList{"Resistance(Oh)", "2.0000", "12.0000", "2.0000", "6.6667"}));
    // Power 12, 24, 72: last 72, max 72, min 12, mean 108/3 = 36.
    QCOMPARE(legend.rowTexts(kP), (QStringList{"Power(W)", "72.0000", "72.0000", "12.0000", "36.0000"}));
}

// Clear empties only the channels of the plot's source. The current plot clears current alone; the
// voltage/resistance/power plot clears the other three and leaves current at 3.
void TestDisplayPlotForm::clearEmptiesTheChannelsOfTheSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QList<qsizetype>>("counts");
    QTest::newRow("current plot") << 0 << QList<qsizetype>{0, 3, 3, 3};
    QTest::newRow("V/R/P plot") << 1 << QList<qsizetype>{3, 0, 0, 0};
}

void TestDisplayPlotForm::clearEmptiesTheChannelsOfTheSource()
{
    QFETCH(int, source);
    QFETCH(QList<qsizetype>, counts);
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    form.setDisplayPlotSource(DisplayPlotSource(source));
    // Currents 1, 2, 3 at voltage 12, so resistance 12, 6, 4 and power 12, 24, 36.
    for (int i = 1; i <= 3; ++i)
        form.addMeasurement(12, i, 12.0 / i, 12.0 * i);
    const int cleared = source == 1 ? kV : kC;
    double first = 0;
    double lastBefore = 0;
    QVERIFY(form.plot().channel(cleared).timeRange(first, lastBefore));
    showAndWait(form);

    click(form, QStringLiteral("ImageClear"));
    QCOMPARE(pointCounts(form), counts);
    QCOMPARE(form.plot().channel(cleared).statistics().count, 0);
    // After clearing, the cleared channel's legend row keeps its name (element 0), but every
    // figure after it is empty.
    QVERIFY(form.plot().statsLegend().rowTexts(cleared).mid(1).join(QString()).isEmpty());

    // The time scale is not restarted: a new point lands after the old ones.
    form.addMeasurement(12, 1, 12, 12);
    double last = 0;
    QVERIFY(form.plot().channel(cleared).timeRange(first, last));
    QCOMPARE(form.plot().channel(cleared).pointCount(), 1);
    QVERIFY(first > lastBefore);
}

// Each function has an off picture and an ON picture, and exactly one of the pair is shown at a
// time. The axes pair works crosswise: in zoom mode ImageipamZoomON and ImageipamScroll show, and
// range dragging is off.
void TestDisplayPlotForm::imagePairsSwapAndDriveThePlot()
{
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    showAndWait(form);
    TrendPlot &plot = form.plot();

    // As created: cursors off, box zoom off, axes in scroll mode.
    for (const char *name : {"ImageCursorY", "ImageCursorX", "ImageCursorXY", "ImageZoomBox", "ImageipamZoom",
                             "ImageipamScrollON"})
        QVERIFY2(shownImage(form, QString::fromLatin1(name)), name);
    for (const char *name : {"ImageCursorYON", "ImageCursorXON", "ImageCursorXYON", "ImageZoomBoxON",
                             "ImageipamScroll", "ImageipamZoomON"})
        QVERIFY2(!shownImage(form, QString::fromLatin1(name)), name);

    const QList<std::pair<QString, PlotCursors::Cursor>> cursors{{"ImageCursorY", PlotCursors::DeltaY},
                                                                 {"ImageCursorX", PlotCursors::DeltaX},
                                                                 {"ImageCursorXY", PlotCursors::XYValue}};
    for (const auto &[image, cursor] : cursors) {
        const QString on = image + QStringLiteral("ON");
        click(form, image);
        QVERIFY(plot.cursors().isVisible(cursor));
        QVERIFY(!shownImage(form, image) && shownImage(form, on));
        click(form, on);
        QVERIFY(!plot.cursors().isVisible(cursor));
        QVERIFY(shownImage(form, image) && !shownImage(form, on));
    }

    click(form, QStringLiteral("ImageZoomBox"));
    QVERIFY(plot.boxZoom());
    QCOMPARE(plot.selectionRectMode(), QCP::srmZoom);
    QVERIFY(!shownImage(form, QStringLiteral("ImageZoomBox")) &&
            shownImage(form, QStringLiteral("ImageZoomBoxON")));
    click(form, QStringLiteral("ImageZoomBoxON"));
    QVERIFY(!plot.boxZoom());
    QVERIFY(shownImage(form, QStringLiteral("ImageZoomBox")) &&
            !shownImage(form, QStringLiteral("ImageZoomBoxON")));

    click(form, QStringLiteral("ImageipamZoom"));
    QCOMPARE(plot.axesMode(), TrendPlot::AxesMode::Zoom);
    // Zoom mode turns range dragging off, and scroll mode, checked below, turns it back on.
    QVERIFY(!plot.interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(shownImage(form, QStringLiteral("ImageipamZoomON")) &&
            shownImage(form, QStringLiteral("ImageipamScroll")));
    QVERIFY(!shownImage(form, QStringLiteral("ImageipamZoom")) &&
            !shownImage(form, QStringLiteral("ImageipamScrollON")));
    click(form, QStringLiteral("ImageipamScroll"));
    QCOMPARE(plot.axesMode(), TrendPlot::AxesMode::Scroll);
    QVERIFY(plot.interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(shownImage(form, QStringLiteral("ImageipamScrollON")) &&
            shownImage(form, QStringLiteral("ImageipamZoom")));

    // Cancel hides the window; it is not destroyed and keeps its state.
    click(form, QStringLiteral("ButtonCancel"));
    QVERIFY(form.isHidden());
    QCOMPARE(plot.axesMode(), TrendPlot::AxesMode::Scroll);
}

// Cursor positions are fractions of the view. The gap added at 2.5 s widens the time span to
// 0..2.5. The value span runs from the resistance minimum 2 to the power maximum 72, since current
// is hidden.
void TestDisplayPlotForm::cursorsReadTheView()
{
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    form.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    feedThreeSamples(form);
    form.plot().channel(kR).addNull(2.5);
    showAndWait(form);
    click(form, QStringLiteral("ImageZoomToFit")); // time 0..2.5, values 2..72
    PlotCursors &cursors = form.plot().cursors();

    // X fractions 0.2 and 0.6 of 2.5 s give 0.5 s and 1.5 s, so ΔX is 1.0.
    cursors.setPosition(PlotCursors::DeltaX, 0, 0.2);
    cursors.setPosition(PlotCursors::DeltaX, 1, 0.6);
    QCOMPARE(cursors.readout(PlotCursors::DeltaX), QStringLiteral("X1=0.500  X2=1.500  ΔX=1.000"));
    // Y fractions count from the top: 0.0 reads 72, the top of the view, and 1.0 reads 2, the
    // bottom.
    cursors.setPosition(PlotCursors::DeltaY, 0, 0.0);
    cursors.setPosition(PlotCursors::DeltaY, 1, 1.0);
    QCOMPARE(cursors.readout(PlotCursors::DeltaY), QStringLiteral("Y1=72.0000  Y2=2.0000  ΔY=70.0000"));

    // The X-Y cursor reads the point of its channel nearest to the line, a gap included.
    form.plot().channelClicked(kR);
    // At 1.1 s the nearest resistance point is the one at 1 s, with value 6.
    cursors.setPosition(PlotCursors::XYValue, 0, 0.44); // 1.1 s
    QCOMPARE(cursors.readout(PlotCursors::XYValue), QStringLiteral("Resistance(Oh): X=1.000  Y=6.0000"));
    // At 2.4 s the gap at 2.5 s is 0.1 s away and the point at 2 s is 0.4 s away, so the gap is
    // read and shown as Null.
    cursors.setPosition(PlotCursors::XYValue, 0, 0.96); // 2.4 s
    QCOMPARE(cursors.readout(PlotCursors::XYValue), QStringLiteral("Resistance(Oh): X=2.500  Y=Null"));
}

// The form starts on the current plot. The currents fed in are t/100, so 0 to 2.5, with one jump
// to 300 at t = 251.
void TestDisplayPlotForm::trackingFollowsDataUntilTheOperatorZooms()
{
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    TrendPlot &plot = form.plot();
    showAndWait(form);

    // Before any data: the design ranges.
    QCOMPARE(plot.xAxis->range(), QCPRange(0, 100));
    QCOMPARE(plot.yAxis->range(), QCPRange(-5, 150));

    // 251 samples, t = 0..250. While tracking, the time axis shows the newest 100 s, 150..250. The
    // value axis keeps its design range while the data fit inside it.
    for (int t = 0; t <= 250; ++t)
        form.addSample(t, 10, t / 100.0, 5, 10);
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(plot.xAxis->range(), QCPRange(150, 250)); // the newest 100 s
    QCOMPARE(plot.yAxis->range(), QCPRange(-5, 150));  // the data are still inside the start range

    form.addSample(251, 10, 300, 5, 10);
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    QVERIFY(plot.yAxis->range().contains(300) && plot.yAxis->range().contains(0));

    // Zooming in halves the time span from 100 to 50 and stops tracking. The sample at t = 300
    // afterwards does not move the view, so its upper end stays below 300.
    click(form, QStringLiteral("ImageZoomIn"));
    QVERIFY(!plot.isTracking());
    QCOMPARE(plot.xAxis->range().size(), 50.0);
    form.addSample(300, 10, 1, 5, 10);
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(plot.xAxis->range().size(), 50.0);
    QVERIFY(plot.xAxis->range().upper < 300);

    click(form, QStringLiteral("ImageZoomOut"));
    QCOMPARE(plot.xAxis->range().size(), 100.0);

    // Fit spans all the data: time 0..300, and current from 0 (the sample at t = 0) up to 300.
    click(form, QStringLiteral("ImageZoomToFit"));
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(plot.xAxis->range(), QCPRange(0, 300));
    QCOMPARE(plot.yAxis->range(), QCPRange(0, 300));

    // Resuming turns tracking on again and jumps to the newest 100 s, 200..300.
    click(form, QStringLiteral("ImageResume"));
    QVERIFY(plot.isTracking());
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(plot.xAxis->range(), QCPRange(200, 300));
}

// The format follows the file suffix. A name without a suffix becomes a bitmap unless the PNG
// filter was chosen in the dialog; either way the saved name gets the matching suffix.
void TestDisplayPlotForm::savesPicture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("chosenFilter");
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "plot.png"
                         << ""
                         << "plot.png" << QByteArray("png");
    QTest::newRow("bmp") << "plot.bmp"
                         << ""
                         << "plot.bmp" << QByteArray("bmp");
    QTest::newRow("no suffix is a bitmap") << "plot"
                                           << ""
                                           << "plot.bmp" << QByteArray("bmp");
    QTest::newRow("no suffix, PNG chosen") << "plot"
                                           << "PNG picture (*.png)"
                                           << "plot.png" << QByteArray("png");
}

// The dialog double answers file dialogs from fileAnswers and the chosen filter from
// filterAnswers, and it records every dialog in shown. Its single file answer is used up by the
// first save.
void TestDisplayPlotForm::savesPicture()
{
    QFETCH(QString, fileName);
    QFETCH(QString, chosenFilter);
    QFETCH(QString, savedAs);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(savedAs);
    ScriptedDialogs dialogs;
    dialogs.fileAnswers = {dir.filePath(fileName)};
    if (!chosenFilter.isEmpty())
        dialogs.filterAnswers = {chosenFilter};
    TDisplayPlotForm form(dialogs, 1);
    feedThreeSamples(form);
    showAndWait(form);

    click(form, QStringLiteral("ImageSaveBMP"));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("save"));
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    // The picture has the plot widget's own size.
    QCOMPARE(reader.size(), form.plot().size());

    // Cancelling the dialog writes nothing and reports nothing.
    QFile::remove(path);
    // No file answer is left, so the second save dialog goes unanswered. The dialog is still
    // recorded as shown, hence the count of 2.
    click(form, QStringLiteral("ImageSaveBMP"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialogs.shown.size(), 2);
}

// The printer chooser replaces the print dialog. Returning false prints nothing. The second
// chooser sends the page to a PDF file, which is checked by its opening bytes.
void TestDisplayPlotForm::printsThroughTheChosenPrinter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.pdf"));
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    feedThreeSamples(form);
    showAndWait(form);

    form.setPrinterChooser([](QPrinter &) { return false; });
    click(form, QStringLiteral("ImagePrint"));
    QVERIFY(!QFile::exists(path));

    form.setPrinterChooser([&path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    click(form, QStringLiteral("ImagePrint"));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // Printing goes through no scripted dialog, neither a file dialog nor an error.
    QVERIFY(dialogs.shown.isEmpty());
}

void TestDisplayPlotForm::plotFilesThroughTheDialogs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.plt"));
    ScriptedDialogs dialogs;
    // Language 0, so the save dialog's title and the file's column headers come out in Chinese.
    TDisplayPlotForm form(dialogs, 0);
    form.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    feedThreeSamples(form);
    // The voltage channel gets a Null gap at 3 s and then an Empty gap at 2.5 s, after its three
    // samples.
    form.plot().channel(kV).addNull(3);
    form.plot().channel(kV).addEmpty(2.5);
    showAndWait(form);

    // Saved from the V/R/P view: all four channels, the hidden current channel included, in order;
    // a name typed without the extension gets it, so the open dialog lists the file.
    dialogs.fileAnswers = {dir.filePath(QStringLiteral("run"))};
    click(form, QStringLiteral("ImageSave"));
    QCOMPARE(dialogs.shown.last().title, QStringLiteral("保存图表到文件"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each line ends with "\r" after splitting on '\n', because the file's lines end in CRLF.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines[0], QByteArray("电流(A)(X)\t电流(A)(Y)\t电压(V)(X)\t电压(V)(Y)\t电阻(Oh)(X)\t电阻(Oh)(Y)\t"
                                  "功率(W)(X)\t功率(W)(Y)\r"));
    // First row: current 1, voltage 12, resistance 12/1, power 12*1, all at 0 s.
    QCOMPARE(lines[1], QByteArray("0\t1\t0\t12\t0\t12\t0\t12\r"));
    // In the order they were added.
    QCOMPARE(lines[4], QByteArray("\t\t3\tNull\t\t\t\t\r"));
    QCOMPARE(lines[5], QByteArray("\t\t2.5\tEmpty\t\t\t\t\r"));
    QCOMPARE(lines.size(), 7); // five rows, and nothing after the last line end
    const PlotFile::ReadResult first = PlotFile::read(path, TDisplayPlotForm::ChannelCount);
    QVERIFY(first.ok);

    // Loading adds to what is shown; the same file twice doubles the points.
    form.ChangeLanguage(1);
    click(form, QStringLiteral("ImageClear"));
    // One answer for each of the two opens below.
    dialogs.fileAnswers = {path, path};
    click(form, QStringLiteral("ImageOpen"));
    QCOMPARE(dialogs.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(dialogs.shown.last().title, QStringLiteral("Open Plot File"));
    // Current 3 live + 3 loaded = 6. Voltage 0 + 5 (three values and two gaps) = 5. Resistance and
    // power 0 + 3.
    QCOMPARE(pointCounts(form), (QList<qsizetype>{6, 5, 3, 3}));
    click(form, QStringLiteral("ImageOpen"));
    // The second load adds 3, 5, 3 and 3 again. Power then holds 12, 24, 72 twice, still with mean
    // 36.
    QCOMPARE(pointCounts(form), (QList<qsizetype>{9, 10, 6, 6}));
    QCOMPARE(form.plot().channel(kP).statistics().mean, 36.0);

    // Saved: the loaded rows, file after file, then the live points as they came (the current
    // channel's three live samples were not cleared).
    form.addSample(3.5, 13, 4, 3.25, 52);
    dialogs.fileAnswers = {path};
    click(form, QStringLiteral("ImageSave"));
    const PlotFile::ReadResult saved = PlotFile::read(path, TDisplayPlotForm::ChannelCount);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    for (int c = 0; c < TDisplayPlotForm::ChannelCount; ++c) {
        const QVector<PlotFile::Point> &loaded = first.contents.channels[c];
        QVector<PlotFile::Point> expected = loaded + loaded;
        if (c == kC) {
            for (const auto &[t, i] : {std::pair{0.0, 1.0}, {1.0, 2.0}, {2.0, 6.0}})
                expected.append({t, i, PlotFile::PointKind::Value});
        }
        // The 3.5 s sample is taken by channel index, so current gets 4, voltage 13, resistance
        // 3.25 and power 52. This is the argument order of addSample after the time: voltage,
        // current, resistance, power.
        expected.append({3.5, QList<double>{4, 13, 3.25, 52}[c], PlotFile::PointKind::Value});
        QCOMPARE(saved.contents.channels[c], expected);
    }

    // Cancelling either dialog changes nothing.
    click(form, QStringLiteral("ImageOpen"));
    click(form, QStringLiteral("ImageSave"));
    QCOMPARE(pointCounts(form), (QList<qsizetype>{10, 11, 7, 7}));
    for (const ScriptedDialogs::Shown &shown : dialogs.shown)
        QVERIFY(shown.kind != QStringLiteral("error"));
}

// A long save shows its progress; Cancel leaves the file saved before, byte for byte, and nothing
// beside it, and says nothing more. Meanwhile the plot goes on taking samples.
void TestDisplayPlotForm::cancelledSaveLeavesTheEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("day.plt"));
    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    feedThreeSamples(form);
    showAndWait(form);
    dialogs.fileAnswers = {path};
    // A first, short save gives the file that the cancelled save must leave intact.
    click(form, QStringLiteral("ImageSave"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray earlier = file.readAll();
    file.close();
    QVERIFY(earlier.startsWith("Current(A)(X)"));

    // Two million samples: seconds of writing, far longer than the half second before the dialog.
    for (int i = 0; i < 2'000'000; ++i)
        form.addSample(3 + i * 0.01, 12, 1 + (i % 100) * 0.01, 12, 12);
    dialogs.fileAnswers = {path};
    auto *save = form.findChild<QAbstractButton *>(QStringLiteral("ImageSave"));
    // A plain click instead of the click helper: the helper would wait for the save to end, and
    // here the progress dialog must be caught while the save still runs.
    QTest::mouseClick(save, Qt::LeftButton);
    QProgressDialog *progress = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&form, &progress] {
            progress = form.findChild<QProgressDialog *>(QStringLiteral("LongWorkProgress"));
            return progress != nullptr && progress->isVisible();
        },
        20000));
    QCOMPARE(progress->labelText(), QStringLiteral("Saving the plot file…"));
    form.addSample(30000, 13, 4, 3.25, 52); // the plot keeps taking samples during the save
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel != nullptr);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    personClick(cancel);
    QVERIFY(QTest::qWaitFor([&form] { return work::LongWork::running(&form) == nullptr; }, 20000));

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // Hidden files are listed too, so no partly written file is left next to the earlier one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("day.plt")});
    for (const ScriptedDialogs::Shown &shown : dialogs.shown)
        QVERIFY(shown.kind != QStringLiteral("error"));
    // Three first samples, two million, and the one taken during the save: none is lost by
    // cancelling.
    QCOMPARE(form.plot().channel(kC).pointCount(), 3 + 2'000'000 + 1);
}

// Rows out of time order, equal times, gaps of both kinds, channels of unequal length: a file loaded
// and saved again is the same file, and live points follow its rows.
void TestDisplayPlotForm::loadedFileSavesBackByteForByte()
{
    // The rows are in this file's own order, not sorted by time. Cells such as 1E-6, Null and
    // Empty must come back with the same spelling.
    const QByteArray header = "Current(A)(X)\tCurrent(A)(Y)\tVoltage(V)(X)\tVoltage(V)(Y)\t"
                              "Resistance(Oh)(X)\tResistance(Oh)(Y)\tPower(W)(X)\tPower(W)(Y)\r\n";
    const QByteArray rows = "5\t1.5\t0.5\t12\t3\tNull\t1E-6\t-2.25\r\n"
                            "2\t1.25\t0.25\tEmpty\t1\t4\t\t\r\n"
                            "2\t1.75\t0.75\t12.5\t\t\t\t\r\n"
                            "0.1\tNull\t\t\t\t\t\t\r\n";
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.plt"));
    const QString again = dir.filePath(QStringLiteral("again.plt"));
    QFile file(original);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + rows);
    file.close();

    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    showAndWait(form);
    dialogs.fileAnswers = {original, again};
    click(form, QStringLiteral("ImageOpen"));
    click(form, QStringLiteral("ImageSave"));
    // A file that cannot be opened gives a marker text instead of empty bytes, so the comparison
    // fails with something readable.
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    QCOMPARE(bytesOf(again), header + rows);

    form.addSample(1.5, 13, 4, 3.25, 52);
    dialogs.fileAnswers = {again};
    click(form, QStringLiteral("ImageSave"));
    // The live sample at 1.5 s goes into each channel's first free row. Current has four rows, so
    // it lands in row 5. Voltage has three, so row 4. Resistance has two, so row 3. Power has one,
    // so row 2.
    QCOMPARE(bytesOf(again), header + "5\t1.5\t0.5\t12\t3\tNull\t1E-6\t-2.25\r\n"
                                      "2\t1.25\t0.25\tEmpty\t1\t4\t1.5\t52\r\n"
                                      "2\t1.75\t0.75\t12.5\t1.5\t3.25\t\t\r\n"
                                      "0.1\tNull\t1.5\t13\t\t\t\t\r\n"
                                      "1.5\t4\t\t\t\t\t\t\r\n");
    for (const ScriptedDialogs::Shown &shown : dialogs.shown)
        QVERIFY(shown.kind != QStringLiteral("error"));
}

// A file of values near the largest double: the legend's figures stay a column wide (no number of
// 309 digits), and Auto Scale brings every point into view.
void TestDisplayPlotForm::extremeValuesKeepTheLegendAndAutoScale()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extreme.plt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header names one channel only, so every row loads into the current channel.
    file.write("I(X)\tI(Y)\r\n0\t1E308\r\n1\t1E308\r\n2\t-1E308\r\n-1E308\t5\r\n1E308\t-5\r\n");
    file.close();

    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    form.setDisplayPlotSource(DisplayPlotSource::Current);
    showAndWait(form);
    dialogs.fileAnswers = {path};
    click(form, QStringLiteral("ImageOpen"));
    // The columns are last -5, maximum 1E308 and minimum -1E308. The mean is (1E308 + 1E308 -
    // 1E308 + 5 - 5) / 5 = 2E307, and all three large figures are written in exponent form.
    QCOMPARE(form.plot().statsLegend().rowTexts(kC),
             (QStringList{"Current(A)", "-5.0000", "1.0000E+308", "-1.0000E+308", "2.0000E+307"}));

    click(form, QStringLiteral("ImageZoomToFit"));
    const QCPRange time = form.plot().xAxis->range();
    const QCPRange value = form.plot().yAxis->range();
    QVERIFY(QCPRange::validRange(time) && QCPRange::validRange(value));
    qsizetype seen = 0;
    for (int g = 0; g < form.plot().graphCount(); ++g) {
        const QCPGraph *graph = form.plot().graph(g);
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it, ++seen) {
            QVERIFY2(time.contains(it->key) && value.contains(it->value),
                     qPrintable(QStringLiteral("%1 %2").arg(it->key).arg(it->value)));
        }
    }
    // All five points are found in the graphs and lie inside the fitted ranges.
    QCOMPARE(seen, 5);
    // Saved again, the file keeps the values themselves.
    dialogs.fileAnswers = {path};
    click(form, QStringLiteral("ImageSave"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The header written is the form's own four-channel header, not the loaded "I(X)\tI(Y)". The
    // three other channels' columns stay empty.
    QByteArray expected = "Current(A)(X)\tCurrent(A)(Y)\tVoltage(V)(X)\tVoltage(V)(Y)\t"
                          "Resistance(Oh)(X)\tResistance(Oh)(Y)\tPower(W)(X)\tPower(W)(Y)\r\n";
    for (const char *row : {"0\t1E308", "1\t1E308", "2\t-1E308", "-1E308\t5", "1E308\t-5"})
        expected += QByteArray(row) + "\t\t\t\t\t\t\r\n";
    QCOMPARE(saved.readAll(), expected);
}

void TestDisplayPlotForm::refusedPlotFileLeavesThePlotAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.plt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("I(X)\tI(Y)\r\n5\t1\r\n6\t2\r\n7\tgarbage\r\n");
    file.close();

    ScriptedDialogs dialogs;
    TDisplayPlotForm form(dialogs, 1);
    feedThreeSamples(form);
    showAndWait(form);
    const QList<qsizetype> before = pointCounts(form);

    dialogs.fileAnswers = {path, dir.filePath(QStringLiteral("absent.plt"))};
    click(form, QStringLiteral("ImageOpen"));
    // The whole file is refused: its two good rows are not added either, and the live figures
    // (maximum 6) stay.
    QCOMPARE(pointCounts(form), before);
    QCOMPARE(dialogs.shown.last().kind, QStringLiteral("error"));
    QCOMPARE(dialogs.shown.last().text,
             QStringLiteral("Error Loading Data - line 4: 'garbage' is not a valid number"));
    QCOMPARE(form.plot().channel(kC).statistics().max, 6.0);

    // The second answer names a file that does not exist. The read fails with the same message
    // prefix.
    click(form, QStringLiteral("ImageOpen"));
    QCOMPARE(dialogs.shown.last().kind, QStringLiteral("error"));
    QVERIFY(dialogs.shown.last().text.startsWith(QStringLiteral("Error Loading Data - ")));
    QCOMPARE(pointCounts(form), before);

    // A save into a folder that does not exist is reported the same way.
    dialogs.fileAnswers = {dir.filePath(QStringLiteral("no/such/folder/run.plt"))};
    click(form, QStringLiteral("ImageSave"));
    QCOMPARE(dialogs.shown.last().kind, QStringLiteral("error"));
    QVERIFY(dialogs.shown.last().text.startsWith(QStringLiteral("Error Saving Data - ")));
}

// Language 0 is Chinese and 1 English. The value caption keeps its leading spaces in both.
void TestDisplayPlotForm::texts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // caption, Cancel, box, hint, title, value caption, X axis
    QTest::newRow("Chinese") << 0 << QStringList{"图表",     "取消",           "显示电阻曲线",
                                                 "缩放范围", "电压/电阻/功率", "               测量值",
                                                 "时间"};
    QTest::newRow("English") << 1
                             << QStringList{"Plot",
                                            "Cancel",
                                            "Display Resistance",
                                            "Zoom the selected area",
                                            "Voltage/Resistance/Power",
                                            "               Value",
                                            "Time"};
}

// Building the form in the other language and then switching checks that ChangeLanguage resets
// each text, rather than the constructor setting it.
void TestDisplayPlotForm::texts()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    ScriptedDialogs dialogs;
    // Created in the other language, then switched, as the main window does.
    TDisplayPlotForm form(dialogs, 1 - language);
    form.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    form.ChangeLanguage(language);

    const QStringList shown{
        form.windowTitle(),
        form.findChild<QPushButton *>(QStringLiteral("ButtonCancel"))->text(),
        form.findChild<QCheckBox *>(QStringLiteral("CheckRadioBoxCurveResistance"))->text(),
        form.findChild<QWidget *>(QStringLiteral("ImageZoomBoxON"))->toolTip(),
        form.plot().title(),
        form.plot().statsLegend().captions().value(StatsLegend::ValueColumn),
        form.plot().xAxis->label(),
    };
    QCOMPARE(shown, texts);
}

// QTEST_MAIN gives the widget application that the shown form, its dialogs and its printing need.
QTEST_MAIN(TestDisplayPlotForm)
#include "tst_display_plot_form.moc"
