#include "plot/plot_file.h"

#include "common/part_file.h"
#include "config/decimal_rules.h"
#include "plot/plot_log.h"

#include <QBuffer>
#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>

namespace PlotFile {

namespace {

constexpr qsizetype kQuotedFieldLimit = 40;
constexpr qsizetype kLongestNumber = 400; // longer texts are not numbers anyone wrote
constexpr qsizetype kWriteChunk = 1 << 20;

QByteArrayView trimmed(QByteArrayView field)
{
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && (field[begin] == ' ' || field[begin] == '\t'))
        ++begin;
    while (end > begin && (field[end - 1] == ' ' || field[end - 1] == '\t'))
        --end;
    return field.sliced(begin, end - begin);
}

bool sameWordIgnoringCase(QByteArrayView field, QByteArrayView word)
{
    return field.size() == word.size() && qstrnicmp(field.data(), word.data(), word.size()) == 0;
}

// Either decimal mark is accepted, as the file may come from a machine with the other convention.
bool parseNumber(QByteArrayView field, double &out)
{
    if (field.isEmpty() || field.size() > kLongestNumber)
        return false;
    char buffer[kLongestNumber];
    qsizetype length = 0;
    for (char c : field)
        buffer[length++] = c == ',' ? '.' : c;
    const char *begin = buffer;
    const char *end = buffer + length;
    if (*begin == '+' && length > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

QString quoted(QByteArrayView field)
{
    QString text = QString::fromUtf8(field.first(qMin(field.size(), kQuotedFieldLimit)));
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    if (field.size() > kQuotedFieldLimit)
        text += QStringLiteral("...");
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void chompLineEnd(QByteArray &line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
}

} // namespace

qsizetype Contents::pointCount() const
{
    qsizetype count = 0;
    for (const QVector<Point> &channel : channels)
        count += channel.size();
    return count;
}

ReadResult parse(QIODevice &device, int channelCount, const ReadProgress &progress)
{
    ReadResult result;
    result.contents.channels.resize(qMax(0, channelCount));
    auto fail = [&result](const QString &why) {
        result.ok = false;
        result.error = why;
        result.contents = Contents();
        return result;
    };

    QByteArray line = device.readLine();
    if (line.isEmpty() && !device.atEnd())
        return fail(device.errorString());
    chompLineEnd(line);
    // The separator is decided once, from the header.
    const char separator = line.contains('\t') ? '\t' : ',';
    for (const QByteArray &field : line.split(separator))
        result.contents.header.append(QString::fromUtf8(field));

    qsizetype lineNumber = 1;
    qint64 nextReport = kWriteChunk;
    while (!device.atEnd()) {
        if (progress && device.pos() >= nextReport) {
            nextReport = device.pos() + kWriteChunk;
            if (!progress(device.pos()))
                return fail(QStringLiteral("the reading was cancelled"));
        }
        line = device.readLine();
        if (line.isEmpty())
            return fail(device.errorString());
        ++lineNumber;
        chompLineEnd(line);

        QByteArrayView rest(line);
        for (int channel = 0; channel < result.contents.channels.size() && !rest.isEmpty(); ++channel) {
            auto nextField = [&rest, separator]() {
                const qsizetype at = rest.indexOf(separator);
                const QByteArrayView field = at < 0 ? rest : rest.first(at);
                rest = at < 0 ? QByteArrayView() : rest.sliced(at + 1);
                return trimmed(field);
            };
            const QByteArrayView xField = nextField();
            const QByteArrayView yField = nextField();
            if (xField.isEmpty() || yField.isEmpty())
                continue;

            Point point;
            if (!parseNumber(xField, point.x))
                return fail(
                    QStringLiteral("line %1: %2 is not a valid number").arg(lineNumber).arg(quoted(xField)));
            if (sameWordIgnoringCase(yField, "NULL")) {
                point.kind = PointKind::Null;
            } else if (sameWordIgnoringCase(yField, "EMPTY")) {
                point.kind = PointKind::Empty;
            } else if (!parseNumber(yField, point.y)) {
                return fail(
                    QStringLiteral("line %1: %2 is not a valid number").arg(lineNumber).arg(quoted(yField)));
            }
            result.contents.channels[channel].append(point);
        }
    }
    result.ok = true;
    return result;
}

ReadResult parse(const QByteArray &text, int channelCount)
{
    QByteArray copy = text; // QBuffer wants a mutable array; the copy is shared, not duplicated
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer, channelCount);
}

ReadResult read(const QString &path, int channelCount, const ReadProgress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return result;
    }
    ReadResult result = parse(file, channelCount, progress);
    if (result.ok) {
        qCInfo(lcPlot) << "read" << result.contents.pointCount() << "points from" << path;
    } else {
        qCWarning(lcPlot) << "refused" << path << ":" << result.error;
    }
    return result;
}

ChannelSource sourceOf(const QString &title, const QVector<Point> &points)
{
    return {title,
            [&points, index = qsizetype(0)](Point &point) mutable {
                if (index >= points.size())
                    return false;
                point = points[index++];
                return true;
            },
            points.size()};
}

void appendNumber(QByteArray &out, double value, QByteArrayView decimalPoint)
{
    char buffer[DecimalRules::kGeneralFormatBuffer];
    qsizetype length = 0;
    // The shortest way to the general form: "%.15g" writes the same text wherever the general form
    // is plain (exponents -4 to 14); the rest (zero, gaps, 1E-5, 1E15 and beyond) takes the long way.
    if (value != 0 && std::isfinite(value)) {
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
        length = written.ptr - buffer;
        if (written.ec != std::errc() || std::memchr(buffer, 'e', std::size_t(length)) != nullptr)
            length = 0;
    }
    if (length == 0)
        length = DecimalRules::generalFormatAscii(value, buffer);
    if (decimalPoint.size() == 1 && decimalPoint[0] == '.') {
        out.append(buffer, length);
        return;
    }
    for (qsizetype i = 0; i < length; ++i) {
        if (buffer[i] == '.')
            out.append(decimalPoint);
        else
            out.append(buffer[i]);
    }
}

QByteArray formatNumber(double value, const QString &decimalPoint)
{
    QByteArray text;
    appendNumber(text, value, decimalPoint.toUtf8());
    return text;
}

qsizetype rowCount(const QList<ChannelSource> &channels)
{
    qsizetype rows = 0;
    for (const ChannelSource &channel : channels)
        rows = qMax(rows, channel.count);
    return rows;
}

bool write(QIODevice &device, const QList<ChannelSource> &channels, const QString &decimalPoint,
           QString *error, const KeepGoing &keepGoing)
{
    const QByteArray decimal = decimalPoint.toUtf8();
    QByteArray out;
    out.reserve(kWriteChunk + 4096);
    qsizetype rows = 0;
    auto flush = [&]() {
        if (device.write(out) != out.size()) {
            if (error)
                *error = device.errorString();
            return false;
        }
        out.clear();
        if (keepGoing && !keepGoing(rows)) {
            if (error)
                *error = QStringLiteral("the save was cancelled");
            return false;
        }
        return true;
    };

    for (qsizetype c = 0; c < channels.size(); ++c) {
        const QByteArray title = channels[c].title.toUtf8();
        if (c > 0)
            out += '\t';
        out += title + "(X)\t" + title + "(Y)";
    }
    out += "\r\n";

    QVector<bool> running(channels.size(), true);
    for (;;) {
        const qsizetype rowStart = out.size();
        bool anyPoint = false;
        for (qsizetype c = 0; c < channels.size(); ++c) {
            if (c > 0)
                out += '\t';
            Point point;
            bool have = false;
            while (running[c] && !have) {
                running[c] = channels[c].next && channels[c].next(point);
                // A point without a place on the time axis cannot be written back; skip it.
                have = running[c] && std::isfinite(point.x);
            }
            if (!have) {
                out += '\t';
                continue;
            }
            anyPoint = true;
            appendNumber(out, point.x, decimal);
            out += '\t';
            if (point.kind == PointKind::Empty)
                out += "Empty";
            else if (point.kind == PointKind::Null || !std::isfinite(point.y))
                out += "Null";
            else
                appendNumber(out, point.y, decimal);
        }
        if (!anyPoint) {
            out.truncate(rowStart);
            break;
        }
        out += "\r\n";
        ++rows;
        if (out.size() >= kWriteChunk && !flush())
            return false;
    }
    return flush();
}

bool write(const QString &path, const QList<ChannelSource> &channels, const QString &decimalPoint,
           QString *error, const KeepGoing &keepGoing)
{
    partfile::PartFile file(path);
    QString why;
    if (!file.open(&why) || !write(file.device(), channels, decimalPoint, &why, keepGoing) ||
        (keepGoing && !keepGoing(rowCount(channels))) || !file.commit(&why)) {
        if (why.isEmpty())
            why = QStringLiteral("the save was cancelled");
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        qCWarning(lcPlot) << "did not save" << path << ":" << why;
        return false;
    }
    qCInfo(lcPlot) << "saved" << path;
    return true;
}

} // namespace PlotFile
