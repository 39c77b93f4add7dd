#pragma once
// ProgramPage: the second page of the main window, the list program. Today it holds the page's
// two panels (PanelProgramSetMain with the step table, PanelProgramRunMain with the run options
// in PanelProgramRunOption) and registers them as function groups; the list program fills them.

#include "widgets/page.h"

class MainShell;
class QFrame;

class ProgramPage : public Page
{
public:
    ProgramPage(MainShell &shell, QWidget *parent);

    void layoutPage(int W, int H) override;
    void ChangeLanguage(int language) override;

private:
    QFrame *m_setPanel;
    QFrame *m_runPanel;
    QFrame *m_runOption;
};
