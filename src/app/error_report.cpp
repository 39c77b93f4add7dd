#include "app/error_report.h"

#include <exception>

LoadMonApplication::LoadMonApplication(int &argc, char **argv) : QApplication(argc, argv) {}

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
