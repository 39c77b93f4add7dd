#include "app/error_report.h"

#include <exception>

LoadMonApplication::LoadMonApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("loadmon"));
    // No display name: the platform would append it to every window title (X11 does), and each
    // window's title is its own text in the current language, nothing more.
}

bool LoadMonApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        if (m_handler)
            m_handler(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        if (m_handler)
            m_handler(QStringLiteral("Unknown error"));
    }
    return false;
}
