#pragma once
// QuickSetPage: the first page of the main window. It owns the three group panels
// (PanelHotKeyMain, PanelDynamicMain, PanelVoltageScanMain) with the hotkeys, the dynamic mode and
// the scan, reads their sections of syscfg.ini, follows the front panel's operation mode, and
// registers its function groups and its sections (read again when a parameter set is opened,
// written again after a change of the decimal separator) with the main window.

#include "widgets/page.h"

class DynamicPanel;
class FrontPanel;
class HotKeyPanel;
class MainShell;
class ProgramRunGauge;
class VoltageScanPanel;
struct AppContext;

class QuickSetPage : public Page
{
    Q_OBJECT

public:
    QuickSetPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel, ProgramRunGauge &gauge,
                 QWidget *parent);

    HotKeyPanel &hotKeys() { return *m_hotKeys; }
    DynamicPanel &dynamic() { return *m_dynamic; }
    VoltageScanPanel &scan() { return *m_scan; }

    // Reads HotKeyPara, DynamicPara and ScanPara and shows them (at start and after a parameter set
    // was opened).
    void readSections();
    // The hotkey captions and the scan inputs of `mode`; the front panel calls it on every mode
    // change.
    void followMode(int mode);
    void ChangeLanguage(int language) override;
    void layoutPage(int W, int H) override;

private:
    AppContext &m_ctx;
    FrontPanel &m_front;
    QWidget *m_panels[3] = {}; // hotkeys, dynamic mode, scan
    HotKeyPanel *m_hotKeys;
    DynamicPanel *m_dynamic;
    VoltageScanPanel *m_scan;
};
