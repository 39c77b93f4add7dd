#include "app/qt_dialogs.h"

#include "widgets/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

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

namespace {

// A desktop session whose browser may take the page: a window system on screen, not the offscreen
// or minimal platform of a headless run.
bool desktopSession()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return qEnvironmentVariableIsSet("DISPLAY");
    if (platform.startsWith(QLatin1String("wayland")))
        return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    return false;
}

} // namespace

void QtDialogs::openHelp(const QString &page, int language)
{
    if (desktopSession() && QFileInfo(page).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return;
    // A modal window blocks every other window but its own: the help window then belongs to it.
    QWidget *modal = QApplication::activeModalWidget();
    HelpWindow::open(page, language, modal ? modal : m_parent.data());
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
