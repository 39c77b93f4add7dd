#pragma once
// A text that rolls upwards, line by line, looping: the About box's only content.
//
// A line may start with a font tag, <Title1>, <Title2> or <Text1>, whose font holds from that
// line until the next tag. Named labels replace their tag wherever it stands in a line
// (setLabel("Version", "1.53") turns "<Version>" into "1.53").

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ScrollText : public QWidget
{
    Q_OBJECT

public:
    struct Line
    {
        QString font; // "Title1", "Title2", "Text1" or empty for the default font
        QString text; // tags removed, labels replaced
    };

    explicit ScrollText(QWidget *parent = nullptr);

    void clearLines();
    void addLine(const QString &line);
    void setLabel(const QString &name, const QString &text);
    QStringList lines() const { return m_lines; }
    // The lines as they are drawn.
    QList<Line> renderedLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_lines;
    QHash<QString, QString> m_labels;
    QTimer m_roll;
    int m_offset = 0;
};
