#include "plot/plot_toolbar.h"

#include "common/dialogs.h"
#include "common/program_folder.h"
#include "plot/display_plot_texts.h"
#include "plot/trend_plot.h"
#include "work/long_work.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>

namespace {
constexpr int kImageStep = 40;
constexpr int kImageGroupGap = 14;
// Slots of the row; a gap follows the cursors, the modes, the zoom tools and Clear.
constexpr int kGroupStarts[] = {3, 5, 10, 11};
} // namespace

PlotToolbar::PlotToolbar(TrendPlot &plot, Dialogs &dialogs, QWidget *parent, QPoint origin,
                         WindowActions actions)
    : QObject(parent), m_plot(plot), m_dialogs(dialogs), m_parent(parent), m_origin(origin)
{
    m_choosePrinter = [parent](QPrinter &printer) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };

    using G = PlotImageButton::Glyph;
    using T = DisplayPlotTexts;
    using C = PlotCursors;
    const struct
    {
        const char *name;
        G glyph;
        QString T::*hint;
    } cursors[C::CursorCount] = {{"ImageCursorY", G::CursorY, &T::hintCursorY},
                                 {"ImageCursorX", G::CursorX, &T::hintCursorX},
                                 {"ImageCursorXY", G::CursorXY, &T::hintCursorXY}};
    // Each "ON" picture lies exactly over its plain twin (same slot).
    for (int c = 0; c < C::CursorCount; ++c) {
        const auto cursor = C::Cursor(c);
        const QString name = QString::fromLatin1(cursors[c].name);
        m_cursorImages[c].first = makeImage(name, cursors[c].glyph, false, c, cursors[c].hint,
                                            [this, cursor] { showCursor(cursor); });
        m_cursorImages[c].second = makeImage(name + QStringLiteral("ON"), cursors[c].glyph, true, c,
                                             cursors[c].hint, [this, cursor] { hideCursor(cursor); });
    }
    m_imageScroll = makeImage(QStringLiteral("ImageipamScroll"), G::Scroll, false, 3, &T::hintScroll,
                              [this] { scrollMode(); });
    m_imageScrollON = makeImage(QStringLiteral("ImageipamScrollON"), G::Scroll, true, 3, &T::hintScroll, {});
    m_imageZoom =
        makeImage(QStringLiteral("ImageipamZoom"), G::Zoom, false, 4, &T::hintZoom, [this] { zoomMode(); });
    m_imageZoomON = makeImage(QStringLiteral("ImageipamZoomON"), G::Zoom, true, 4, &T::hintZoom, {});
    makeImage(QStringLiteral("ImageZoomIn"), G::ZoomIn, false, 5, &T::hintZoomIn, [this] { zoomIn(); });
    makeImage(QStringLiteral("ImageZoomOut"), G::ZoomOut, false, 6, &T::hintZoomOut, [this] { zoomOut(); });
    m_imageZoomBox = makeImage(QStringLiteral("ImageZoomBox"), G::ZoomBox, false, 7, &T::hintZoomBox,
                               [this] { toggleZoomBox(); });
    m_imageZoomBoxON = makeImage(QStringLiteral("ImageZoomBoxON"), G::ZoomBox, true, 7, &T::hintZoomBox,
                                 [this] { toggleZoomBox(); });
    makeImage(QStringLiteral("ImageZoomToFit"), G::ZoomToFit, false, 8, &T::hintZoomToFit,
              [this] { zoomToFit(); });
    makeImage(QStringLiteral("ImageResume"), G::Resume, false, 9, &T::hintResume, [this] { resume(); });
    makeImage(QStringLiteral("ImageClear"), G::Clear, false, 10, &T::hintClear, actions.clear);
    makeImage(QStringLiteral("ImagePrint"), G::Print, false, 11, &T::hintPrint, [this] { print(); });
    makeImage(QStringLiteral("ImageSaveBMP"), G::SavePicture, false, 12, &T::hintSavePicture,
              [this] { savePicture(); });
    makeImage(QStringLiteral("ImageOpen"), G::Open, false, 13, &T::hintOpen, actions.open);
    makeImage(QStringLiteral("ImageSave"), G::Save, false, 14, &T::hintSave, actions.save);

    // The axes start in scroll mode, with every cursor and the box zoom off.
    for (const auto &[plain, on] : m_cursorImages)
        on->hide();
    for (PlotImageButton *on : {m_imageScroll, m_imageZoomON, m_imageZoomBoxON})
        on->hide();
}

PlotImageButton *PlotToolbar::makeImage(const QString &name, PlotImageButton::Glyph glyph, bool lit, int slot,
                                        QString DisplayPlotTexts::*hint, std::function<void()> handler)
{
    auto *image = new PlotImageButton(name, glyph, lit, m_parent);
    int gaps = 0;
    for (int start : kGroupStarts)
        gaps += slot >= start ? 1 : 0;
    image->move(m_origin.x() + slot * kImageStep + gaps * kImageGroupGap, m_origin.y());
    if (handler)
        connect(image, &PlotImageButton::clicked, this, std::move(handler));
    m_hints.emplace_back(image, hint);
    return image;
}

void PlotToolbar::setLanguage(int language)
{
    m_language = language;
    const DisplayPlotTexts &t = displayPlotTexts(language);
    for (const auto &[image, hint] : m_hints)
        image->setToolTip(t.*hint);
}

void PlotToolbar::reportError(const QString &prefix, const QString &message)
{
    QApplication::beep();
    m_dialogs.showError(displayPlotTexts(m_language).errorCaption, prefix + message);
}

void PlotToolbar::showCursor(PlotCursors::Cursor cursor)
{
    m_cursorImages[cursor].first->hide();
    m_cursorImages[cursor].second->show();
    m_plot.cursors().setVisible(cursor, true);
}

void PlotToolbar::hideCursor(PlotCursors::Cursor cursor)
{
    m_cursorImages[cursor].first->show();
    m_cursorImages[cursor].second->hide();
    m_plot.cursors().setVisible(cursor, false);
}

void PlotToolbar::zoomMode()
{
    m_plot.setAxesMode(TrendPlot::AxesMode::Zoom);
    m_imageZoomON->show();
    m_imageScroll->show();
    m_imageZoom->hide();
    m_imageScrollON->hide();
}

void PlotToolbar::scrollMode()
{
    m_plot.setAxesMode(TrendPlot::AxesMode::Scroll);
    m_imageScrollON->show();
    m_imageZoom->show();
    m_imageScroll->hide();
    m_imageZoomON->hide();
}

void PlotToolbar::zoomIn()
{
    m_plot.zoomIn();
}

void PlotToolbar::zoomOut()
{
    m_plot.zoomOut();
}

void PlotToolbar::toggleZoomBox()
{
    const bool on = !m_plot.boxZoom();
    m_plot.setBoxZoom(on);
    m_imageZoomBox->setVisible(!on);
    m_imageZoomBoxON->setVisible(on);
}

void PlotToolbar::zoomToFit()
{
    m_plot.zoomToFit();
}

void PlotToolbar::resume()
{
    m_plot.resumeTracking();
}

void PlotToolbar::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!m_choosePrinter || !m_choosePrinter(printer))
        return;
    if (!m_plot.print(printer))
        reportError(displayPlotTexts(m_language).errorPrinting, printer.outputFileName());
}

void PlotToolbar::openPlotFile(TrendPlot::FileLoad how, std::function<void()> loaded,
                               std::function<QString()> refusal)
{
    const DisplayPlotTexts &t = displayPlotTexts(m_language);
    const QString path = m_dialogs.getOpenFileName(t.openPlotTitle, ProgramFolder(), t.plotFilter);
    if (path.isEmpty())
        return;
    // Read and made ready on a worker; only the adding is the plot's.
    const int channels = m_plot.channelCount();
    auto file = std::make_shared<TrendPlot::LoadedFile>();
    // Added to what the plot holds: merged with it on the worker as well.
    QVector<PlotChannel::Loaded> addTo;
    if (how == TrendPlot::FileLoad::Add)
        addTo = m_plot.loadedChannels();
    work::LongWork::start(
        &m_plot, t.loadingPlot, m_language,
        [path, channels, file, addTo](work::Control &control) {
            control.setTotal(QFileInfo(path).size());
            QString error;
            const bool read = TrendPlot::readPlotFile(
                path, channels, *file, &error,
                [&control](qint64 bytes) {
                    control.setDone(bytes);
                    return !control.cancelled();
                },
                addTo);
            if (!read && !control.cancelled())
                control.fail(error);
        },
        [this, how, file, loaded = std::move(loaded),
         refusal = std::move(refusal)](const work::Control &control) {
            if (control.cancelled())
                return;
            const QString refused = refusal ? refusal() : QString();
            if (!control.error().isEmpty() || !refused.isEmpty()) {
                reportError(displayPlotTexts(m_language).errorLoading,
                            control.error().isEmpty() ? refused : control.error());
                return;
            }
            m_plot.addLoadedFile(std::move(*file), how);
            if (loaded)
                loaded();
        });
}

void PlotToolbar::savePlotFile()
{
    const DisplayPlotTexts &t = displayPlotTexts(m_language);
    const QString path = m_dialogs.getSaveFileName(t.savePlotTitle, ProgramFolder(), t.plotFilter);
    if (path.isEmpty())
        return;
    // What the plot holds now is written on a worker while the plot goes on; Cancel or a failure
    // leaves the previous file as it was.
    const QList<PlotFile::ChannelSource> sources = m_plot.plotFileSources();
    const QString decimal = QLocale::system().decimalPoint();
    work::LongWork::start(
        &m_plot, t.savingPlot, m_language,
        [path, sources, decimal](work::Control &control) {
            control.setTotal(PlotFile::rowCount(sources));
            QString error;
            const bool saved = PlotFile::write(path, sources, decimal, &error, [&control](qsizetype rows) {
                control.setDone(rows);
                return !control.cancelled();
            });
            if (!saved && !control.cancelled())
                control.fail(error);
        },
        [this](const work::Control &control) {
            if (!control.error().isEmpty())
                reportError(displayPlotTexts(m_language).errorSaving, control.error());
        });
}

void PlotToolbar::savePicture()
{
    const DisplayPlotTexts &t = displayPlotTexts(m_language);
    const QString path = m_dialogs.getSaveFileName(t.savePictureTitle, ProgramFolder(), t.pictureFilter);
    if (path.isEmpty())
        return;
    QString error;
    if (!m_plot.savePicture(path, &error))
        reportError(t.errorSavingPicture, error);
}
