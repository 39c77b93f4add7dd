#pragma once
// TSysConfigForm: the system configuration dialog. It edits the SystemPara values: serial port,
// baud rate, parity and slave address, the language choice, and per operation mode the three knob
// steps and the maximum set value (one page per mode, chosen by the tabs CV, CC, CR, CW).
//
// OK stores the values, writes SystemPara, applies the language to the main window and the mode
// ranges to the front panel at once, and reconnects to the load 100 ms later (writing the maxima to
// the load when one of them changed). Cancel, or closing the dialog any other way, stores nothing.
// The records server's settings (section RecordsServer) are edited in a panel of their own and
// written with OK as well.
// The main window creates it on demand and shows it modally.

#include "common/app_context.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class FrontPanel;
class IntegerInput;
class MainShell;
class NumericInput;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class RecordsServerPanel;

class TSysConfigForm : public QDialog
{
    Q_OBJECT

public:
    // `errorReport` shows a failure to the operator (the application's error report).
    TSysConfigForm(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                   std::function<void(const QString &)> errorReport, QWidget *parent = nullptr);

    // The mode page shown, 0 CV .. 3 CW.
    int ModePage() const { return m_modePage; }
    void SetModePageControlShow(int page);
    QTimer &TimerEnumComPorts() { return m_timerEnumComPorts; }

    void ButtonOkClick();
    void ButtonCancelClick();
    void RadioLanguageOptionSet1Click();
    void TimerEnumComPortsTimer();
    void ChangeLanguage(int language);

    // A maximum counts as changed when it moves by this much or more.
    static constexpr double kMaximumChange = 0.001;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kModeValues = 16;

    void buildComm();
    void buildLanguage();
    void buildModePages();
    void FormCreate();

    AppContext &m_ctx;
    MainShell &m_shell;
    FrontPanel &m_front;
    std::function<void(const QString &)> m_errorReport;
    int m_modePage = -1;

    QFrame *m_background;
    QFrame *m_commPanel = nullptr;
    QFrame *m_languagePanel = nullptr;
    QLabel *m_commLabels[5] = {}; // LabelComm, LabelComm1 .. LabelComm4
    QComboBox *m_port;
    QComboBox *m_baud;
    QComboBox *m_parity;
    IntegerInput *m_address;
    QLabel *m_languageLabel;
    QRadioButton *m_autoLanguage;
    QRadioButton *m_manualLanguage;
    QRadioButton *m_chinese;
    QRadioButton *m_english;
    QButtonGroup *m_setGroup;
    QButtonGroup *m_languageGroup;
    QLabel *m_tabLabels[4] = {};
    QFrame *m_tabImages[4] = {};
    QFrame *m_modePanels[4] = {};
    QLabel *m_valueLabels[kModeValues] = {};
    QLabel *m_unitLabels[kModeValues] = {};
    NumericInput *m_inputs[kModeValues] = {};
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QTimer m_timerEnumComPorts;
    RecordsServerPanel *m_serverPanel = nullptr;
};
