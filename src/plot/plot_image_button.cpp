#include "plot/plot_image_button.h"

#include <QPainter>
#include <QPainterPath>

PlotImageButton::PlotImageButton(const QString &objectName, Glyph glyph, bool lit, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_lit(lit)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void PlotImageButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlotImageButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlotImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(1, 1, -1, -1);

    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    if (m_lit || isDown()) {
        fill.setColorAt(0, QColor(255, 196, 64));
        fill.setColorAt(1, QColor(214, 120, 0));
    } else {
        fill.setColorAt(0, m_hovered ? QColor(110, 150, 200) : QColor(86, 112, 150));
        fill.setColorAt(1, m_hovered ? QColor(40, 70, 120) : QColor(28, 46, 78));
    }
    painter.setPen(QPen(m_lit ? QColor(255, 230, 160) : QColor(160, 185, 220), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, 5, 5);

    const qreal inset = plate.width() * 0.2;
    paintGlyph(painter, plate.adjusted(inset, inset, -inset, -inset));
}

void PlotImageButton::paintGlyph(QPainter &p, const QRectF &b) const
{
    const QColor ink = m_lit ? QColor(40, 20, 0) : QColor(240, 245, 255);
    const qreal w = b.width();
    const qreal h = b.height();
    const QPointF c = b.center();
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    auto magnifier = [&](qreal scale) {
        const qreal r = w * 0.3 * scale;
        const QPointF centre(b.left() + r + 1, b.top() + r + 1);
        p.drawEllipse(centre, r, r);
        p.drawLine(centre + QPointF(r * 0.7, r * 0.7), centre + QPointF(r * 1.9, r * 1.9));
        return centre;
    };
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        const QPointF d = (to - from) / std::max(1e-9, QLineF(from, to).length());
        const QPointF n(-d.y(), d.x());
        const qreal s = w * 0.15;
        p.drawLine(to, to - d * s + n * s * 0.7);
        p.drawLine(to, to - d * s - n * s * 0.7);
    };

    switch (m_glyph) {
    case Glyph::CursorY:
        p.setPen(QPen(ink, 2, Qt::DashLine));
        p.drawLine(QPointF(b.left(), b.top() + h * 0.25), QPointF(b.right(), b.top() + h * 0.25));
        p.drawLine(QPointF(b.left(), b.top() + h * 0.75), QPointF(b.right(), b.top() + h * 0.75));
        p.setPen(pen);
        arrow(QPointF(c.x(), c.y()), QPointF(c.x(), b.top() + h * 0.3));
        arrow(QPointF(c.x(), c.y()), QPointF(c.x(), b.top() + h * 0.7));
        break;
    case Glyph::CursorX:
        p.setPen(QPen(ink, 2, Qt::DashLine));
        p.drawLine(QPointF(b.left() + w * 0.25, b.top()), QPointF(b.left() + w * 0.25, b.bottom()));
        p.drawLine(QPointF(b.left() + w * 0.75, b.top()), QPointF(b.left() + w * 0.75, b.bottom()));
        p.setPen(pen);
        arrow(QPointF(c.x(), c.y()), QPointF(b.left() + w * 0.3, c.y()));
        arrow(QPointF(c.x(), c.y()), QPointF(b.left() + w * 0.7, c.y()));
        break;
    case Glyph::CursorXY:
        p.drawLine(QPointF(c.x(), b.top()), QPointF(c.x(), b.bottom()));
        p.drawLine(QPointF(b.left(), c.y()), QPointF(b.right(), c.y()));
        p.drawEllipse(c, w * 0.18, w * 0.18);
        break;
    case Glyph::Scroll:
        arrow(c, QPointF(b.left(), c.y()));
        arrow(c, QPointF(b.right(), c.y()));
        arrow(c, QPointF(c.x(), b.top()));
        arrow(c, QPointF(c.x(), b.bottom()));
        break;
    case Glyph::Zoom: {
        const QPointF m = magnifier(1.0);
        arrow(m, m + QPointF(0, -w * 0.22));
        arrow(m, m + QPointF(0, w * 0.22));
        break;
    }
    case Glyph::ZoomIn:
    case Glyph::ZoomOut: {
        const QPointF m = magnifier(1.0);
        const qreal s = w * 0.15;
        p.drawLine(m - QPointF(s, 0), m + QPointF(s, 0));
        if (m_glyph == Glyph::ZoomIn)
            p.drawLine(m - QPointF(0, s), m + QPointF(0, s));
        break;
    }
    case Glyph::ZoomBox:
        p.setPen(QPen(ink, 1.5, Qt::DashLine));
        p.drawRect(QRectF(b.left(), b.top(), w * 0.75, h * 0.6));
        p.setPen(pen);
        arrow(QPointF(b.left() + w * 0.4, b.top() + h * 0.35), b.bottomRight());
        break;
    case Glyph::ZoomToFit:
        arrow(c, b.topLeft());
        arrow(c, b.topRight());
        arrow(c, b.bottomLeft());
        arrow(c, b.bottomRight());
        break;
    case Glyph::Resume: {
        QPainterPath triangle;
        triangle.moveTo(b.left() + w * 0.15, b.top());
        triangle.lineTo(b.right(), c.y());
        triangle.lineTo(b.left() + w * 0.15, b.bottom());
        triangle.closeSubpath();
        p.setBrush(ink);
        p.drawPath(triangle);
        break;
    }
    case Glyph::Clear:
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(b.topLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomLeft());
        break;
    case Glyph::Print:
        p.drawRect(QRectF(b.left() + w * 0.2, b.top(), w * 0.6, h * 0.35));
        p.drawRoundedRect(QRectF(b.left(), b.top() + h * 0.35, w, h * 0.4), 2, 2);
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(b.left() + w * 0.2, b.top() + h * 0.6, w * 0.6, h * 0.4));
        break;
    case Glyph::SavePicture: {
        p.drawRect(b);
        QPainterPath hills;
        hills.moveTo(b.left(), b.bottom());
        hills.lineTo(b.left() + w * 0.35, b.top() + h * 0.45);
        hills.lineTo(b.left() + w * 0.6, b.top() + h * 0.7);
        hills.lineTo(b.left() + w * 0.8, b.top() + h * 0.55);
        hills.lineTo(b.right(), b.bottom());
        p.setBrush(ink);
        p.drawPath(hills);
        p.drawEllipse(QPointF(b.left() + w * 0.75, b.top() + h * 0.25), w * 0.09, w * 0.09);
        break;
    }
    case Glyph::Open: {
        QPainterPath folder;
        folder.moveTo(b.left(), b.bottom());
        folder.lineTo(b.left(), b.top() + h * 0.1);
        folder.lineTo(b.left() + w * 0.35, b.top() + h * 0.1);
        folder.lineTo(b.left() + w * 0.45, b.top() + h * 0.25);
        folder.lineTo(b.right() - w * 0.1, b.top() + h * 0.25);
        folder.lineTo(b.right() - w * 0.1, b.top() + h * 0.4);
        p.drawPath(folder);
        QPainterPath flap;
        flap.moveTo(b.left(), b.bottom());
        flap.lineTo(b.left() + w * 0.2, b.top() + h * 0.4);
        flap.lineTo(b.right(), b.top() + h * 0.4);
        flap.lineTo(b.right() - w * 0.2, b.bottom());
        flap.closeSubpath();
        p.drawPath(flap);
        break;
    }
    case Glyph::Save:
        p.drawRoundedRect(b, 2, 2);
        p.drawRect(QRectF(b.left() + w * 0.25, b.top(), w * 0.5, h * 0.3));
        p.drawRect(QRectF(b.left() + w * 0.15, b.top() + h * 0.55, w * 0.7, h * 0.45));
        break;
    }
}
