#include "app/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

bool QtDialogs::askYesNo(const QString &title, const QString &text)
{
    return QMessageBox::warning(m_parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtDialogs::showError(const QString &title, const QString &text)
{
    QMessageBox::critical(m_parent, title, text, QMessageBox::Ok);
}

void QtDialogs::showWarning(const QString &title, const QString &text)
{
    QMessageBox::warning(m_parent, title, text, QMessageBox::Ok);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

void QtDialogs::showInfo(const QString &title, const QString &text)
{
    QMessageBox::information(m_parent, title, text, QMessageBox::Ok);
}

QString QtDialogs::getOpenFileName(const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, dir, filter);
}

QString QtDialogs::askSaveFileName(const QString &title, const QString &dir, const QString &filter,
                                   QString *chosenFilter)
{
    QFileDialog dialog(m_parent, title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself adds the chosen filter's extension to a name typed without one, so that it
    // asks before replacing an existing file under the name that will be written.
    const auto followFilter = [&dialog](const QString &chosen) {
        dialog.setDefaultSuffix(filterExtensions(chosen).value(0));
    };
    followFilter(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}
