#pragma once
// The front panel's texts in both languages, and its button look.

#include <QString>
#include <QStringList>

struct PanelTexts
{
    QString realValue;
    QString setValue;
    QString notice;
    QString affirm;
    QString modeNames[4]; // CV, CC, CR, CW
    QString switchOn[5];  // remote, input, short circuit, local operation, remote sense
    QString switchOff[5];
    QString localOperationWarning;
    QString plotCurrentTitle;
    QString plotVRPTitle;
    QString timeAxis;
    QString valueAxis;
    QString currentChannel;
    QString vrpChannels[3];
    QString menu[5]; // Resume, ZoomToFit, ZoomIn, ZoomOut, DisplayPlot
};

const PanelTexts &panelTexts(int language);
// What the operator is told when a value entered (keypad, hotkey, list step) is above the mode's
// maximum and the maximum is set instead: "50.000 A is above the maximum 30.000 A; 30.000 A set".
// The numbers have 3 decimals and the system's separator `decimal`.
QString setValueLimitedText(int language, double entered, double maximum, const QString &unit,
                            const QString &decimal);
QString keypadButtonStyle();
