#pragma once
// Long work (saving a day of samples, a report of thousands of pages, an export of a million rows)
// runs on a worker thread, so the window keeps answering and the link keeps polling on the GUI
// thread. Whatever takes longer than half a second shows a progress dialog with Cancel, window-modal
// to the window that started it; a job never touches a widget: it gets its input by value (or shared
// and immutable) and hands its result to `done`, which runs on the GUI thread.
//
//     auto rows = std::make_shared<Rows>();
//     work::LongWork::start(this, TextsIn(lang).translate("Query", "Exporting…"), lang,
//         [input, rows](work::Control &control) { ... control.setTotal(n); control.advance(); ... },
//         [this, rows](const work::Control &control) { if (!control.cancelled()) show(*rows); });
//
// A job checks Control::cancelled() between pieces of its work and stops early when it is set; a job
// that writes a file leaves no part of it behind then. When the window that started the job goes
// away, the job is cancelled and its `done` is not called.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;

namespace work {

class Control
{
public:
    // The amount of work, in any unit (rows, pages, bytes); 0 while unknown.
    void setTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }
    void setDone(qint64 done) { m_done.store(done, std::memory_order_relaxed); }
    void advance(qint64 by = 1) { m_done.fetch_add(by, std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }

    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }

    // A job's own words on what went wrong; empty when it did its work (or was cancelled).
    void fail(const QString &why) { m_error = why; }
    const QString &error() const { return m_error; }
    bool ok() const { return m_error.isEmpty() && !cancelled(); }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_cancelled{false};
    QString m_error; // written by the job, read by `done` after it
};

class LongWork : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(Control &)>;
    using Done = std::function<void(const Control &)>;

    // Starts `work` on the worker pool. `label` is the dialog's text; `language` picks Cancel's.
    // When the window of `owner` runs another job, this one is not started: that job's dialog is
    // shown at once and false returned, so the operator sees why nothing new began.
    static bool start(QWidget *owner, const QString &label, int language, Work work, Done done);

    // The job of `owner`'s window, if one runs.
    static LongWork *running(const QWidget *owner);

    Control &control() { return *m_control; }
    QProgressDialog *dialog() const { return m_dialog; }

    ~LongWork() override;

signals:
    void finished();

private:
    LongWork(QWidget *window, const QString &label, int language, Done done);
    void refresh();
    void complete();

    std::shared_ptr<Control> m_control;
    Done m_done;
    QProgressDialog *m_dialog = nullptr;
    QTimer *m_refresh = nullptr;
};

// The progress dialog's button: "Cancel" in the language.
QString cancelText(int language);

} // namespace work
