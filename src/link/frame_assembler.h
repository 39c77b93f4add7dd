#pragma once
// FrameAssembler: the bytes the line delivers, in any split, made into frames against the one
// request on the line. No port, no timer, no clock: whose answer a frame is follows from its bytes
// alone (slave, function, register, length, CRC), so every split, echo, copy and stray frame can be
// tried as a table.
//
// The line's echo is learnt, not guessed. An adapter that hears itself (RS-485 with the receiver
// left on) brings each request back before its answer. A read request, or a register write, cannot
// be its own answer: its bytes coming back first tell that the line echoes. From then on exactly one
// copy of each request is skipped before its answer, for every function; a coil write, whose answer
// repeats the request byte for byte, then takes its second copy as the answer. A read answered
// without its bytes coming back first tells that the line does not echo. What was learnt holds until
// forget() (a new connection).

#include <QByteArray>
#include <QList>

class FrameAssembler
{
public:
    enum class Echo { Unknown, Absent, Present };

    struct Event
    {
        enum class Kind {
            Answer,    // the answer to the request on the line
            Exception, // the load refused the request on the line
            Echo,      // the request's own bytes, skipped
            Dropped,   // a complete frame that answers no request on the line
        };
        Kind kind;
        QByteArray frame;
        const char *why = ""; // for a dropped frame
    };

    // A request went out: it is the one an answer must fit; what was gathered before is gone.
    void begin(const QByteArray &request);
    // The line's request is over (answered, refused or timed out): any frame now is dropped.
    void end();
    // Whether a request is on the line.
    bool expecting() const { return !m_request.isEmpty(); }

    // Takes bytes as the line delivered them. The events come in the order of the bytes; once the
    // answer (or an exception) is taken, the request is over, and a copy of it in the same delivery
    // is dropped.
    QList<Event> feed(const QByteArray &bytes);

    // The bytes gathered that make no frame yet.
    const QByteArray &gathered() const { return m_buffer; }
    // Whatever was gathered is thrown away; returns it.
    QByteArray discard();

    Echo echo() const { return m_echo; }
    // The echo changed from Unknown by the last feed().
    bool echoLearnt() const { return m_learnt; }
    void forget() { m_echo = Echo::Unknown; }

    // The length a frame gives itself from its first bytes: 5 for an exception, 5 and the byte count
    // for a read answer, 8 for a write answer; -1 when it cannot be told (yet).
    static int frameLengthAt(const QByteArray &buffer);

private:
    bool skipEcho(QList<Event> &events);

    QByteArray m_request; // empty when nothing is on the line
    QByteArray m_buffer;
    Echo m_echo = Echo::Unknown;
    bool m_echoSkipped = false;
    bool m_learnt = false;
};
