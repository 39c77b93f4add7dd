#pragma once
// TSetDynamicForm: the editor of one dynamic-mode preset. Six inputs (levels 4 decimals within
// 0 .. CC_MAX; widths and edges 2 decimals within 0.02 .. 10000000 ms), OK and Cancel. OK stores the
// smaller level as LevelA and the larger as LevelB; the page takes preset() after OK. The editor
// never talks to the load.

#include "quick/dynamic_presets.h"

#include <QDialog>

class NumericInput;
class QLabel;
class QPushButton;

class TSetDynamicForm : public QDialog
{
    Q_OBJECT

public:
    // The inputs clamp the preset's values into their ranges.
    TSetDynamicForm(int language, double ccMax, const DynamicPreset &preset, QWidget *parent = nullptr);

    // What OK stored; the preset as opened until then.
    DynamicPreset preset() const { return m_preset; }
    void ChangeLanguage(int language);
    void ButtonOkClick();

private:
    static constexpr int kInputs = 6;
    NumericInput *m_inputs[kInputs] = {};
    QLabel *m_labels[kInputs] = {};
    QPushButton *m_ok;
    QPushButton *m_cancel;
    DynamicPreset m_preset;
};
