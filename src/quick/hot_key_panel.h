#pragma once
// HotKeyPanel: the hotkey group of the quick-set page (PanelHotKeyMain). Eight buttons hold eight
// set values per operation mode; a left click applies the button's value through the knob and the
// set-value write, a right click edits the value of that button in the current mode
// (TSetHotKeyForm). The values live in the HotKeyPara section of syscfg.ini.

#include "quick/hot_keys.h"

#include <QObject>

class FrontPanel;
class QLabel;
class QPushButton;
class QWidget;
struct AppContext;

class HotKeyPanel : public QObject
{
    Q_OBJECT

public:
    // `panel` is PanelHotKeyMain; its caption and buttons are built inside it.
    HotKeyPanel(AppContext &context, FrontPanel &frontPanel, QWidget *panel, QObject *parent = nullptr);

    HotKeys &hotKeys() { return m_hotKeys; }
    int HotKeyIndex() const { return m_hotKeyIndex; }
    QPushButton *button(int number) const { return m_buttons[number - 1]; }

    void ReadHotKeyPara();
    void WriteHotKeyPara();
    // The eight captions of the current mode.
    void SetHotKeyPara();
    // Applies the value on button `number`'s caption.
    void ButtonHotKeyClick(int number);
    // A right press edits the button's value in the current mode.
    void ButtonHotKeyMouseDown(int number, Qt::MouseButton button);
    void ModifyHotKeyPara();
    void ChangeLanguage(int language);

private:
    AppContext &m_ctx;
    FrontPanel &m_front;
    QWidget *m_panel;
    QLabel *m_caption;
    QPushButton *m_buttons[HotKeys::kButtons] = {};
    HotKeys m_hotKeys;
    int m_hotKeyIndex = 1;
};
