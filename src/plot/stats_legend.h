#pragma once
// The legend of a trend plot as a small table: for every shown channel its colour, title, newest value,
// maximum, minimum and mean. The figures come from the channels' running statistics, so drawing the
// legend costs the same after a minute or a day.

#include <QFont>
#include <QList>
#include <QStringList>

#include <qcustomplot.h>

class PlotChannel;

class StatsLegend : public QCPLayoutElement
{
    Q_OBJECT

public:
    enum Column { TitleColumn, ValueColumn, MaxColumn, MinColumn, MeanColumn, ColumnCount };

    StatsLegend(QCustomPlot *plot, int rowsShown);

    void setChannels(const QList<const PlotChannel *> &channels);
    // Column captions, in the order of Column; their leading blanks widen the columns on purpose.
    void setCaptions(const QStringList &captions);
    QStringList captions() const { return m_captions; }
    void setSelectedChannel(int index) { m_selected = index; }
    void setDecimals(int decimals) { m_decimals = decimals; }
    void setTextColour(const QColor &colour) { m_textColour = colour; }

    // The texts of the channel's row as drawn (empty figures while the channel has no values), or an
    // empty list when the channel is not listed.
    QStringList rowTexts(int channel) const;

    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;

protected:
    void draw(QCPPainter *painter) override;

private:
    int lineHeight() const;

    QList<const PlotChannel *> m_channels;
    QStringList m_captions;
    QFont m_font;
    QColor m_textColour = Qt::white;
    int m_rowsShown;
    int m_selected = -1;
    int m_decimals = 4;
};
