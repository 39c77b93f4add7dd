#pragma once
// DynamicPanel: the dynamic (transition) group of the quick-set page (PanelDynamicMain). Three
// preset buttons start the load's dynamic mode with their preset (a right click edits the preset in
// TSetDynamicForm), three radio buttons choose the trigger option, Trigger fires a pulse or toggle
// run, and Stop ends the run by writing the front panel's set value again. Presets and option live
// in the DynamicPara section of syscfg.ini.
//
// Idle: preset buttons shown and enabled, option editable, Stop disabled, Trigger hidden. Running:
// everything outside this group locked, the started preset shows its running mark, Stop enabled,
// Trigger shown for the pulse and toggle options. Only Stop leads back to idle.

#include "link/link_sequence.h"
#include "quick/dynamic_presets.h"

#include <QObject>

class FrontPanel;
class MainShell;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
struct AppContext;

class DynamicPanel : public QObject
{
    Q_OBJECT

public:
    // `panel` is PanelDynamicMain; its controls are built inside it.
    DynamicPanel(AppContext &context, MainShell &shell, FrontPanel &frontPanel, QWidget *panel,
                 QObject *parent = nullptr);

    DynamicPresets &presets() { return m_presets; }
    int DynamicPresetIndex() const { return m_presetIndex; }
    // The preset that runs, 0 when idle.
    int runningPreset() const { return m_runningPreset; }

    void ReadDynamicPara();
    void WriteDynamicPara();
    // Captions of the preset buttons and running labels, the option's radio button.
    void SetDynamicPara();
    void SetLabelDynamicPosition();

    // Starts the dynamic mode with preset 1..3.
    void SetLoadDynamicMode(int number);
    void ButtonDynamicMouseDown(int number, Qt::MouseButton button);
    void ModifyDynamicPara();
    void RadioButtonDynamicOption1Click();
    void ButtonDynamicTriggerClick();
    void ButtonDynamicStopClick();
    void ChangeLanguage(int language);

private:
    void buildPreset(int index, QWidget *parent);
    LinkSequence startSteps(int number, bool switchInputOn);
    LinkSequence triggerSteps();

    AppContext &m_ctx;
    MainShell &m_shell;
    FrontPanel &m_front;
    QWidget *m_panel;
    QLabel *m_caption;
    QLabel *m_title;
    QFrame *m_presetPanels[DynamicPresets::kPresets] = {};
    QFrame *m_runningMarks[DynamicPresets::kPresets] = {};
    QLabel *m_runningLabels[DynamicPresets::kPresets] = {};
    QPushButton *m_presetButtons[DynamicPresets::kPresets] = {};
    QFrame *m_optionPanel;
    QLabel *m_optionLabel;
    QRadioButton *m_options[3] = {};
    QFrame *m_triggerPanel;
    QPushButton *m_trigger;
    QPushButton *m_stop;

    DynamicPresets m_presets;
    int m_presetIndex = 1;
    int m_runningPreset = 0;
    // Trigger presses not sent yet.
    int m_triggersToSend = 0;
};
