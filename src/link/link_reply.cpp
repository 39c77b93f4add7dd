#include "link/link_reply.h"

void LinkReply::finish(Error error, const QByteArray &answer)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    m_answer = answer;
    emit finished();
}

QString LinkReply::errorText() const
{
    switch (m_error) {
    case Error::None:
        return m_finished ? QString() : QStringLiteral("no answer yet");
    case Error::TimeOut:
        return QStringLiteral("the load did not answer");
    case Error::Exception:
        return QStringLiteral("the load refused the request (exception %1)").arg(exceptionCode());
    case Error::PortGone:
        return QStringLiteral("the port is closed");
    case Error::Closing:
        return QStringLiteral("the link is closing");
    }
    return {};
}
