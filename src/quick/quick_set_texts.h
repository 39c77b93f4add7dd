#pragma once
// Every text of the quick-set page's three groups in both languages (0 Chinese, 1 English), kept in
// one place: hotkeys, the dynamic mode and the voltage scan.

#include <QString>

struct QuickSetTexts
{
    QString hotKeyCaption;

    QString dynamicCaption;
    QString dynamicTitle; // the column heads over the presets
    QString dynamicTrigger;
    QString dynamicOptions[3]; // continuous, pulse, toggle
    QString dynamicTriggerOnce;
    QString dynamicStop;
    QString inputOffWarning; // caption of the question below
    QString inputOffQuestion;

    QString scanCaption;
    QString scanInputs[4];   // begin, end, step, delay
    QString scanScanning[3]; // all steps, current step, current scanning
    QString scanRun;
    QString scanStop;
    QString scanPause;
    QString scanResume;
    QString stopNotAboveStart;
    QString stepNotPositive;

    QString errorCaption;
    QString writeFailed; // %1: the parameter file's path
};

// Chinese for 0, English for anything else.
const QuickSetTexts &quickSetTexts(int language);
