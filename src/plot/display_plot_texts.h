#pragma once
// Every text of the plot window in both languages (0 Chinese, 1 English), kept in one place.

#include <QString>

struct DisplayPlotTexts
{
    QString caption;
    QString titleCurrent;                // plot title when opened from the current plot
    QString titleVoltageResistancePower; // plot title when opened from the V/R/P plot
    QString timeAxis;
    QString valueAxis;
    QString channelTitles[4]; // current, voltage, resistance, power
    QString legendTitle;
    QString legendValue;
    QString legendMax;
    QString legendMin;
    QString legendMean;
    QString displayVoltage;
    QString displayResistance;
    QString displayPower;
    QString cancel;

    // Hints of the image buttons; a plain image and its "ON" twin share one.
    QString hintCursorY;
    QString hintCursorX;
    QString hintCursorXY;
    QString hintScroll;
    QString hintZoom;
    QString hintZoomIn;
    QString hintZoomOut;
    QString hintZoomBox;
    QString hintZoomToFit;
    QString hintResume;
    QString hintClear;
    QString hintPrint;
    QString hintSavePicture;
    QString hintOpen;
    QString hintSave;

    QString openPlotTitle;
    QString savePlotTitle;
    QString savePictureTitle;
    QString plotFilter;
    QString pictureFilter;

    // Error reports; the underlying message follows the prefix.
    QString errorCaption;
    QString errorSaving;
    QString savingPlot;  // the progress of a plot file being saved
    QString loadingPlot; // ... and being read
    QString errorLoading;
    QString errorSavingPicture;
    QString errorPrinting;
};

// Chinese for 0, English for anything else.
const DisplayPlotTexts &displayPlotTexts(int language);
