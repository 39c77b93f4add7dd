#include "widgets/numeric_input.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

NumericInput::NumericInput(QWidget *parent) : QAbstractSpinBox(parent)
{
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QAbstractSpinBox::editingFinished, this, &NumericInput::commitTypedText);
    showValue();
}

QString NumericInput::textFromValue(double value) const
{
    return m_locale.toString(value, 'f', m_decimals) + m_unitText;
}

void NumericInput::setValue(double value)
{
    const double target = clamped(std::isnan(value) ? 0.0 : value);
    const bool changed = target != m_value;
    m_value = target;
    showValue();
    if (changed)
        emit valueChanged(m_value);
}

void NumericInput::setRange(double minimum, double maximum)
{
    minimum = std::isnan(minimum) ? 0.0 : minimum;
    maximum = std::isnan(maximum) ? 0.0 : maximum;
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    updateGeometry();
    setValue(m_value);
}

void NumericInput::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 10);
    updateGeometry();
    showValue();
}

void NumericInput::setSingleStep(double step)
{
    m_singleStep = std::isfinite(step) && step > 0.0 ? step : 0.0;
}

void NumericInput::setUnitText(const QString &text)
{
    m_unitText = text;
    updateGeometry();
    showValue();
}

double NumericInput::clamped(double value) const
{
    return isBounded() ? std::clamp(value, m_minimum, m_maximum) : value;
}

double NumericInput::roundedToDecimals(double value) const
{
    const double scale = std::pow(10.0, m_decimals);
    const double scaled = std::round(value * scale);
    return std::isfinite(scaled) ? scaled / scale : value;
}

double NumericInput::effectiveStep() const
{
    return m_singleStep > 0.0 ? m_singleStep : std::pow(10.0, -m_decimals);
}

void NumericInput::showValue()
{
    lineEdit()->setText(textFromValue(m_value));
}

void NumericInput::commitTypedText()
{
    // Leaving the field untouched must not turn a shown (rounded) value into an operator edit.
    if (lineEdit()->text() == textFromValue(m_value))
        return;
    QString typed = lineEdit()->text().trimmed();
    const QString unit = m_unitText.trimmed();
    if (!unit.isEmpty() && typed.endsWith(unit))
        typed = typed.chopped(unit.size()).trimmed();

    bool ok = false;
    double entered = m_locale.toDouble(typed, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        entered = c.toDouble(typed, &ok);
    }
    if (!ok || !std::isfinite(entered)) {
        showValue();
        return;
    }
    applyUserValue(clamped(roundedToDecimals(entered)));
}

void NumericInput::applyUserValue(double value)
{
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed) {
        emit valueChanged(m_value);
        emit valueChangedByUser(m_value);
    }
}

void NumericInput::stepBy(int steps)
{
    commitTypedText();
    applyUserValue(clamped(roundedToDecimals(m_value + steps * effectiveStep())));
}

QAbstractSpinBox::StepEnabled NumericInput::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (!isBounded() || m_value < m_maximum)
        enabled |= StepUpEnabled;
    if (!isBounded() || m_value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QSize NumericInput::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    int textWidth = 0;
    if (isBounded()) {
        textWidth = std::max(fm.horizontalAdvance(textFromValue(m_minimum)),
                             fm.horizontalAdvance(textFromValue(m_maximum)));
    } else {
        textWidth = fm.horizontalAdvance(textFromValue(-99999.0));
    }
    // Room for the cursor, as the toolkit's own spin boxes leave.
    const QSize contents(textWidth + 2 + fm.horizontalAdvance(QLatin1Char(' ')),
                         lineEdit()->sizeHint().height());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}

QSize NumericInput::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const QSize contents(fm.horizontalAdvance(QStringLiteral("0.0")), lineEdit()->minimumSizeHint().height());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}
