#pragma once
// The command line of loadctl: the subcommand, its arguments and options, checked for what each
// subcommand takes, and the help of each subcommand. Pure: nothing is opened here.

#include <QMap>
#include <QString>
#include <QStringList>

struct CommandLine
{
    QString command;                // ports, status, set, input, remote, log, run, battery; empty: none
    QStringList arguments;          // the words after the subcommand that are no options
    QMap<QString, QString> options; // "--port" -> "/dev/ttyUSB0"; a flag maps to ""
    bool help = false;
    QString error; // not empty: the command line is wrong, and this says how
};

// `arguments` without the program's own name.
CommandLine parseCommandLine(const QStringList &arguments);

// The help of a subcommand, or the overview for an empty or unknown one.
QString helpText(const QString &command);

// Numbers as scripts write them: "." as the decimal separator, no group separator ("0,005" and
// "1,000" are refused, never read as 5 or 1000), finite. False for anything else.
bool parseNumber(const QString &text, double *value);
