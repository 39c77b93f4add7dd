#pragma once
// The row of picture buttons that drives a trend plot: the three cursors, scroll or zoom mode for the
// axes, zoom in and out, box zoom, zoom to fit, resume tracking, clear, print, save a picture, open and
// save a plot file. Each two-state button is a pair of pictures at the same place, a plain one and an
// "ON" one, exactly one of them shown.
//
// Any window with a TrendPlot uses it (the plot window, the battery window): the toolbar carries out
// everything that concerns only the plot (cursors, zoom, modes, printing, pictures, the plot-file
// dialogs) and calls the window for Clear, Open and Save, whose meaning depends on the window's
// channels. Hints and dialog texts follow setLanguage().

#include "plot/plot_cursors.h"
#include "plot/plot_image_button.h"
#include "plot/trend_plot.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <utility>
#include <vector>

class Dialogs;
class QPrinter;
struct DisplayPlotTexts;

class PlotToolbar : public QObject
{
    Q_OBJECT

public:
    // What the owning window does for the buttons whose meaning is its own.
    struct WindowActions
    {
        std::function<void()> clear;
        std::function<void()> open;
        std::function<void()> save;
    };

    // The pictures are children of `parent`, in one row from `origin`, named as the window's design
    // names them ("ImageCursorY", "ImageCursorYON", ...). Cursors off, box zoom off, scroll mode.
    PlotToolbar(TrendPlot &plot, Dialogs &dialogs, QWidget *parent, QPoint origin, WindowActions actions);

    void setLanguage(int language);
    int language() const { return m_language; }

    // Asks the operator for a printer; true to print. The default opens the print dialog.
    using PrinterChooser = std::function<bool(QPrinter &)>;
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }

    // Beeps and shows the prefix followed by the message in the error dialog.
    void reportError(const QString &prefix, const QString &message);

    // The buttons' handlers.
    void showCursor(PlotCursors::Cursor cursor);
    void hideCursor(PlotCursors::Cursor cursor);
    void zoomMode();
    void scrollMode();
    void zoomIn();
    void zoomOut();
    void toggleZoomBox();
    void zoomToFit();
    void resume();
    void print();
    void savePicture();
    // Asks for a plot file and loads it into the plot; a refused file is reported and changes nothing.
    // The file is read on a worker (with progress and Cancel); `loaded` runs once it is on the plot.
    // `refusal`, asked when the file is ready, names why the plot may no longer take it (empty: it may).
    void openPlotFile(TrendPlot::FileLoad how, std::function<void()> loaded = {},
                      std::function<QString()> refusal = {});
    // Asks for a name and saves the plot's channels there; a failure is reported.
    void savePlotFile();

private:
    PlotImageButton *makeImage(const QString &name, PlotImageButton::Glyph glyph, bool lit, int slot,
                               QString DisplayPlotTexts::*hint, std::function<void()> handler);

    TrendPlot &m_plot;
    Dialogs &m_dialogs;
    QWidget *m_parent;
    QPoint m_origin;
    int m_language = 0;
    PrinterChooser m_choosePrinter;

    // Plain and "ON" picture of each cursor.
    std::pair<PlotImageButton *, PlotImageButton *> m_cursorImages[PlotCursors::CursorCount] = {};
    PlotImageButton *m_imageScroll = nullptr;
    PlotImageButton *m_imageScrollON = nullptr;
    PlotImageButton *m_imageZoom = nullptr;
    PlotImageButton *m_imageZoomON = nullptr;
    PlotImageButton *m_imageZoomBox = nullptr;
    PlotImageButton *m_imageZoomBoxON = nullptr;
    std::vector<std::pair<PlotImageButton *, QString DisplayPlotTexts::*>> m_hints;
};
