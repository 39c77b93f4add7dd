#pragma once
// Flat picture button with a caption over it, for the mode buttons and the system buttons of the
// main window. Lit shows the current choice; an unlit, enabled button shows the hand cursor because
// it is the one there is to click. The lit state is the owner's to set: a click only reports.
//
// A press emits mouseDown(button) for any button; a left press released over the button emits
// clicked(). An optional picture is given as SVG text and drawn left of the caption (centred when
// there is no caption).

#include <QWidget>

#include <memory>

class QSvgRenderer;

class ImageButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool lit READ isLit WRITE setLit NOTIFY litChanged)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit ImageButton(QWidget *parent = nullptr);
    ~ImageButton() override;

    bool isLit() const { return m_lit; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // SVG document text; empty or unreadable text means no picture.
    void setPictureSvg(const QByteArray &svg);
    bool hasPicture() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setLit(bool lit);

signals:
    void litChanged(bool lit);
    void mouseDown(Qt::MouseButton button);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateCursor();

    bool m_lit = false;
    bool m_pressed = false;
    QString m_caption;
    std::unique_ptr<QSvgRenderer> m_picture;
};
