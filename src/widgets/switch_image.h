#pragma once
// Two-position switch picture: a toggle lever up for on, down for off.
//
// A click never flips the switch by itself: the window's handler decides (it may refuse, or change
// the state only after talking to the load) and sets `on`. A press of the left button emits
// clicked(); every press emits mouseDown(button) first, for handlers that look at the button.

#include <QWidget>

class SwitchImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn NOTIFY onChanged)

public:
    explicit SwitchImage(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setOn(bool on);

signals:
    void onChanged(bool on);
    void mouseDown(Qt::MouseButton button);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_on = false;
};
