#include "widgets/switch_image.h"

#include "widgets/instrument_look.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

SwitchImage::SwitchImage(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void SwitchImage::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
    emit onChanged(m_on);
}

QSize SwitchImage::sizeHint() const
{
    return {36, 56};
}

QSize SwitchImage::minimumSizeHint() const
{
    return {12, 18};
}

void SwitchImage::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const Qt::MouseButton button = event->button();
    emit mouseDown(button);
    if (button == Qt::LeftButton)
        emit clicked();
}

void SwitchImage::paintEvent(QPaintEvent *)
{
    using namespace instrument_look;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.55);

    // Plate in the widget's middle, 2:3 upright.
    const double plateWidth = std::min(width() - 1.0, (height() - 1.0) * 2.0 / 3.0);
    const double plateHeight = plateWidth * 1.5;
    const QRectF plate((width() - plateWidth) / 2.0, (height() - plateHeight) / 2.0, plateWidth, plateHeight);
    const double u = plateWidth / 10.0; // drawing unit

    QLinearGradient plateFill(plate.topLeft(), plate.bottomRight());
    plateFill.setColorAt(0.0, QColor(0x5c, 0x62, 0x6a));
    plateFill.setColorAt(1.0, QColor(0x25, 0x29, 0x2e));
    p.setPen(QPen(panelEdge(), std::max(1.0, u * 0.2)));
    p.setBrush(plateFill);
    p.drawRoundedRect(plate, u * 1.2, u * 1.2);

    // Position marks: lit on the side the lever points to.
    const QPointF centre = plate.center();
    const QPointF topMark(centre.x() + u * 3.4, plate.top() + u * 1.6);
    const QPointF bottomMark(centre.x() + u * 3.4, plate.bottom() - u * 1.6);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? accent() : panel());
    p.drawEllipse(topMark, u * 0.6, u * 0.6);
    p.setBrush(m_on ? panel() : accent());
    p.drawEllipse(bottomMark, u * 0.6, u * 0.6);

    // Mounting nut.
    QRadialGradient nut(centre - QPointF(u, u), u * 4.5);
    nut.setColorAt(0.0, QColor(0xd0, 0xd4, 0xda));
    nut.setColorAt(1.0, QColor(0x50, 0x55, 0x5c));
    p.setPen(QPen(QColor(0x1a, 0x1d, 0x21), std::max(1.0, u * 0.2)));
    p.setBrush(nut);
    p.drawEllipse(centre, u * 3.0, u * 3.0);
    p.setBrush(panel());
    p.drawEllipse(centre, u * 1.6, u * 1.6);

    // Lever: a tapered bat from the nut to a round tip, seen slightly from the front.
    const double direction = m_on ? -1.0 : 1.0;
    const QPointF tip(centre.x(), centre.y() + direction * u * 5.6);
    QPolygonF lever({{centre.x() - u * 0.9, centre.y()},
                     {centre.x() + u * 0.9, centre.y()},
                     {tip.x() + u * 1.3, tip.y() - direction * u * 0.5},
                     {tip.x() - u * 1.3, tip.y() - direction * u * 0.5}});
    QLinearGradient metal(QPointF(centre.x() - u * 1.5, 0), QPointF(centre.x() + u * 1.5, 0));
    metal.setColorAt(0.0, QColor(0x8a, 0x90, 0x98));
    metal.setColorAt(0.45, QColor(0xf2, 0xf4, 0xf6));
    metal.setColorAt(1.0, QColor(0x6a, 0x70, 0x78));
    p.setBrush(metal);
    p.drawPolygon(lever);
    p.drawEllipse(tip, u * 1.6, u * 1.6);
}
