/*
 * Implements the Dialogs interface with Qt. The window is held in a QPointer, which reads null
 * once that window is destroyed, so later dialogs open without a parent. setParent lets the window
 * be given after construction.
 */
#pragma once
// The operator dialogs as Qt message boxes and file dialogs, parented to a window.

#include "common/dialogs.h"

#include <QPointer>
#include <QWidget>

class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    bool askYesNo(const QString &title, const QString &text) override;
    void showError(const QString &title, const QString &text) override;
    void showWarning(const QString &title, const QString &text) override;
    void showInfo(const QString &title, const QString &text) override;
    void beep() override;
    QString getOpenFileName(const QString &title, const QString &dir, const QString &filter) override;
    void openHelp(const QString &page, int language) override;

protected:
    // Writes the chosen filter through chosenFilter only when the dialog is accepted, so
    // chosenFilter must not be null.
    QString askSaveFileName(const QString &title, const QString &dir, const QString &filter,
                            QString *chosenFilter) override;

private:
    QPointer<QWidget> m_parent;
};
