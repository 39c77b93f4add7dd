#pragma once
// Every text of the configuration dialog in both languages (0 Chinese, 1 English), kept in one place.

#include <QString>

struct SysConfigFormTexts
{
    QString title;
    QString comm[5];   // frame caption, address, baud rate, port, parity
    QString parity[3]; // the parity choices: none, odd, even
    QString language;
    QString autoLanguage;
    QString manualLanguage;
    QString chinese;
    QString english;
    QString steps[3];  // the three step sizes of a mode: arrow keys, page keys, mouse wheel
    QString maxima[4]; // the maximum of each mode: CV, CC, CR, CW
    QString ok;
    QString cancel;

    // Error reports; %1 is the refused text or the file's path.
    QString invalidInteger;
    QString writeFailed;
};

// Chinese for 0, English for anything else.
const SysConfigFormTexts &sysConfigFormTexts(int language);
