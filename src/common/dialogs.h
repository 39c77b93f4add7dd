#pragma once
// The operator dialogs every layer may raise, behind one small interface: the windows use the
// Qt implementation, tests a scripted one that records each question and answers it without a
// modal box.

#include "common/file_filters.h"
#include "common/language.h"
#include "common/texts.h"

#include <QString>
#include <QStringList>

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Warning box with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    virtual void showError(const QString &title, const QString &text) = 0;
    // Warning box with one OK button.
    virtual void showWarning(const QString &title, const QString &text) = 0;
    virtual void showInfo(const QString &title, const QString &text) = 0;
    // Empty string when the operator cancels.
    virtual QString getOpenFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    // Empty string when the operator cancels. A name given without one of the filter's extensions
    // gets the chosen filter's, so the file keeps its kind and the matching open dialog lists it.
    QString getSaveFileName(const QString &title, const QString &dir, const QString &filter)
    {
        QString chosenFilter;
        const QString typed = askSaveFileName(title, dir, filter, &chosenFilter);
        return typed.isEmpty() ? typed : withFilterExtension(typed, filter, chosenFilter);
    }
    // The system beep that goes with an error report.
    virtual void beep() {}
    // Opens a page of the manual (an HTML file) in the desktop's browser, or, where there is no
    // desktop to open it, in a help window of the program's own.
    virtual void openHelp(const QString &page, int language) = 0;

protected:
    // The save dialog itself: the name as the operator gave it, and the filter chosen with it
    // (left empty for the first).
    virtual QString askSaveFileName(const QString &title, const QString &dir, const QString &filter,
                                    QString *chosenFilter) = 0;
};

// Where an error no handler caught ends: a beep and a box captioned "Error" (in the language's text) with
// the message (at most 255 characters); the program continues.
inline void MyErrorProc(Dialogs &dialogs, const QString &message, int language = LangEnglish)
{
    dialogs.beep();
    dialogs.showInfo(TextsIn(language).translate("Dialogs", "Error"), message.left(255));
}

// Records every dialog and answers from a script; for tests and for headless use.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "question", "error", "warning", "info", "open", "save", "help"
        QString title;
        QString text;
    };

    QList<Shown> shown;
    QList<bool> yesNoAnswers;  // consumed front first; an empty list answers No
    QStringList fileAnswers;   // consumed front first; an empty list cancels
    QStringList filterAnswers; // the filter chosen with each saved name, front first; none: the first

    bool askYesNo(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("question"), title, text});
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
    }
    void showError(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("error"), title, text});
    }
    void showWarning(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("warning"), title, text});
    }
    void showInfo(const QString &title, const QString &text) override
    {
        shown.append({QStringLiteral("info"), title, text});
    }
    QString getOpenFileName(const QString &title, const QString &, const QString &) override
    {
        shown.append({QStringLiteral("open"), title, QString()});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    // The page opened is the text; the title names the language's folder ("0" Chinese, "1" English).
    void openHelp(const QString &page, int language) override
    {
        shown.append({QStringLiteral("help"), QString::number(language), page});
    }

protected:
    QString askSaveFileName(const QString &title, const QString &, const QString &,
                            QString *chosenFilter) override
    {
        shown.append({QStringLiteral("save"), title, QString()});
        if (!filterAnswers.isEmpty())
            *chosenFilter = filterAnswers.takeFirst();
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};
