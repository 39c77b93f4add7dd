#include "widgets/image_button.h"

#include "widgets/instrument_look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

ImageButton::ImageButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    updateCursor();
}

ImageButton::~ImageButton() = default;

void ImageButton::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    updateCursor();
    update();
    emit litChanged(m_lit);
}

void ImageButton::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void ImageButton::setPictureSvg(const QByteArray &svg)
{
    m_picture.reset();
    if (!svg.isEmpty()) {
        auto renderer = std::make_unique<QSvgRenderer>(svg);
        if (renderer->isValid())
            m_picture = std::move(renderer);
    }
    update();
}

bool ImageButton::hasPicture() const
{
    return m_picture != nullptr;
}

void ImageButton::updateCursor()
{
    setCursor(m_lit ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QSize ImageButton::sizeHint() const
{
    // The front panel's system buttons are 189:73.
    return {132, 51};
}

QSize ImageButton::minimumSizeHint() const
{
    return {24, 12};
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    emit mouseDown(button);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    using namespace instrument_look;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);

    const QRectF plate = QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0);
    const double corner = std::min(plate.width(), plate.height()) * 0.18;
    QColor top = m_lit ? accent().lighter(125) : QColor(0x44, 0x4a, 0x52);
    QColor bottom = m_lit ? accent().darker(135) : QColor(0x1e, 0x22, 0x26);
    if (!m_lit && underMouse() && isEnabled()) {
        top = top.lighter(125);
        bottom = bottom.lighter(125);
    }
    if (m_pressed) {
        std::swap(top, bottom);
    }
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    p.setPen(QPen(m_lit ? accent().lighter(140) : panelEdge(), std::max(1.0, plate.height() * 0.03)));
    p.setBrush(fill);
    p.drawRoundedRect(plate, corner, corner);

    QRectF textArea = plate.adjusted(plate.height() * 0.15, 0, -plate.height() * 0.15, 0);
    if (m_picture) {
        // Without a caption the picture may use the whole face; with one it takes a square at the
        // left. Either way it keeps its own proportions.
        QRectF area;
        if (m_caption.isEmpty()) {
            area = plate.adjusted(plate.height() * 0.12, plate.height() * 0.12, -plate.height() * 0.12,
                                  -plate.height() * 0.12);
        } else {
            const double side = plate.height() * 0.6;
            area = QRectF(textArea.left(), plate.center().y() - side / 2.0, side, side);
            textArea.setLeft(area.right() + plate.height() * 0.1);
        }
        QSizeF own = m_picture->viewBoxF().size();
        if (own.isEmpty())
            own = QSizeF(1.0, 1.0);
        QRectF picture(QPointF(), own.scaled(area.size(), Qt::KeepAspectRatio));
        picture.moveCenter(area.center());
        m_picture->render(&p, picture);
    }

    if (!m_caption.isEmpty()) {
        QFont captionFont = fontWithPixelSize(font(), plate.height() * 0.34);
        captionFont.setBold(true);
        const double needed = QFontMetricsF(captionFont).horizontalAdvance(m_caption);
        if (needed > textArea.width() && needed > 0)
            captionFont = fontWithPixelSize(captionFont, captionFont.pixelSize() * textArea.width() / needed);
        p.setFont(captionFont);
        p.setPen(m_lit ? QColor(0x1a, 0x14, 0x08) : scale());
        p.drawText(textArea, Qt::AlignCenter, m_caption);
    }
}
