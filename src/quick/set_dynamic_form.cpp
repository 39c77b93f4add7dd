#include "quick/set_dynamic_form.h"

#include "common/language.h"
#include "common/texts.h"
#include "widgets/numeric_input.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

// Every text of the editor in both languages (0 Chinese, 1 English), kept in one place.
struct SetDynamicFormTexts
{
    QString title;
    QString fields[6]; // in the order of kFields
    QString ok;
    QString cancel;
};

SetDynamicFormTexts texts(int language)
{
    const TextsIn in(language);
    SetDynamicFormTexts t;
    t.title = in.translate("SetDynamicForm", "Transition Setting");
    t.fields[0] = in.translate("SetDynamicForm", " LevelA");
    t.fields[1] = in.translate("SetDynamicForm", " WidthA");
    t.fields[2] = in.translate("SetDynamicForm", " Rising");
    t.fields[3] = in.translate("SetDynamicForm", " LevelB");
    t.fields[4] = in.translate("SetDynamicForm", " WidthB");
    t.fields[5] = in.translate("SetDynamicForm", " Falling");
    t.ok = in.translate("SetDynamicForm", "OK");
    t.cancel = in.translate("SetDynamicForm", "Cancel");
    return t;
}

const SetDynamicFormTexts &setDynamicFormTexts(int language)
{
    static const SetDynamicFormTexts zh = texts(LangChinese);
    static const SetDynamicFormTexts en = texts(LangEnglish);
    return language == LangChinese ? zh : en;
}

struct InputField
{
    const char *name;
    double DynamicPreset::*member;
    bool level; // a current (A) rather than a time (ms)
};

// In the order of the preset's caption.
constexpr InputField kFields[] = {
    {"LevelA", &DynamicPreset::LevelA, true},  {"WidthA", &DynamicPreset::WidthA, false},
    {"Rising", &DynamicPreset::Rising, false}, {"LevelB", &DynamicPreset::LevelB, true},
    {"WidthB", &DynamicPreset::WidthB, false}, {"Falling", &DynamicPreset::Falling, false},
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
    const SetDynamicFormTexts &texts = setDynamicFormTexts(language);
    setWindowTitle(texts.title);
    for (int i = 0; i < kInputs; ++i)
        m_labels[i]->setText(texts.fields[i]);
    m_ok->setText(texts.ok);
    m_cancel->setText(texts.cancel);
}
