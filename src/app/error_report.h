#pragma once
// MyErrorProc: where an error no handler caught ends. It beeps, shows the message (at most 255
// characters) in a box captioned "Error", and the program continues.

#include <QApplication>
#include <QString>
#include <functional>

class Dialogs;

void MyErrorProc(Dialogs &dialogs, const QString &message);

// The application object: an exception escaping an event handler reaches the error report instead
// of ending the program.
class LoadMonApplication : public QApplication
{
public:
    LoadMonApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    void setErrorHandler(std::function<void(const QString &)> handler) { m_handler = std::move(handler); }

private:
    std::function<void(const QString &)> m_handler;
};
