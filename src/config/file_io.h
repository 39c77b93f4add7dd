#pragma once
// Whole-file reads and atomic replacements: the new content goes to the target's part file
// ("<name>.part"), is flushed to disk and renamed over it, so a crash leaves either the old file or
// the new one, never a torn one.

#include <QByteArray>
#include <QString>
#include <optional>

namespace configio {

// Files larger than this are not parameter files; they are left alone rather than loaded.
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// The whole content, or nothing when the file cannot be opened or read or is too large.
std::optional<QByteArray> readWholeFile(const QString &path);

// Replaces (or creates) the file at path with bytes; false, with the old file untouched, on failure.
// When it returns true the new content and its name are on the disk: the file is synced before the
// rename and its folder after it.
bool replaceFile(const QString &path, const QByteArray &bytes);

// Removes the files that replacements of `path` interrupted by a kill left beside it: its part file,
// and the temporary names earlier versions used (the name followed by a dot and six random letters,
// upper and lower case mixed). Names an operator gives a copy ("syscfg.ini.backup",
// "syscfg.ini.OLD") are left alone. Returns how many were removed.
int removeInterruptedReplacements(const QString &path);

} // namespace configio
