#pragma once
// FrameTrace: what passed on the link, one line per event, into the file named by the environment
// variable LOADMON_FRAME_TRACE when the program starts. It is meant for soak runs and field reports:
// an outside checker can compare every answer the program took and the reading it made of it with
// what the load sent. Without the variable the engine holds no trace and pays one null test per
// event.
//
// Each line starts with the time in microseconds on the system's monotonic clock (the same clock
// other processes on the machine read, so a checker can line the trace up with its own events),
// then a word and its details:
//   OPEN <device>                     the port was opened: the device it names
//   CLOSE                             the port was closed (by the program or because it failed)
//   PORTFAIL <text>                   the open port failed; the engine closed it
//   TX <kind> <hex>                   a request left, expecting an answer of this kind
//   RX <kind> <hex>                   a frame was taken as the answer to the request in flight
//   DECODED <kind> <values>           what was read from it (readings: V I R P)
//   DROPPED <hex>                     a frame with a good CRC that answers no request in flight,
//                                     or the line's echo of the request
//   EXCEPTION <hex>                   the load refused the request in flight
//   TIMEOUT <kind>                    the request in flight went unanswered for its whole time-out
//   COMM ok|lost                      the load answers again, or has stopped answering
// Lines are written whole and flushed one by one, so a trace read while the program runs ends
// with a complete line.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class FrameTrace
{
public:
    // The trace the environment asks for, or none.
    static std::unique_ptr<FrameTrace> fromEnvironment();
    // False when the file could not be opened for appending.
    bool open(const QString &path);

    static qint64 nowUs();
    void line(const char *word, const QByteArray &details = {});

private:
    QFile m_file;
};
