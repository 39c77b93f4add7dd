#pragma once
// Rectangular indicator lamp. With a caption the lamp keeps a 2:1 shape at the left and the caption
// is written to its right; without one the lamp fills the widget.

#include <QColor>
#include <QWidget>

class Led : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit Led(QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    QColor onColor() const { return m_onColor; }
    QColor offColor() const { return m_offColor; }
    QString caption() const { return m_caption; }

    void setOnColor(const QColor &color);
    void setOffColor(const QColor &color);
    void setCaption(const QString &caption);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setActive(bool active);

signals:
    void activeChanged(bool active);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_active = false;
    QColor m_onColor;
    QColor m_offColor;
    QString m_caption;
};
