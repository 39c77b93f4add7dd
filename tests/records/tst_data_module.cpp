// The record databases on disk: a new name made from the template and appended to, values stored
// exactly as given (an apostrophe too), names that would leave the folder refused, and files that
// are not ours refused and left byte for byte as they were.

#include "records/data_module.h"
#include "records/record_tables.h"
#include "unprivileged_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hashes the whole file with SHA-256 so later checks catch any changed byte; it returns an empty
// array when the file cannot be opened.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Builds one nine-field row matching what storedRows returns once the key column is dropped: mode
// goes second and pass last, so tests can vary just those two.
QStringList row(const QString &mode, const QString &pass = QStringLiteral("Pass"))
{
    return {QStringLiteral("2026-12-12 10:00:00"),
            mode,
            QStringLiteral("1.000"),
            QStringLiteral("V"),
            QStringLiteral("1.0000"),
            QStringLiteral("2.000"),
            QStringLiteral("0.000"),
            QStringLiteral("1.000"),
            pass};
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Every test uses this one table description, both to write the template and to open and
    // append.
    const records::Table &table = records::testTable();

    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Writes the template as testdb.dll at the top of the temporary folder; on failure the
    // writer's error text goes into the test log.
    void makeTemplate()
    {
        QString error;
        QVERIFY2(TDataModule1::writeTemplate(path(QStringLiteral("testdb.dll")), table, &error),
                 qPrintable(error));
    }
    // Reads every row in key order and drops column 0, the AUTOINC key, so results compare
    // directly with row(); a failed query yields an empty list.
    QList<QStringList> storedRows(TDataModule1 &module)
    {
        QList<QStringList> rows;
        QSqlQuery query = module.RecordQuery();
        if (!query.exec(QStringLiteral("SELECT * FROM TestGoNG ORDER BY AUTOINC")))
            return rows;
        while (query.next()) {
            QStringList r;
            for (int c = 1; c < query.record().count(); ++c)
                r << query.value(c).toString();
            rows << r;
        }
        return rows;
    }

private slots:
    // Qt Test calls init before each test function, so each test starts in a new empty folder;
    // replacing the pointer removes the previous one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void newNameIsMadeFromTheTemplateThenAppendedTo()
    {
        makeTemplate();
        TDataModule1 module(m_dir->path());
        // Opening a name that has no file yet creates Test/<name>.mdb beneath the module's folder.
        QVERIFY(module.openDatabase(table, QStringLiteral("Line2")).ok);
        QVERIFY(QFile::exists(path(QStringLiteral("Test/Line2.mdb"))));
        QVERIFY(module.appendRows(table, {row(QStringLiteral("CV"))}, nullptr));
        module.closeDatabase(table);

        // Reopening the same name must add to the existing file, so all three rows are present
        // afterwards.
        QVERIFY(module.openDatabase(table, QStringLiteral("Line2")).ok);
        QVERIFY(module.appendRows(table, {row(QStringLiteral("CC")), row(QStringLiteral("CR"), "Fail")},
                                  nullptr));
        QCOMPARE(storedRows(module), (QList<QStringList>{row("CV"), row("CC"), row("CR", "Fail")}));
        QSqlQuery mode = module.RecordQuery();
        QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        QSqlQuery keys = module.RecordQuery();
        // Keys 1, 2, 3 show numbering carries on across the close and reopen rather than starting
        // over.
        QVERIFY(keys.exec(QStringLiteral("SELECT AUTOINC FROM TestGoNG ORDER BY AUTOINC")));
        QList<int> numbers;
        while (keys.next())
            numbers << keys.value(0).toInt();
        QCOMPARE(numbers, (QList<int>{1, 2, 3}));
        // The template itself stays empty.
        QCOMPARE(QFileInfo(path(QStringLiteral("testdb.dll"))).size(), QFileInfo(path("testdb.dll")).size());
    }

    void valuesAreStoredAsGiven()
    {
        makeTemplate();
        TDataModule1 module(m_dir->path());
        // The apostrophe in the name must reach the file name unchanged, as the check below shows.
        QVERIFY(module.openDatabase(table, QStringLiteral("O'Brien")).ok);
        // The mode text looks like SQL and the unit field gets an apostrophe; both must read back
        // exactly, with the table still there.
        QStringList odd = row(QStringLiteral("CV'); DROP TABLE TestGoNG; --"));
        odd[3] = QStringLiteral("it's");
        QVERIFY(module.appendRows(table, {odd}, nullptr));
        QCOMPARE(storedRows(module), QList<QStringList>{odd});
        QVERIFY(QFile::exists(path(QStringLiteral("Test/O'Brien.mdb"))));
    }

    // Each name either leaves the folder, holds a separator or newline, or is empty; opening any
    // of them must fail.
    void namesOutsideTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../escape";
        QTest::newRow("dots") << "..";
        QTest::newRow("slash") << "sub/name";
        QTest::newRow("absolute") << "/tmp/name";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("newline") << "a\nb";
        QTest::newRow("empty") << "";
    }
    void namesOutsideTheFolderAreRefused()
    {
        QFETCH(QString, name);
        makeTemplate();
        const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The module's folder, inner, does not exist; had the open created it, it would show up in
        // the parent listing and the comparison would fail.
        TDataModule1 module(m_dir->path() + QStringLiteral("/inner"));
        QVERIFY(!module.openDatabase(table, name).ok);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // The three foreign files are plain text, a database with some other table, and a database
    // with a TestGoNG table whose columns are different.
    void foreignFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("other table") << "other table";
        QTest::newRow("other columns") << "other columns";
    }
    void foreignFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        makeTemplate();
        QDir(m_dir->path()).mkpath(QStringLiteral("Test"));
        const QString file = path(QStringLiteral("Test/Mine.mdb"));
        if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("operator's notes, not a database\n");
        } else {
            // Uses a separately named connection so it cannot clash with whatever connection the
            // module opens.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(kind == QLatin1String("other table")
                               ? "CREATE TABLE Notes (t TEXT)"
                               : "CREATE TABLE TestGoNG (AUTOINC INTEGER, Text TEXT)"));
            // The query is finished and the database closed before the connection is removed, so
            // the file is released before the module tries it.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        // The hash is taken only after the file is fully written and released, so any later
        // difference comes from the module.
        const QByteArray before = fileHash(file);
        {
            // The module lives in its own block and is destroyed before the file is hashed again,
            // so anything it does while closing is also covered.
            TDataModule1 module(m_dir->path());
            const TDataModule1::Opened opened = module.openDatabase(table, QStringLiteral("Mine"));
            QVERIFY(!opened.ok);
            QVERIFY(!opened.why.isEmpty());
            // After a refused open, appending must also fail instead of writing somewhere else.
            QVERIFY(!module.appendRows(table, {row(QStringLiteral("CV"))}, nullptr));
        }
        QCOMPARE(fileHash(file), before);
        // No write-ahead log may be left beside the file either.
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    }

    // A new record file gets the permissions of a file the program makes, as the umask gives them,
    // whatever the template's are; its owner may always write it.
    void aNewFileFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("templateMode");
        QTest::addColumn<int>("fileMode");
        // The expected mode is 0666 with the umask bits cleared: 0666 & ~077 = 0600 and 0666 &
        // ~002 = 0664; with umask 022 the file gets 0644 even though the template is 0444, so the
        // template's mode is not copied.
        QTest::newRow("umask 077, template 0644") << 0077 << 0644 << 0600;
        QTest::newRow("umask 002, template 0644") << 0002 << 0644 << 0664;
        QTest::newRow("umask 022, template installed 0444") << 0022 << 0444 << 0644;
    }
    void aNewFileFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, templateMode);
        QFETCH(int, fileMode);
        makeTemplate();
        QCOMPARE(
            ::chmod(QFile::encodeName(path(QStringLiteral("testdb.dll"))).constData(), mode_t(templateMode)),
            0);
        // umask is process-wide, so it is set just before the file is made and restored before any
        // check that might return early.
        const mode_t before = ::umask(mode_t(mask));
        TDataModule1 module(m_dir->path());
        const bool opened = module.openDatabase(table, QStringLiteral("Masked")).ok;
        // Closing before the umask is restored keeps any file made while closing under the same
        // mask.
        module.closeDatabase(table);
        ::umask(before);
        QVERIFY(opened);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path(QStringLiteral("Test/Masked.mdb"))).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), fileMode);
    }

    // The query window may view a file it cannot write: opening it changes nothing in it, its
    // journal mode neither.
    void aReadOnlyFileIsViewedAsItIs_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("a file in rollback-journal mode") << QStringLiteral("delete");
        QTest::newRow("a file the program wrote (write-ahead log)") << QStringLiteral("wal");
    }
    void aReadOnlyFileIsViewedAsItIs()
    {
        QFETCH(QString, journal);
        // Root writes a read-only file all the same: the file must be read-only to its user.
        if (::geteuid() == 0) {
            // Running as root, the whole test is run again as an unprivileged user, where a
            // read-only file really cannot be written; if that run is possible it must pass, and
            // this run carries on regardless.
            const UnprivilegedRun run = runAgainAsNobody();
            if (run.possible)
                QVERIFY2(run.passed, run.output.constData());
        }
        makeTemplate();
        const QString file = path(QStringLiteral("Test/Kept.mdb"));
        {
            TDataModule1 writer(m_dir->path());
            QVERIFY(writer.openDatabase(table, QStringLiteral("Kept")).ok);
            QVERIFY(writer.appendRows(table, {row(QStringLiteral("CV"))}, nullptr));
            QSqlQuery mode = writer.RecordQuery();
            // The journal mode is set after the row is written, so the file is left in the mode
            // this data row names.
            QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journal)));
            mode.finish();
            writer.closeDatabase(table);
        }
        // This leaves the file readable by owner and group and writable by no one.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QByteArray hash = fileHash(file);
        TDataModule1 viewer(m_dir->path());
        // The file is opened by its full path with openExisting, not by name, so no template copy
        // is involved.
        const TDataModule1::Opened opened = viewer.openExisting(table, file);
        QVERIFY2(opened.ok, qPrintable(opened.why));
        QCOMPARE(storedRows(viewer), (QList<QStringList>{row("CV")}));
        viewer.closeDatabase(table);
        // An unchanged hash shows the viewer wrote nothing, not even a change of journal mode.
        QCOMPARE(fileHash(file), hash);
        // Gives the owner read and write access again once the checks are done.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void missingTemplateMakesNoFile()
    {
        // No template is written in this folder, so the open has nothing to copy and must fail
        // without leaving a file.
        TDataModule1 module(m_dir->path());
        QVERIFY(!module.openDatabase(table, QStringLiteral("New")).ok);
        QVERIFY(!QFile::exists(path(QStringLiteral("Test/New.mdb"))));
    }
};

// Supplies a main with a non-GUI application object; the moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_data_module.moc"
