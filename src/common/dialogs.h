#pragma once
// The operator dialogs every layer may raise, behind one small interface: the windows use the
// Qt implementation, tests a scripted one that records each question and answers it without a
// modal box.

#include "common/language.h"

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
    virtual QString getSaveFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    // The system beep that goes with an error report.
    virtual void beep() {}
};

// Where an error no handler caught ends: a beep and a box captioned "Error" ("错误" in Chinese) with
// the message (at most 255 characters); the program continues.
inline void MyErrorProc(Dialogs &dialogs, const QString &message, int language = LangEnglish)
{
    dialogs.beep();
    dialogs.showInfo(tr2(language, u"错误", u"Error"), message.left(255));
}

// Records every dialog and answers from a script; for tests and for headless use.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "question", "error", "warning", "info", "open", "save"
        QString title;
        QString text;
    };

    QList<Shown> shown;
    QList<bool> yesNoAnswers; // consumed front first; an empty list answers No
    QStringList fileAnswers;  // consumed front first; an empty list cancels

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
    QString getSaveFileName(const QString &title, const QString &, const QString &) override
    {
        shown.append({QStringLiteral("save"), title, QString()});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};
