#pragma once
// QuickSetPage: the first page of the main window. It fills the three group frames the main window
// provides (PanelHotKeyMain, PanelDynamicMain, PanelVoltageScanMain) with the hotkeys, the dynamic
// mode and the scan, reads their sections of syscfg.ini, follows the front panel's operation mode,
// and registers its sections with the main window for the rewrite after a change of the decimal
// separator.

#include <QObject>

class DynamicPanel;
class FrontPanel;
class HotKeyPanel;
class MainShell;
class ProgramRunGauge;
class VoltageScanPanel;
struct AppContext;

class QuickSetPage : public QObject
{
    Q_OBJECT

public:
    QuickSetPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel, ProgramRunGauge &gauge,
                 QObject *parent = nullptr);

    HotKeyPanel &hotKeys() { return *m_hotKeys; }
    DynamicPanel &dynamic() { return *m_dynamic; }
    VoltageScanPanel &scan() { return *m_scan; }

    // Reads HotKeyPara, DynamicPara and ScanPara and shows them (at start and after a parameter set
    // was opened).
    void readSections();
    // The hotkey captions and the scan inputs of `mode`; the front panel calls it on every mode
    // change.
    void followMode(int mode);
    void ChangeLanguage(int language);

private:
    AppContext &m_ctx;
    FrontPanel &m_front;
    HotKeyPanel *m_hotKeys;
    DynamicPanel *m_dynamic;
    VoltageScanPanel *m_scan;
};
