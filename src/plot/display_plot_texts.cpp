#include "plot/display_plot_texts.h"

#include "common/language.h"
#include "common/texts.h"

namespace {

DisplayPlotTexts texts(int language)
{
    const TextsIn in(language);
    DisplayPlotTexts t;
    t.caption = in.translate("DisplayPlot", "Plot");
    t.titleCurrent = in.translate("DisplayPlot", "Current(A)");
    t.titleVoltageResistancePower = in.translate("DisplayPlot", "Voltage/Resistance/Power");
    t.timeAxis = in.translate("DisplayPlot", "Time");
    t.valueAxis = in.translate("DisplayPlot", "Value");
    t.channelTitles[0] = in.translate("DisplayPlot", "Current(A)");
    t.channelTitles[1] = in.translate("DisplayPlot", "Voltage(V)");
    t.channelTitles[2] = in.translate("DisplayPlot", "Resistance(Oh)");
    t.channelTitles[3] = in.translate("DisplayPlot", "Power(W)");
    t.legendTitle = in.translate("DisplayPlot", "Title");
    t.legendValue = in.translate("DisplayPlot", "               Value");
    t.legendMax = in.translate("DisplayPlot", "          Max");
    t.legendMin = in.translate("DisplayPlot", "          Min");
    t.legendMean = in.translate("DisplayPlot", "          Mean");
    t.displayVoltage = in.translate("DisplayPlot", "Display Voltage");
    t.displayResistance = in.translate("DisplayPlot", "Display Resistance");
    t.displayPower = in.translate("DisplayPlot", "Display Power");
    t.cancel = in.translate("DisplayPlot", "Cancel");
    t.hintCursorY = in.translate("DisplayPlot", "Vertical Marker");
    t.hintCursorX = in.translate("DisplayPlot", "Horizontal Marker");
    t.hintCursorXY = in.translate("DisplayPlot", "XY Value Marker");
    t.hintScroll = in.translate("DisplayPlot", "Scroll Axis Mode");
    t.hintZoom = in.translate("DisplayPlot", "Zoom Axis Mode");
    t.hintZoomIn = in.translate("DisplayPlot", "Zoom In");
    t.hintZoomOut = in.translate("DisplayPlot", "Zoom Out");
    t.hintZoomBox = in.translate("DisplayPlot", "Zoom the selected area");
    t.hintZoomToFit = in.translate("DisplayPlot", "Auto Scale");
    t.hintResume = in.translate("DisplayPlot", "Resume Tracking");
    t.hintClear = in.translate("DisplayPlot", "Clear all data");
    t.hintPrint = in.translate("DisplayPlot", "Print Plot");
    t.hintSavePicture = in.translate("DisplayPlot", "Save plot as a bmp format file");
    t.hintOpen = in.translate("DisplayPlot", "Load plot from file");
    t.hintSave = in.translate("DisplayPlot", "Save plot to file");
    t.openPlotTitle = in.translate("DisplayPlot", "Open Plot File");
    t.savePlotTitle = in.translate("DisplayPlot", "Save Plot File As");
    t.savePictureTitle = in.translate("DisplayPlot", "Save Plot As Picture");
    t.plotFilter = in.translate("DisplayPlot", "plot files (*.plt)");
    t.pictureFilter = in.translate("DisplayPlot", "BMP picture (*.bmp);;PNG picture (*.png)");
    t.errorCaption = in.translate("DisplayPlot", "Error");
    t.errorSaving = in.translate("DisplayPlot", "Error Saving Data - ");
    t.errorLoading = in.translate("DisplayPlot", "Error Loading Data - ");
    t.errorSavingPicture = in.translate("DisplayPlot", "Error Saving Picture - ");
    t.errorPrinting = in.translate("DisplayPlot", "Error Printing - ");
    t.savingPlot = in.translate("DisplayPlot", "Saving the plot file…");
    t.loadingPlot = in.translate("DisplayPlot", "Loading the plot file…");
    return t;
}

} // namespace

const DisplayPlotTexts &displayPlotTexts(int language)
{
    static const DisplayPlotTexts zh = texts(LangChinese);
    static const DisplayPlotTexts en = texts(LangEnglish);
    return language == 0 ? zh : en;
}
