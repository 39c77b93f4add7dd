#include "work/long_work.h"

#include "common/language.h"
#include "common/texts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProgressDialog>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace work {

namespace {

constexpr int kShowAfterMs = 500;
constexpr int kRefreshMs = 100;
constexpr int kSteps = 1000;
const char kJobProperty[] = "loadmonLongWork";

} // namespace

QString cancelText(int language)
{
    return TextsIn(language).translate("LongWork", "Cancel");
}

LongWork::LongWork(QWidget *window, const QString &label, int language, Done done)
    : QObject(window), m_control(std::make_shared<Control>()), m_done(std::move(done))
{
    setObjectName(QStringLiteral("LongWork"));
    m_dialog = new QProgressDialog(label, cancelText(language), 0, 0, window);
    m_dialog->setObjectName(QStringLiteral("LongWorkProgress"));
    m_dialog->setWindowTitle(window->windowTitle());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(kShowAfterMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] {
        m_control->cancel();
        m_dialog->setCancelButton(nullptr); // pressed once is enough; the job stops at its next piece
    });
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &LongWork::refresh);
    m_refresh->start();
    window->setProperty(kJobProperty, QVariant::fromValue<QObject *>(this));
    m_dialog->setValue(0);
}

LongWork::~LongWork()
{
    // The window went first: the job stops at its next piece and its end is not reported.
    m_control->cancel();
}

LongWork *LongWork::running(const QWidget *owner)
{
    if (owner == nullptr)
        return nullptr;
    const QWidget *window = owner->window();
    return qobject_cast<LongWork *>(window->property(kJobProperty).value<QObject *>());
}

bool LongWork::start(QWidget *owner, const QString &label, int language, Work work, Done done)
{
    if (LongWork *busy = running(owner)) {
        busy->m_dialog->show();
        busy->m_dialog->raise();
        return false;
    }
    QWidget *window = owner->window();
    auto *job = new LongWork(window, label, language, std::move(done));
    const std::shared_ptr<Control> control = job->m_control;
    QPointer<LongWork> back(job);
    QThreadPool::globalInstance()->start([control, back, work = std::move(work)]() {
        work(*control);
        // Back on the GUI thread; when the window is gone, so is the job, and nobody waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [back] {
                if (back)
                    back->complete();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void LongWork::refresh()
{
    const qint64 total = m_control->total();
    const qint64 done = m_control->done();
    if (total > 0) {
        m_dialog->setMaximum(kSteps);
        m_dialog->setValue(int(std::clamp<qint64>(done * kSteps / total, 0, kSteps - 1)));
    } else {
        m_dialog->setValue(0);
    }
}

void LongWork::complete()
{
    m_refresh->stop();
    QWidget *window = qobject_cast<QWidget *>(parent());
    if (window != nullptr)
        window->setProperty(kJobProperty, QVariant());
    m_dialog->hide();
    m_dialog->deleteLater();
    const Done done = std::move(m_done);
    const std::shared_ptr<Control> control = m_control;
    emit finished();
    deleteLater();
    if (done)
        done(*control);
}

} // namespace work
