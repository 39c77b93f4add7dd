#pragma once
// TAboutForm: the About box, a rolling text with the program's name, version and functions.

#include <QDialog>

class ScrollText;

// The version text of a dotted version such as "1.53.0.0": "1.53" in short form, all four
// numbers otherwise. Empty when the text holds no version.
QString GetFileVersionText(const QString &version, bool shortForm);

class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    TAboutForm(int language, const QString &version, QWidget *parent = nullptr);

    void ChangeLanguage(int language);
    ScrollText *scrollText() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ScrollText *m_scroll;
};
