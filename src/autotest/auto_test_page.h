#pragma once
// AutoTestPage: the third page of the main window, the automatic test. Today it holds the page's
// two panels (PanelTestSetMain with the test table, PanelTestRunMain with the run controls) and
// registers them as function groups; the automatic test fills them.

#include "widgets/page.h"

class MainShell;
class QFrame;

class AutoTestPage : public Page
{
public:
    AutoTestPage(MainShell &shell, QWidget *parent);

    void layoutPage(int W, int H) override;
    void ChangeLanguage(int language) override;

private:
    QFrame *m_setPanel;
    QFrame *m_runPanel;
};
