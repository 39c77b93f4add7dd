#pragma once
// The look of the quick-set page's three groups: light texts on the page's dark card, a caption
// at the top of each group, the same margins everywhere.

#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

namespace quick_look {

// Style sheet of a group frame and everything in it.
QString groupStyle(const QString &objectName);
// A group's caption label.
QLabel *caption(QWidget *parent, const QString &objectName);
// A plain label of the group.
QLabel *label(QWidget *parent, const QString &objectName);
void setGroupMargins(QBoxLayout *layout);

} // namespace quick_look
