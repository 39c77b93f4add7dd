#include "quick/quick_set_page.h"

#include "common/app_context.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "panel/front_panel.h"
#include "quick/dynamic_panel.h"
#include "quick/hot_key_panel.h"
#include "quick/voltage_scan_panel.h"

#include <QWidget>

namespace {

QWidget *groupFrame(MainShell &shell, const char *name)
{
    QWidget *frame = shell.mainWindow()->findChild<QWidget *>(QLatin1String(name));
    if (frame == nullptr)
        qFatal("The main window has no frame %s for the quick-set page", name);
    return frame;
}

} // namespace

QuickSetPage::QuickSetPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                           ProgramRunGauge &gauge, QObject *parent)
    : QObject(parent), m_ctx(context), m_front(frontPanel)
{
    setObjectName(QStringLiteral("QuickSetPage"));
    m_hotKeys = new HotKeyPanel(context, frontPanel, groupFrame(shell, "PanelHotKeyMain"), this);
    m_dynamic = new DynamicPanel(context, shell, frontPanel, groupFrame(shell, "PanelDynamicMain"), this);
    m_scan = new VoltageScanPanel(context, shell, frontPanel, gauge,
                                  groupFrame(shell, "PanelVoltageScanMain"), this);

    connect(&frontPanel, &FrontPanel::operationModeChanged, this, &QuickSetPage::followMode);
    // The page lives as long as the main window, which runs these at close.
    shell.addDecimalRewriter([this] { m_hotKeys->WriteHotKeyPara(); });
    shell.addDecimalRewriter([this] { m_dynamic->WriteDynamicPara(); });
    shell.addDecimalRewriter([this] { m_scan->WriteScanPara(); });

    ChangeLanguage(context.session.Language);
    readSections();
}

void QuickSetPage::readSections()
{
    m_hotKeys->ReadHotKeyPara();
    m_dynamic->ReadDynamicPara();
    m_dynamic->SetDynamicPara();
    m_scan->ReadScanPara();
    followMode(m_front.operationMode());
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
