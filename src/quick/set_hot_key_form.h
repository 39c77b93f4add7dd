#pragma once
// TSetHotKeyForm: the editor of one hotkey value in the current mode. It shows the quantity of the
// mode (LabelHot), the value in iAnalogHot (4 decimals, 0 .. the mode's MAX, the unit after the
// number) and OK / Cancel. It talks to nothing: the page takes value() after OK.

#include <QDialog>

class NumericInput;
class QLabel;
class QPushButton;

class TSetHotKeyForm : public QDialog
{
    Q_OBJECT

public:
    // `mode` 1..4 picks the quantity; `value` is clamped into 0 .. `maximum` by the input.
    TSetHotKeyForm(int language, int mode, const QString &unitText, double maximum, double value,
                   QWidget *parent = nullptr);

    double value() const;
    void ChangeLanguage(int language);

private:
    int m_mode;
    QLabel *m_label;
    NumericInput *m_input;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
