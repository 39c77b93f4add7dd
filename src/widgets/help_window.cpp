#include "widgets/help_window.h"

#include "common/dialogs.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "common/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(int language, QWidget *parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)), m_back(new QToolButton(this)),
      m_forward(new QToolButton(this)), m_language(language)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Pages of the manual open here; addresses on the web go to the desktop's browser.
    m_browser->setOpenExternalLinks(true);
    m_back->setText(TextsIn(language).translate("HelpWindow", "Back"));
    m_forward->setText(TextsIn(language).translate("HelpWindow", "Forward"));
    auto *home = new QToolButton(this);
    home->setText(TextsIn(language).translate("HelpWindow", "Contents"));
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { m_browser->setSource(QUrl::fromLocalFile(m_home)); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? TextsIn(m_language).translate("HelpWindow", "Help") : title);
    });
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(home);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser);
    setWindowTitle(TextsIn(language).translate("HelpWindow", "Help"));
    resize(820, 640);
}

void HelpWindow::showPage(const QString &page)
{
    m_home = QDir(QFileInfo(page).absolutePath()).filePath(help::Index + QStringLiteral(".html"));
    if (!QFileInfo(page).isFile()) {
        m_browser->setHtml(TextsIn(m_language)
                               .translate("HelpWindow", "<p>The help file is missing: %1</p>")
                               .arg(page.toHtmlEscaped()));
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(page));
}

HelpWindow *HelpWindow::open(const QString &page, int language, QWidget *parent)
{
    static QPointer<HelpWindow> window;
    if (window && (window->parentWidget() != parent || window->m_language != language))
        window->close();
    if (!window)
        window = new HelpWindow(language, parent);
    window->showPage(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void addHelpKey(QWidget *window, Dialogs &dialogs, std::function<int()> language, const QString &page)
{
    auto *key = new QShortcut(QKeySequence::HelpContents, window);
    key->setObjectName(QStringLiteral("HelpKey"));
    QObject::connect(key, &QShortcut::activated, window, [&dialogs, language = std::move(language), page] {
        const int lang = language();
        dialogs.openHelp(help::pagePath(lang, page), lang);
    });
}
