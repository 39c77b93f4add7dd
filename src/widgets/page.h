#pragma once
// What the main window hosts: pages and their function groups.
//
// Page: one page of the main window (quick set, program, automatic test), a widget that owns its
// panels. The main window places the page over its page area and shows one page at a time; the
// page places its panels inside itself, in fractions of the window as the whole face is.
//
// LockGroups: the function groups of the main window. The front panel, the system buttons and
// every page register theirs; a running function disables all others and keeps its own enabled.

#include <QList>
#include <QPointer>
#include <QWidget>

class Page : public QWidget
{
public:
    using QWidget::QWidget;

    // `W`, `H`: the size of the main window the page's geometry is already set in.
    virtual void layoutPage(int W, int H) = 0;
    virtual void ChangeLanguage(int language) = 0;

protected:
    // Places `w` at a rectangle given in fractions of the window.
    void placeInWindow(QWidget *w, double left, double top, double width, double height, int W, int H) const;
};

class LockGroups
{
public:
    void add(QWidget *group) { m_groups.append(group); }
    // Enables or disables every group; the controls in `keep` end up enabled.
    void lock(bool enabled, const QList<QWidget *> &keep = {}) const;
    QList<QWidget *> groups() const;

private:
    QList<QPointer<QWidget>> m_groups;
};
