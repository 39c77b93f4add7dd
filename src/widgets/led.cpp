#include "widgets/led.h"

#include "widgets/instrument_look.h"

#include <QPainter>

#include <algorithm>

Led::Led(QWidget *parent)
    : QWidget(parent), m_onColor(instrument_look::ledOn()), m_offColor(instrument_look::ledOff())
{
}

void Led::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
    emit activeChanged(m_active);
}

void Led::setOnColor(const QColor &color)
{
    m_onColor = color;
    update();
}

void Led::setOffColor(const QColor &color)
{
    m_offColor = color;
    update();
}

void Led::setCaption(const QString &caption)
{
    m_caption = caption;
    updateGeometry();
    update();
}

QSize Led::sizeHint() const
{
    const QSize lamp(26, 13);
    if (m_caption.isEmpty())
        return lamp;
    return {lamp.width() + 6 + fontMetrics().horizontalAdvance(m_caption),
            std::max(lamp.height(), fontMetrics().height())};
}

QSize Led::minimumSizeHint() const
{
    return {8, 4};
}

void Led::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.55);

    QRectF lamp = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!m_caption.isEmpty())
        lamp.setWidth(std::min(lamp.width(), lamp.height() * 2.0));

    const QColor face = m_active ? m_onColor : m_offColor;
    QLinearGradient fill(lamp.topLeft(), lamp.bottomLeft());
    fill.setColorAt(0.0, m_active ? face.lighter(150) : face.lighter(120));
    fill.setColorAt(0.45, face);
    fill.setColorAt(1.0, face.darker(m_active ? 115 : 140));
    p.setPen(QPen(instrument_look::panelEdge(), 1.0));
    p.setBrush(fill);
    const double corner = std::min(lamp.width(), lamp.height()) * 0.18;
    p.drawRoundedRect(lamp, corner, corner);

    if (m_active) {
        // A soft highlight on the upper half reads as light rather than paint.
        QRectF shine = lamp.adjusted(lamp.width() * 0.12, lamp.height() * 0.12, -lamp.width() * 0.12,
                                     -lamp.height() * 0.55);
        QColor glow(255, 255, 255, 90);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(shine, corner * 0.6, corner * 0.6);
    }

    if (!m_caption.isEmpty()) {
        const QRectF text(lamp.right() + lamp.height() * 0.4, 0, width() - lamp.right(), height());
        p.setFont(instrument_look::fontWithPixelSize(font(), height() * 0.8));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    }
}
