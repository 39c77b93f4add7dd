#include "quick/quick_set_page.h"

#include "common/app_context.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "panel/front_panel.h"
#include "quick/dynamic_panel.h"
#include "quick/hot_key_panel.h"
#include "quick/voltage_scan_panel.h"
#include "setpoint/operator_set_point.h"

#include <QFrame>

QuickSetPage::QuickSetPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                           ProgramRunGauge &gauge, QWidget *parent)
    : Page(parent), m_ctx(context), m_front(frontPanel)
{
    setObjectName(QStringLiteral("QuickSetPage"));
    const char *const names[] = {"PanelHotKeyMain", "PanelDynamicMain", "PanelVoltageScanMain"};
    for (int i = 0; i < 3; ++i) {
        auto *frame = new QFrame(this);
        frame->setObjectName(QLatin1String(names[i]));
        m_panels[i] = frame;
        shell.addLockGroup(frame);
    }
    m_hotKeys = new HotKeyPanel(context, frontPanel, m_panels[0], this);
    m_dynamic = new DynamicPanel(context, shell, frontPanel, m_panels[1], this);
    m_scan = new VoltageScanPanel(context, shell, frontPanel, gauge, m_panels[2], this);

    connect(&context.setPoint, &OperatorSetPoint::modeChanged, this, &QuickSetPage::followMode);
    // The page lives as long as the main window, which runs these when it needs them.
    shell.addSectionReader([this] { readSections(); });
    shell.addDecimalRewriter([this] { m_hotKeys->WriteHotKeyPara(); });
    shell.addDecimalRewriter([this] { m_dynamic->WriteDynamicPara(); });
    shell.addDecimalRewriter([this] { m_scan->WriteScanPara(); });

    ChangeLanguage(context.session.Language);
    readSections();
}

void QuickSetPage::layoutPage(int W, int H)
{
    placeInWindow(m_panels[0], 0.698, 0.15, 0.282, 0.185, W, H);
    placeInWindow(m_panels[1], 0.698, 0.363, 0.282, 0.3, W, H);
    placeInWindow(m_panels[2], 0.698, 0.69, 0.282, 0.24, W, H);
}

void QuickSetPage::readSections()
{
    m_hotKeys->ReadHotKeyPara();
    m_dynamic->ReadDynamicPara();
    m_dynamic->SetDynamicPara();
    m_scan->ReadScanPara();
    followMode(m_ctx.setPoint.mode());
}

void QuickSetPage::followMode(int)
{
    m_hotKeys->SetHotKeyPara();
    m_scan->SetScanPara();
}

void QuickSetPage::ChangeLanguage(int language)
{
    m_hotKeys->ChangeLanguage(language);
    m_dynamic->ChangeLanguage(language);
    m_scan->ChangeLanguage(language);
}
