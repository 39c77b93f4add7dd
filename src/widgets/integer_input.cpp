#include "widgets/integer_input.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Marks the value changes made while it lives as the operator's.
class OperatorAction
{
public:
    explicit OperatorAction(int &depth) : m_depth(depth) { ++m_depth; }
    ~OperatorAction() { --m_depth; }
    OperatorAction(const OperatorAction &) = delete;
    OperatorAction &operator=(const OperatorAction &) = delete;

private:
    int &m_depth;
};

} // namespace

IntegerInput::IntegerInput(QWidget *parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_operatorAction > 0)
            emit valueChangedByUser(value);
    });
}

void IntegerInput::setDigits(int digits)
{
    m_digits = std::clamp(digits, 0, 10);
    // Setting the unit again re-shows the value in the new width without a value change.
    setSuffix(suffix());
}

void IntegerInput::stepBy(int steps)
{
    OperatorAction action(m_operatorAction);
    QSpinBox::stepBy(steps);
}

void IntegerInput::keyPressEvent(QKeyEvent *event)
{
    OperatorAction action(m_operatorAction);
    const int key = event->key();
    QSpinBox::keyPressEvent(event);
    // The toolkit keeps refused text on screen until the field is left; put the value back at once.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        setSuffix(suffix());
}

void IntegerInput::focusOutEvent(QFocusEvent *event)
{
    OperatorAction action(m_operatorAction);
    QSpinBox::focusOutEvent(event);
}

QString IntegerInput::textFromValue(int value) const
{
    QString digits = QString::number(value < 0 ? -static_cast<qint64>(value) : value);
    if (digits.size() < m_digits)
        digits.prepend(QString(m_digits - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString IntegerInput::numberPart(const QString &text) const
{
    QString number = text;
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    const QString unit = suffix().trimmed();
    number = number.trimmed();
    if (!unit.isEmpty() && number.endsWith(unit))
        number.chop(unit.size());
    return number.trimmed();
}

int IntegerInput::valueFromText(const QString &text) const
{
    bool ok = false;
    const qint64 typed = numberPart(text).toLongLong(&ok);
    if (!ok)
        return value();
    return static_cast<int>(std::clamp<qint64>(typed, minimum(), maximum()));
}

QValidator::State IntegerInput::validate(QString &text, int &) const
{
    const QString number = numberPart(text);
    if (number.isEmpty() || number == QLatin1String("-") || number == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    number.toLongLong(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}
