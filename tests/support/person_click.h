#pragma once
// Clicks where a person's click lands. A person aims at a control's place in its window, and the
// click goes to whatever lies on top there: a panel raised over a tab takes a click meant for the
// tab. QTest::mouseClick on a named widget would reach it even when it is covered; these helpers
// look up what lies on top at that place first and click that.

#include <QPoint>
#include <QTest>
#include <QWidget>

// The topmost widget at `pos` of `target` (its centre by default), as the window finds it for a
// mouse event: hidden widgets and those transparent for mouse events are passed over. The window
// itself when nothing lies there.
inline QWidget *widgetAt(QWidget *target, QPoint pos = QPoint(-1, -1))
{
    QWidget *window = target->window();
    // A window never shown has not been laid out: its widgets still lie on one another.
    if (!window->isVisible())
        QTest::qFail("a person clicks only into a window that is shown", __FILE__, __LINE__);
    const QPoint local = pos == QPoint(-1, -1) ? target->rect().center() : pos;
    QWidget *top = window->childAt(target->mapTo(window, local));
    return top != nullptr ? top : window;
}

// A click at `pos` of `target` (its centre by default), delivered to whatever lies on top there.
inline void personClick(QWidget *target, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {}, QPoint pos = QPoint(-1, -1))
{
    QWidget *window = target->window();
    const QPoint local = pos == QPoint(-1, -1) ? target->rect().center() : pos;
    const QPoint inWindow = target->mapTo(window, local);
    QWidget *top = widgetAt(target, local);
    QTest::mouseClick(top, button, modifiers, top->mapFrom(window, inWindow));
}

// A press alone, for handlers that act on the press (the right button of the help button).
inline void personPress(QWidget *target, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {}, QPoint pos = QPoint(-1, -1))
{
    QWidget *window = target->window();
    const QPoint local = pos == QPoint(-1, -1) ? target->rect().center() : pos;
    const QPoint inWindow = target->mapTo(window, local);
    QWidget *top = widgetAt(target, local);
    QTest::mousePress(top, button, modifiers, top->mapFrom(window, inWindow));
}

// True when a click at the centre of `control` reaches it: the control itself, or a part of it
// (a combo box's field, a spin box's editor, a label inside its own button), lies on top there.
inline bool reachesItself(QWidget *control)
{
    QWidget *top = widgetAt(control);
    return top == control || control->isAncestorOf(top);
}
