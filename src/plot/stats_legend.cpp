#include "plot/stats_legend.h"

#include "plot/plot_channel.h"

#include <QFontMetrics>

#include <cmath>

namespace {
constexpr int kSwatchWidth = 22;
constexpr int kColumnGap = 14;
// From this magnitude on a figure is written with an exponent, so that no figure is wider than
// "-999999999.9999": a value of 1E308 in a loaded file must not push the columns off the plot.
constexpr double kLargestFixedFigure = 1e9;

QString figure(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(value, std::abs(value) < kLargestFixedFigure ? 'f' : 'E', decimals);
}
} // namespace

StatsLegend::StatsLegend(QCustomPlot *plot, int rowsShown) : QCPLayoutElement(plot), m_rowsShown(rowsShown)
{
    m_font = plot->font();
    m_font.setPointSizeF(9);
    m_captions = QStringList(ColumnCount, QString());
    setLayer(QStringLiteral("legend"));
    setMargins(QMargins(8, 4, 8, 4));
}

void StatsLegend::setChannels(const QList<const PlotChannel *> &channels)
{
    m_channels = channels;
}

void StatsLegend::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    while (m_captions.size() < ColumnCount)
        m_captions.append(QString());
}

QStringList StatsLegend::rowTexts(int channel) const
{
    if (channel < 0 || channel >= m_channels.size() || !m_channels[channel]->isShown())
        return {};
    const PlotChannel &c = *m_channels[channel];
    const PlotChannel::Statistics s = c.statistics();
    if (s.count == 0)
        return {c.title(), QString(), QString(), QString(), QString()};
    auto number = [this](double v) { return figure(v, m_decimals); };
    return {c.title(), number(s.last), number(s.max), number(s.min), number(s.mean)};
}

int StatsLegend::lineHeight() const
{
    return QFontMetrics(m_font).height() + 3;
}

QSize StatsLegend::minimumOuterSizeHint() const
{
    const QMargins m = margins();
    return {m.left() + m.right(), m.top() + m.bottom() + lineHeight() * (m_rowsShown + 1)};
}

QSize StatsLegend::maximumOuterSizeHint() const
{
    return {QWIDGETSIZE_MAX, minimumOuterSizeHint().height()};
}

void StatsLegend::draw(QCPPainter *painter)
{
    QList<QStringList> rows;
    QList<int> rowChannels;
    for (int i = 0; i < m_channels.size(); ++i) {
        QStringList texts = rowTexts(i);
        if (!texts.isEmpty()) {
            rows.append(texts);
            rowChannels.append(i);
        }
    }

    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widths[ColumnCount];
    for (int column = 0; column < ColumnCount; ++column) {
        widths[column] = metrics.horizontalAdvance(m_captions.value(column));
        for (const QStringList &row : rows)
            widths[column] = std::max(widths[column], metrics.horizontalAdvance(row.value(column)));
    }

    const QRect area = rect();
    const int line = lineHeight();
    painter->save();
    painter->setClipRect(area);
    painter->setPen(m_textColour);
    painter->setFont(m_font);

    int x = area.left() + kSwatchWidth;
    for (int column = 0; column < ColumnCount; ++column) {
        const QRect cell(x, area.top(), widths[column], line);
        // The captions keep their leading blanks, which right-align them over the figures.
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, m_captions.value(column));
        x += widths[column] + kColumnGap;
    }

    for (int r = 0; r < rows.size(); ++r) {
        const int top = area.top() + line * (r + 1);
        const PlotChannel &channel = *m_channels[rowChannels[r]];
        painter->setPen(QPen(channel.colour(), 3));
        painter->drawLine(
            QLineF(area.left() + 2, top + line / 2.0, area.left() + kSwatchWidth - 6, top + line / 2.0));
        painter->setPen(m_textColour);
        painter->setFont(rowChannels[r] == m_selected ? bold : m_font);
        x = area.left() + kSwatchWidth;
        for (int column = 0; column < ColumnCount; ++column) {
            const QRect cell(x, top, widths[column], line);
            const Qt::Alignment align = column == TitleColumn ? Qt::AlignLeft : Qt::AlignRight;
            painter->drawText(cell, align | Qt::AlignVCenter, rows[r].value(column));
            x += widths[column] + kColumnGap;
        }
    }
    painter->restore();
}
