#include "autotest/auto_test_page.h"

#include "common/main_shell.h"

#include <QFrame>

AutoTestPage::AutoTestPage(MainShell &shell, QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("AutoTestPage"));
    m_setPanel = new QFrame(this);
    m_setPanel->setObjectName(QStringLiteral("PanelTestSetMain"));
    m_runPanel = new QFrame(this);
    m_runPanel->setObjectName(QStringLiteral("PanelTestRunMain"));
    shell.addLockGroup(m_setPanel);
    shell.addLockGroup(m_runPanel);
}

void AutoTestPage::layoutPage(int W, int H)
{
    placeInWindow(m_setPanel, 0.696, 0.15, 0.286, 0.563, W, H);
    placeInWindow(m_runPanel, 0.696, 0.746, 0.286, 0.186, W, H);
}

void AutoTestPage::ChangeLanguage(int) {}
