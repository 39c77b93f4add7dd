#pragma once
// Seven-segment read-out of a number with a fixed count of decimals, right-aligned in a row of digit
// cells; a minus sign takes a cell of its own, the decimal point does not. Unlit segments are
// hidden unless asked for.
//
// A number too long for the cells first gives up decimals, from the last one; when even the integer
// part does not fit, or the value is not a number, every cell shows a dash.
//
// A stale display still shows its last number, greyed: the reading is no longer live.

#include <QColor>
#include <QWidget>

class SevenSegmentDisplay : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(int digitCount READ digitCount WRITE setDigitCount)
    Q_PROPERTY(QColor segmentColor READ segmentColor WRITE setSegmentColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool unlitSegmentsShown READ unlitSegmentsShown WRITE setUnlitSegmentsShown)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(bool stale READ isStale WRITE setStale NOTIFY staleChanged)

public:
    explicit SevenSegmentDisplay(QWidget *parent = nullptr);

    double value() const { return m_value; }
    int decimals() const { return m_decimals; }
    int digitCount() const { return m_digitCount; }
    QColor segmentColor() const { return m_segmentColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    bool unlitSegmentsShown() const { return m_unlitShown; }
    bool isStale() const { return m_stale; }
    // What the cells show, in C notation without padding ("-12.3400"); dashes on overflow.
    QString text() const;

    // Clamped to 0..10.
    void setDecimals(int decimals);
    // Clamped to 1..30.
    void setDigitCount(int count);
    void setSegmentColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setUnlitSegmentsShown(bool shown);
    void setStale(bool stale);

    // The text of `value` in `digitCount` cells with `decimals` decimals, by the rules above.
    static QString format(double value, int decimals, int digitCount);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setValue(double value);

signals:
    void valueChanged(double value);
    void staleChanged(bool stale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0.0;
    int m_decimals = 4;
    int m_digitCount = 9;
    QColor m_segmentColor;
    QColor m_backgroundColor;
    bool m_unlitShown = false;
    bool m_stale = false;
};
