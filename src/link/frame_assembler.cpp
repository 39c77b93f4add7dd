#include "link/frame_assembler.h"

#include "link/answer_decoder.h"
#include "link/frames.h"

#include <utility>

namespace {

// A coil write is answered with its own bytes; every other request differs from its answer.
bool isItsOwnAnswer(const QByteArray &request)
{
    return frame::fitOf(request, request) == frame::AnswerFit::Fits;
}

} // namespace

void FrameAssembler::begin(const QByteArray &request)
{
    m_request = request;
    m_buffer.clear();
    m_echoSkipped = false;
}

void FrameAssembler::end()
{
    m_request.clear();
}

QByteArray FrameAssembler::discard()
{
    return std::exchange(m_buffer, QByteArray());
}

int FrameAssembler::frameLengthAt(const QByteArray &buffer)
{
    if (buffer.size() < 3)
        return -1;
    const quint8 function = quint8(buffer.at(1));
    if ((function & 0x80) != 0)
        return 5; // an exception: address, function, code, CRC
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
        return 5 + quint8(buffer.at(2));
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        return 8;
    default:
        return -1;
    }
}

bool FrameAssembler::skipEcho(QList<Event> &events)
{
    if (m_echoSkipped || !m_buffer.startsWith(m_request))
        return false;
    // A coil write's first copy is its echo only on a line known to echo; elsewhere it is the answer.
    if (isItsOwnAnswer(m_request) && m_echo != Echo::Present)
        return false;
    if (m_echo == Echo::Unknown) {
        m_echo = Echo::Present;
        m_learnt = true;
    }
    m_echoSkipped = true;
    events.append({Event::Kind::Echo, m_buffer.left(m_request.size())});
    m_buffer.remove(0, m_request.size());
    return true;
}

QList<FrameAssembler::Event> FrameAssembler::feed(const QByteArray &bytes)
{
    m_learnt = false;
    QList<Event> events;
    m_buffer.append(bytes);
    while (!m_buffer.isEmpty()) {
        if (m_request.isEmpty()) {
            // Nothing is asked: every complete frame is dropped; a part of one waits for the
            // next request, which throws it away.
            answer::Step step = answer::gather(m_buffer, QByteArray(), QByteArray());
            if (step.outcome != answer::Outcome::Incomplete) {
                events.append({Event::Kind::Dropped, step.frame, "came when no request was on the line"});
                break;
            }
            const int length = frameLengthAt(m_buffer);
            if (length < 5 || m_buffer.size() <= length || !CheckCrc(m_buffer.left(length)))
                break;
            events.append(
                {Event::Kind::Dropped, m_buffer.left(length), "came when no request was on the line"});
            m_buffer.remove(0, length);
            continue;
        }
        if (skipEcho(events))
            continue;
        if (!m_echoSkipped && m_buffer.size() < m_request.size() && m_request.startsWith(m_buffer))
            break; // the echo, or an answer that starts like it, is still arriving
        answer::Step step = answer::gather(m_buffer, QByteArray(), m_request);
        QByteArray rest;
        if (step.outcome == answer::Outcome::Incomplete) {
            // A complete frame and more: the frame ends at the length it gives itself.
            const int length = frameLengthAt(m_buffer);
            if (length < 5 || m_buffer.size() <= length || !CheckCrc(m_buffer.left(length)))
                break;
            rest = m_buffer.mid(length);
            m_buffer.truncate(length);
            step = answer::gather(m_buffer, QByteArray(), m_request);
        }
        switch (step.outcome) {
        case answer::Outcome::Incomplete:
            m_buffer.append(rest); // cannot happen: the frame's CRC was good
            return events;
        case answer::Outcome::Foreign:
            events.append({Event::Kind::Dropped, step.frame, "does not answer the request on the line"});
            m_buffer = rest;
            continue;
        case answer::Outcome::Accepted:
            if (m_echo == Echo::Unknown && !m_echoSkipped && !isItsOwnAnswer(m_request)) {
                m_echo = Echo::Absent;
                m_learnt = true;
            }
            events.append({Event::Kind::Answer, step.frame});
            break;
        case answer::Outcome::Exception:
            events.append({Event::Kind::Exception, step.frame});
            break;
        }
        // The request is over; what came with its answer in the same delivery came after it.
        m_request.clear();
        if (!rest.isEmpty())
            events.append({Event::Kind::Dropped, rest, "followed the answer"});
        m_buffer.clear();
        break;
    }
    return events;
}
