#pragma once
// Rotary knob for the set value of the current mode: a dial over 0..maximum with tick labels and the
// position written under it.
//
// Operator input: a rotational drag with the left button, Left/Down and Right/Up (arrow step),
// PageDown/PageUp (page step), Home (0), End (maximum) and the mouse wheel (wheel step per notch). A
// wheel notch that arrives less than 30 ms after the previously accepted notch is ignored. A notch is
// 120 units of wheel angle (fine-grained wheels add up until a notch is complete); the arrival time
// is the event's own time stamp, or the knob's monotonic clock for events that carry none. Several
// notches in one event arrive together, so at most one of them can be accepted.
//
// Finished changes. positionChangeFinished(position) is what starts a write to the load, so it is
// emitted only when the position differs from the baseline, the position of the last finished change,
// and then the baseline becomes the position. The knob checks this on release of the left mouse
// button, on release of one of its keys (auto-repeated releases while a key is held do not count, so
// holding a key writes once), after each accepted wheel notch, and when the knob loses the keyboard
// focus while one of its keys is held (the release would go elsewhere).
//
// Programmatic changes. setPosition(), and setMaximum() when it clamps the position, never emit
// positionChangeFinished and move the baseline to the new position: the program writes such a
// position itself right after setting it. So a key release that follows a position set by the model
// emits only if the operator moved the knob after that set, and always with the present position,
// never a stale one.
//
// positionChanged(position) is the NOTIFY signal of `value` and is emitted on every change, the
// programmatic ones included; owners that must not react to their own sets block signals meanwhile.

#include <QElapsedTimer>
#include <QLocale>
#include <QWidget>

class Knob : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double arrowStep READ arrowStep WRITE setArrowStep)
    Q_PROPERTY(double pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(double wheelStep READ wheelStep WRITE setWheelStep)
    Q_PROPERTY(QString unitText READ unitText WRITE setUnitText)
    Q_PROPERTY(QString positionText READ positionText)

public:
    explicit Knob(QWidget *parent = nullptr);

    double position() const { return m_position; }
    double maximum() const { return m_maximum; }
    double arrowStep() const { return m_arrowStep; }
    double pageStep() const { return m_pageStep; }
    double wheelStep() const { return m_wheelStep; }
    QString unitText() const { return m_unitText; }
    // What the knob shows under the dial: the position with 4 decimals and the unit text.
    QString positionText() const;

    // A negative, infinite or NaN maximum counts as 0. Clamps the position (see above).
    void setMaximum(double maximum);
    void setArrowStep(double step) { m_arrowStep = step; }
    void setPageStep(double step) { m_pageStep = step; }
    void setWheelStep(double step) { m_wheelStep = step; }
    void setUnitText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Shortest gap between two accepted wheel notches.
    static constexpr qint64 wheelNotchGapMs = 30;

public slots:
    // Clamped into 0..maximum; NaN counts as 0.
    void setPosition(double position);

signals:
    void positionChanged(double position);
    void positionChangeFinished(double position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double clamped(double position) const;
    // Operator moves: change the position, not the baseline.
    void moveTo(double position);
    void stepBy(double delta);
    void finishChange();
    // Target of a key, or false for keys the knob does not handle.
    bool keyTarget(int key, double *target) const;

    QRectF dialRect() const;
    QRectF textRect() const;
    double angleOf(double position) const; // degrees, counter-clockwise from 3 o'clock
    double pointerAngle(const QPointF &point) const;

    double m_position = 0.0;
    double m_finishedPosition = 0.0; // the baseline, see above
    double m_maximum = 100.0;
    double m_arrowStep = 0.005;
    double m_pageStep = 0.5;
    double m_wheelStep = 0.005;
    QString m_unitText;
    QLocale m_locale;

    bool m_dragging = false;
    double m_dragAngle = 0.0;
    bool m_keyHeld = false;

    int m_wheelRemainder = 0;
    bool m_wheelAccepted = false; // a notch has been accepted before
    quint64 m_lastNotchTime = 0;
    QElapsedTimer m_clock;
};
