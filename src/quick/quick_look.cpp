#include "quick/quick_look.h"

#include <QBoxLayout>
#include <QLabel>

namespace quick_look {

QString groupStyle(const QString &objectName)
{
    return QStringLiteral(
               "QFrame#%1 { background: transparent; border: 1px solid #4b5766; border-radius: 4px; }"
               "QLabel { color: #d8e2ec; background: transparent; border: none; }"
               "QLabel[role=\"caption\"] { color: #ffd27a; font-weight: bold; }"
               "QRadioButton { color: #d8e2ec; }"
               "QRadioButton:disabled, QLabel:disabled { color: #7d8894; }"
               "QPushButton { color: #e8eef4; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
               "stop:0 #4b5766, stop:1 #36404b); border: 1px solid #141a20; border-radius: 3px; "
               "padding: 2px 4px; }"
               "QPushButton:hover { background: #56657a; }"
               "QPushButton:pressed { background: #2c343e; }"
               "QPushButton:disabled { color: #7d8894; background: #2c343e; }")
        .arg(objectName);
}

QLabel *caption(QWidget *parent, const QString &objectName)
{
    QLabel *text = label(parent, objectName);
    text->setProperty("role", QStringLiteral("caption"));
    return text;
}

QLabel *label(QWidget *parent, const QString &objectName)
{
    auto *text = new QLabel(parent);
    text->setObjectName(objectName);
    return text;
}

void setGroupMargins(QBoxLayout *layout)
{
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
}

} // namespace quick_look
