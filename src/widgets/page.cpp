#include "widgets/page.h"

#include <cmath>

namespace {

// Rounded to the nearest integer, ties to even, as the whole face is placed.
int px(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

void Page::placeInWindow(QWidget *w, double left, double top, double width, double height, int W, int H) const
{
    w->setGeometry(px(left * W) - x(), px(top * H) - y(), px(width * W), px(height * H));
}

void LockGroups::lock(bool enabled, const QList<QWidget *> &keep) const
{
    for (const QPointer<QWidget> &group : m_groups) {
        if (group != nullptr && !keep.contains(group.data()))
            group->setEnabled(enabled);
    }
    for (QWidget *control : keep) {
        if (control != nullptr)
            control->setEnabled(true);
    }
}

QList<QWidget *> LockGroups::groups() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &group : m_groups) {
        if (group != nullptr)
            out << group.data();
    }
    return out;
}
