#include "quick/right_press.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {

class RightPressFilter : public QObject
{
public:
    RightPressFilter(QPushButton *button, QObject *owner, std::function<void()> onPress)
        : QObject(owner), m_button(button), m_onPress(std::move(onPress))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            if (m_button->isEnabled())
                m_onPress();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *m_button;
    std::function<void()> m_onPress;
};

} // namespace

void watchRightPress(QPushButton *button, QObject *owner, std::function<void()> onPress)
{
    button->installEventFilter(new RightPressFilter(button, owner, std::move(onPress)));
}
