#pragma once
// The application object that sends an exception escaping an event handler to MyErrorProc
// (common/dialogs.h) instead of ending the program. It names the program "loadmon".

#include <QApplication>
#include <QString>
#include <functional>

class LoadMonApplication : public QApplication
{
public:
    LoadMonApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    void setErrorHandler(std::function<void(const QString &)> handler) { m_handler = std::move(handler); }

private:
    std::function<void(const QString &)> m_handler;
};
