#pragma once
// Plot files (*.plt): the channels of a plot as text, one row per point index, an X and a Y field per
// channel. Pure functions, no widgets: the plot window, the battery window and the fuzz target share them.
//
// Layout written:  header "<title>(X)<TAB><title>(Y)..." for every channel in order, then row i holds,
// for each channel, its point i as X and Y ("Null" / "Empty" in place of Y for a gap), or two empty
// fields once the channel has run out. Numbers use the parameter file's general form (15 significant
// digits) with the given decimal separator; lines end with CR LF.
//
// Reading is tolerant of what other programs and hand edits produce (comma separated files, blank
// fields, "null"/"EMPTY" in any case, extra columns, LF line ends) but refuses a field that is not a
// number. A refused file yields nothing at all, so a bad file never leaves half of itself on a plot.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QIODevice;

namespace PlotFile {

enum class PointKind : quint8 {
    Value, // a drawn point
    Null,  // a gap: the line breaks here
    Empty, // not drawn; the line joins its neighbours
};

struct Point
{
    double x = 0;
    double y = 0; // only meaningful for PointKind::Value
    PointKind kind = PointKind::Value;

    friend bool operator==(const Point &, const Point &) = default;
};

struct Contents
{
    QStringList header;               // the header fields as found (informative only)
    QVector<QVector<Point>> channels; // as many as the reader was asked for, some possibly empty

    qsizetype pointCount() const;
};

struct ReadResult
{
    bool ok = false;
    // Why the file was refused: "line 7: 'abc' is not a valid number", or the file system's message.
    QString error;
    Contents contents;
};

// Told the bytes read so far, about every megabyte; false stops the reading (a cancel), which
// refuses the file.
using ReadProgress = std::function<bool(qint64 bytesRead)>;

// Column pair j of every row goes to channel j; pairs beyond `channelCount` are ignored unread.
ReadResult parse(QIODevice &device, int channelCount, const ReadProgress &progress = {});
ReadResult parse(const QByteArray &text, int channelCount);
ReadResult read(const QString &path, int channelCount, const ReadProgress &progress = {});

// One channel as the writer sees it: `next` hands out the points in order and returns false at the end.
// A source is used up by one write.
struct ChannelSource
{
    QString title;
    std::function<bool(Point &)> next;
    qsizetype count = 0; // how many points `next` hands out, for the progress of a save
};

// A source over points held in memory; `points` must outlive the source.
ChannelSource sourceOf(const QString &title, const QVector<Point> &points);

// Told the number of rows written so far, about every megabyte; false stops the write (a cancel).
using KeepGoing = std::function<bool(qsizetype rowsWritten)>;

// The number of data rows a write of `channels` makes: the largest point count.
qsizetype rowCount(const QList<ChannelSource> &channels);

// Writes the whole file to `device`; false with `error` set when the device refuses the bytes or
// `keepGoing` stops it.
bool write(QIODevice &device, const QList<ChannelSource> &channels, const QString &decimalPoint,
           QString *error = nullptr, const KeepGoing &keepGoing = {});
// Replaces `path` through its part file: a failed or stopped save leaves the previous file untouched
// and no part file behind.
bool write(const QString &path, const QList<ChannelSource> &channels, const QString &decimalPoint,
           QString *error = nullptr, const KeepGoing &keepGoing = {});

// The parameter file's general form with the given separator: "1.5" with "," gives "1,5"; 15
// significant digits, exponent form below 0.00001 and from 16 digits before the separator ("1E-6").
QByteArray formatNumber(double value, const QString &decimalPoint);
// The same, appended to `out` without a temporary; `decimalPoint` in UTF-8.
void appendNumber(QByteArray &out, double value, QByteArrayView decimalPoint);

} // namespace PlotFile
