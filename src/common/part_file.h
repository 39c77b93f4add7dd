#pragma once
// Every file the program saves (plot files, exports, reports, parameter files) is written beside its
// final name as "<name>.part" and put in place by one rename once it is complete and on the disk. A
// save that fails, is cancelled or is cut short by a crash leaves the previous file exactly as it
// was; at worst a ".part" file is left beside it, which the next save of that name replaces.
//
// The writing may run on a worker thread; putInPlace() and discard() belong to whoever decides
// whether the new file counts (the window, on the GUI thread, after the operator had the chance to
// cancel).

#include <QFile>
#include <QString>

namespace partfile {

// "<path>.part"
QString partPath(const QString &path);

// Syncs the complete part file of `path` to the disk (written by a PartFile or by a library that
// writes by name); false with `error` set when it cannot be read back or synced.
bool sync(const QString &path, QString *error = nullptr);

// Renames the part file of `path` over `path` in one step and syncs the folder; false with `error`
// set (and the part file removed) when the rename is refused. The previous file keeps its
// permissions for the new one.
bool putInPlace(const QString &path, QString *error = nullptr);

// Removes the part file of `path`, if any.
void discard(const QString &path);

// A part file open for writing; it is removed when the object goes without commit().
class PartFile
{
public:
    explicit PartFile(const QString &path);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &path() const { return m_path; }
    bool open(QString *error = nullptr);
    QFile &device() { return m_file; }
    // Flushes, syncs and closes the part file; it stays beside the target for putInPlace().
    bool finish(QString *error = nullptr);
    // finish() and putInPlace() in one, for a writer that decides alone.
    bool commit(QString *error = nullptr);

private:
    QString m_path;
    QFile m_file;
    bool m_kept = false;
};

} // namespace partfile
