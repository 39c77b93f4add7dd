/*
 * Shows a laid-out ReportDocument one page at a time in a dialog. The constructor builds a button
 * row above a scroll area that holds one label. Every page turn, zoom step or resize of the area
 * ends in drawPage, which asks the shared document for only that page's picture, at the width the
 * view and the zoom call for. showPage keeps m_page within the document and updates the page text
 * and the buttons, and setZoom keeps the zoom within its bounds. Print only emits printRequested,
 * so the opener does the printing.
 */
#include "query/report_preview.h"

#include "common/texts.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace query {

namespace {

// Zoom In multiplies by this and Zoom Out divides by it. From 1, seven Zoom Outs give 0.8, 0.64,
// 0.51, 0.41, 0.33, 0.26, and then 0.21, which is held at kZoomMin. Seven Zoom Ins reach 4.77,
// which is held at kZoomMax.
constexpr qreal kZoomStep = 1.25;
constexpr qreal kZoomMin = 0.25;
constexpr qreal kZoomMax = 4.0;

QPushButton *addButton(QHBoxLayout *row, const char *name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    // With auto-default off, a button that has focus does not become the dialog's default, so
    // Enter does not press it.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<const ReportDocument> document, const QString &title,
                             int language, QWidget *parent)
    : QDialog(parent), m_document(std::move(document)), m_language(language), m_area(new QScrollArea(this)),
      m_sheet(new QLabel), m_pageText(new QLabel)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title);
    setSizeGripEnabled(true);

    auto *buttons = new QHBoxLayout;
    m_previous =
        addButton(buttons, "PreviewPrevious", TextsIn(language).translate("ReportPreview", "Previous Page"));
    m_next = addButton(buttons, "PreviewNext", TextsIn(language).translate("ReportPreview", "Next Page"));
    m_pageText->setObjectName(QStringLiteral("PreviewPageText"));
    // The label is wide enough for 22 digits, so its width stays the same as the page numbers
    // grow.
    m_pageText->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000000000")));
    m_pageText->setAlignment(Qt::AlignCenter);
    buttons->addWidget(m_pageText);
    QPushButton *zoomOut =
        addButton(buttons, "PreviewZoomOut", TextsIn(language).translate("ReportPreview", "Zoom Out"));
    QPushButton *zoomIn =
        addButton(buttons, "PreviewZoomIn", TextsIn(language).translate("ReportPreview", "Zoom In"));
    buttons->addStretch(1);
    QPushButton *print =
        addButton(buttons, "PreviewPrint", TextsIn(language).translate("ReportPreview", "Print"));
    QPushButton *close =
        addButton(buttons, "PreviewClose", TextsIn(language).translate("ReportPreview", "Close"));

    m_sheet->setObjectName(QStringLiteral("PreviewSheet"));
    m_sheet->setAlignment(Qt::AlignCenter);
    m_area->setObjectName(QStringLiteral("PreviewArea"));
    m_area->setWidget(m_sheet);
    m_area->setWidgetResizable(true);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_area, 1);

    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * kZoomStep); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / kZoomStep); });
    connect(print, &QPushButton::clicked, this, &ReportPreview::printRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The filter redraws the page whenever the scroll area is resized, because the fitted width
    // depends on its viewport.
    m_area->installEventFilter(this);
    resize(820, 900);
    // With no pages, m_page stays 0 and both page-turn buttons are disabled.
    showPage(0);
}

void ReportPreview::showPage(int page)
{
    const int pages = pageCount();
    // The page is clamped into the report: with 5 pages, 7 gives 4 and -1 gives 0. With 0 pages,
    // qMax lifts the upper bound to 0 so that it never falls below the lower one.
    m_page = qBound(0, page, qMax(0, pages - 1));
    m_pageText->setText(
        TextsIn(m_language).translate("ReportPreview", "Page %1 of %2").arg(m_page + 1).arg(pages));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    drawPage();
    // Each newly shown page opens at its top.
    m_area->verticalScrollBar()->setValue(0);
}

QImage ReportPreview::shownPage() const
{
    return m_sheet->pixmap().toImage();
}

void ReportPreview::setZoom(qreal zoom)
{
    // drawPage redraws the page from the document at the new width instead of scaling the shown
    // pixmap.
    m_zoom = qBound(kZoomMin, zoom, kZoomMax);
    drawPage();
}

void ReportPreview::drawPage()
{
    // At zoom 1 the whole sheet fits the view; drawn for the screen's pixels.
    const QSize view = m_area->maximumViewportSize() - QSize(16, 16);
    // Nothing is drawn while the layout has no sheet or the viewport is no bigger than the
    // 16-pixel allowance, and the previous picture stays.
    const QSize sheet = m_document->sheetSize();
    if (sheet.isEmpty() || view.isEmpty())
        return;
    // fit scales the sheet to the tighter side of the view. For example, an 800x1131 sheet in a
    // 700x800 view gives min(0.875, 0.707) = 0.707, so at zoom 1 the page is about 566 pixels
    // wide.
    const qreal fit = qMin(qreal(view.width()) / sheet.width(), qreal(view.height()) / sheet.height());
    const qreal ratio = devicePixelRatioF();
    // The width is in device pixels and at least 50. Tagging the image with the ratio makes the
    // label show it at its logical size.
    QImage image = m_document->pageImage(m_page, qMax(50, qRound(sheet.width() * fit * m_zoom * ratio)));
    image.setDevicePixelRatio(ratio);
    m_sheet->setPixmap(QPixmap::fromImage(std::move(image)));
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        drawPage();
    // The event still goes on to the base filter, so the scroll area handles its resize as usual.
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        // With no pages this asks for page -1, and showPage clamps it to 0.
        showPage(pageCount() - 1);
        return;
    default:
        // Other keys, Escape among them, keep QDialog's handling.
        QDialog::keyPressEvent(event);
    }
}

} // namespace query
