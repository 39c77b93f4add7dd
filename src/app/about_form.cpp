#include "app/about_form.h"

#include "app/scroll_text.h"
#include "common/language.h"

#include <QRegularExpression>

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

struct AboutLine
{
    const char16_t *chinese;
    const char16_t *english;
};

constexpr AboutLine kLines[] = {
    {u"<Title1>负载监控软件 V<Version>", u"<Title1>Load Monitor V<Version>"},
    {u"", u""},
    {u"<Title2>主要功能模块", u"<Title2>Main Function Module"},
    {u"<Text1>系统参数设置", u"<Text1>System Configuration"},
    {u"电池测试功能", u"Battery Test"},
    {u"热键快速设置", u"Hotkeys Setting"},
    {u"电流动态测试", u"Current Transition Test"},
    {u"快速扫描功能", u"Quick Scan Function"},
    {u"LIST编程功能", u"LIST Programming Function"},
    {u"自动测试功能", u"AutoTest Function"},
    {u"图表管理功能", u"Graph Management Function"},
    {u"查询打印功能", u"Query And Print Function"},
    {u"", u""},
    {u"<Title2>使用说明", u"<Title2>User's Guide"},
    {u"<Text1>请参阅软件相关操作手册", u"<Text1>Please refer to the software manual."},
    {u"", u""},
    {u"", u""},
    {u"<Title2>", u"<Title2>"},
    {u"感谢您选择本公司系列产品！", u"Thanks for buying products!"},
};

} // namespace

TAboutForm::TAboutForm(int language, const QString &version, QWidget *parent)
    : QDialog(parent), m_scroll(new ScrollText(this))
{
    setObjectName(QStringLiteral("TAboutForm"));
    m_scroll->setObjectName(QStringLiteral("AAScrollText1"));
    setWindowTitle(tr2(language, u"关于负载监控软件", u"About Load Monitor"));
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
    for (const AboutLine &line : kLines)
        m_scroll->addLine(tr2(language, line.chinese, line.english));
    setUpdatesEnabled(true);
}

void TAboutForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_scroll->setGeometry(0, 0, width() + 1, height() + 1);
}
