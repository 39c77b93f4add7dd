// Feeds arbitrary bytes to the plot-file reader. Checked for every input:
//  - nothing crashes, and a refused file comes back empty with a reason;
//  - every accepted point has a finite time, and a finite value unless it is a gap;
//  - writing what was read and reading it back gives the same text again (15 significant digits
//    survive a round trip), so a saved plot loads as it was saved.

#include "plot/plot_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QLoggingCategory>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kChannels = 4;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray written(const PlotFile::Contents &contents)
{
    QList<PlotFile::ChannelSource> sources;
    for (int c = 0; c < contents.channels.size(); ++c)
        sources.append(PlotFile::sourceOf(QStringLiteral("C%1").arg(c), contents.channels[c]));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    check(PlotFile::write(buffer, sources, QStringLiteral(".")));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("loadmon.plot=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const PlotFile::ReadResult result = PlotFile::parse(text, kChannels);
    if (!result.ok) {
        check(!result.error.isEmpty() && result.contents.pointCount() == 0);
        return 0;
    }
    check(result.contents.channels.size() == kChannels);
    for (const QVector<PlotFile::Point> &channel : result.contents.channels) {
        for (const PlotFile::Point &point : channel) {
            check(std::isfinite(point.x));
            check(point.kind != PlotFile::PointKind::Value || std::isfinite(point.y));
        }
    }

    const QByteArray first = written(result.contents);
    const PlotFile::ReadResult again = PlotFile::parse(first, kChannels);
    check(again.ok);
    check(written(again.contents) == first);
    return 0;
}
