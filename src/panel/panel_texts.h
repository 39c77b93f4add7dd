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
QString keypadButtonStyle();
