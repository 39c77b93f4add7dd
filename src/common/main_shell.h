#pragma once
// What the main window offers the pages and panels it hosts, without them knowing the window.

#include <QList>
#include <functional>

class QWidget;

class MainShell
{
public:
    virtual ~MainShell() = default;

    // The main window itself, as parent of dialogs.
    virtual QWidget *mainWindow() = 0;
    // Enables or disables every function group of the main window; the controls in `keep` end up
    // enabled. A function disables the rest with its own panel kept while it runs.
    virtual void LockFormControls(bool enabled, const QList<QWidget *> &keep = {}) = 0;
    // A function group: disabled by LockFormControls while another function runs.
    virtual void addLockGroup(QWidget *group) = 0;
    // Reads a section again after a parameter set was opened.
    virtual void addSectionReader(std::function<void()> reader) = 0;
    // Sections with numbers, written again when the decimal separator changed (at close and
    // before a parameter set is saved), and sections written at every close.
    virtual void addDecimalRewriter(std::function<void()> writer) = 0;
    virtual void addCloseWriter(std::function<void()> writer) = 0;
    // Applies a language to the main window and the plot window (after the configuration dialog).
    virtual void ChangeLanguage(int language) = 0;
    // Runs the connect sequence `delayMs` from now (100 ms after the configuration dialog's OK).
    virtual void scheduleConnect(int delayMs) = 0;
};
