#pragma once
// A picture button of the plot tools: a glyph drawn in code on a small plate. Two-state tools are a
// pair of these at the same place, a plain one and a lit "ON" one, exactly one of them visible.

#include <QAbstractButton>

class PlotImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Glyph {
        CursorY,
        CursorX,
        CursorXY,
        Scroll,
        Zoom,
        ZoomIn,
        ZoomOut,
        ZoomBox,
        ZoomToFit,
        Resume,
        Clear,
        Print,
        SavePicture,
        Open,
        Save,
    };

    PlotImageButton(const QString &objectName, Glyph glyph, bool lit, QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    bool isLit() const { return m_lit; }

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintGlyph(QPainter &painter, const QRectF &box) const;

    Glyph m_glyph;
    bool m_lit;
    bool m_hovered = false;
};
