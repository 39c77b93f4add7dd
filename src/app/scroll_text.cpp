#include "app/scroll_text.h"

#include <QPainter>

namespace {

struct FontStyle
{
    int pixelSize;
    QColor colour;
    bool shadow;
    int shadowOffset;
};

FontStyle styleOf(const QString &font)
{
    if (font == QLatin1String("Title1"))
        return {24, Qt::black, true, 2};
    if (font == QLatin1String("Title2"))
        return {16, Qt::blue, true, 1};
    if (font == QLatin1String("Text1"))
        return {14, Qt::black, false, 0};
    return {24, Qt::black, false, 0};
}

QFont fontOf(const FontStyle &style, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(style.pixelSize);
    font.setBold(bold);
    return font;
}

const QStringList kFontTags{QStringLiteral("Title1"), QStringLiteral("Title2"), QStringLiteral("Text1")};

} // namespace

ScrollText::ScrollText(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 244, 244));
    setPalette(pal);
    m_roll.setInterval(40);
    connect(&m_roll, &QTimer::timeout, this, [this] {
        ++m_offset;
        update();
    });
    m_roll.start();
}

void ScrollText::clearLines()
{
    m_lines.clear();
    m_offset = 0;
    update();
}

void ScrollText::addLine(const QString &line)
{
    m_lines << line;
    update();
}

void ScrollText::setLabel(const QString &name, const QString &text)
{
    m_labels.insert(name, text);
    update();
}

QList<ScrollText::Line> ScrollText::renderedLines() const
{
    QList<Line> out;
    QString font;
    for (QString text : m_lines) {
        for (const QString &tag : kFontTags) {
            const QString marker = QLatin1Char('<') + tag + QLatin1Char('>');
            if (text.startsWith(marker)) {
                font = tag;
                text = text.mid(marker.size());
                break;
            }
        }
        for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
            text.replace(QLatin1Char('<') + it.key() + QLatin1Char('>'), it.value());
        out.append({font, text});
    }
    return out;
}

void ScrollText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QList<Line> lines = renderedLines();
    int total = 0;
    for (const Line &line : lines)
        total += styleOf(line.font).pixelSize + 8;
    if (total == 0)
        return;
    // Starts below the bottom edge, rolls up until the last line has left the top, then again.
    const int cycle = total + height();
    int y = height() - (m_offset % cycle);
    for (const Line &line : lines) {
        const FontStyle style = styleOf(line.font);
        const int lineHeight = style.pixelSize + 8;
        const QRect box(0, y, width(), lineHeight);
        if (box.bottom() >= 0 && box.top() <= height()) {
            painter.setFont(fontOf(style, !line.font.isEmpty()));
            if (style.shadow) {
                painter.setPen(QColor(160, 160, 160));
                painter.drawText(box.translated(style.shadowOffset, style.shadowOffset), Qt::AlignCenter,
                                 line.text);
            }
            painter.setPen(style.colour);
            painter.drawText(box, Qt::AlignCenter, line.text);
        }
        y += lineHeight;
    }
}
