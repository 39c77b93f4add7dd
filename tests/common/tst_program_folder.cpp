// The program's own folder: beside the executable in a writable folder of its own, the user's data
// folder for an installed program or a read-only one, created there with the templates copied in,
// and never a file of the operator's replaced.

#include "common/program_folder.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncates any existing file. Returns true only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Gives empty bytes when the file cannot be opened, so a missing file never equals non-empty
// expected content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Tests setUpProgramFolders and userDataHome on program layouts built inside temporary folders.
class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        // "build" has only bin/, so the program uses its own folder. "installed" adds
        // share/loadmon, so the user data folder is chosen even though bin/ is writable.
        // "read-only" has only bin/ but cannot write it, so the data folder is chosen while
        // templates are still delivered from bin/.
        QTest::addColumn<QString>("layout"); // how the program lies in the temporary folder
        QTest::addColumn<bool>("besideExecutable");
        QTest::addColumn<QString>("delivered"); // relative to the temporary folder
        QTest::newRow("build folder") << "build" << true << "bin";
        QTest::newRow("installed, writable bin/") << "installed" << false << "share/loadmon";
        QTest::newRow("read-only portable copy") << "read-only" << false << "bin";
    }
    void choice()
    {
        QFETCH(QString, layout);
        QFETCH(bool, besideExecutable);
        QFETCH(QString, delivered);
        // Root may write anywhere: a read-only folder is one only for other users.
        if (layout == QLatin1String("read-only") && ::geteuid() == 0) {
            // For this row the result comes from a separate run as another user. Its pass flag
            // decides the row, and its output is the failure message.
            const UnprivilegedRun run = runAgainAsNobody();
            if (!run.possible)
                QSKIP("running as root, and setpriv is missing to run as another user");
            QVERIFY2(run.passed, run.output.constData());
            return;
        }
        QTemporaryDir dir;
        QDir root(dir.path());
        // bin/ is made for every layout. Only the installed one also has share/loadmon, which is
        // what separates it from the build layout.
        QVERIFY(root.mkpath(QStringLiteral("bin")));
        if (layout == QLatin1String("installed"))
            QVERIFY(root.mkpath(QStringLiteral("share/loadmon")));
        const QString bin = root.filePath(QStringLiteral("bin"));
        if (layout == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        // The executable folder is given with a trailing slash, the delivered folder relative to
        // it, and an empty template list, so this test checks only the folder choice.
        const ProgramFolders f =
            setUpProgramFolders(bin + QStringLiteral("/"), QStringLiteral("../share/loadmon"),
                                root.filePath(QStringLiteral("home/.local/share")), {});
        // Write access is given back before any check can fail and return, so the temporary folder
        // can still be removed.
        QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(f.besideExecutable, besideExecutable);
        QCOMPARE(f.delivered, root.filePath(delivered));
        // The folder is bin/ when the program stays beside the executable. Otherwise it is
        // "loadmon" under the data home passed in.
        const QString own =
            besideExecutable ? bin : root.filePath(QStringLiteral("home/.local/share/loadmon"));
        QCOMPARE(f.own, own);
        QVERIFY(QFileInfo(f.own).isDir());
        QCOMPARE(f.error, QString());
    }

    // First start: the folder is made and every delivered template copied, writable even where the
    // installed one is read-only; a listed template that was not delivered is no error.
    void firstStartCopiesTheTemplates()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("usr/bin")));
        QVERIFY(root.mkpath(QStringLiteral("usr/share/loadmon")));
        const QString share = root.filePath(QStringLiteral("usr/share/loadmon"));
        QVERIFY(writeFile(share + QStringLiteral("/testdb.dll"), "test template"));
        QVERIFY(writeFile(share + QStringLiteral("/battdb.dll"), "battery template"));
        // The installed template is made owner-read-only to show that the copy is still writable
        // afterwards.
        QVERIFY(QFile::setPermissions(share + QStringLiteral("/battdb.dll"), QFileDevice::ReadOwner));

        const QString data = root.filePath(QStringLiteral("xdg"));
        const ProgramFolders f =
            setUpProgramFolders(root.filePath(QStringLiteral("usr/bin")), QStringLiteral("../share/loadmon"),
                                data, {"testdb.dll", "battdb.dll", "other.dll"});
        QCOMPARE(f.own, data + QStringLiteral("/loadmon"));
        // Only delivered templates are listed, in the order requested. The missing other.dll is
        // skipped without an error.
        QCOMPARE(f.copied, QStringList({"testdb.dll", "battdb.dll"}));
        QCOMPARE(f.error, QString());
        QCOMPARE(readFile(f.own + QStringLiteral("/testdb.dll")), QByteArray("test template"));
        QCOMPARE(readFile(f.own + QStringLiteral("/battdb.dll")), QByteArray("battery template"));
        QVERIFY(QFileInfo(f.own + QStringLiteral("/battdb.dll")).permissions() & QFileDevice::WriteOwner);
        QVERIFY(!QFileInfo::exists(f.own + QStringLiteral("/other.dll")));
        // Nothing lands in bin/.
        QCOMPARE(
            QDir(root.filePath(QStringLiteral("usr/bin"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList());
    }

    // A copied template gets the permissions of a file the program makes, as the umask gives
    // them, not the installed file's; its owner may always write it.
    void copiedTemplatesFollowTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // Copies follow mode 0666 masked by the umask: 0666 & ~077 = 0600, 0666 & ~002 = 0664,
        // 0666 & ~022 = 0644.
        QTest::newRow("umask 077") << 0077 << 0600;
        QTest::newRow("umask 002") << 0002 << 0664;
        QTest::newRow("umask 022") << 0022 << 0644;
    }
    void copiedTemplatesFollowTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("usr/bin")));
        QVERIFY(root.mkpath(QStringLiteral("usr/share/loadmon")));
        const QString share = root.filePath(QStringLiteral("usr/share/loadmon"));
        QVERIFY(writeFile(share + QStringLiteral("/testdb.dll"), "test template"));
        // The source is set to 0644 so that the 077 and 002 rows expect a mode different from the
        // installed file's.
        QCOMPARE(::chmod(QFile::encodeName(share + QStringLiteral("/testdb.dll")).constData(), 0644), 0);
        // The umask applies to the whole process. It is restored straight after the call, before
        // any comparison can return early.
        const mode_t before = ::umask(mode_t(mask));
        const ProgramFolders f =
            setUpProgramFolders(root.filePath(QStringLiteral("usr/bin")), QStringLiteral("../share/loadmon"),
                                root.filePath(QStringLiteral("xdg")), {"testdb.dll"});
        ::umask(before);
        QCOMPARE(f.copied, QStringList({"testdb.dll"}));
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(f.own + QStringLiteral("/testdb.dll")).constData(), &st), 0);
        // Only the permission bits are compared; the file-type bits are masked off.
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    // A later start copies only what is missing: the operator's files and records stay as they are.
    void laterStartKeepsTheOperatorsFiles()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("usr/bin")));
        QVERIFY(root.mkpath(QStringLiteral("usr/share/loadmon")));
        // The own folder already exists and holds an edited testdb.dll and a syscfg.ini, which is
        // not a template.
        QVERIFY(root.mkpath(QStringLiteral("xdg/loadmon")));
        const QString share = root.filePath(QStringLiteral("usr/share/loadmon"));
        const QString own = root.filePath(QStringLiteral("xdg/loadmon"));
        QVERIFY(writeFile(share + QStringLiteral("/testdb.dll"), "template"));
        QVERIFY(writeFile(share + QStringLiteral("/battdb.dll"), "template"));
        QVERIFY(writeFile(own + QStringLiteral("/testdb.dll"), "records kept"));
        QVERIFY(writeFile(own + QStringLiteral("/syscfg.ini"), "[SystemPara]\r\nCommPort=ttyUSB0\r\n"));

        const ProgramFolders f =
            setUpProgramFolders(root.filePath(QStringLiteral("usr/bin")), QStringLiteral("../share/loadmon"),
                                root.filePath(QStringLiteral("xdg")), {"testdb.dll", "battdb.dll"});
        // Only the missing battdb.dll is copied. The existing testdb.dll and syscfg.ini are left
        // byte for byte.
        QCOMPARE(f.copied, QStringList{"battdb.dll"});
        QCOMPARE(readFile(own + QStringLiteral("/testdb.dll")), QByteArray("records kept"));
        QCOMPARE(readFile(own + QStringLiteral("/syscfg.ini")),
                 QByteArray("[SystemPara]\r\nCommPort=ttyUSB0\r\n"));
    }

    // A data folder that cannot be made is reported, not a crash; the path is still the one used.
    void dataFolderThatCannotBeMade()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("usr/bin")));
        QVERIFY(root.mkpath(QStringLiteral("usr/share/loadmon")));
        // A plain file stands where the data home should be, so xdg/loadmon cannot be created.
        QVERIFY(writeFile(root.filePath(QStringLiteral("xdg")), "a file, not a folder"));
        const ProgramFolders f =
            setUpProgramFolders(root.filePath(QStringLiteral("usr/bin")), QStringLiteral("../share/loadmon"),
                                root.filePath(QStringLiteral("xdg")), {"testdb.dll"});
        QVERIFY(!f.besideExecutable);
        QCOMPARE(f.own, root.filePath(QStringLiteral("xdg/loadmon")));
        // The error message names the folder that could not be made.
        QVERIFY(f.error.contains(f.own));
    }

    void userDataHome_data()
    {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected"); // "~" stands for the home folder
        // A trailing slash is dropped. An unset or relative value falls back to .local/share under
        // the home folder.
        QTest::newRow("set") << QByteArray("/srv/data/") << "/srv/data";
        QTest::newRow("unset") << QByteArray() << "~/.local/share";
        QTest::newRow("relative, ignored") << QByteArray("data") << "~/.local/share";
    }
    void userDataHome()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        // The variable is saved, then restored before the comparison, so a failing row does not
        // leave it changed. An empty saved value is restored as unset.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        if (xdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg);
        const QString got = ::userDataHome();
        if (saved.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
        // The "~" in the expected column is replaced with the real home path before comparing.
        QCOMPARE(got, QString(expected).replace(QLatin1Char('~'), QDir::homePath()));
    }
};

// Runs with a core application only, since no GUI is needed.
QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
