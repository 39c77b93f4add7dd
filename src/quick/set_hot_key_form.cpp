#include "quick/set_hot_key_form.h"

#include "common/language.h"
#include "common/texts.h"
#include "widgets/numeric_input.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Every text of the editor in both languages (0 Chinese, 1 English), kept in one place.
struct SetHotKeyFormTexts
{
    QString title;
    QString quantities[4]; // the edited value by mode: CV, CC, CR, CW
    QString ok;            // the buttons read the same in both languages
    QString cancel;
};

SetHotKeyFormTexts texts(int language)
{
    const TextsIn in(language);
    SetHotKeyFormTexts t;
    t.title = in.translate("SetHotKeyForm", "HotKey Setting");
    t.quantities[0] = in.translate("SetHotKeyForm", " Voltage");
    t.quantities[1] = in.translate("SetHotKeyForm", " Current");
    t.quantities[2] = in.translate("SetHotKeyForm", " Resistance");
    t.quantities[3] = in.translate("SetHotKeyForm", " Power");
    t.ok = in.translate("SetHotKeyForm", "OK");
    t.cancel = in.translate("SetHotKeyForm", "Cancel");
    return t;
}

const SetHotKeyFormTexts &setHotKeyFormTexts(int language)
{
    static const SetHotKeyFormTexts zh = texts(LangChinese);
    static const SetHotKeyFormTexts en = texts(LangEnglish);
    return language == LangChinese ? zh : en;
}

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
    m_ok = new QPushButton(setHotKeyFormTexts(language).ok, this);
    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(setHotKeyFormTexts(language).cancel, this);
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
    const SetHotKeyFormTexts &texts = setHotKeyFormTexts(language);
    setWindowTitle(texts.title);
    m_label->setText(texts.quantities[m_mode - 1]);
}
