#include "program/program_page.h"

#include "common/main_shell.h"

#include <QFrame>

ProgramPage::ProgramPage(MainShell &shell, QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("ProgramPage"));
    m_setPanel = new QFrame(this);
    m_setPanel->setObjectName(QStringLiteral("PanelProgramSetMain"));
    m_runPanel = new QFrame(this);
    m_runPanel->setObjectName(QStringLiteral("PanelProgramRunMain"));
    // The run options sit inside the run panel.
    m_runOption = new QFrame(m_runPanel);
    m_runOption->setObjectName(QStringLiteral("PanelProgramRunOption"));
    for (QWidget *group : {static_cast<QWidget *>(m_runPanel), static_cast<QWidget *>(m_setPanel),
                           static_cast<QWidget *>(m_runOption)})
        shell.addLockGroup(group);
}

void ProgramPage::layoutPage(int W, int H)
{
    placeInWindow(m_setPanel, 0.696, 0.15, 0.286, 0.568, W, H);
    placeInWindow(m_runPanel, 0.696, 0.75, 0.286, 0.18, W, H);
}

void ProgramPage::ChangeLanguage(int) {}
