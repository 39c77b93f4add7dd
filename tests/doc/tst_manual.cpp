// The manual Help opens: every page in both languages, beside the executable as in the sources;
// every link and picture resolves, the pictures only those the manual-pictures target makes; and
// every window text a page quotes (<span class="ui">…</span>) is one the program shows, so a
// renamed button fails here and not in front of the reader.

#include "common/help_pages.h"
#include "common/language.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <tuple>

namespace {

const QString kSource = QStringLiteral(LOADMON_SOURCE_DIR);

QString manualFolder(int language)
{
    return kSource + QStringLiteral("/doc/manual/") + help::languageFolder(language);
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The text a quote or a window text is compared as: without the accelerator ("Zoom In(&I)",
// "&Open"), the white space around it and a closing colon.
QString comparable(QString text)
{
    static const QRegularExpression accelerator(QStringLiteral("\\(&[A-Za-z]\\)"));
    text.remove(accelerator);
    text.remove(u'&');
    text = text.simplified();
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text.trimmed();
}

// The window texts of each language: the translation file's English source texts and their Chinese
// translations, each line of a text on its own; and every other string literal of the program's
// sources (a file filter, "CC"), adjacent literals joined as the compiler joins them, which belongs
// to both languages.
struct WindowTexts
{
    QSet<QString> chinese;
    QSet<QString> english;
    const QSet<QString> &of(int language) const { return language == LangChinese ? chinese : english; }
};

// The text of an element of the translation file: its entities resolved, a carriage return (kept
// as <byte value="xd"/>) dropped.
QString tsText(QString text)
{
    static const QRegularExpression byte(QStringLiteral("<byte value=\"[^\"]*\"\\s*/>"));
    text.remove(byte);
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

void addLines(QSet<QString> &texts, const QString &text, const QString &lineBreak)
{
    for (const QString &line : text.split(lineBreak)) {
        const QString shown = comparable(line);
        if (!shown.isEmpty())
            texts.insert(shown);
    }
}

WindowTexts windowTexts()
{
    static const QRegularExpression message(
        QStringLiteral("<source>(.*?)</source>.*?<translation[^>]*>(.*?)</translation>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literals(
        QStringLiteral("((?:(?:u8|u|L)?\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*)+)"));
    static const QRegularExpression piece(QStringLiteral("(?:u8|u|L)?\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    WindowTexts texts;
    QSet<QString> sources; // as the sources write them: one line, \n for a line break
    const QString translations = readText(kSource + QStringLiteral("/translations/loadmon_zh_CN.ts"));
    for (auto m = message.globalMatch(translations); m.hasNext();) {
        const auto match = m.next();
        const QString source = tsText(match.captured(1));
        addLines(texts.english, source, QStringLiteral("\n"));
        addLines(texts.chinese, tsText(match.captured(2)), QStringLiteral("\n"));
        sources.insert(QString(source).replace(QStringLiteral("\n"), QStringLiteral("\\n")));
    }
    QDirIterator it(kSource + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = readText(it.next());
        for (auto m = literals.globalMatch(source); m.hasNext();) {
            const auto match = m.next();
            QString joined;
            for (auto p = piece.globalMatch(match.captured(1)); p.hasNext();)
                joined += p.next().captured(1);
            joined.replace(QStringLiteral("\\r"), QString())
                .replace(QStringLiteral("\\\""), QStringLiteral("\""));
            if (sources.contains(joined))
                continue;
            addLines(texts.english, joined, QStringLiteral("\\n"));
            addLines(texts.chinese, joined, QStringLiteral("\\n"));
        }
    }
    return texts;
}

// A quote may leave out a part the window fills in (a port, a number) as "…".
bool isWindowText(const QString &quote, const QSet<QString> &texts)
{
    const QString wanted = comparable(quote);
    if (!wanted.contains(u'…'))
        return texts.contains(wanted);
    QStringList parts = wanted.split(u'…');
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))));
    for (const QString &text : texts)
        if (pattern.match(text).hasMatch())
            return true;
    return false;
}

QStringList pictures()
{
    return QString::fromUtf8(LOADMON_MANUAL_PICTURES).split(u',', Qt::SkipEmptyParts);
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

private slots:
    void languages_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << int(LangEnglish);
        QTest::newRow("Chinese") << int(LangChinese);
    }

    // Every page exists in both languages, in the sources and beside the executable, and the
    // folders hold no page the program does not know.
    void everyPageInBothLanguages_data() { languages_data(); }
    void everyPageInBothLanguages()
    {
        QFETCH(int, language);
        QStringList expected;
        for (const QString &page : help::pages()) {
            expected << page + QStringLiteral(".html");
            const QString source = manualFolder(language) + u'/' + page + QStringLiteral(".html");
            const QString built = help::pagePath(QStringLiteral(LOADMON_HELP_DIR "/.."), language, page);
            QVERIFY2(QFileInfo(source).isFile(), qPrintable(source));
            QVERIFY2(QFileInfo(built).isFile(), qPrintable(built));
            QCOMPARE(readText(built), readText(source));
            QVERIFY2(readText(source).contains(QStringLiteral("<title>")), qPrintable(source));
        }
        QStringList present = QDir(manualFolder(language)).entryList({QStringLiteral("*.html")}, QDir::Files);
        expected.sort();
        present.sort();
        QCOMPARE(present, expected);
    }

    // Every link leads to a page of the same language and every picture is one the pictures
    // target makes; the contents link every page. Pictures already made are real PNG images.
    void linksAndPicturesResolve_data() { languages_data(); }
    void linksAndPicturesResolve()
    {
        QFETCH(int, language);
        static const QRegularExpression link(QStringLiteral("(href|src)=\"([^\"]*)\""));
        const QStringList made = pictures();
        QVERIFY(!made.isEmpty());
        QSet<QString> linkedFromIndex;
        for (const QString &page : help::pages()) {
            const QString text = readText(manualFolder(language) + u'/' + page + QStringLiteral(".html"));
            for (auto m = link.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString target = match.captured(2).section(u'#', 0, 0);
                const QString where = page + QStringLiteral(": ") + match.captured(2);
                QVERIFY2(!target.isEmpty() && !target.contains(QStringLiteral("://")), qPrintable(where));
                if (match.captured(1) == QLatin1String("src")) {
                    QVERIFY2(target.startsWith(QStringLiteral("pictures/")) &&
                                 target.endsWith(QStringLiteral(".png")),
                             qPrintable(where));
                    const QString name = target.mid(9).chopped(4);
                    QVERIFY2(made.contains(name),
                             qPrintable(where + QStringLiteral(" is not made by manual-pictures")));
                    const QString built =
                        QStringLiteral(LOADMON_HELP_DIR "/") + help::languageFolder(language) + u'/' + target;
                    if (QFileInfo::exists(built))
                        QVERIFY2(!QImage(built).isNull(), qPrintable(built));
                } else {
                    QVERIFY2(target.endsWith(QStringLiteral(".html")), qPrintable(where));
                    QVERIFY2(help::pages().contains(target.chopped(5)), qPrintable(where));
                    if (page == help::Index)
                        linkedFromIndex.insert(target.chopped(5));
                }
            }
        }
        for (const QString &page : help::pages())
            if (page != help::Index)
                QVERIFY2(linkedFromIndex.contains(page),
                         qPrintable(page + QStringLiteral(" is not in the contents")));
    }

    // Every quoted window text is one the program shows in the page's language.
    void quotesAreWindowTexts_data() { languages_data(); }
    void quotesAreWindowTexts()
    {
        QFETCH(int, language);
        static const QRegularExpression quote(QStringLiteral("<span class=\"ui\">(.*?)</span>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const WindowTexts all = windowTexts();
        const QSet<QString> &texts = all.of(language);
        QVERIFY(all.english.contains(QStringLiteral("Help")) && all.chinese.contains(QStringLiteral("帮助")));
        QVERIFY(!all.english.contains(QStringLiteral("帮助")) &&
                !all.chinese.contains(QStringLiteral("Help")));
        QStringList wrong;
        int quotes = 0;
        for (const QString &page : help::pages()) {
            const QString text = readText(manualFolder(language) + u'/' + page + QStringLiteral(".html"));
            for (auto m = quote.globalMatch(text); m.hasNext();) {
                const QString shown = QTextDocumentFragment::fromHtml(m.next().captured(1)).toPlainText();
                ++quotes;
                if (!isWindowText(shown, texts))
                    wrong << page + QStringLiteral(": ") + shown;
            }
        }
        QVERIFY(quotes > 100);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // A renamed text is caught: the check is not one every quote passes.
    void aQuoteNoWindowShowsIsRefused()
    {
        const QSet<QString> texts = windowTexts().english;
        QVERIFY(isWindowText(QStringLiteral("Zoom In"), texts));
        QVERIFY(isWindowText(QStringLiteral("Error opening serial port(…)!"), texts));
        QVERIFY(!isWindowText(QStringLiteral("Zoom Inn"), texts));
        QVERIFY(!isWindowText(QStringLiteral("Error opening the port(…)!"), texts));
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
