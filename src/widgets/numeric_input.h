#pragma once
// Numeric entry with a fixed count of decimals, a range and a unit written after the number.
//
// Range: the value is held in minimum..maximum; a range whose both ends are 0 means no bound.
// Typed entry: the operator types a number (the system's decimal separator or ".", the unit may stay
// or go) and presses Enter or leaves the field; it is rounded to the shown decimals and clamped into
// the range. Text that is not a number puts the previous value back. The arrows (buttons, keys,
// wheel) step by singleStep, or by 10^-decimals while singleStep is 0.
//
// Signals: valueChanged(value) is the NOTIFY of `value` and comes with every change, the
// programmatic ones too; valueChangedByUser(value) comes only for the operator's changes (typed
// entry and arrows), never for setValue(), setRange() or setDecimals(). Handlers that store an
// operator's edit connect to valueChangedByUser, so a value the program shows never echoes back.
// Programmatic values are kept as given (only clamped); the display rounds them.

#include <QAbstractSpinBox>
#include <QLocale>

class NumericInput : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(QString unitText READ unitText WRITE setUnitText)

public:
    explicit NumericInput(QWidget *parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    bool isBounded() const { return m_minimum != 0.0 || m_maximum != 0.0; }
    int decimals() const { return m_decimals; }
    double singleStep() const { return m_singleStep; }
    QString unitText() const { return m_unitText; }

    // Ends in either order; NaN ends count as 0. Clamps the value.
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setMaximum(double maximum) { setRange(m_minimum, maximum); }
    // Clamped to 0..10.
    void setDecimals(int decimals);
    // 0 (or a negative or NaN step) means 10^-decimals.
    void setSingleStep(double step);
    void setUnitText(const QString &text);

    // What the field shows for `value`.
    QString textFromValue(double value) const;

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // NaN counts as 0; the value is clamped into the range.
    void setValue(double value);

signals:
    void valueChanged(double value);
    void valueChangedByUser(double value);

protected:
    StepEnabled stepEnabled() const override;

private:
    double clamped(double value) const;
    double roundedToDecimals(double value) const;
    double effectiveStep() const;
    void commitTypedText();
    void applyUserValue(double value);
    void showValue();

    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    int m_decimals = 2;
    double m_singleStep = 0.0;
    QString m_unitText;
    QLocale m_locale;
};
