#include "plot/display_plot_texts.h"

namespace {

DisplayPlotTexts chinese()
{
    DisplayPlotTexts t;
    t.caption = QStringLiteral("图表");
    t.titleCurrent = QStringLiteral("电流(A)");
    t.titleVoltageResistancePower = QStringLiteral("电压/电阻/功率");
    t.timeAxis = QStringLiteral("时间");
    t.valueAxis = QStringLiteral("值");
    t.channelTitles[0] = QStringLiteral("电流(A)");
    t.channelTitles[1] = QStringLiteral("电压(V)");
    t.channelTitles[2] = QStringLiteral("电阻(Oh)");
    t.channelTitles[3] = QStringLiteral("功率(W)");
    t.legendTitle = QStringLiteral("标题");
    t.legendValue = QStringLiteral("               测量值");
    t.legendMax = QStringLiteral("          最大值");
    t.legendMin = QStringLiteral("          最小值");
    t.legendMean = QStringLiteral("          平均值");
    t.displayVoltage = QStringLiteral("显示电压曲线");
    t.displayResistance = QStringLiteral("显示电阻曲线");
    t.displayPower = QStringLiteral("显示功率曲线");
    t.cancel = QStringLiteral("取消");
    t.hintCursorY = QStringLiteral("纵轴标记");
    t.hintCursorX = QStringLiteral("横轴标记");
    t.hintCursorXY = QStringLiteral("XY值标记");
    t.hintScroll = QStringLiteral("卷动坐标模式");
    t.hintZoom = QStringLiteral("缩放坐标模式");
    t.hintZoomIn = QStringLiteral("放大");
    t.hintZoomOut = QStringLiteral("缩小");
    t.hintZoomBox = QStringLiteral("缩放范围");
    t.hintZoomToFit = QStringLiteral("自动刻度");
    t.hintResume = QStringLiteral("自动跟踪");
    t.hintClear = QStringLiteral("清除所有数据");
    t.hintPrint = QStringLiteral("打印图表");
    t.hintSavePicture = QStringLiteral("保存图表为BMP图像");
    t.hintOpen = QStringLiteral("从文件装载图表");
    t.hintSave = QStringLiteral("保存图表到文件");
    t.openPlotTitle = QStringLiteral("打开图表文件");
    t.savePlotTitle = QStringLiteral("保存图表到文件");
    t.savePictureTitle = QStringLiteral("保存图表为图像");
    t.plotFilter = QStringLiteral("plot files (*.plt)");
    t.pictureFilter = QStringLiteral("BMP 图像 (*.bmp);;PNG 图像 (*.png)");
    t.errorCaption = QStringLiteral("Error");
    t.errorSaving = QStringLiteral("Error Saving Data - ");
    t.errorLoading = QStringLiteral("Error Loading Data - ");
    t.errorSavingPicture = QStringLiteral("Error Saving Picture - ");
    t.errorPrinting = QStringLiteral("Error Printing - ");
    t.savingPlot = QStringLiteral("正在保存图表文件…");
    t.loadingPlot = QStringLiteral("正在装载图表文件…");
    return t;
}

DisplayPlotTexts english()
{
    DisplayPlotTexts t;
    t.caption = QStringLiteral("Plot");
    t.titleCurrent = QStringLiteral("Current(A)");
    t.titleVoltageResistancePower = QStringLiteral("Voltage/Resistance/Power");
    t.timeAxis = QStringLiteral("Time");
    t.valueAxis = QStringLiteral("Value");
    t.channelTitles[0] = QStringLiteral("Current(A)");
    t.channelTitles[1] = QStringLiteral("Voltage(V)");
    t.channelTitles[2] = QStringLiteral("Resistance(Oh)");
    t.channelTitles[3] = QStringLiteral("Power(W)");
    t.legendTitle = QStringLiteral("Title");
    t.legendValue = QStringLiteral("               Value");
    t.legendMax = QStringLiteral("          Max");
    t.legendMin = QStringLiteral("          Min");
    t.legendMean = QStringLiteral("          Mean");
    t.displayVoltage = QStringLiteral("Display Voltage");
    t.displayResistance = QStringLiteral("Display Resistance");
    t.displayPower = QStringLiteral("Display Power");
    t.cancel = QStringLiteral("Cancel");
    t.hintCursorY = QStringLiteral("Vertical Marker");
    t.hintCursorX = QStringLiteral("Horizontal Marker");
    t.hintCursorXY = QStringLiteral("XY Value Marker");
    t.hintScroll = QStringLiteral("Scroll Axis Mode");
    t.hintZoom = QStringLiteral("Zoom Axis Mode");
    t.hintZoomIn = QStringLiteral("Zoom In");
    t.hintZoomOut = QStringLiteral("Zoom Out");
    t.hintZoomBox = QStringLiteral("Zoom the selected area");
    t.hintZoomToFit = QStringLiteral("Auto Scale");
    t.hintResume = QStringLiteral("Resume Tracking");
    t.hintClear = QStringLiteral("Clear all data");
    t.hintPrint = QStringLiteral("Print Plot");
    t.hintSavePicture = QStringLiteral("Save plot as a bmp format file");
    t.hintOpen = QStringLiteral("Load plot from file");
    t.hintSave = QStringLiteral("Save plot to file");
    t.openPlotTitle = QStringLiteral("Open Plot File");
    t.savePlotTitle = QStringLiteral("Save Plot File As");
    t.savePictureTitle = QStringLiteral("Save Plot As Picture");
    t.plotFilter = QStringLiteral("plot files (*.plt)");
    t.pictureFilter = QStringLiteral("BMP picture (*.bmp);;PNG picture (*.png)");
    t.errorCaption = QStringLiteral("Error");
    t.errorSaving = QStringLiteral("Error Saving Data - ");
    t.errorLoading = QStringLiteral("Error Loading Data - ");
    t.errorSavingPicture = QStringLiteral("Error Saving Picture - ");
    t.errorPrinting = QStringLiteral("Error Printing - ");
    t.savingPlot = QStringLiteral("Saving the plot file…");
    t.loadingPlot = QStringLiteral("Loading the plot file…");
    return t;
}

} // namespace

const DisplayPlotTexts &displayPlotTexts(int language)
{
    static const DisplayPlotTexts zh = chinese();
    static const DisplayPlotTexts en = english();
    return language == 0 ? zh : en;
}
