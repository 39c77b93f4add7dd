#include "app/error_report.h"

#include "common/dialogs.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcApp, "loadmon.app")

void MyErrorProc(Dialogs &dialogs, const QString &message)
{
    qCWarning(lcApp).noquote() << "error:" << message;
    QApplication::beep();
    dialogs.showInfo(QStringLiteral("Error"), message.left(255));
}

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
