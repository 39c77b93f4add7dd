#include "app/about_form.h"

#include "app/scroll_text.h"
#include "common/language.h"
#include "common/texts.h"

#include <QRegularExpression>
#include <QStringList>

QString GetFileVersionText(const QString &version, bool shortForm)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:\.(\d+))?)"));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        return {};
    QStringList parts;
    for (int i = 1; i <= 4; ++i)
        parts << QString::number(match.captured(i).toUInt() & 0xFFFF);
    return shortForm ? parts.mid(0, 2).join(QLatin1Char('.')) : parts.join(QLatin1Char('.'));
}

namespace {

// Every text of the About box in both languages (0 Chinese, 1 English), kept in one place.
struct AboutTexts
{
    QString title;
    QStringList lines; // the scrolling text, one entry a line
};

AboutTexts texts(int language)
{
    const TextsIn in(language);
    AboutTexts t;
    t.title = in.translate("About", "About Load Monitor");
    t.lines = {
        in.translate("About", "<Title1>Load Monitor V<Version>"),
        QString(),
        in.translate("About", "<Title2>Main Function Module"),
        in.translate("About", "<Text1>System Configuration"),
        in.translate("About", "Battery Test"),
        in.translate("About", "Hotkeys Setting"),
        in.translate("About", "Current Transition Test"),
        in.translate("About", "Quick Scan Function"),
        in.translate("About", "LIST Programming Function"),
        in.translate("About", "AutoTest Function"),
        in.translate("About", "Graph Management Function"),
        in.translate("About", "Query And Print Function"),
        QString(),
        in.translate("About", "<Title2>User's Guide"),
        in.translate("About", "<Text1>Please refer to the software manual."),
        QString(),
        QString(),
        in.translate("About", "<Title2>"),
        in.translate("About", "Thanks for buying products!"),
    };
    return t;
}

const AboutTexts &aboutTexts(int language)
{
    static const AboutTexts zh = texts(LangChinese);
    static const AboutTexts en = texts(LangEnglish);
    return language == LangChinese ? zh : en;
}

} // namespace

TAboutForm::TAboutForm(int language, const QString &version, QWidget *parent)
    : QDialog(parent), m_scroll(new ScrollText(this))
{
    setObjectName(QStringLiteral("TAboutForm"));
    m_scroll->setObjectName(QStringLiteral("AAScrollText1"));
    setWindowTitle(aboutTexts(language).title);
    // No border icons: a title bar only; the box closes with Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(254, 348);
    m_scroll->setLabel(QStringLiteral("Version"), GetFileVersionText(version, true));
    ChangeLanguage(language);
}

void TAboutForm::ChangeLanguage(int language)
{
    setUpdatesEnabled(false);
    m_scroll->clearLines();
    for (const QString &line : aboutTexts(language).lines)
        m_scroll->addLine(line);
    setUpdatesEnabled(true);
}

void TAboutForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_scroll->setGeometry(0, 0, width() + 1, height() + 1);
}
