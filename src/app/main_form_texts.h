#pragma once
// Every text of the main window in both languages (0 Chinese, 1 English), kept in one place;
// the connect sequence's report of a port that does not open is among them.

#include <QString>

struct MainFormTexts
{
    QString title;
    QString systemButtons[5]; // Config, Battery, Save, Open, Help: drawn on the pictures
    QString pageTabs[3];      // QuickSet, Program, AutoTest
    QString systemWorking;
    QString modelUnknown; // before the load has told its model
    QString modelKnown;
    QString saveConfigTitle;
    QString openConfigTitle;
    QString configFilter;
    QString portOpenError; // %1: the port's name
    // A port whose device this user may not use. %1 the port's name, %2 the device, %3 the group
    // owning it, %4 the user. The first when that group may read and write the device, the second
    // when it may not (joining it would not help). The error report shows 255 characters: both
    // stay well below with the usual device paths and user names.
    QString portAccessError;
    QString portAccessNoGroupError;
};

// Chinese for 0, English for anything else.
const MainFormTexts &mainFormTexts(int language);

// The report of a port that did not open. When this user may not use its device (`deniedDevice`
// not empty) it names the group that owns the device (usually dialout) and how to join it, or, when
// that group may not use the device either, what the administrator has to change.
QString portOpenMessage(int language, const QString &port, const QString &deniedDevice);
