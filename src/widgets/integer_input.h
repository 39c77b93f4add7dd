#pragma once
// Integer entry with a range, a minimum count of digits (zero-padded: 2 shows 7 as "07") and a unit
// written after the number.
//
// Typed entry commits on Enter or when the field is left; a typed number outside the range is
// clamped into it, and text that is not a number puts the previous value back. valueChanged(value),
// the NOTIFY of `value`, comes with every change; valueChangedByUser(value) only with the
// operator's (typed entry and arrows), never with setValue() or a range change.

#include <QSpinBox>

class IntegerInput : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int digits READ digits WRITE setDigits)
    Q_PROPERTY(QString unitText READ unitText WRITE setUnitText)

public:
    explicit IntegerInput(QWidget *parent = nullptr);

    int digits() const { return m_digits; }
    // Clamped to 0..10; 0 means no padding.
    void setDigits(int digits);
    QString unitText() const { return suffix(); }
    void setUnitText(const QString &text) { setSuffix(text); }

    void stepBy(int steps) override;

signals:
    void valueChangedByUser(int value);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The typed number without unit and spaces.
    QString numberPart(const QString &text) const;

    int m_digits = 0;
    int m_operatorAction = 0; // > 0 while an operator's input is being applied
};
