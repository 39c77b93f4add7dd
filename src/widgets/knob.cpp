#include "widgets/knob.h"

#include "widgets/instrument_look.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double startAngle = 225.0; // position 0, lower left
constexpr double sweep = 270.0;      // clockwise to the maximum, lower right
constexpr int wheelNotch = 120;      // wheel angle units of one notch
constexpr int majorIntervals = 10;
constexpr int minorPerMajor = 5;
constexpr int labelEvery = 2; // label every second major tick: 0, 20 %, .. 100 %

// Steps of 0.005 added up many times must land on the values an operator expects (0.025, not
// 0.025000000000000001): positions from steps are kept on a 1e-9 grid, far below what is shown.
double onStepGrid(double value)
{
    return std::round(value * 1e9) / 1e9;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

QPointF polar(const QPointF &centre, double radius, double degrees)
{
    return {centre.x() + radius * std::cos(radians(degrees)),
            centre.y() - radius * std::sin(radians(degrees))};
}

bool isKnobKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

Knob::Knob(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::WheelFocus);
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_clock.start();
}

QString Knob::positionText() const
{
    const QString number = m_locale.toString(m_position, 'f', 4);
    return m_unitText.isEmpty() ? number : number + QLatin1Char(' ') + m_unitText;
}

void Knob::setMaximum(double maximum)
{
    m_maximum = std::isfinite(maximum) && maximum > 0.0 ? maximum : 0.0;
    if (m_position > m_maximum) {
        m_position = m_maximum;
        m_finishedPosition = m_position;
        emit positionChanged(m_position);
    }
    update();
}

void Knob::setUnitText(const QString &text)
{
    m_unitText = text;
    update();
}

void Knob::setPosition(double position)
{
    const double target = clamped(position);
    m_finishedPosition = target;
    if (target == m_position)
        return;
    m_position = target;
    update();
    emit positionChanged(m_position);
}

double Knob::clamped(double position) const
{
    if (std::isnan(position))
        return 0.0;
    return std::clamp(position, 0.0, m_maximum);
}

void Knob::moveTo(double position)
{
    const double target = clamped(position);
    if (target == m_position)
        return;
    m_position = target;
    update();
    emit positionChanged(m_position);
}

void Knob::stepBy(double delta)
{
    moveTo(onStepGrid(m_position + delta));
}

void Knob::finishChange()
{
    if (m_position == m_finishedPosition)
        return;
    // The baseline moves before the signal: a write started by it may pump events that move and
    // finish the knob again, and that nested finish must compare against this one.
    m_finishedPosition = m_position;
    emit positionChangeFinished(m_position);
}

bool Knob::keyTarget(int key, double *target) const
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        *target = onStepGrid(m_position - m_arrowStep);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Up:
        *target = onStepGrid(m_position + m_arrowStep);
        return true;
    case Qt::Key_PageUp:
        *target = onStepGrid(m_position + m_pageStep);
        return true;
    case Qt::Key_PageDown:
        *target = onStepGrid(m_position - m_pageStep);
        return true;
    case Qt::Key_Home:
        *target = 0.0;
        return true;
    case Qt::Key_End:
        *target = m_maximum;
        return true;
    default:
        return false;
    }
}

void Knob::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragAngle = pointerAngle(event->position());
    event->accept();
}

void Knob::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QRectF dial = dialRect();
    const QPointF offset = event->position() - dial.center();
    // Near the centre the angle jumps with every pixel; wait until the pointer is out of it.
    if (std::hypot(offset.x(), offset.y()) < dial.width() * 0.06)
        return;
    const double angle = pointerAngle(event->position());
    double turned = angle - m_dragAngle;
    if (turned > 180.0)
        turned -= 360.0;
    else if (turned <= -180.0)
        turned += 360.0;
    m_dragAngle = angle;
    // Clockwise (negative angle) turns the value up.
    moveTo(m_position - turned * m_maximum / sweep);
    event->accept();
}

void Knob::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
    finishChange();
}

void Knob::keyPressEvent(QKeyEvent *event)
{
    double target = 0.0;
    if (!keyTarget(event->key(), &target)) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_keyHeld = true;
    event->accept();
    moveTo(target);
}

void Knob::keyReleaseEvent(QKeyEvent *event)
{
    if (!isKnobKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    m_keyHeld = false;
    finishChange();
}

void Knob::wheelEvent(QWheelEvent *event)
{
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->angleDelta().x();
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    // A turn back discards the part of a notch collected in the other direction.
    if ((m_wheelRemainder > 0) != (delta > 0))
        m_wheelRemainder = 0;
    m_wheelRemainder += delta;
    const int notches = m_wheelRemainder / wheelNotch;
    if (notches == 0)
        return;
    m_wheelRemainder -= notches * wheelNotch;

    const quint64 now =
        event->timestamp() != 0 ? event->timestamp() : static_cast<quint64>(m_clock.elapsed());
    // A clock that went backwards (wrapped, or the source changed) gives no gap to judge: accept.
    if (m_wheelAccepted && now >= m_lastNotchTime && now - m_lastNotchTime < wheelNotchGapMs)
        return;
    m_wheelAccepted = true;
    m_lastNotchTime = now;
    stepBy(notches > 0 ? m_wheelStep : -m_wheelStep);
    finishChange();
}

void Knob::focusOutEvent(QFocusEvent *event)
{
    if (m_keyHeld) {
        m_keyHeld = false;
        finishChange();
    }
    QWidget::focusOutEvent(event);
    update();
}

void Knob::changeEvent(QEvent *event)
{
    // A disabled knob gets no releases: drop the gesture; a move it made stays pending and goes
    // out with the next finished change.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_dragging = false;
        m_keyHeld = false;
    }
    QWidget::changeEvent(event);
}

QSize Knob::sizeHint() const
{
    return {160, 180};
}

QSize Knob::minimumSizeHint() const
{
    return {60, 70};
}

QRectF Knob::textRect() const
{
    const double h = std::max(10.0, height() * 0.13);
    return {width() * 0.1, height() - h - height() * 0.03, width() * 0.8, h};
}

QRectF Knob::dialRect() const
{
    const double gap = height() * 0.02;
    const double side = std::max(1.0, std::min<double>(width(), textRect().top() - gap));
    return {(width() - side) / 2.0, 0.0, side, side};
}

double Knob::angleOf(double position) const
{
    const double fraction = m_maximum > 0.0 ? position / m_maximum : 0.0;
    return startAngle - sweep * fraction;
}

double Knob::pointerAngle(const QPointF &point) const
{
    const QPointF offset = point - dialRect().center();
    return std::atan2(-offset.y(), offset.x()) * 180.0 / std::numbers::pi;
}

void Knob::paintEvent(QPaintEvent *)
{
    using namespace instrument_look;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.55);

    const QRectF dial = dialRect();
    const QPointF c = dial.center();
    const double r = dial.width() / 2.0;

    // The knob sits on its own dark plate, so the tick labels always have a dark ground.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(panelEdge(), 1.0));
    p.setBrush(panel());
    p.drawRoundedRect(plate, r * 0.12, r * 0.12);

    // Tick labels with 1 decimal; long ones get a smaller font and shrink the dial to make room
    // beside it, since the labels near 3 and 9 o'clock lie across the widget's width.
    QStringList labels;
    for (int i = 0; i <= majorIntervals; i += labelEvery)
        labels << m_locale.toString(m_maximum * i / majorIntervals, 'f', 1);
    QFont labelFont = fontWithPixelSize(font(), r * 0.15);
    double widest = 0.0;
    for (const QString &label : labels)
        widest = std::max(widest, QFontMetricsF(labelFont).horizontalAdvance(label));
    if (widest > r * 0.42) {
        labelFont = fontWithPixelSize(labelFont, labelFont.pixelSize() * r * 0.42 / widest);
        widest = r * 0.42;
    }
    const double room = width() / 2.0 - 2.0 - widest - r * 0.04;
    const double d = r * std::clamp(room / (r * 0.70), 0.6, 1.0); // dial radius unit

    p.setPen(QPen(panelEdge().darker(130), std::max(1.0, d * 0.015)));
    p.setBrush(panel().lighter(125));
    p.drawEllipse(c, d * 0.74, d * 0.74);

    // Scale: ticks, then the lit arc from 0 to the position.
    const double tickOuter = d * 0.70;
    p.setBrush(Qt::NoBrush);
    const int ticks = majorIntervals * minorPerMajor;
    for (int i = 0; i <= ticks; ++i) {
        const bool major = i % minorPerMajor == 0;
        const double a = startAngle - sweep * i / ticks;
        p.setPen(QPen(scale(), std::max(1.0, d * (major ? 0.025 : 0.012)), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(c, major ? d * 0.60 : d * 0.65, a), polar(c, tickOuter, a));
    }
    const double arcRadius = d * 0.565;
    const QRectF arcBox(c.x() - arcRadius, c.y() - arcRadius, 2 * arcRadius, 2 * arcRadius);
    p.setPen(QPen(panelEdge(), std::max(1.5, d * 0.035), Qt::SolidLine, Qt::FlatCap));
    p.drawArc(arcBox, static_cast<int>(startAngle * 16), static_cast<int>(-sweep * 16));
    if (m_position > 0.0) {
        p.setPen(QPen(accent(), std::max(1.5, d * 0.035), Qt::SolidLine, Qt::FlatCap));
        p.drawArc(arcBox, static_cast<int>(startAngle * 16),
                  static_cast<int>((angleOf(m_position) - startAngle) * 16));
    }

    p.setFont(labelFont);
    p.setPen(scale());
    const QFontMetricsF fm(labelFont);
    for (int i = 0; i < labels.size(); ++i) {
        const double a = startAngle - sweep * i * labelEvery / majorIntervals;
        const QSizeF size(fm.horizontalAdvance(labels[i]), fm.height());
        // Centre far enough out that the label's box clears the ticks in the label's direction.
        const double reach = std::abs(std::cos(radians(a))) * size.width() / 2.0 +
                             std::abs(std::sin(radians(a))) * size.height() / 2.0;
        const QPointF at = polar(c, tickOuter + d * 0.04 + reach, a);
        QRectF box(at.x() - size.width() / 2.0, at.y() - size.height() / 2.0, size.width(), size.height());
        box.moveLeft(std::clamp(box.left(), 1.0, std::max(1.0, width() - box.width() - 1.0)));
        p.drawText(box, Qt::AlignCenter, labels[i]);
    }

    // Cap with a grip ring and the pointer.
    const double capRadius = d * 0.44;
    QRadialGradient capFill(c - QPointF(capRadius * 0.35, capRadius * 0.35), capRadius * 1.4);
    capFill.setColorAt(0.0, QColor(0x6b, 0x72, 0x7c));
    capFill.setColorAt(0.6, QColor(0x33, 0x38, 0x3f));
    capFill.setColorAt(1.0, QColor(0x1c, 0x1f, 0x23));
    p.setPen(QPen(hasFocus() ? accent() : panelEdge(), std::max(1.0, d * (hasFocus() ? 0.03 : 0.02))));
    p.setBrush(capFill);
    p.drawEllipse(c, capRadius, capRadius);
    p.setPen(QPen(QColor(0x12, 0x14, 0x17), std::max(1.0, d * 0.012)));
    for (int i = 0; i < 36; ++i) {
        const double a = i * 10.0;
        p.drawLine(polar(c, capRadius * 0.86, a), polar(c, capRadius * 0.98, a));
    }
    const double pointer = angleOf(m_position);
    p.setPen(QPen(accent(), std::max(2.0, d * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(polar(c, capRadius * 0.25, pointer), polar(c, capRadius * 0.78, pointer));

    // Position read-out.
    const QRectF text = textRect();
    p.setPen(QPen(panelEdge(), 1.0));
    p.setBrush(panel().darker(140));
    p.drawRoundedRect(text, text.height() * 0.15, text.height() * 0.15);
    QFont readoutFont = fontWithPixelSize(font(), text.height() * 0.68);
    readoutFont.setBold(true);
    const QString shown = positionText();
    const double textRoom = text.width() * 0.94;
    const double needed = QFontMetricsF(readoutFont).horizontalAdvance(shown);
    if (needed > textRoom)
        readoutFont = fontWithPixelSize(readoutFont, readoutFont.pixelSize() * textRoom / needed);
    p.setFont(readoutFont);
    p.setPen(readout());
    p.drawText(text, Qt::AlignCenter, shown);
}
