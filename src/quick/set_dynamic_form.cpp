#include "quick/set_dynamic_form.h"

#include "common/language.h"
#include "widgets/numeric_input.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

struct InputField
{
    const char *name;
    double DynamicPreset::*member;
    bool level; // a current (A) rather than a time (ms)
    const char16_t *chinese;
    const char16_t *english;
};

// In the order of the preset's caption.
constexpr InputField kFields[] = {
    {"LevelA", &DynamicPreset::LevelA, true, u" 电流A", u" LevelA"},
    {"WidthA", &DynamicPreset::WidthA, false, u" 脉宽A", u" WidthA"},
    {"Rising", &DynamicPreset::Rising, false, u" 上升沿", u" Rising"},
    {"LevelB", &DynamicPreset::LevelB, true, u" 电流B", u" LevelB"},
    {"WidthB", &DynamicPreset::WidthB, false, u" 脉宽B", u" WidthB"},
    {"Falling", &DynamicPreset::Falling, false, u" 下降沿", u" Falling"},
};

constexpr double kShortestTime = 0.02;
constexpr double kLongestTime = 10000000.0;

} // namespace

TSetDynamicForm::TSetDynamicForm(int language, double ccMax, const DynamicPreset &preset, QWidget *parent)
    : QDialog(parent), m_preset(preset)
{
    setObjectName(QStringLiteral("TSetDynamicForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QGridLayout(this);
    for (int i = 0; i < kInputs; ++i) {
        const InputField &field = kFields[i];
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("Label") + QLatin1String(field.name));
        auto *input = new NumericInput(this);
        input->setObjectName(QStringLiteral("iAnalog") + QLatin1String(field.name));
        if (field.level) {
            input->setDecimals(4);
            input->setUnitText(QStringLiteral(" A"));
            input->setRange(0.0, ccMax);
        } else {
            input->setDecimals(2);
            input->setUnitText(QStringLiteral(" ms"));
            input->setRange(kShortestTime, kLongestTime);
        }
        input->setValue(preset.*field.member);
        input->setMinimumWidth(150);
        m_inputs[i] = input;
        // Two columns: level, width and edge of A on the left, of B on the right.
        const int row = i % 3;
        const int column = (i / 3) * 2;
        layout->addWidget(m_labels[i], row, column);
        layout->addWidget(input, row, column + 1);
    }
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 3, 0, 1, 4);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &TSetDynamicForm::ButtonOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    ChangeLanguage(language);
}

void TSetDynamicForm::ButtonOkClick()
{
    DynamicPreset edited;
    for (int i = 0; i < kInputs; ++i)
        edited.*kFields[i].member = m_inputs[i]->value();
    if (edited.LevelA > edited.LevelB)
        std::swap(edited.LevelA, edited.LevelB);
    m_preset = edited;
    accept();
}

void TSetDynamicForm::ChangeLanguage(int language)
{
    setWindowTitle(tr2(language, u"设置动态参数", u"Transition Setting"));
    for (int i = 0; i < kInputs; ++i)
        m_labels[i]->setText(tr2(language, kFields[i].chinese, kFields[i].english));
    m_ok->setText(tr2(language, u"确定", u"OK"));
    m_cancel->setText(tr2(language, u"取消", u"Cancel"));
}
