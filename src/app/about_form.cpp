#include "app/about_form.h"

#include "app/scroll_text.h"
#include "common/language.h"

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

AboutTexts chinese()
{
    AboutTexts t;
    t.title = QStringLiteral("关于负载监控软件");
    t.lines = {
        QStringLiteral("<Title1>负载监控软件 V<Version>"),
        QStringLiteral(""),
        QStringLiteral("<Title2>主要功能模块"),
        QStringLiteral("<Text1>系统参数设置"),
        QStringLiteral("电池测试功能"),
        QStringLiteral("热键快速设置"),
        QStringLiteral("电流动态测试"),
        QStringLiteral("快速扫描功能"),
        QStringLiteral("LIST编程功能"),
        QStringLiteral("自动测试功能"),
        QStringLiteral("图表管理功能"),
        QStringLiteral("查询打印功能"),
        QStringLiteral(""),
        QStringLiteral("<Title2>使用说明"),
        QStringLiteral("<Text1>请参阅软件相关操作手册"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("<Title2>"),
        QStringLiteral("感谢您选择本公司系列产品！"),
    };
    return t;
}

AboutTexts english()
{
    AboutTexts t;
    t.title = QStringLiteral("About Load Monitor");
    t.lines = {
        QStringLiteral("<Title1>Load Monitor V<Version>"),
        QStringLiteral(""),
        QStringLiteral("<Title2>Main Function Module"),
        QStringLiteral("<Text1>System Configuration"),
        QStringLiteral("Battery Test"),
        QStringLiteral("Hotkeys Setting"),
        QStringLiteral("Current Transition Test"),
        QStringLiteral("Quick Scan Function"),
        QStringLiteral("LIST Programming Function"),
        QStringLiteral("AutoTest Function"),
        QStringLiteral("Graph Management Function"),
        QStringLiteral("Query And Print Function"),
        QStringLiteral(""),
        QStringLiteral("<Title2>User's Guide"),
        QStringLiteral("<Text1>Please refer to the software manual."),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("<Title2>"),
        QStringLiteral("Thanks for buying products!"),
    };
    return t;
}

const AboutTexts &aboutTexts(int language)
{
    static const AboutTexts zh = chinese();
    static const AboutTexts en = english();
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
