#pragma once
// LinkReply: the outcome of one request to the load. It finishes exactly once: with the answer the
// engine took for it (already decoded into LoadState), or failed with the reason. A reply is
// shared by the engine, while the request waits or is on the wire, and whoever asked.

#include "link/load_state.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class LinkReply : public QObject
{
    Q_OBJECT

public:
    enum class Error {
        None,
        TimeOut,   // no answer within the request's wait
        Exception, // the load refused the request
        PortGone,  // the port is closed or failed
        Closing,   // the program is closing: the request never left, or its answer is not awaited
    };

    LinkReply(const QByteArray &request, RequestKind kind) : m_request(request), m_kind(kind) {}

    bool isFinished() const { return m_finished; }
    bool ok() const { return m_finished && m_error == Error::None; }
    Error error() const { return m_error; }
    const QByteArray &request() const { return m_request; }
    RequestKind kind() const { return m_kind; }
    // The frame taken as the answer, or the exception frame.
    const QByteArray &answer() const { return m_answer; }
    int exceptionCode() const { return m_error == Error::Exception ? quint8(m_answer.at(2)) : 0; }
    // For a log line or a loadctl error: what became of the request.
    QString errorText() const;

    // The engine's: finishes the reply once; later calls change nothing.
    void finish(Error error, const QByteArray &answer = {});

signals:
    void finished();

private:
    QByteArray m_request;
    RequestKind m_kind;
    QByteArray m_answer;
    Error m_error = Error::None;
    bool m_finished = false;
};

using Reply = std::shared_ptr<LinkReply>;
