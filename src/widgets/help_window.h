#pragma once
// The program's own help window: a page of the manual in a QTextBrowser, with its links and
// pictures, offline. Shown where no desktop browser opens the manual.

#include <QPointer>
#include <QWidget>
#include <functional>

class QTextBrowser;
class QToolButton;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    HelpWindow(int language, QWidget *parent = nullptr);

    // Shows `page`; a page that is not there says where it was looked for.
    void showPage(const QString &page);
    QTextBrowser *browser() const { return m_browser; }

    // The one help window: made on first use as a window of `parent` (a window that stays usable
    // while a modal window runs, when `parent` is that modal window), shown and raised.
    static HelpWindow *open(const QString &page, int language, QWidget *parent);

private:
    QTextBrowser *m_browser;
    QToolButton *m_back;
    QToolButton *m_forward;
    QString m_home;
    int m_language;
};

class Dialogs;

// F1 in `window` opens `page` of the manual through `dialogs`, in the language of the moment.
void addHelpKey(QWidget *window, Dialogs &dialogs, std::function<int()> language, const QString &page);
