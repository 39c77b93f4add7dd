#pragma once
// Small functions several windows share: timer restart, field splitting, file lists, ranges.

#include <QString>
#include <QStringList>

class QTimer;

// Restarts `timer` from zero when `force` is set or it is running; a positive `interval` replaces
// its interval first.
void ResetTimer(QTimer *timer, bool force, int interval);

// Field `index` (from 0) of `text` split at `delimiter`; `field` keeps its value when there are
// fewer fields. Blanks do not separate fields unless the delimiter is a blank, and a field
// enclosed in double quotes loses them. Returns whether the field existed.
bool SplitField(const QString &text, const QString &delimiter, int index, QString &field);

// The files (not directories) matching `pattern`, a directory and a file mask such as
// "/data/Test/*.mdb"; bare names when `namesOnly`, else directory plus name. A missing directory
// gives an empty list.
QStringList ListFiles(const QString &pattern, bool namesOnly);

// True when x lies between a and b, both ends included, whichever of them is smaller.
bool IsBetween(double a, double b, double x);

// The warning for a database name in the parameter file `file` that is longer than the
// `maxLength` characters the file reads back: `name` is not taken, the records go on to `kept`.
QString refusedNameText(int language, const QString &file, const QString &name, int maxLength,
                        const QString &kept);
