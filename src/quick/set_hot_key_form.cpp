#include "quick/set_hot_key_form.h"

#include "common/language.h"
#include "widgets/numeric_input.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const char16_t *const kQuantity[2][4] = {
    {u" 电压", u" 电流", u" 电阻", u" 功率"},
    {u" Voltage", u" Current", u" Resistance", u" Power"},
};

} // namespace

TSetHotKeyForm::TSetHotKeyForm(int language, int mode, const QString &unitText, double maximum, double value,
                               QWidget *parent)
    : QDialog(parent), m_mode(mode >= 1 && mode <= 4 ? mode : 2)
{
    setObjectName(QStringLiteral("TSetHotKeyForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LabelHot"));
    m_input = new NumericInput(this);
    m_input->setObjectName(QStringLiteral("iAnalogHot"));
    m_input->setDecimals(4);
    m_input->setUnitText(u' ' + unitText.trimmed());
    m_input->setRange(0.0, maximum);
    m_input->setValue(value);
    m_input->setMinimumWidth(150);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_input, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    ChangeLanguage(language);
}

double TSetHotKeyForm::value() const
{
    return m_input->value();
}

void TSetHotKeyForm::ChangeLanguage(int language)
{
    setWindowTitle(tr2(language, u"设置热键", u"HotKey Setting"));
    m_label->setText(QString::fromUtf16(kQuantity[language == LangChinese ? 0 : 1][m_mode - 1]));
}
