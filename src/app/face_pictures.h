#pragma once
// The pictures of the main window's face, drawn in code: the instrument background, the page
// cards and tabs, and the system button icons. One look: a dark slate face with light read-outs.

#include <QByteArray>
#include <QString>
#include <QWidget>

// The background of the whole window: a brushed dark face with a header band for the system
// buttons and a footer band for the status bar.
class InstrumentFace : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

QString pageBackgroundStyle(const QString &objectName);
QString pageTabStyle(bool current);
// SVG icon of system button 0..4: configuration, battery, save, open, help.
QByteArray systemButtonPicture(int index);
